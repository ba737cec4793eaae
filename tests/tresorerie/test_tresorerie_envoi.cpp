/*
 * Checks that movements and accounts written through TresorerieService reach the test server once
 * per iu when the sync engine runs. The test writes locally, forces a pass with syncNow, then
 * compares the server's rows with the local ones. The engine is a single shared instance, so it is
 * reset before and after each test, and never while a pass is running.
 */
#include "serveur_essai/endpoint_auto_sync.h"
#include "sync/auto_sync_service.h"
#include "tresorerie_fixture.h"

namespace {

using TS = TresorerieService;

// The ledger's rows written locally reach the server through the push engine.
class TresoEnvoi : public TresoTest {
 protected:
  void SetUp() override {
    TresoTest::SetUp();
    // A fatal failure in the base SetUp returns from that method only, so it has to be tested here
    // before going on.
    if (HasFatalFailure()) return;
    moteur().reinitialiser();
    PreferencesStore::instance().setString(QStringLiteral("secteur"),
                                           QStringLiteral("CHANGE ET MOBILE MONEY"));
  }
  void TearDown() override {
    // Resetting waits for the running pass to end, as that pass still uses what the base TearDown
    // removes.
    attendreQue([] { return !moteur().passeEnCours(); });
    moteur().reinitialiser();
    TresoTest::TearDown();
  }
  static AutoSyncService& moteur() { return AutoSyncService::instance(); }
};

TEST_F(TresoEnvoi, ApportEtTransfertArriventUneFoisParIu) {
  const QString a = compte(QStringLiteral("Coffre")), b = compte(QStringLiteral("Banque"));
  attendre(TS::apport(a, QStringLiteral("2024-05-02"), QStringLiteral("USD"), {}, 100));
  const QString ref =
      attendre(TS::transfert(b, a, false, QStringLiteral("2024-05-02"), QStringLiteral("USD"), {}, 30));

  attendre(moteur().syncNow({.force = true}));
  const QString table = QStringLiteral("mouvements_tresorerie");
  // One contribution and the two sides of a transfer make 3 movements. Rows and receptions are
  // counted apart: equal numbers mean nothing was sent twice.
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), table), 3);
  EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), table), 3);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("comptes_tresorerie")), 2);
  for (const Row& m : mouvements()) {
    const QString iu = m.value(QStringLiteral("iu")).toString();
    SCOPED_TRACE(iu.toStdString());
    const auto recue = auto_sync_essai::ligne(serveurEssai(), table, iu);
    ASSERT_TRUE(recue.has_value());
    EXPECT_EQ(recue->value(QStringLiteral("type")).toString(), m.value(QStringLiteral("type")).toString());
    EXPECT_EQ(serveur::texte(recue->value(QStringLiteral("montant"))).toDouble(),
              m.value(QStringLiteral("montant")).toDouble());
    EXPECT_EQ(m.value(QStringLiteral("etat")), QStringLiteral("ok"));
  }
  EXPECT_TRUE(auto_sync_essai::ligne(serveurEssai(), table, ref + QLatin1Char('O')).has_value());

  // A cancellation is sent again under the same iu; nothing else is.
  attendre(TS::annuler(ref));
  attendre(moteur().syncNow({.force = true}));
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), table), 3);
  // Cancelling touches both sides, so receptions go from 3 to 5 while the server still holds 3
  // rows.
  EXPECT_EQ(auto_sync_essai::receptions(serveurEssai(), table), 5);
  EXPECT_EQ(serveur::texte(auto_sync_essai::ligne(serveurEssai(), table, ref + QLatin1Char('I'))
                               ->value(QStringLiteral("status"))),
            QStringLiteral("1"));
}

}  // namespace
