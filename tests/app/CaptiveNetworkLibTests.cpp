// The private captive-network framework, loaded for one call, over the
// simulated host's virtual framework.
#include "app/CaptiveNetworkLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/world/PlistValues.h"
#include "tests/support/SimHostFixture.h"

namespace {

using Lists = std::vector<std::vector<std::string>>;

class CaptiveNetwork : public test::SimHostTest {
 protected:
  // Compares rather than returns the answer, so EXPECT_TRUE(Handed(false)) passes when the library
  // says false. The library object lives for this one call.
  bool Handed(bool expected) {
    const cf::Owned<cf::CFArrayRef> ssids = sim::StringArray({"Tovel7AB3C", "Home"});
    CaptiveNetworkLib library;
    return library.SetSupportedSsids(ssids.Get()) == expected;
  }
};

TEST_F(CaptiveNetwork, HandsTheWholeListToTheFrameworkAndReturnsItsAnswer) {
  ASSERT_TRUE(Start(sim::Role::User));
  EXPECT_TRUE(Handed(true));
  EXPECT_EQ(simHost->CaptiveLists(), (Lists{{"Tovel7AB3C", "Home"}}));
  // One Handed call makes one library object, hence a count of 1.
  EXPECT_EQ(simHost->Counter("CaptiveNetworkLoads"), 1);
}

TEST_F(CaptiveNetwork, TheFrameworksNoIsPassedOn) {
  // Set on the builder ahead of Start, while the simulated host is still being described.
  builder.Base().captiveNetwork.answer = false;
  ASSERT_TRUE(Start(sim::Role::User));
  EXPECT_TRUE(Handed(false));
}

TEST_F(CaptiveNetwork, AMissingFunctionOrFrameworkGivesFalse) {
  builder.Base().captiveNetwork.setSupportedSsids = false;
  ASSERT_TRUE(Start(sim::Role::User));
  EXPECT_TRUE(Handed(false));
  // False alone could also be the framework's own refusal; the empty record shows that no list
  // reached it.
  EXPECT_TRUE(simHost->CaptiveLists().empty());
  sim::SimHost::Uninstall();  // NullHost: no framework at the path at all
  CaptiveNetworkLib missing;
  EXPECT_EQ(missing.GetHandle(), nullptr);
  EXPECT_FALSE(missing.SetSupportedSsids(nullptr));
}

}  // namespace
