#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "proforma/envoi_proformas.h"
#include "proforma/validation_proforma.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "support/semis_essai.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesProformaTest {

class DeuxPostesProforma : public DeuxPostesCles {
 protected:
  static Rows lignes() {
    return base().rawQuery(QStringLiteral("SELECT facture, status, client FROM proforma ORDER BY id"));
  }
  QString serveurStatus(const QString& iu) {
    const std::optional<QJsonObject> l =
        auto_sync_essai::ligne(serveurEssai(), QStringLiteral("proforma"), iu);
    return l ? serveur::texte(l->value(QStringLiteral("status"))) : QString();
  }
};

// The cashier's open basket went to the server; the pro forma is then saved and sent by hand. The
// next reception brings the server's basket copy: the saved pro forma stays, the automatic push sends
// it as saved, and the other device holds it saved.
TEST_F(DeuxPostesProforma, UnProformaEnregistreNeRevientPasAuPanierApresLaReception) {
  semis(base()).insert(QStringLiteral("proforma"), {{"produit", "Ciment"},
                                                    {"id_produit", "1"},
                                                    {"qte", 2.0},
                                                    {"pv", 10.0},
                                                    {"tot_pv", 20.0},
                                                    {"facture", "1"},
                                                    {"status", "3"},
                                                    {"idm", "M1"},
                                                    {"id_suc", "S1"},
                                                    {"devise", "USD"}});
  synchroniser();
  const QString iu =
      base().rawQuery(QStringLiteral("SELECT iu FROM proforma")).value(0).value("iu").toString();
  ASSERT_EQ(serveurStatus(iu), QStringLiteral("3"));

  ASSERT_FALSE(
      attendre(validationProforma::traiterEnregistrement(ReglagesProforma::depuisPreferences(),
                                                         {"Mbuyi", "0990", "mbuyi@x.cd", "P-7", "USD"}))
          .has_value());
  attendre(envoiProformas::envoiProformas());
  recevoir();
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes()[0].value("status").toString(), QStringLiteral("0"));
  EXPECT_EQ(lignes()[0].value("facture").toString(), QStringLiteral("P-7"));

  synchroniser();
  EXPECT_EQ(serveurStatus(iu), QStringLiteral("0"));
  posteB();
  recevoir();
  ASSERT_EQ(lignes().size(), 1);
  EXPECT_EQ(lignes()[0].value("status").toString(), QStringLiteral("0"));
  EXPECT_EQ(lignes()[0].value("client").toString(), QStringLiteral("Mbuyi"));
}

// Both devices of the branch give the same number to a basket of two lines of their own, within one
// pull period: the number is the branch's, one pro forma under it everywhere.
class NumeroProformaDeuxPostes : public DeuxPostesProforma {
 protected:
  void SetUp() override {
    DeuxPostesProforma::SetUp();
    horloge::fixer(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesProforma::TearDown();
  }
  // The device in use's user opens a basket of `produits` and validates it under `numero`; the refusal.
  static std::optional<RefusValidation> validerPanier(const QStringList& produits, const QString& numero) {
    const QString user = PreferencesStore::instance().texte(QStringLiteral("id"));
    for (const QString& p : produits)
      semis(base()).insert(QStringLiteral("proforma"), {{"produit", p},
                                                        {"id_produit", p},
                                                        {"qte", 1.0},
                                                        {"pv", 10.0},
                                                        {"tot_pv", 10.0},
                                                        {"facture", user},
                                                        {"status", "3"},
                                                        {"idm", "M1"},
                                                        {"id_suc", "S1"},
                                                        {"devise", "USD"}});
    return attendre(validationProforma::traiterEnregistrement(ReglagesProforma::depuisPreferences(),
                                                              {"Mbuyi", "0990", "", numero, "USD"}));
  }
  // The device in use's lines under `numero`, "produit|status", sorted.
  static QStringList sous(const QString& numero) {
    QStringList l;
    for (const Row& r : base().rawQuery(
             QStringLiteral("SELECT produit || '|' || status AS l FROM proforma WHERE facture = ?"),
             {numero}))
      l << r.value(QStringLiteral("l")).toString();
    l.sort();
    return l;
  }
  // After a pass each, both devices hold A's pro forma alone under the number, live.
  void seulementCeluiDeA(const QStringList& attendu) {
    unePasseChacun();
    EXPECT_EQ(sous(QStringLiteral("P-1")), attendu) << "A";
    posteB();
    recevoir();
    QStringList vivantes;
    for (const QString& l : sous(QStringLiteral("P-1")))
      if (l.endsWith(QLatin1String("|0"))) vivantes << l;
    EXPECT_EQ(vivantes, attendu) << "B";
  }
};

// A, its engine off, validates and sends its pro forma by hand: B holds it after one reception.
TEST_F(NumeroProformaDeuxPostes, LEnvoiAMainArriveAuSecondPoste) {
  posteA();
  PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
  ASSERT_FALSE(validerPanier({"Ciment", "Fer"}, QStringLiteral("P-1")).has_value());
  EXPECT_TRUE(attendre(envoiProformas::envoiProformas()).envoye());
  posteB();
  recevoir();
  EXPECT_EQ(sous(QStringLiteral("P-1")), (QStringList{"Ciment|0", "Fer|0"}));
}

// A validates; B, 2 s later and before its pull, is refused by the server saying where and when, and its
// basket stays open.
TEST_F(NumeroProformaDeuxPostes, EnLigneLeSecondPosteEstRefuseEtNEcritRien) {
  posteA();
  ASSERT_FALSE(validerPanier({"Ciment", "Fer"}, QStringLiteral("P-1")).has_value());
  posteB();
  horloge::avancer(2000);
  const std::optional<RefusValidation> refus = validerPanier({"Sable", "Gravier"}, QStringLiteral("P-1"));
  ASSERT_TRUE(refus.has_value());
  EXPECT_EQ(refus->texte,
            QStringLiteral("Numéro de pro forma déjà validé sur un autre poste à 09:00 (Caissier 1)."));
  EXPECT_EQ(
      base().rawQuery(QStringLiteral("SELECT 1 FROM proforma WHERE status = '3' AND facture = '2'")).size(),
      2)
      << "B's basket stays open";
  seulementCeluiDeA({"Ciment|0", "Fer|0"});
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Offline each device validates its own basket under the number. At the push the server keeps A's; both
// of B's lines are set aside on B and the server, and the conflict is listed once.
TEST_F(NumeroProformaDeuxPostes, HorsLigneLesLignesDuSecondSontMisesDeCote) {
  horsLigne(true);
  posteA();
  ASSERT_FALSE(validerPanier({"Ciment", "Fer"}, QStringLiteral("P-1")).has_value());
  posteB();
  horloge::avancer(2000);
  ASSERT_FALSE(validerPanier({"Sable", "Gravier"}, QStringLiteral("P-1")).has_value())
      << "offline each device acts alone";
  horsLigne(false);
  seulementCeluiDeA({"Ciment|0", "Fer|0"});

  posteB();
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT 1 FROM proforma WHERE status = 'refuse' AND produit IN "
                                         "('Sable', 'Gravier')"))
                .size(),
            2)
      << "B's whole validation is set aside, not only one line";
  const QList<QJsonObject> conflits = attendre(uneFois::conflits());
  ASSERT_EQ(conflits.size(), 1);
  EXPECT_EQ(conflits[0].value(QStringLiteral("libelle")).toString(),
            QStringLiteral("Validation d'un pro forma"));
}

}  // namespace deuxPostesProformaTest
