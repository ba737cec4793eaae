#pragma once

#include <QFile>
#include <functional>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "support/fixtures.h"
#include "sync/auto_sync_service.h"
#include "sync/journal_pull_service.h"
#include "sync/refs_pull_service.h"

// What a test of two devices does with the device in use, the same in every such test.
namespace synchroPostes {

// Its engine at rest: what the last action queued has run and no pass is under way.
inline void attendreRepos() {
  epuiserEvenements();
  EXPECT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
}

// Opens the device of `dossier` as a start does, its engine's state forgotten; `baseNeuve` makes the
// base of a device opened for the first time. True for such a device.
inline bool ouvrir(const QString& dossier, const std::function<void()>& baseNeuve) {
  attendreRepos();
  // Timers stopped first: a pass they started while the file opens would run on unseen, its flag
  // cleared by the reset below, into the next test.
  AutoSyncService::instance().reinitialiser();
  DatabaseService::instance().close();
  qputenv("MERUVA_DONNEES", dossier.toUtf8());
  PreferencesStore::instance().ouvrir();
  const bool neuf = !QFile::exists(chemins::cheminBase());
  if (neuf)
    baseNeuve();
  else
    attendre(DatabaseService::instance().init());
  DatabaseService::viderCacheColonnes();
  AutoSyncService::instance().reinitialiser();
  JournalPullService::instance().reinitialiser();
  RefsPullService::instance().reinitialiser();
  return neuf;
}

// Only its pulls: the device acts before its own push has gone.
inline void recevoir() {
  JournalPullService::instance().reinitialiser();
  RefsPullService::instance().reinitialiser();
  attendre(JournalPullService::instance().pullDelta(true));
  attendre(RefsPullService::instance().pull());
  attendreRepos();
}

// The device in use works 100 % internet, writing by the sectors' server routes, or normally.
inline void toutEnLigne(bool oui = true) {
  PreferencesStore::instance().setString(QStringLiteral("internet_only"),
                                         oui ? QStringLiteral("oui") : QStringLiteral("non"));
}

// Back to normal, the device imports what the server holds for it.
inline void quitterToutEnLigne() {
  toutEnLigne(false);
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
}

// One pass: its push, then the journal and reference pulls.
inline void synchroniser() {
  JournalPullService::instance().reinitialiser();
  RefsPullService::instance().reinitialiser();
  attendre(AutoSyncService::instance().syncNow({.force = true, .ignoreMode = false}));
  attendre(JournalPullService::instance().pullDelta(true));
  attendre(RefsPullService::instance().pull());
  attendreRepos();
}

}  // namespace synchroPostes
