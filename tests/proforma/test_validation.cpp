#include <gtest/gtest.h>

#include "base_proforma.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "proforma/validation_proforma.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"

namespace {

class ValidationProformaTest : public BaseProforma {
 protected:
  // An empty optional means the validation went through; a value holds the title and text of the
  // refusal. Settings are read again on every call, so a change of mode made by the test applies
  // at once.
  std::optional<RefusValidation> valider(SaisieValidation s) {
    return attendre(validationProforma::traiterEnregistrement(ReglagesProforma::depuisPreferences(), s));
  }
  QString pref(const char* cle) { return PreferencesStore::instance().texte(QLatin1String(cle)); }
};

TEST_F(ValidationProformaTest, ValidationLocale) {
  const qint64 a = produit("Ciment");
  ligne(a, 2);
  ligne(a, 4, "77");
  ligne(a, 5, "42", "S2");
  // The lines are put in FC while the validations below type USD, so the two currencies can be
  // told apart after saving.
  semis(db).execute("UPDATE proforma SET devise = 'FC' WHERE facture = '42' AND id_suc = 'S1'");
  // A line of another pro-forma holds a number: refused, whatever its status.
  semis(db).insert("proforma", {{"facture", "P-1"}, {"status", "1"}, {"idm", "M1"}, {"id_suc", "S1"}});

  const auto lues = attendre(validationProforma::chercherVentes(ReglagesProforma::depuisPreferences()));
  ASSERT_EQ(lues.size(), 1);
  EXPECT_DOUBLE_EQ(validationProforma::_calculateTotalGeneral(lues, "FC").sommes.ttc(), 20);

  for (const auto& [numero, titre] :
       {std::pair{"P-1", "Numéro existant"}, std::pair{"", "Numéro de facture"}}) {
    const auto refus = valider({"Mbuyi", "0990", "mbuyi@x.cd", numero, "USD"});
    ASSERT_TRUE(refus.has_value());
    EXPECT_EQ(refus->titre, titre);
  }
  // Both open lines of user 42, on S1 and S2, survive the two refusals, and no number has reached
  // the preferences.
  EXPECT_EQ(lignes("status = '3' AND facture = '42'").size(), 2);
  EXPECT_TRUE(pref("facture").isEmpty());

  EXPECT_FALSE(valider({"Mbuyi", "0990", "mbuyi@x.cd", "P-2", "USD"}).has_value());
  const Rows v = lignes("facture = 'P-2'");
  ASSERT_EQ(v.size(), 1);
  EXPECT_EQ(v[0]["status"], "0");
  EXPECT_EQ(v[0]["client"], "Mbuyi");
  EXPECT_EQ(v[0]["tel_client"], "0990");
  // The typed currency goes to operation, while devise keeps the line's own FC. The typed e-mail
  // is stored in mode_paiement.
  EXPECT_EQ(v[0]["operation"], "USD");
  EXPECT_EQ(v[0]["mode_paiement"], "mbuyi@x.cd");
  EXPECT_EQ(v[0]["etat"], "no");
  EXPECT_EQ(v[0]["devise"], "FC");
  // The other user's and branch's lines stay open.
  EXPECT_EQ(lignes("status = '3'").size(), 2);

  const Rows c = db->rawQuery("SELECT * FROM clients WHERE client = 'Mbuyi'");
  ASSERT_EQ(c.size(), 1);
  EXPECT_EQ(c[0]["adresse"], "inconnu");
  EXPECT_EQ(c[0]["email"], "mbuyi@x.cd");
  EXPECT_EQ(c[0]["tel"], "0990");
  EXPECT_TRUE(c[0]["iu"].toString().startsWith("ZEV"));
  for (const auto& [cle, valeur] :
       {std::pair{"facture", "P-2"}, std::pair{"client", "Mbuyi"}, std::pair{"phone_client", "0990"},
        std::pair{"email_client", "mbuyi@x.cd"}, std::pair{"dev_client", "USD"}})
    EXPECT_EQ(pref(cle), valeur);

  // A known customer is not added again.
  ligne(a, 1);
  // The customer is recognised by name even though the phone and e-mail are left empty this time.
  EXPECT_FALSE(valider({"Mbuyi", "", "", "P-3", "FC"}).has_value());
  EXPECT_EQ(db->rawQuery("SELECT * FROM clients WHERE client = 'Mbuyi'").size(), 1);
}

TEST_F(ValidationProformaTest, EchecLocalNeLaisseRien) {
  ligne(produit("Ciment"), 2);
  // The trigger makes every UPDATE of proforma fail but lets an insert into clients succeed. The
  // new customer must still be absent afterwards, so both writes have to stand or fall together,
  // whichever comes first.
  semis(db).execute(
      "CREATE TRIGGER refus_pf BEFORE UPDATE ON proforma BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  const auto refus = valider({"Nouveau", "1", "d", "P-9", "FC"});
  ASSERT_TRUE(refus.has_value());
  EXPECT_EQ(refus->titre, "Enregistrement impossible");
  EXPECT_TRUE(refus->texte.contains("disque plein"));
  EXPECT_TRUE(db->rawQuery("SELECT * FROM clients WHERE client = 'Nouveau'").isEmpty());
  EXPECT_EQ(lignes("status = '3'").size(), 1);
  EXPECT_TRUE(pref("facture").isEmpty());
}

TEST_F(ValidationProformaTest, ValidationEnLigneEtSuggestions) {
  enLigne();
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO proforma_clients_essai (idm, client, tel, adresse) VALUES ('M1', 'Kalala', '081', "
        "'Gombe'), ('M1', 'Kalonji', '082', 'Lemba'), ('M2', 'Kabeya', '083', 'x')");
    b.execute(
        "INSERT INTO proforma_essai (idm, id_suc, facture, id_produit, produit, qte, pv, status) VALUES "
        "('M1', 'S1', '42', '5', 'Tôle', 2, 8, '3'), ('M1', 'S1', 'P-1', '5', 'Tôle', 1, 8, '0')");
  });
  const auto r = ReglagesProforma::depuisPreferences();
  const Rows s = attendre(validationProforma::rechercherClients(r, "Kal"));
  EXPECT_EQ(s.size(), 2);
  EXPECT_EQ(attendre(validationProforma::chercherVentes(r)).size(), 1);

  auto refus = valider({"Kalala", "081", "", "P-1", "USD"});
  ASSERT_TRUE(refus.has_value());
  // Online, a number already in use comes under the general title, with the reason in the text;
  // the local check gives it a title of its own.
  EXPECT_EQ(refus->titre, "Enregistrement impossible");
  EXPECT_EQ(refus->texte, validationProforma::kNumeroExistant);

  ComportementEssai k;
  k.statut = 500;
  serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
  // The server's failure comes back as a refusal and not as an exception. P-2 is then accepted
  // below, so the failed attempt neither used up the number nor closed the basket.
  refus = valider({"Kalala", "081", "", "P-2", "USD"});
  ASSERT_TRUE(refus.has_value());
  EXPECT_EQ(refus->texte, "Erreur : HTTP 500");
  serveurEssai().effacerComportements();

  EXPECT_FALSE(valider({"Kalala", "081", "", "P-2", "USD"}).has_value());
  EXPECT_EQ(pref("facture"), "P-2");
  EXPECT_EQ(pref("dev_client"), "USD");
  // Nothing is written locally online.
  EXPECT_TRUE(lignes().isEmpty());
}

}  // namespace
