/*
 * Start creates the sim root, installs the simulated host on it and then zeroes the call counts;
 * the destructor releases and uninstalls the host.
 */
#include "tests/support/SimHostFixture.h"

#include "port/sc/SCCallCounts.h"

namespace test {

SimHostTest::~SimHostTest() {
  // Done in the destructor's body, while the members roots and clock still exist.
  simHost.reset();
  sim::SimHost::Uninstall();
}

bool SimHostTest::Start(sim::Role role) {
  std::string error;
  if (!builder.CreateRoot(SimRootPath(), error)) {
    ADD_FAILURE() << "cannot create the sim root: " << error;
    return false;
  }
  sim::SimHostOptions options;
  options.role = role;
  simHost = sim::SimHost::Install(SimRootPath(), options, error);
  if (!simHost) {
    ADD_FAILURE() << "cannot install the simulated host: " << error;
    return false;
  }
  sc::ResetCallCounts();
  return true;
}

}  // namespace test
