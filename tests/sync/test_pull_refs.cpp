/*
 * Covers the pull of the reference tables, those synchronised outside the journal, from the choice
 * of tables by sector to the rows written locally. The server sends rows by table with the columns
 * that identify them; the service inserts or updates them, leaves unsent local rows alone and
 * stores a cursor for the next run. Between runs it applies time gates and a pause after an
 * unusable answer. These live in a shared instance, so the fixture resets it before each test, and
 * tests move the clock to get past them.
 */
#include "core/proprietaires.h"
#include "pull_fixture.h"
#include "support/semis_essai.h"
#include "sync/pull_registry.h"
#include "sync/refs_pull_service.h"

namespace {

class RefsPull : public PullTest {
 protected:
  void SetUp() override {
    PullTest::SetUp();
    // Without this reset, the gate or pause left by the previous test could drop the first pull of
    // the next one.
    RefsPullService::instance().reinitialiser();
  }
  static int tirer() { return attendre(RefsPullService::instance().pull()); }
  static const QString& statut() { return RefsPullService::instance().status(); }
  // The etat and id are the sender's. They must not be stored as they are: the device marks a
  // received row ok and gives it an id of its own.
  static QJsonObject client(const QString& iu, const QString& nom, const QJsonObject& extra = {}) {
    return fusion({{"iu", iu},
                   {"client", nom},
                   {"tel", "0810000000"},
                   {"idm", "M1"},
                   {"id_suc", "S1"},
                   {"etat", "no"},
                   {"id", 501}},
                  extra);
  }
  int requetesRefs() { return serveurEssai().requetesRecues(kCheminRefsEssai).size(); }
};

// Sectors narrow the 115 references, here to 39, and their names match whatever the case. The
// journal tables are kept apart and are available even without a sector.
TEST(PullRegistre, ReferencesDuSecteur) {
  // The synced tables less the journal, and the branches the server makes.
  EXPECT_EQ(PullRegistry::_references().size(), 115);
  EXPECT_EQ(PullRegistry::_references().last().table, QStringLiteral("succursal"));
  EXPECT_FALSE(PullRegistry::_references().last().brancheDuPoste);
  QStringList tables;
  for (const PullSpec& s : PullRegistry::referencesPour(QStringLiteral("VENTE EN GROS ET DETAIL")))
    tables << s.table;
  EXPECT_EQ(tables.size(), 39);
  EXPECT_FALSE(tables.contains(QStringLiteral("ventes")));
  EXPECT_TRUE(tables.contains(QStringLiteral("inventaire_lignes")));
  EXPECT_FALSE(tables.contains(QStringLiteral("operationsCoopec")));
  // The sign-in may give the sector in capitals.
  QStringList banque;
  for (const PullSpec& s : PullRegistry::referencesPour(QStringLiteral("DORVELBANK"))) banque << s.table;
  EXPECT_TRUE(banque.contains(QStringLiteral("operationsCoopec")) &&
              banque.contains(QStringLiteral("livre_compta")))
      << banque.join(u' ').toStdString();
  for (const PullSpec& s : PullRegistry::referencesPour(QStringLiteral("PARKING")))
    if (s.table == QLatin1String("parking_tickets")) {
      EXPECT_EQ(s.etatCol, QStringLiteral("etat_sync"));
    }
  EXPECT_EQ(PullRegistry::journalPour(QString()).size(), 3);
}

// C1 is new and C2 was already sent, so both take the server's values and make the 2 returned. C3
// has etat no: its local change has not left yet, and overwriting it would lose it.
TEST_F(RefsPull, InsereMetAJourEtRespecteLesLignesNonEnvoyees) {
  const qint64 enAttente =
      inserer(QStringLiteral("clients"),
              {{"iu", "C3"}, {"client", "Local"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}});
  const qint64 envoye =
      inserer(QStringLiteral("clients"),
              {{"iu", "C2"}, {"client", "Ancien"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "ok"}});
  deposer(QStringLiteral("clients"),
          {client("C1", "Amani"), client("C2", "Nouveau nom"), client("C3", "Serveur")});
  EXPECT_EQ(tirer(), 2);
  EXPECT_EQ(statut(), QStringLiteral("réception références : 2 clients"));
  EXPECT_EQ(base().rawQuery("SELECT client FROM clients WHERE id = ?", {envoye}).first().value("client"),
            QStringLiteral("Nouveau nom"));
  EXPECT_EQ(base().rawQuery("SELECT client FROM clients WHERE id = ?", {enAttente}).first().value("client"),
            QStringLiteral("Local"));
  EXPECT_EQ(entier("SELECT COUNT(*) FROM clients WHERE iu = 'C1' AND etat = 'ok' AND id <> 501"), 1);
  EXPECT_FALSE(PreferencesStore::instance().texte(RefsPullService::_cleCurseur("M1", "S1")).isEmpty());
  avancer(61);
  EXPECT_EQ(tirer(), 0);
  EXPECT_EQ(statut(), QStringLiteral("réception références : rien de neuf"));
}

TEST_F(RefsPull, PortesEtPauseApresUneReponseInutilisable) {
  simulerTemps();  // the silent server's page gives up when the test moves the clock past its minute
  tirer();
  // The gate is still closed at 29 s, and the 2 s added below bring the total to 31, where a
  // request goes out again.
  avancer(29);
  serveurEssai().oublierRequetes();
  EXPECT_EQ(tirer(), 0);
  EXPECT_EQ(requetesRefs(), 0);

  avancer(2);
  serveurEssai().setComportement(kCheminRefsEssai, {.delaiMs = 60000, .fois = 1});
  bool fini = false;
  // The flag is passed as a parameter because the lambda object dies at the end of this statement
  // while the coroutine is still suspended; a capture would die with it.
  auto muet = [](bool& f) -> QCoro::Task<> {
    co_await RefsPullService::instance().pull();
    f = true;
  }(fini);
  // The request must have left before the clock moves, or its one-minute limit would not be
  // running yet. The two steps then place the time-out at exactly 60000 ms.
  ASSERT_TRUE(attendreQue([&] { return requetesRefs() == 1; }));
  avancerMs(59999);
  EXPECT_FALSE(fini);
  avancerMs(1);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(statut().startsWith(QStringLiteral("réception références : ")));
  avancer(61);
  serveurEssai().oublierRequetes();
  tirer();
  EXPECT_EQ(requetesRefs(), 1) << "a time-out sets no pause";

  serveurEssai().setComportement(kCheminRefsEssai, {.statut = 200, .corps = "<html>Not found</html>"});
  avancer(61);
  tirer();
  EXPECT_EQ(statut(), QStringLiteral("réception références : réponse non JSON (serveur non migré ?)"));
  serveurEssai().effacerComportements();
  serveurEssai().oublierRequetes();
  // An answer that is not JSON sets a two-minute pause, longer than the ordinary gate: nothing
  // goes out at 118 s, and a request does at 121 s.
  avancer(118);
  tirer();
  EXPECT_EQ(requetesRefs(), 0) << "two minutes of rest";
  avancer(3);
  tirer();
  EXPECT_EQ(requetesRefs(), 1);
}

TEST_F(RefsPull, IdentitesEtClesInutilisables) {
  PreferencesStore::instance().setString(QStringLiteral("secteur"), QStringLiteral("ECOLE"));
  // The first identity column is unknown to the local table, so the whole table is skipped; the
  // service does not fall back on iu, which could match rows differently from the server.
  pulls_essai::setIdentite(serveurEssai(), QStringLiteral("categories"),
                           {QStringLiteral("absente"), QStringLiteral("iu")});
  deposer(QStringLiteral("categories"), {{{"iu", "K1"}, {"categorie", "Boissons"}}});
  // The first iu is a placeholder once trimmed and put in lower case, so the row has no usable key
  // and is skipped. C9 is the one client stored.
  deposer(QStringLiteral("clients"), {client("  InConnu ", "Personne"), client("C9", "Vrai")});
  // Identity "code": another branch's pupil keeps its branch; "code", "id_suc": ours.
  pulls_essai::setIdentite(serveurEssai(), QStringLiteral("apprenants"), {QStringLiteral("code")});
  pulls_essai::deposer(serveurEssai(), QStringLiteral("apprenants"),
                       {{{"iu", "A1"}, {"code", "E-001"}, {"nom", "Kabila"}, {"id_suc", "S7"}}}, "M1", "S1");
  tirer();
  EXPECT_EQ(entier("SELECT COUNT(*) FROM categories"), 0) << "first identity column unknown here";
  EXPECT_EQ(entier("SELECT COUNT(*) FROM clients"), 1);
  EXPECT_EQ(base().rawQuery("SELECT id_suc FROM apprenants WHERE code = 'E-001'").first().value("id_suc"),
            QStringLiteral("S7"));

  pulls_essai::setIdentite(serveurEssai(), QStringLiteral("apprenants"),
                           {QStringLiteral("code"), QStringLiteral("id_suc")});
  // With id_suc part of the identity, the row is stored under this device's branch, S1, although
  // the server sent S7.
  pulls_essai::deposer(serveurEssai(), QStringLiteral("apprenants"),
                       {{{"iu", "A2"}, {"code", "E-002"}, {"nom", "Mbala"}, {"id_suc", "S7"}}}, "M1", "S1");
  avancer(61);
  tirer();
  EXPECT_EQ(base().rawQuery("SELECT id_suc FROM apprenants WHERE code = 'E-002'").first().value("id_suc"),
            QStringLiteral("S1"));
}

// C2 has the same name as L1 and breaks the unique index. That row alone is dropped: C1 before it
// stays, C3 after it is still applied, and the count is 2.
TEST_F(RefsPull, LigneRefuseeParLeSchemaLocalSauteeSeule) {
  semis(base()).execute(QStringLiteral("CREATE UNIQUE INDEX essai_client_unique ON clients (client)"));
  inserer(QStringLiteral("clients"),
          {{"iu", "L1"}, {"client", "Doublon"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "ok"}});
  deposer(QStringLiteral("clients"),
          {client("C1", "Premier"), client("C2", "Doublon"), client("C3", "Dernier")});
  EXPECT_EQ(tirer(), 2);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM clients WHERE iu IN ('C1', 'C3')"), 2);
  EXPECT_EQ(entier("SELECT COUNT(*) FROM clients WHERE iu = 'C2'"), 0);
}

// One row per page and six clients: the first run stops after 4 pages, the second brings the
// remaining 2.
TEST_F(RefsPull, QuatrePagesAuPlus) {
  pulls_essai::setTaillePage(serveurEssai(), 1);
  QList<QJsonObject> lignes;
  for (int i = 0; i < 6; ++i)
    lignes << client(QStringLiteral("C%1").arg(i), QStringLiteral("Client %1").arg(i));
  deposer(QStringLiteral("clients"), lignes);
  EXPECT_EQ(tirer(), 4);
  EXPECT_EQ(requetesRefs(), 4);
  EXPECT_EQ(statut(), QStringLiteral("réception références : 4 clients · 4 pages"));
  avancer(61);
  EXPECT_EQ(tirer(), 2) << "the next run goes on from the stored cursor";

  // More waits but no cursor came: the run ends after that page.
  serveurEssai().setIntercepteur([](const RequeteHttp&) -> std::optional<ReponseHttp> {
    ReponseHttp r;
    r.corps = R"({"status":"success","tables":{},"curseur":{},"tronque":true})";
    return r;
  });
  serveurEssai().oublierRequetes();
  avancer(61);
  tirer();
  // Without a new cursor the same page would be asked again, up to the limit of four, so the run
  // ends even though tronque is true.
  EXPECT_EQ(requetesRefs(), 1);
}

// C1 and C2 have an amount that is not a number and are refused, while C3 is applied. The status
// counts both refusals, and the log has one line for the table.
TEST_F(RefsPull, MontantIllisibleRejeteEtCurseurTropLongRefuse) {
  deposer(QStringLiteral("clients"),
          {client("C1", "Amani", {{"montant", "cher"}}), client("C2", "Bora", {{"montant", QJsonArray{1}}}),
           client("C3", "Chance")});
  CaptureJournal journal;
  EXPECT_EQ(tirer(), 1);
  EXPECT_EQ(statut(), QStringLiteral("réception références : 1 clients · 2 ligne(s) rejetée(s)"));
  EXPECT_EQ(entier("SELECT COUNT(*) FROM clients WHERE iu IN ('C1', 'C2')"), 0);
  EXPECT_EQ(journal.compte(QStringLiteral("[RefsPull] clients rejets: [")), 1);

  const QString cle = RefsPullService::_cleCurseur("M1", "S1");
  const QString avant = PreferencesStore::instance().texte(cle);
  serveurEssai().setIntercepteur([](const RequeteHttp&) -> std::optional<ReponseHttp> {
    ReponseHttp r;
    r.corps = R"({"status":"success","tables":{},"curseur":{"clients":")" + QByteArray(10000, 'x') +
              R"("},"tronque":true})";
    return r;
  });
  serveurEssai().oublierRequetes();
  avancer(61);
  tirer();
  EXPECT_EQ(requetesRefs(), 1);
  // The cursor stored by the first run survives the oversized one, so the next run can still
  // resume from a usable position.
  EXPECT_EQ(PreferencesStore::instance().texte(cle), avant);
  EXPECT_TRUE(journal.contient(QStringLiteral("[RefsPull] curseur refusé (")));
}

TEST_F(RefsPull, TableSansColonneDEtatToujoursMiseAJour) {
  // With etat no, this row would be protected in an ordinary pull. The entry below names
  // etat_sync, which clients lacks, so the row cannot be recognised as unsent and takes the
  // server's values.
  const qint64 id =
      inserer(QStringLiteral("clients"),
              {{"iu", "C1"}, {"client", "Local"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}});
  // A table entry whose state column the table lacks.
  const PullSpec sansEtat{QStringLiteral("clients"), QStringLiteral("clients"), QStringLiteral("Clients"),
                          nullptr, QStringLiteral("etat_sync")};
  const int n = base().transaction([&](Executor& e) {
    // As the pull's worker applies the server's rows.
    const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
    return RefsPullService::_appliquer(e, sansEtat, {QStringLiteral("iu")},
                                       QJsonArray{QJsonObject{{"iu", "C1"}, {"client", "Serveur"}}}, "M1",
                                       "S1");
  });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(base().rawQuery("SELECT client FROM clients WHERE id = ?", {id}).first().value("client"),
            QStringLiteral("Serveur"));
}

}  // namespace
