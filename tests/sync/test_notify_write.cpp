/*
 * Checks the wait after a write notice with shortened delays and a pumped event loop instead of a
 * clock moved by hand. Each test reads the launch count, gives notices directly or through a
 * database insert, pumps past the wait and compares.
 */
#include "core/database_service.h"
#include "core/horloge.h"
#include "sync/auto_sync_service.h"
#include "support/fixtures.h"

namespace {

class NotifyWriteTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    horloge::setFacteurDelais(0.05);  // the 2 s debounce becomes 100 ms
  }
  int passes() const { return AutoSyncService::instance().passesLancees(); }
};

TEST_F(NotifyWriteTest, UneRafaleDonneUnePasseApresLaDerniereNotice) {
  auto& s = AutoSyncService::instance();
  const int avant = passes();
  // Ten notices 10 ms apart span about the whole shortened wait, yet none of them is followed by
  // 100 ms of silence, so no pass may start yet.
  for (int i = 0; i < 10; ++i) {
    s.notifyWrite(QStringLiteral("ventes"));
    pomper(10);
  }
  EXPECT_EQ(passes(), avant) << "aucune passe avant la fin de l'attente";
  // Three times the shortened wait, to leave room for a timer that fires late.
  pomper(300);
  EXPECT_EQ(passes(), avant + 1);
}

TEST_F(NotifyWriteTest, TableHorsRegistreIgnoreeEtNoticeSansTable) {
  auto& s = AutoSyncService::instance();
  const int avant = passes();
  s.notifyWrite(QStringLiteral("login"));
  pomper(300);
  EXPECT_EQ(passes(), avant);
  s.notifyWrite();
  pomper(300);
  EXPECT_EQ(passes(), avant + 1);
}

TEST_F(NotifyWriteTest, LesEcrituresDuServiceDeBaseArriventAuMoteur) {
  // The engine installs itself as the database's write listener when it is created.
  auto& s = AutoSyncService::instance();
  DatabaseService::instance().setNotifieurEcriture([&s](const QString& t) { s.notifyWrite(t); });
  ouvrirBase();
  DatabaseService::instance().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ventes (id INTEGER PRIMARY KEY, nom TEXT, etat TEXT)"));
  const int avant = passes();
  DatabaseService::instance().insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("a")}});
  pomper(300);
  EXPECT_EQ(passes(), avant + 1);
}

}  // namespace
