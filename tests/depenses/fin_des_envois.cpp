#include <gtest/gtest.h>

#include "depenses/depenses_service.h"
#include "support/fixtures.h"

namespace {
// An upload that a saved or cancelled expense started ends before the program does (its request
// ends at its own time-out at the latest).
class FinEnvoisDepenses : public ::testing::Environment {
 public:
  void TearDown() override {
    attendreQue([] { return depensesService::envoisEnCours() == 0; }, 70000);
  }
};
[[maybe_unused]] ::testing::Environment* const kFinEnvoisDepenses =
    ::testing::AddGlobalTestEnvironment(new FinEnvoisDepenses);
}  // namespace
