/*
 * Checks the rank an invoice gets among the invoices of its branch on one day. The first two tests
 * write sales to the local table and read the rank back; the last one gets it from the test
 * server. Since ranks follow the order of recording, the order of the inserts in each test is part
 * of its data. Preferences changed halfway through a test hold for the assertions after them.
 */
#include <gtest/gtest.h>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "recus/numero_ordre_facture.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {
// The entries of champs are laid over the defaults, so {"id_suc", "S2"} replaces S1 and the row
// belongs to the other branch.
void ligneOrdre(const QString& facture, const QString& date, const QVariantMap& champs = {}) {
  Row r{{"facture", facture}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", "0"}, {"date_operation", date}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance()).insert("ventes", r);
  }
}

}  // namespace

class NumeroOrdre : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "numero_ordre_facture=oui"});
  }
  static int rang(const QString& f) { return attendre(NumeroOrdreFacture::rang(f)); }
};

TEST_F(NumeroOrdre, RangDuJour) {
  ligneOrdre("Z", "2026-12-14");  // the day before
  ligneOrdre("A", "2026-12-15");
  ligneOrdre("B", "2026-12-15");
  ligneOrdre("A", "2026-12-15");  // a later line of A keeps A's place
  // If X were counted in S1, C would come fourth instead of third.
  ligneOrdre("X", "2026-12-15", {{"id_suc", "S2"}});
  ligneOrdre("B", "2026-12-15", {{"id_suc", "S2"}});  // another branch's B, recorded before C
  ligneOrdre("C", "2026-12-15");
  ligneOrdre("P", "2026-12-15", {{"status", "3"}});  // an open basket is no invoice
  EXPECT_EQ(rang("A"), 1);
  // Blanks around the number asked for are ignored.
  EXPECT_EQ(rang(" B "), 2);
  EXPECT_EQ(rang("C"), 3);
  EXPECT_EQ(rang("P"), 0);
  EXPECT_EQ(rang(""), 0);
  EXPECT_EQ(attendre(NumeroOrdreFacture::libelle("C")), "N° Ord : 3");
  EXPECT_EQ(attendre(NumeroOrdreFacture::libelle("P")), "");

  {
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance()).rawUpdate("UPDATE ventes SET status = '1' WHERE facture = 'B'");
  }
  // B keeps its place with status 1, otherwise C would move up to 2.
  EXPECT_EQ(rang("C"), 3);

  PreferencesStore::instance().setString("numero_ordre_facture", "non");
  EXPECT_EQ(attendre(NumeroOrdreFacture::libelle("C")), "");
  // With no idm there is nothing to count within, and the rank is 0 even for a recorded invoice.
  PreferencesStore::instance().setString("idm", "");
  EXPECT_EQ(rang("C"), 0);
}

TEST_F(NumeroOrdre, JourneeCommerciale) {
  ligneOrdre("A", "2026-12-14");
  ligneOrdre("B", "2026-12-15");
  ligneOrdre("C", "2026-12-15");
  ligneOrdre("N", "2026-12-15");  // recorded at 02:00 on the 15th, before the cut-off hour
  auto& db = DatabaseService::instance();
  {
    const proprietaires::PorteeEssai essai;
    // Every row gets its own date first, then N alone is moved back a day; in the other order this
    // update would undo N's.
    semis(db).rawUpdate("UPDATE ventes SET journee = date_operation");
    semis(db).rawUpdate("UPDATE ventes SET journee = '2026-12-14' WHERE facture = 'N'");
  }
  PreferencesStore::instance().setString("jc_actif", "oui");
  EXPECT_EQ(rang("N"), 2);  // counted on the 14th, after A
  EXPECT_EQ(rang("C"), 2);
  PreferencesStore::instance().setString("jc_actif", "non");
  EXPECT_EQ(rang("N"), 3);  // on the 15th, after B and C
}

TEST_F(NumeroOrdre, EnLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const QString chemin = "/meruva/mob/api_imprimer.php";
  serveurEssai().avecBase([](ConnexionSqlite& base) {
    for (const char* f : {"A", "B", "C"})
      base.execute(
          "INSERT INTO ventes_essai (idm, id_suc, facture, date_operation) VALUES ('M1', 'S1', ?, "
          "'2026-12-15')",
          {QString::fromLatin1(f)});
  });
  // This test puts no sale in the local table, so the 2 can come just from the rows given to the
  // server.
  EXPECT_EQ(rang("B"), 2);
  EXPECT_EQ(rang("C"), 3);
  // A rank is taken as a JSON number or as whole digits in text. "4.0" in text, a missing rank, an
  // error status and a body that is not JSON all give 0.
  const std::vector<std::pair<QByteArray, int>> cas{
      {R"({"status":"success","rang":4})", 4},     {R"({"status":"success","rang":"4"})", 4},
      {R"({"status":"success","rang":"4.0"})", 0}, {R"({"status":"success"})", 0},
      {R"({"status":"error","rang":4})", 0},       {"pas du json", 0}};
  for (const auto& [corps, attendu] : cas) {
    serveurEssai().setComportement(chemin, {0, 200, corps, "application/json"});
    EXPECT_EQ(rang("F1"), attendu) << corps.toStdString();
  }
  // The body is a valid success, but HTTP status 500 is enough to give 0.
  serveurEssai().setComportement(chemin, {0, 500, R"({"status":"success","rang":4})"});
  EXPECT_EQ(rang("F1"), 0);
  const auto requetes = serveurEssai().requetesRecues(chemin);
  // last() must not be called on an empty list, so the test stops here if no request came in.
  ASSERT_FALSE(requetes.isEmpty());
  const auto& champs = requetes.last().champs;
  EXPECT_TRUE(champs.contains({"action", "numero_ordre"}));
  EXPECT_TRUE(champs.contains({"facture", "F1"}));
  EXPECT_TRUE(champs.contains({"journee", "0"}));
}
