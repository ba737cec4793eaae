/*
 * Checks the daily reminders raised at set hours: unsent records at 15:00 and 18:00, stock in the
 * morning, takings in the evening. The service is static, so each test starts from a reset and
 * catches alerts through a notifier that stores them in vues. Most tests schedule a text, set the
 * clock and call _tick() by hand, while the last one lets the service's own timer run. What was
 * already raised is remembered by day in the preferences, so it outlives a reset of the service.
 */
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/preferences_store.h"
#include "notifications/local_alerts_service.h"
#include "support/fixtures.h"

namespace {
struct AlerteVue {
  int id;
  QString titre;
  QString corps;
};

// The notifier captures this fixture, so the service is reset at both ends: first to forget
// earlier tests, last to drop the lambda before the fixture dies.
class LocalAlertsTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    LocalAlertsService::reinitialiser();
    LocalAlertsService::setNotificateur([this](int id, const QString& t, const QString& c) {
      vues.append({id, t, c});
    });
  }
  void TearDown() override {
    LocalAlertsService::reinitialiser();
    TestDonnees::TearDown();
  }
  // One tick at that time of the day.
  void tic(int h, int m, QDate jour = QDate(2026, 3, 10)) {
    // The clock is set before the tick, which reads the time and the day from it.
    horloge::fixer(QDateTime(jour, QTime(h, m)));
    LocalAlertsService::_tick();
  }
  QList<int> ids() const {
    QList<int> l;
    for (const auto& v : vues) l << v.id;
    return l;
  }
  QList<AlerteVue> vues;
};

TEST_F(LocalAlertsTest, PhrasesDesEnregistrementsEnAttente) {
  // Zero gives an empty text, and one record has its own singular sentence.
  const QList<std::pair<int, QString>> cas = {
      {0, QString()},
      {1, QStringLiteral("1 enregistrement attend d'être envoyé en ligne.")},
      {7, QStringLiteral("7 enregistrements attendent d'être envoyés en ligne.")}};
  for (const auto& [n, texte] : cas) EXPECT_EQ(LocalAlertsService::textePending(n), texte) << n;
}

TEST_F(LocalAlertsTest, QuinzeEtDixHuitHeuresUneFoisChacune) {
  LocalAlertsService::reprogrammerAlertesPending(0);
  EXPECT_TRUE(LocalAlertsService::timerActif());
  tic(15, 0);
  EXPECT_TRUE(vues.isEmpty());  // nothing pending: no alert, and the slot stays open
  LocalAlertsService::reprogrammerAlertesPending(3);
  // Nine ticks in each hour from 14:00 to 19:56. Only the first tick of the 15:00 and 18:00 hours
  // may raise something: 9101, then 9102.
  for (int h = 14; h <= 19; ++h)
    for (int m = 0; m < 60; m += 7) tic(h, m);
  ASSERT_EQ(ids(), (QList<int>{9101, 9102}));
  EXPECT_EQ(vues[0].titre, QStringLiteral("Données non envoyées en ligne"));
  EXPECT_EQ(vues[1].corps, QStringLiteral("3 enregistrements attendent d'être envoyés en ligne."));
  // The key holds the day of the last alert for this slot. A later tick on the same day finds it
  // and stays silent.
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("alerte_pend15_jour")),
            QStringLiteral("2026-03-10"));

  // The next day raises them again; a start within the hour does not repeat them.
  LocalAlertsService::reinitialiser();
  // The reset also dropped the notifier, so it is set again. The day keys stayed in the
  // preferences, which is what silences 15:30 below.
  LocalAlertsService::setNotificateur([this](int id, const QString& t, const QString& c) {
    vues.append({id, t, c});
  });
  LocalAlertsService::reprogrammerAlertesPending(1);
  tic(15, 30);
  // A new day and still within the hour, so 9101 is raised a third time in the list while 9102 is
  // not.
  tic(15, 5, QDate(2026, 3, 11));
  ASSERT_EQ(ids(), (QList<int>{9101, 9102, 9101}));
  EXPECT_EQ(vues.last().corps, QStringLiteral("1 enregistrement attend d'être envoyé en ligne."));
}

TEST_F(LocalAlertsTest, UnDemarrageASeizeHeuresTrenteSauteQuinzeHeures) {
  LocalAlertsService::reprogrammerAlertesPending(2);
  // A slot lasts one hour: at 16:30 the 15:00 one is over and is not caught up later.
  tic(16, 30);
  tic(17, 59);
  EXPECT_TRUE(vues.isEmpty());
  tic(18, 0);
  EXPECT_EQ(ids(), (QList<int>{9102}));
}

TEST_F(LocalAlertsTest, AlerteDuMatinSelonLHeureOuLeTexteArrive) {
  // At 7:10 there is no text yet, so nothing is raised and the slot is not used up. The text
  // arrives, 7:40 raises it and 7:41 does not repeat it.
  tic(7, 10);
  LocalAlertsService::reprogrammerAlerteMatin(QStringLiteral("2 produits en rupture."));
  tic(7, 40);
  tic(7, 41);
  ASSERT_EQ(ids(), (QList<int>{9103}));
  EXPECT_EQ(vues[0].titre, QStringLiteral("Alerte stock"));
  EXPECT_EQ(vues[0].corps, QStringLiteral("2 produits en rupture."));

  vues.clear();
  const QDate lendemain(2026, 3, 11);
  // The day is new, but 8:00 is already past the morning hour.
  tic(8, 0, lendemain);
  EXPECT_TRUE(vues.isEmpty());

  // Yesterday's day key lets the alert fire again.
  PreferencesStore::instance().setString(QStringLiteral("alerte_matin_jour"), QStringLiteral("2026-03-11"));
  tic(7, 5, QDate(2026, 3, 12));
  EXPECT_EQ(ids(), (QList<int>{9103}));
}

TEST_F(LocalAlertsTest, LaZoneDuBureauSOuvreUneFoisAuPremierRappelSaufAvecUnNotificateur) {
  int ouvertures = 0;
  bool zoneAbsente = false;
  // The return type is written out because the two returns differ: an empty function, meaning no
  // notification area, or a working notifier.
  const auto ouverture = [&]() -> LocalAlertsService::Notificateur {
    ++ouvertures;
    if (zoneAbsente) return {};
    return [this](int id, const QString& t, const QString& c) { vues.append({id, t, c}); };
  };
  LocalAlertsService::setOuvertureZone(ouverture);
  LocalAlertsService::reprogrammerAlertesPending(2);
  EXPECT_EQ(ouvertures, 0);  // the notifier set first wins

  LocalAlertsService::reinitialiser();
  LocalAlertsService::setOuvertureZone(ouverture);
  EXPECT_EQ(ouvertures, 0);
  LocalAlertsService::reprogrammerAlerteMatin(QStringLiteral("Stock bas."));
  LocalAlertsService::reprogrammerAlertesPending(1);
  // Setting the opener opens nothing. The first reminder scheduled does, and the second one reuses
  // the result.
  EXPECT_EQ(ouvertures, 1);
  tic(7, 0);
  ASSERT_EQ(ids(), (QList<int>{9103}));
  EXPECT_EQ(vues[0].corps, QStringLiteral("Stock bas."));

  // A desktop without an area: the reminder becomes the log line.
  LocalAlertsService::reinitialiser();
  zoneAbsente = true;
  LocalAlertsService::setOuvertureZone(ouverture);
  LocalAlertsService::reprogrammerAlerteRecettes(QStringLiteral("Recettes : 5 000 FC"));
  CaptureJournal journal;
  tic(19, 0);
  // One more opening since the reset. It gave no notifier, so the alert went to the log and vues
  // did not change.
  EXPECT_EQ(ouvertures, 2);
  EXPECT_EQ(journal.compte(QStringLiteral("[LocalAlerts] Recettes du jour : Recettes : 5 000 FC")), 1);
  EXPECT_EQ(ids(), (QList<int>{9103}));
}

TEST_F(LocalAlertsTest, RecettesParLeMinuteurEtSansZoneDeNotificationUneLigneDeJournal) {
  LocalAlertsService::setNotificateur(nullptr);
  CaptureJournal journal;
  // Shortens the service's delays so that its own timer fires during the test. No tick is called
  // by hand here, and the clock stands at 19:02, inside the evening slot.
  horloge::setFacteurDelais(0.001);
  horloge::fixer(QDateTime(QDate(2026, 3, 10), QTime(19, 2)));
  LocalAlertsService::reprogrammerAlerteRecettes(QStringLiteral("Recettes : 120 000 FC"));
  ASSERT_TRUE(attendreQue([&] { return journal.contient(QStringLiteral("[LocalAlerts]")); }));
  // The alert waits on a real timer, which no event marks: a second one would have fired meanwhile.
  laisserPasserTempsReel(300);
  EXPECT_EQ(journal.compte(QStringLiteral("[LocalAlerts] Recettes du jour : Recettes : 120 000 FC")), 1);
}
}  // namespace
