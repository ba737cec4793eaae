#pragma once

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

// Only its pulls: the device acts before its own push has gone.
inline void recevoir() {
  JournalPullService::instance().reinitialiser();
  RefsPullService::instance().reinitialiser();
  attendre(JournalPullService::instance().pullDelta(true));
  attendre(RefsPullService::instance().pull());
  attendreRepos();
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
