#include <gtest/gtest.h>

#include "produits/produits_excel_service.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesProduitsTest {

class DeuxPostesProduits : public DeuxPostesCles {
 protected:
  static void importer(const LignesTableur& lignes) {
    const ResultatImportProduits r =
        attendre(ProduitsExcelService::importer(ProduitsExcelService::parser(lignes)));
    EXPECT_TRUE(r.erreur.isEmpty()) << r.erreur.toStdString();
  }
  // The products the server holds for the branch, "name=price" sorted.
  QStringList produitsServeur() {
    QStringList l;
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      for (const Row& r :
           b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = 'produits'"))) {
        const QJsonObject o = QJsonDocument::fromJson(r.value("donnees").toString().toUtf8()).object();
        l << o.value("produit").toString() + QLatin1Char('=') + QString::number(o.value("pv").toDouble());
      }
    });
    l.sort();
    return l;
  }
  static QStringList produitsLocaux() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT produit, pv FROM produits WHERE status = '0'")))
      l << r.value("produit").toString() + QLatin1Char('=') + QString::number(r.value("pv").toDouble());
    l.sort();
    return l;
  }
};

// The branch's products imported from a workbook on the first device; the second device, which holds a
// product of its own first and so numbers them otherwise, changes one's price within the pull period.
// The server still holds each product once, and a device signed in afresh holds all three.
TEST_F(DeuxPostesProduits, DesProduitsImportesGardentChacunLeurLigneSurLeServeur) {
  posteB();
  importer({{"Produit", "PA", "PV", "qté"}, {"Savon", "1", "2", "5"}});
  synchroniser();
  posteA();
  importer({{"Produit", "PA", "PV", "qté"},
            {"Paracetamol 500", "100", "150", "10"},
            {"Vitamine C", "80", "120", "20"}});
  synchroniser();
  EXPECT_EQ(produitsServeur(), (QStringList{"Paracetamol 500=150", "Savon=2", "Vitamine C=120"}));

  posteB();
  recevoir();
  EXPECT_EQ(produitsLocaux(), (QStringList{"Paracetamol 500=150", "Savon=2", "Vitamine C=120"}));
  base().update(QStringLiteral("produits"), {{"pv", 175.0}}, QStringLiteral("produit = 'Paracetamol 500'"));
  synchroniser();
  EXPECT_EQ(produitsServeur(), (QStringList{"Paracetamol 500=175", "Savon=2", "Vitamine C=120"}));

  // A third device of the branch, signed in afresh.
  QTemporaryDir dossierC;
  ouvrirPoste(dossierC.path(), QStringLiteral("3"));
  recevoir();
  EXPECT_EQ(produitsLocaux(), (QStringList{"Paracetamol 500=175", "Savon=2", "Vitamine C=120"}));
}

}  // namespace deuxPostesProduitsTest
