// Linked into every kit test program: the HTTP layer may reach loopback
// addresses only, from before the first test to the end of the run.
#include <gtest/gtest.h>

#include "kit/core/Http.h"

namespace {

class LoopbackOnlyEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    VASK_CLIENT_SetLoopbackOnly(true);
    ASSERT_TRUE(VASK_CLIENT_Init());
  }
  void TearDown() override { VASK_CLIENT_Cleanup(); }
};

const bool kGuardOn = (VASK_CLIENT_SetLoopbackOnly(true), true);
::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LoopbackOnlyEnvironment);

}  // namespace
