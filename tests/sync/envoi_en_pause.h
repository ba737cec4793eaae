#pragma once

#include "support/fixtures.h"
#include "sync/auto_sync_service.h"

// The engine's own push held while a test sends by hand. At the end the engine is at rest: a resume
// would start it, and its ticks would run on into the next tests of the process.
class EnvoiEnPause {
 public:
  EnvoiEnPause() { attendre(AutoSyncService::pauserEnvoi()); }
  ~EnvoiEnPause() {
    EXPECT_TRUE(attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }));
    AutoSyncService::instance().reinitialiser();  // lifts the pause too
  }
  EnvoiEnPause(const EnvoiEnPause&) = delete;
  EnvoiEnPause& operator=(const EnvoiEnPause&) = delete;
};
