// Discovery, the device information cache and the administrator password,
// against the simulated router.
#include <gtest/gtest.h>

#include "codes/SetupError.h"
#include "tests/setup/RouterOperationsFixture.h"

namespace router_ops_test {
namespace {

using sim::router::RouterFault;
using Kind = sim::router::RouterFault::Kind;
using SetupError::Code;

// Adds nothing to the base fixture and gives the suite its name. A test fills config before Begin
// starts the router, calls ops, then reads what reached the router from Core(). BeginDiscovered
// leaves the request list empty, so the counts and indexes below start at the test's own calls.
class RouterDiscoveryTest : public RouterOperationsTest {};

TEST_F(RouterDiscoveryTest, DiscoveryCachesWhatTheRouterSaysAboutItself) {
  Begin();
  EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
  EXPECT_TRUE(ops->deviceInfoValid);
  EXPECT_EQ(ops->modelNumber, Ryx::String("KV430"));
  EXPECT_EQ(ops->description, Ryx::String("Tovel wireless router"));
  EXPECT_EQ(ops->firmwareVersion, Ryx::String("1.0.02.104"));
  EXPECT_EQ(ops->serialNumber, Ryx::String("13B10C27AB3C"));
  // The factory name ends in the last five characters of the serial number: 13B10C27AB3C gives
  // Tovel7AB3C.
  EXPECT_EQ(ops->defaultSsid, Ryx::String("Tovel7AB3C"));
  EXPECT_TRUE(ops->supportsLocalUi);
  EXPECT_TRUE(ops->adminPasswordWorks);
  EXPECT_TRUE(ops->adminPasswordIsDefault);
  EXPECT_EQ(ops->routerAddress, Address());
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  EXPECT_TRUE(ops->IsModelNumber("KV430"));
  // The model comparison respects case.
  EXPECT_FALSE(ops->IsModelNumber("kv430"));

  const std::vector<sim::router::RequestRecord> requests = Core().Requests();
  // An assertion, not an expectation, because the lines below index the requests by position. The
  // password travels with the second request; the other two go without credentials.
  ASSERT_EQ(Methods(), (std::vector<std::string>{"GetDeviceInfo", "CheckAdminPassword", "IsAdminPasswordDefault"}));
  EXPECT_FALSE(requests[0].credentialsPresent);
  EXPECT_TRUE(requests[1].credentialsValid);
  EXPECT_FALSE(requests[2].credentialsPresent);

  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, "Discover: discovering device..."));
  EXPECT_TRUE(test::HasLogLine(log, "CacheDeviceInfo: (KV430 f/w 1.0.02.104 s/n 13B10C27AB3C)"));
  EXPECT_FALSE(LogMentions("pelto"));
}

// The shortcut holds while the address, the password and the cached information are all still
// good. The force flag works once: the forced discovery clears it and drops the radio cache too.
TEST_F(RouterDiscoveryTest, TheSameAddressAndPasswordCostNoRequestUntilForced) {
  BeginDiscovered();
  ops->radioInfoCached = true;
  // A stale error is planted so that the zero two lines down shows that the shortcut also resets
  // lastResult.
  ops->lastResult = Code(0x82BF0303);
  EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
  EXPECT_EQ(ops->lastResult, 0);
  EXPECT_TRUE(Core().Requests().empty());
  EXPECT_TRUE(ops->radioInfoCached);

  ops->forceDiscovery = true;
  EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
  EXPECT_FALSE(ops->forceDiscovery);
  EXPECT_FALSE(ops->radioInfoCached);
  EXPECT_EQ(Methods().size(), 3u);
}

// Discover returns 0 because the router was reached and identified. Whether the password fits is
// reported apart, in adminPasswordWorks, so a caller must read both.
TEST_F(RouterDiscoveryTest, ARefusedPasswordIsNoFailure) {
  config.adminPassword = "own-secret";
  Begin();
  EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
  EXPECT_EQ(ops->lastResult, 0);
  EXPECT_TRUE(ops->deviceInfoValid);
  EXPECT_FALSE(ops->adminPasswordWorks);
  EXPECT_FALSE(ops->adminPasswordIsDefault);
  // Whether it is the default is not asked.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetDeviceInfo", "CheckAdminPassword"}));
  EXPECT_EQ(ops->routerAddress, Address());
}

// The match is on the whole service name with its case: neither "ui/settings", nor the longer
// "ui/Settings2", nor the bare "ui/" turns the local UI on.
TEST_F(RouterDiscoveryTest, TheLocalUiNeedsTheUiModulesSettingsServiceExactly) {
  const std::string ns = "http://" TCS_TEST_PROTOCOL_HOST "/omra/";
  const struct {
    std::vector<std::string> services;
    bool supported;
  } cases[] = {
      {{ns + "core/Core", ns + "ui/Settings"}, true},
      {{ns + "core/Core", ns + "ui/settings", ns + "ui/Settings2", ns + "ui/"}, false},
      {{ns + "core/Core"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.services.back());
    // There is no router yet on the first pass. Later ones stop the old router so that Begin
    // starts one with the new list.
    if (router) router->Stop();
    config.services = c.services;
    Begin();
    EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
    EXPECT_EQ(ops->supportsLocalUi, c.supported);
  }
  // The router's own switch: every service but that one.
  router->Stop();
  // The last case's list has to go, or it would still stand in for the router's own.
  config.services.clear();
  config.uiSettingsService = false;
  Begin();
  EXPECT_EQ(ops->Discover(Address(), "pelto"), 0);
  EXPECT_FALSE(ops->supportsLocalUi);
}

TEST_F(RouterDiscoveryTest, AFailedDiscoveryKeepsTheOldConnection) {
  BeginDiscovered();
  const Ryx::Networking::Ip4Address other(127, 253, 0, 1);  // nothing listens there
  // A count of -1 keeps the fault in force until ClearFaults. A dropped request is sent once more,
  // hence the two GetDeviceInfo entries below.
  Core().InjectFault("GetDeviceInfo", RouterFault::Of(Kind::Drop), -1);
  ops->forceDiscovery = true;
  EXPECT_EQ(ops->Discover(Address(), "another"), Code(0x82BF0306));
  // The flag falls while the cached fields keep their old values, so code that reads the cache
  // must look at deviceInfoValid first.
  EXPECT_FALSE(ops->deviceInfoValid);
  EXPECT_EQ(ops->routerAddress, Address());
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  EXPECT_EQ(ops->modelNumber, Ryx::String("KV430"));  // the cache outlives the failure
  EXPECT_TRUE(test::HasLogLine(Log(), "Discover: failed with S_E_OMRARESULT_UNEXPECTED"));
  EXPECT_EQ(Methods(), std::vector<std::string>(2, "GetDeviceInfo"));
  EXPECT_FALSE(LogMentions("another"));

  // Device information read, but the password check fails for another reason.
  Core().ClearFaults();
  // Discovery now gets one step further. The information is valid again, yet the call fails and
  // "another" is not taken over as the connection's password.
  Core().InjectFault("CheckAdminPassword", RouterFault::Answer("_ErrorInvalidInput"), 1);
  EXPECT_EQ(ops->Discover(Address(), "another"), Code(0x82BF0301));
  EXPECT_TRUE(ops->deviceInfoValid);
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  (void)other;
}

// The return code tells whether the check could be made, and works holds the verdict. A wrong
// password is therefore a 0 with works false.
TEST_F(RouterDiscoveryTest, TestingAPasswordKeepsTheConnectionsOwn) {
  BeginDiscovered();
  bool works = true;
  EXPECT_EQ(ops->TestAdminPassword("guess", works), 0);
  EXPECT_FALSE(works);
  EXPECT_EQ(ops->TestAdminPassword("pelto", works), 0);
  EXPECT_TRUE(works);
  // A check that could not be made leaves works alone.
  Core().InjectFault("CheckAdminPassword", RouterFault::Answer("_ErrorInvalidInput"), 1);
  // Set to false although "pelto" is right, so that a verdict written in spite of the failure
  // would show.
  works = false;
  EXPECT_EQ(ops->TestAdminPassword("pelto", works), Code(0x82BF0301));
  EXPECT_FALSE(works);
  // Uses the connection's own password, which the guess above has not replaced.
  EXPECT_TRUE(ops->CheckAdminPassword(works));
  EXPECT_TRUE(works);
  const std::vector<sim::router::RequestRecord> requests = Core().Requests();
  // Four calls and four requests: an error answer is not retried, unlike a dropped connection.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_FALSE(requests[0].credentialsValid);
  EXPECT_TRUE(requests[1].credentialsValid);
  EXPECT_TRUE(requests[3].credentialsValid);
}

// A successful change moves router and connection together. It also sets routerChanged, without
// which a later revert sends nothing.
TEST_F(RouterDiscoveryTest, SettingThePasswordMakesItTheConnections) {
  BeginDiscovered();
  EXPECT_EQ(ops->SetRouterPassword("n3w-Pass"), 0);
  EXPECT_EQ(Core().State().adminPassword, "n3w-Pass");
  EXPECT_FALSE(Core().State().adminPasswordIsDefault);
  EXPECT_EQ(ops->adminPassword, Ryx::String("n3w-Pass"));
  EXPECT_TRUE(ops->routerChanged);
  bool works = false;
  // The router now accepts just the new password, so this passes only if the connection sends it.
  EXPECT_TRUE(ops->CheckAdminPassword(works));
  EXPECT_TRUE(works);
  EXPECT_EQ(Core().Requests()[0].body, router_test::json::parse(R"({"adminPassword": "n3w-Pass"})"));
  EXPECT_FALSE(LogMentions("n3w-Pass"));
}

// The retry is refused because the first request had already changed the password. That refusal
// alone cannot tell this from a wrong old password, so the new one is tried before failure is
// reported. Otherwise the connection would keep a password the router no longer takes.
TEST_F(RouterDiscoveryTest, APasswordAppliedButItsAnswerLostIsSet) {
  BeginDiscovered();
  Core().InjectFault("SetAdminPassword", RouterFault::Of(Kind::ApplyThenDrop), 1);
  EXPECT_EQ(ops->SetRouterPassword("n3w-Pass"), 0);
  EXPECT_EQ(ops->adminPassword, Ryx::String("n3w-Pass"));
  EXPECT_TRUE(ops->routerChanged);
  EXPECT_EQ(Core().State().adminPassword, "n3w-Pass");
  // The lost answer, its retry under the old password, then the test of the new one.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"SetAdminPassword", "SetAdminPassword", "CheckAdminPassword"}));
  EXPECT_TRUE(test::HasLogLine(Log(), "SetRouterPassword: SetAdminPassword failed with S_E_OMRARESULT_UNAUTHORIZED, "
                                      "checking to see if the new password works"));
  bool works = false;
  EXPECT_TRUE(ops->CheckAdminPassword(works));
  EXPECT_TRUE(works);
  EXPECT_FALSE(LogMentions("n3w-Pass"));
}

// The router answered with a clear refusal, so the connection's password and routerChanged both
// stay as they were.
TEST_F(RouterDiscoveryTest, ARefusedNewPasswordIsAFailureAndChangesNothing) {
  BeginDiscovered();
  Core().InjectFault("SetAdminPassword", RouterFault::Answer("ErrorInvalidAdminPassword"), 1);
  EXPECT_EQ(ops->SetRouterPassword("n3w-Pass"), Code(0x82BF0306));
  EXPECT_EQ(ops->lastResult, Code(0x82BF0306));
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  EXPECT_FALSE(ops->routerChanged);
  EXPECT_EQ(Core().State().adminPassword, "pelto");
  bool works = false;
  EXPECT_TRUE(ops->CheckAdminPassword(works));
  EXPECT_TRUE(works);

  // Text outside ASCII goes as the empty text, which the router refuses.
  Core().ClearRequests();
  // The bytes C3 A4 are one letter in UTF-8. No fault is left at this point: the simulated router
  // itself refuses the empty password. The requests were cleared above so that index 0 is this
  // call's.
  EXPECT_EQ(ops->SetRouterPassword(Ryx::String::FromUtf8("p\xC3\xA4sswort")), Code(0x82BF0306));
  EXPECT_EQ(Core().Requests()[0].body, router_test::json::parse(R"({"adminPassword": ""})"));
  EXPECT_EQ(ops->adminPassword, Ryx::String("pelto"));
  EXPECT_EQ(Core().State().adminPassword, "pelto");
}

}  // namespace
}  // namespace router_ops_test
