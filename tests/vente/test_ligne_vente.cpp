#include <QJsonObject>
#include <QRegularExpression>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "stock/ecriture_stock.h"
#include "stock/stock_service.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "vente/contexte_vente.h"
#include "vente/ligne_vente.h"

namespace {

Row produitSavon() {
  return {{"id", 12},        {"produit", "Savon"},  {"barcode", 6001.0},   {"pa", 150.0},
          {"pv", 200.0},     {"tva", 5.0},          {"remise", 3.0},       {"id_categorie", "7"},
          {"devise", "CDF"}, {"nature", "Produit"}, {"qte_par_gros", "12"}};
}

ContexteVente contexte() {
  ContexteVente c;
  c.idUser = "42";
  c.nom = "Amani";
  c.email = "amani@exemple.cd";
  c.idm = "M1";
  c.idSuc = "S1";
  return c;
}

TEST(LigneVente, NouvelleLigneDePanier) {
  horloge::fixer(QDateTime(QDate(2024, 3, 9), QTime(8, 30)));
  const Row l = LigneVente::nouvelleLignePanier(produitSavon(), 2, contexte(), "LOT7", "2025-01-31");
  EXPECT_DOUBLE_EQ(l["qte"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l["qte_vente"].toDouble(), 2);
  EXPECT_DOUBLE_EQ(l["tva"].toDouble(), 20);
  EXPECT_DOUBLE_EQ(l["remise"].toDouble(), 6);
  EXPECT_DOUBLE_EQ(l["tot_pv"].toDouble(), 400);
  EXPECT_DOUBLE_EQ(l["tot_pa"].toDouble(), 300);
  EXPECT_DOUBLE_EQ(l["pv_gros"].toDouble(), 200);
  EXPECT_DOUBLE_EQ(l["qte_par_gros"].toDouble(), 12);
  EXPECT_EQ(l["id_produit"].toLongLong(), 12);
  EXPECT_EQ(l["barcode"].toString(), "6001");
  EXPECT_EQ(l["mois"].toString(), "03");
  EXPECT_EQ(l["annee"].toString(), "2024");
  EXPECT_EQ(l["date_operation"].toString(), "2024-03-09");
  EXPECT_EQ(l["status"].toString(), "3");
  EXPECT_EQ(l["facture"].toString(), "42");
  EXPECT_EQ(l["user"].toString(), "Amani");
  EXPECT_EQ(l["id_user"].toString(), "amani@exemple.cd");
  EXPECT_EQ(l["unite_vente"].toString(), "detail");
  EXPECT_EQ(l["operation"].toString(), "Sortie");
  EXPECT_EQ(l["mode_paiement"].toString(), "Cash");
  EXPECT_EQ(l["numero_lot"].toString(), "LOT7");
  EXPECT_EQ(l["date_expiration"].toString(), "2025-01-31");
  EXPECT_EQ(l["vendre_sans_stock"].toString(), "non");
  EXPECT_EQ(l["controle_stock"].toString(), "oui");
  EXPECT_EQ(l["vente_stock_insuffisant"].toString(), "non");
  EXPECT_TRUE(QRegularExpression("^ZEV42\\d{13}[A-Z0-9]{4}$").match(l["iu"].toString()).hasMatch())
      << l["iu"].toString().toStdString();
  EXPECT_NE(LigneVente::nouvelleLignePanier(produitSavon(), 2, contexte())["iu"], l["iu"]);

  // The online form carries exactly these keys, numbers as numbers.
  const QStringList cles = {"produit",
                            "id_produit",
                            "qte",
                            "qte_vente",
                            "pa",
                            "pv",
                            "mois",
                            "annee",
                            "id_categorie",
                            "facture",
                            "date_operation",
                            "remise",
                            "tva",
                            "user",
                            "status",
                            "idm",
                            "id_suc",
                            "tot_pa",
                            "tot_pv",
                            "mode_paiement",
                            "operation",
                            "id_user",
                            "iu",
                            "barcode",
                            "nature",
                            "controle_stock",
                            "vendre_sans_stock",
                            "vente_stock_insuffisant",
                            "devise",
                            "qte_par_gros",
                            "unite_vente",
                            "pv_gros",
                            "client",
                            "tel_client",
                            "numero_lot",
                            "date_expiration"};
  const QJsonObject json = LigneVente::formeEnLigne(l);
  QStringList triees = cles;
  triees.sort();
  EXPECT_EQ(json.keys(), triees);
  EXPECT_TRUE(json["id_produit"].isDouble());
  EXPECT_TRUE(json["qte"].isDouble());
}

TEST(LigneVente, ValeursAbsentesEtPreferences) {
  Row p = produitSavon();
  p.remove("devise");
  p["qte_par_gros"] = "beaucoup";
  p["id"] = " 15 ";
  ContexteVente c = contexte();
  c.idUser.clear();
  c.vendreSansStock = true;
  c.venteStockInsuffisant = true;
  const Row l = LigneVente::nouvelleLignePanier(p, 1, c);
  EXPECT_EQ(l["devise"].toString(), "");
  EXPECT_DOUBLE_EQ(l["qte_par_gros"].toDouble(), 0);
  EXPECT_EQ(l["id_produit"].toLongLong(), 15);
  EXPECT_EQ(l["facture"].toString(), "");
  EXPECT_TRUE(QRegularExpression("^ZEV\\d{13}[A-Z0-9]{4}$").match(l["iu"].toString()).hasMatch());
  EXPECT_EQ(l["vendre_sans_stock"].toString(), "oui");
  EXPECT_EQ(l["vente_stock_insuffisant"].toString(), "oui");
  EXPECT_EQ(l["numero_lot"].toString(), "");
}

TEST(LigneVente, LigneAugmenteeGardeSesPrixDOrigine) {
  Row p = produitSavon();
  p["pv"] = 250.0;  // the price changed since the line was written
  const Row v = LigneVente::valeursAugmentees(p, 3);
  EXPECT_DOUBLE_EQ(v["tot_pv"].toDouble(), 750);
  EXPECT_DOUBLE_EQ(v["tva"].toDouble(), 37.5);
  EXPECT_DOUBLE_EQ(v["remise"].toDouble(), 9);
  EXPECT_FALSE(v.contains("pv"));
  EXPECT_FALSE(v.contains("pa"));
  EXPECT_FALSE(v.contains("pv_gros"));
}

class LignePanier : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    db = attendre(DatabaseService::instance().database());
  }
  Executor* db = nullptr;
};

TEST_F(LignePanier, LaLigneOuverteReduitLeStockDansLaMemeTransaction) {
  reglerPreferences({"id=42", "nom=Amani", "idm=M1", "idsuc=S1"});
  const ContexteVente c = ContexteVente::depuisPreferences();
  EXPECT_EQ(c.idUser, "42");
  EXPECT_EQ(c.idSuc, "S1");
  EXPECT_FALSE(c.venteStockInsuffisant);

  Row p = produitSavon();
  p.remove("id");
  p["qte"] = 10.0;
  p["idm"] = "M1";
  p["id_suc"] = "S1";
  p["barcode"] = "6001";
  p["id"] = db->insert("produits", DatabaseService::filtrerColonnes(*db, "produits", p));

  const Row ligne = LigneVente::nouvelleLignePanier(p, 2, c);
  const auto q = EcritureStock::executer("ventes", ligne["barcode"], c.idSuc, c.idm, [&](Executor& t) {
    const proprietaires::PorteeEssai essai;
    semis(t).insert("ventes", DatabaseService::filtrerColonnes(t, "ventes", ligne));
  });
  ASSERT_TRUE(q);
  EXPECT_DOUBLE_EQ(*q, 8);  // the open basket counts
  const Rows stocke = db->rawQuery("SELECT client, tel_client, status, facture FROM ventes");
  ASSERT_EQ(stocke.size(), 1);
  EXPECT_FALSE(stocke.first()["client"].isNull());  // empty text, not NULL
  EXPECT_EQ(stocke.first()["status"].toString(), "3");
  EXPECT_EQ(db->rawQuery("SELECT qte FROM entre_sorties WHERE operation = 'Report initial'")
                .first()["qte"]
                .toDouble(),
            10);
}

}  // namespace
