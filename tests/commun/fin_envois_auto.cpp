#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "sync/auto_sync_service.h"

// Added to the suites whose writes start the push engine.
namespace {
// A pass of the push engine that a test's write started ends before the program does (its
// requests end at their own time-out at the latest); the engine stays paused after it.
class FinEnvoisAuto : public ::testing::Environment {
 public:
  void TearDown() override {
    attendre(AutoSyncService::pauserEnvoi());
    attendreQue([] { return !AutoSyncService::instance().passeEnCours(); }, 90000);
  }
};
[[maybe_unused]] ::testing::Environment* const kFinEnvoisAuto =
    ::testing::AddGlobalTestEnvironment(new FinEnvoisAuto);
}  // namespace
