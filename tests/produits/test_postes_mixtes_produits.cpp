// One device of the firm 100 % internet, the other normal: a product either creates, and the stock
// entries either makes, are on the other after one reception, and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/horloge.h"
#include "produits/catalogue_service.h"
#include "produits/creation_produit.h"
#include "produits/modification_produit.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "stock/mouvement_stock.h"
#include "stock/stock_service.h"
#include "sync/deux_postes_cles.h"
#include "vente/panier_ventes.h"

namespace postesMixtesProduitsTest {

class PostesMixtesProduits : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    synchroPostes::toutEnLigne(enLigne);
  }
  static Row ligne(const QString& nom, const QString& barcode, double qte) {
    SaisieProduit s;
    s.produit = nom;
    s.barcode = barcode;
    s.pa = 1.5;
    s.pv = 2.25;
    s.qte = qte;
    return CreationProduit::ligneCreation(s, barcode, {}, ContexteCreation::courant());
  }
  // The add-product form's save in the device's mode, under the ids it made.
  static QString creer(const Row& l, const IdentifiantsEntree& ids) {
    const ContexteCreation c = ContexteCreation::courant();
    if (c.enLigne) return attendre(CreationProduit::creerEnLigne(l, c, ids, {}));
    return QString::number(CreationProduit::creerLocal(l, c, ids, {}));
  }
  static QString creer(const QString& nom, const QString& barcode, double qte) {
    return creer(ligne(nom, barcode, qte),
                 IdentifiantsEntree::nouveaux(ContexteCreation::courant(), horloge::maintenant()));
  }
  // The stock screen's list in the device's mode, "barcode=stock" sorted.
  static QStringList stocks() {
    QStringList s;
    for (const Row& p : produitsCatalogue())
      s << StockService::bcStr(p.value(QStringLiteral("barcode"))) + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  static Rows produitsCatalogue() {
    if (!ContexteCreation::courant().enLigne)
      return base().rawQuery(QStringLiteral("SELECT * FROM produits WHERE status = '0'"));
    return CatalogueService::lignesJson(
        attendre(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"),
                                                    {{QStringLiteral("idm"), QStringLiteral("M1")},
                                                     {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                     {QStringLiteral("page"), "0"},
                                                     {QStringLiteral("pageSize"), "20"}}))
            .value(QStringLiteral("data")));
  }
  // The stock screen's products in the device's mode, "barcode|name|price|stock" sorted.
  static QStringList fiches() {
    QStringList s;
    for (const Row& p : produitsCatalogue())
      s << QStringList{StockService::bcStr(p.value(QStringLiteral("barcode"))),
                       p.value(QStringLiteral("produit")).toString(),
                       QString::number(p.value(QStringLiteral("pv")).toDouble()),
                       QString::number(p.value(QStringLiteral("qte")).toDouble())}
               .join(QLatin1Char('|'));
    s.sort();
    return s;
  }
  // The sale screen's first page, "barcode=stock" sorted.
  static QStringList enVente() {
    auto panier = std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
    QStringList s;
    for (const Row& p : attendre(panier->premierePage()).lignes)
      s << StockService::bcStr(p.value(QStringLiteral("barcode"))) + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  // An entry through the stock entry form, on the product as the device's list gives it.
  static void entrer(const QString& barcode, int qte) {
    Row produit;
    for (const Row& p : produitsCatalogue())
      if (StockService::bcStr(p.value(QStringLiteral("barcode"))) == barcode) produit = p;
    ASSERT_FALSE(produit.isEmpty()) << barcode.toStdString();
    SaisieMouvement s;
    s.operation = QStringLiteral("Entree");
    s.quantite = QString::number(qte);
    s.pa = QStringLiteral("1,5");
    s.pv = QStringLiteral("2,25");
    attendre(mouvementStock::enregistrer(ReglagesMouvement::lire(), produit, s));
  }
};

// A, 100 % internet, creates a product with 24 and enters 6; B, normal, has 30 of it after one reception,
// creates one of its own with 5 and enters 3; A's stock and sale screens list both with their stock, and
// back to normal A holds both.
TEST_F(PostesMixtesProduits, UnProduitEtSesEntreesArriventALAutrePosteDansLesDeuxModes) {
  poste(true, true);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  entrer(QStringLiteral("111"), 6);
  EXPECT_EQ(stocks(), QStringList{"111=30"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(stocks(), QStringList{"111=30"});
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  entrer(QStringLiteral("222"), 3);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(stocks(), (QStringList{"111=30", "222=8"}));
  EXPECT_EQ(enVente(), (QStringList{"111=30", "222=8"}));
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(stocks(), (QStringList{"111=30", "222=8"}));
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE barcode = '111' AND "
                                         "operation = 'Entree'"))
                .value(0)
                .value(QStringLiteral("n"))
                .toInt(),
            2);
}

// The online creation sent again after a cut (same ids) is the same product, held once; another product
// under the barcode a normal device gave first is refused.
TEST_F(PostesMixtesProduits, UneCreationEnLigneRenvoyeeNeFaitQuUnProduit) {
  poste(false, false);
  creer(QStringLiteral("Sel"), QStringLiteral("222"), 5);
  synchroniser();

  poste(true, true);
  const Row savon = ligne(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  const IdentifiantsEntree ids =
      IdentifiantsEntree::nouveaux(ContexteCreation::courant(), horloge::maintenant());
  const QString id = creer(savon, ids);
  EXPECT_EQ(creer(savon, ids), id);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("produits")), 2);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("entre_sorties")), 2);
  EXPECT_EQ(stocks(), (QStringList{"111=24", "222=5"}));
  try {
    creer(QStringLiteral("Sel fin"), QStringLiteral("222"), 1);
    ADD_FAILURE() << "barcode taken twice";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Exception: Code-barres déjà utilisé"));
  }
  EXPECT_EQ(stocks(), (QStringList{"111=24", "222=5"}));
}

// B, normal, made a product; A, 100 % internet, renames it and changes its price: B has it so after one
// reception, its stock whole. B changes the price again; A lists it, then gives it a new barcode, which
// its stock follows.
TEST_F(PostesMixtesProduits, UneModificationDeProduitArriveALAutrePosteDansLesDeuxModes) {
  poste(false, false);
  creer(QStringLiteral("Savon"), QStringLiteral("111"), 24);
  synchroniser();

  poste(true, true);
  DemandeModification d;
  d.idm = QStringLiteral("M1");
  d.idsuc = QStringLiteral("S1");
  d.ancienBarcode = d.nouveauBarcode = QStringLiteral("111");
  d.data = {{QStringLiteral("produit"), QStringLiteral("Savon noir")}, {QStringLiteral("pv"), 3.5}};
  attendre(ModificationProduit::enregistrerEnLigne(d));
  EXPECT_EQ(fiches(), QStringList{"111|Savon noir|3.5|24"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(fiches(), QStringList{"111|Savon noir|3.5|24"});
  d.id = base()
             .rawQuery(QStringLiteral("SELECT id FROM produits"))
             .value(0)
             .value(QStringLiteral("id"))
             .toLongLong();
  d.data = {{QStringLiteral("pv"), 4.0}};
  attendre(ModificationProduit::enregistrerLocal(d));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(fiches(), QStringList{"111|Savon noir|4|24"});
  d.nouveauBarcode = QStringLiteral("999");
  d.data = {};
  attendre(ModificationProduit::enregistrerEnLigne(d));
  EXPECT_EQ(fiches(), QStringList{"999|Savon noir|4|24"});
  EXPECT_EQ(attendre(ModificationProduit::stockReel(true, QStringLiteral("M1"), QStringLiteral("S1"),
                                                    QStringLiteral("999"))),
            std::optional<double>(24));
}

}  // namespace postesMixtesProduitsTest
