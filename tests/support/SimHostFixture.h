#pragma once
// A fixture whose tests each get a fresh simulated host: a virtual clock
// (installed first, since the root stamps its first leases with its time), a
// private sim root in fresh temporary roots, and a builder for the world.
// The test fills the builder, then calls Start.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "port/clock/Clock.h"
#include "sim/world/SimHost.h"
#include "sim/world/SimWorldBuilder.h"
#include "tests/support/TempRoots.h"

namespace test {

class SimHostTest : public ::testing::Test {
 protected:
  ~SimHostTest() override;

  // Makes the root of the builder's world and installs the host; false (with
  // the reason as a test failure) when that fails.
  bool Start(sim::Role role = sim::Role::Root);
  // Where Start makes the root.
  std::string SimRootPath() const { return roots.Root() + "/sim"; }

  host::VirtualClock clock{400000000.0};
  host::ScopedClock scopedClock{clock};
  TempRoots roots;
  sim::SimWorldBuilder builder;
  std::shared_ptr<sim::SimHost> simHost;
};

}  // namespace test
