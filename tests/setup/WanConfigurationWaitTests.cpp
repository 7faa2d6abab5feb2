// The wait for the router's WAN configuration, against the simulated router
// on the virtual clock.

#include "setup/WanConfigurationWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/PlistSettings.h"
#include "setup/Metrics.h"
#include "setup/RouterOperations.h"
#include "tests/setup/RouterOperationsWorldFixture.h"

namespace {

using namespace SetupError;
using sim::router::Isp;
using sim::router::RouterFault;

// Calls the wait directly on the test's thread, with a thread double that records each sleep and
// can raise a cancel. Results are judged by the requests the router saw, the sleeps, and what was
// stored.
class WanConfigurationWaitTest : public router_ops_test::RouterOperationsWorldTest {
 protected:
  // The metrics are static and outlive a test, so they are dropped before and after each one. The
  // checks for an empty stored value depend on this.
  void SetUp() override { Metrics::DropForTesting(); }
  void TearDown() override { Metrics::DropForTesting(); }
  // Discovered, and the WAN given time to settle as the configuration says.
  bool Connect() {
    BeginDiscovered();
    if (HasFatalFailure()) return false;
    // Twenty seconds on the virtual clock let the WAN reach its final state, connected or not,
    // before the wait looks at it.
    clock.Advance(20000);
    // Discovery sends requests and may sleep. Clearing both records makes the later counts belong
    // to the wait alone.
    Core().ClearRequests();
    thread.sleeps.clear();
    return true;
  }
  // Counts requests since the last ClearRequests, including those that were answered with a fault.
  int Count(const std::string& method) {
    const std::vector<std::string> methods = Methods();
    return static_cast<int>(std::count(methods.begin(), methods.end(), method));
  }
  // A missing key reads as empty text, which is how the tests recognise that nothing was recorded.
  std::string Stored(const char* key) {
    return test::Utf8(Ryx::PlistFile::GetString(Metrics::GetStorePath(), key, Ryx::String()));
  }
};

TEST_F(WanConfigurationWaitTest, AConnectedWanTakesOnePassAndRecordsTheRouter) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(&thread, ops.get()), S_OK);
  // One status read and one rediscovery.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetWANStatus", "GetDeviceInfo", "CheckAdminPassword", "IsAdminPasswordDefault"}));
  // The status is read before any pause, so a router that is already connected costs no waiting.
  EXPECT_TRUE(thread.sleeps.empty());
  EXPECT_EQ(Stored("sn"), config.serialNumber);
  EXPECT_EQ(Stored("netid"), config.serialNumber);
  EXPECT_EQ(Stored("fv"), config.firmwareVersion);
  EXPECT_TRUE(test::HasLogLine(Log(), "EnsureHotspotFinishedConfiguringWAN: allowing for automatic subnet change"));
}

TEST_F(WanConfigurationWaitTest, APppoeWanStillConnectingIsDone) {
  config.isp = Isp::Pppoe;
  config.wanType = "PPPoE";
  config.ispPassword = "isp-secret";
  config.pppoeUsername = config.ispUsername;
  // Differs from the provider's "isp-secret", so the connection can never succeed. The wait must
  // still finish at once, as more waiting would not help a PPPoE login.
  config.pppoePassword = "wrong";
  ASSERT_TRUE(Connect());
  EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(&thread, ops.get()), S_OK);
  EXPECT_EQ(Count("GetWANStatus"), 1);
  EXPECT_TRUE(thread.sleeps.empty());
}

TEST_F(WanConfigurationWaitTest, AWanThatNeverComesUpTakesAboutFourPassesAndGivesTheLastRediscovery) {
  config.wanCable = false;
  ASSERT_TRUE(Connect());
  const int64_t start = Now();
  // A WAN that stays down is not an error here: the result is that of the last rediscovery, which
  // succeeds because the router itself still answers.
  EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(&thread, ops.get()), S_OK);
  EXPECT_EQ(Count("GetWANStatus"), 4);
  EXPECT_EQ(Count("GetDeviceInfo"), 4);
  // 4 passes of 15 sleeps of 200 ms give 12000 ms. The exact match works because only the virtual
  // clock moves.
  EXPECT_EQ(Now() - start, 12000);  // four pauses of 15 steps
  EXPECT_EQ(Stored("sn"), config.serialNumber);
}

TEST_F(WanConfigurationWaitTest, ACancelInAPauseEndsTheWait) {
  config.wanCable = false;
  ASSERT_TRUE(Connect());
  // The first two sleeps leave the flag false and the third sets it, well inside the first pause
  // of 15. The single status read below shows that no second pass began.
  thread.afterSleep = [this](size_t count) { thread.cancel = count >= 3; };
  EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(&thread, ops.get()), S_E_OPERATION_CANCELLED_BY_USER);
  EXPECT_EQ(Count("GetWANStatus"), 1);
  // A cancelled wait must not record the router.
  EXPECT_EQ(Stored("sn"), "");
}

TEST_F(WanConfigurationWaitTest, AnotherRouterBehindTheAddressIsWaitedForAndReconnected) {
  ASSERT_TRUE(Connect());
  // ops now expects a serial number other than the one the simulated router reports, so
  // rediscovery finds a mismatch.
  ops->serialNumber = "1234567ABCDE";  // the router found before was another one
  EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(&thread, ops.get()), S_E_WRONG_SERIAL_NUMBER);
  EXPECT_EQ(Stored("sn"), "");

  // Set again so the second call starts from the same mismatch, whatever the first one left in
  // ops.
  ops->serialNumber = "1234567ABCDE";
  Core().ClearRequests();
  thread.sleeps.clear();
  const int32_t reconnected = WaitUntilCorvanFinishedConfiguringWAN(&thread, ops.get());
  EXPECT_TRUE(test::HasLogLine(Log(), "WaitUntilCorvanFinishedConfiguringWAN: Failed with S_E_WRONG_SERIAL_NUMBER. "
                                      "Hotspot IP Address may have changed."));
  // Has to be fatal, because the next line takes the first 50 elements and would run past the end
  // of a shorter list.
  ASSERT_GE(thread.sleeps.size(), 50u);
  // 50 sleeps of 200 ms are the ten seconds before reconnecting. Only the start of the list is
  // compared, as the reconnection may sleep too.
  EXPECT_EQ(std::vector<int32_t>(thread.sleeps.begin(), thread.sleeps.begin() + 50), std::vector<int32_t>(50, 200));
  // The reconnection asked the router again.
  EXPECT_GE(Count("GetDeviceInfo"), 2);
  EXPECT_EQ(reconnected, S_OK);
}

TEST_F(WanConfigurationWaitTest, ARefusedPasswordIsPassedOnWithoutReconnecting) {
  ASSERT_TRUE(Connect());
  // The count of -1 keeps the fault in place for every call. An unauthorized answer shows that the
  // router is reachable, so a changed address cannot explain it and reconnecting is skipped.
  Core().InjectFault("GetWANStatus", RouterFault::Answer("_ErrorUnauthorized"), -1);
  EXPECT_EQ(WaitUntilCorvanFinishedConfiguringWAN(&thread, ops.get()), S_E_OMRARESULT_UNAUTHORIZED);
  EXPECT_TRUE(thread.sleeps.empty());
  EXPECT_FALSE(test::AnyLogLineMentions(Log(), "Hotspot IP Address may have changed"));
}

TEST_F(WanConfigurationWaitTest, WithoutDeviceInformationNothingIsSent) {
  ASSERT_TRUE(Connect());
  // Without valid device information the wait returns success before its first request.
  ops->deviceInfoValid = false;
  EXPECT_EQ(WaitUntilCorvanFinishedConfiguringWAN(&thread, ops.get()), S_OK);
  EXPECT_TRUE(Methods().empty());
}

TEST_F(WanConfigurationWaitTest, ARouterAnsweringGarbageForEverStillEndsInTenSeconds) {
  ASSERT_TRUE(Connect());
  Core().InjectFault("GetDeviceInfo", RouterFault::Of(RouterFault::Kind::MalformedJson), -1);
  const int64_t start = Now();
  const int32_t result = EnsureHotspotFinishedConfiguringWAN(&thread, ops.get());
  EXPECT_TRUE(Failed(result));
  // The limit leaves room above the ten seconds, so the test proves that the wait ends without
  // fixing its exact length.
  EXPECT_LE(Now() - start, 15000);
}

TEST_F(WanConfigurationWaitTest, TheAutomaticSubnetChangeIsRiddenThrough) {
  const std::string moved = test::ProcessNetwork(3);
  // The new network keeps the old gateway's hardware address, so it is the same router at another
  // address and not a different one.
  builder.Lan("moved", moved + ".0/24").gatewayMac = home.gatewayMac;
  config.subnetChangeLan = "moved";
  // Connect is not used here: its twenty seconds would let the subnet change happen before the
  // wait begins.
  BeginDiscovered();  // the WAN still detecting
  ASSERT_FALSE(HasFatalFailure());
  // Confirms the starting address, so that the comparison at the end really shows a move.
  ASSERT_EQ(ops->routerAddress.ToString().ToUtf8String(), gateway);
  // The router's LAN side goes away while the wait watches it: ten seconds,
  // then the computer back on its network, and the router found there.
  EXPECT_EQ(WaitUntilCorvanFinishedConfiguringWAN(&thread, ops.get()), S_OK);
  EXPECT_TRUE(test::HasLogLine(Log(), "WaitUntilCorvanFinishedConfiguringWAN: Failed with S_E_OMRARESULT_UNEXPECTED. "
                                      "Hotspot IP Address may have changed."));
  EXPECT_EQ(Core().GatewayAddress(), moved + ".1");
  // The router moving is not enough; ops must hold the new address too, or later calls would go to
  // the old one.
  EXPECT_EQ(ops->routerAddress.ToString().ToUtf8String(), moved + ".1");
  EXPECT_TRUE(ops->deviceInfoValid);
}

}  // namespace
