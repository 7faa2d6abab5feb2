// Whole runs with every step real in harder surroundings, against the
// simulated world, router and peers: two factory networks, the computer's
// adapters and subnets, router restarts and a LAN that moves, and addresses
// off loopback that are never reached.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/PlistSettings.h"
#include "setup/ErrorReports.h"
#include "tests/support/SimulatedWorld.h"

namespace {

using namespace SetupError;
using sim::router::RouterFault;
using test::HasLogLine;
using test::Utf8;


class EndToEndNetworkTest : public test::SimulatedWorld {
 protected:
  ~EndToEndNetworkTest() override {
    if (neighbour) {
      EXPECT_EQ(neighbour->Core().AnswerProblems(), std::vector<std::string>());
      neighbour->Stop();
    }
  }

  // A second router in its factory state on a LAN of its own, heard louder than ours.
  void AddLouderNeighbour(const std::string& model) {
    sim::WorldLan& lan = builder.Lan("neighbour", test::ProcessNetwork(1) + ".0/24");
    lan.peer = "neighbour";
    lan.gatewayMac = "02:7f:00:00:01:01";
    neighbourConfig = config;
    neighbourConfig.modelNumber = model;
    neighbourConfig.serialNumber = "20A11D355555";
    neighbourConfig.deviceId = "5b0c9e2a-7d41-4f3e-8a6b-2c1d0e9f8a7b";
    neighbourConfig.signalDb = 20;
  }
  void StartNeighbour() {
    std::string error;
    neighbour = sim::router::SimRouter::ForPeer(SimRootPath(), "neighbour", neighbourConfig, error);
    ASSERT_TRUE(neighbour && neighbour->Start(error)) << error;
  }
  std::vector<std::string> NeighbourMethods() { return router_ops_test::MethodNames(neighbour->Core()); }
  int Count(const std::string& page) const {
    const std::vector<std::string> pages = setup->PageNamesShown();
    return static_cast<int>(std::count(pages.begin(), pages.end(), page));
  }
  // The router was set up by the run.
  void ExpectConfigured() {
    EXPECT_EQ(FinishedCode(), S_OK);
    EXPECT_EQ(Pages().back(), "SuccessPage");
    EXPECT_FALSE(Core().State().adminPasswordIsDefault);
    EXPECT_TRUE(Core().State().guest.enabled);
  }
  // While set, the daemon refuses to switch the command's adapter setting.
  void RefuseWhileSet(int command, const bool& refusing) {
    daemon->intercept = [command, &refusing](const PrivilegedDaemon::Command& sent) -> std::optional<int> {
      if (refusing && sent.number == command) return Ryx::Networking::DaemonResult::ERROR_COMMAND_PARAMETER_VALUE;
      return std::nullopt;
    };
  }

  sim::router::RouterConfig neighbourConfig;
  std::unique_ptr<sim::router::SimRouter> neighbour;
};

// ---- Two factory networks

TEST_F(EndToEndNetworkTest, TwoFactoryNetworksOfferTheChoiceStrongestFirstAndTheOnePickedIsSetUp) {
  AddLouderNeighbour("KV430");
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  StartNeighbour();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> offered;
  driver->On("MultipleFactoryResetHotspotsFoundPage").Do([&](test::HeadlessSetup& s) {
    offered = s.hotspots;
    s.selectedHotspot = 1;
  }).Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Count("MultipleFactoryResetHotspotsFoundPage"), 1);
  // The suffixes after "Tovel", the louder neighbour's first.
  EXPECT_EQ(offered, (std::vector<std::string>{"55555", "7AB3C"}));
  ExpectConfigured();
  // The neighbour was not even asked.
  EXPECT_TRUE(NeighbourMethods().empty());
}

TEST_F(EndToEndNetworkTest, AFactoryNetworkOfAnotherModelIsLeftAndTheNextJoinedWithoutAsking) {
  AddLouderNeighbour("KV999");
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  StartNeighbour();
  ASSERT_FALSE(HasFatalFailure());
  driver->On("MultipleFactoryResetHotspotsFoundPage").Next();  // the first, the neighbour's
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Count("MultipleFactoryResetHotspotsFoundPage"), 1);
  EXPECT_TRUE(HasLogLine(Log(), "ConnectToFactoryResetHotspot: Failed with S_E_WRONG_MODEL_NAME"));
  ExpectConfigured();
  // The neighbour was only looked at: discovered, never written.
  const std::vector<std::string> methods = NeighbourMethods();
  EXPECT_NE(std::find(methods.begin(), methods.end(), "GetDeviceInfo"), methods.end());
  for (const std::string& method : methods)
    EXPECT_FALSE(method.starts_with("Set") || method == "FactoryReset" || method == "UpdateFirmwareNow") << method;
  EXPECT_TRUE(neighbour->Core().State().adminPasswordIsDefault);
}

// ---- Adapters and subnets

TEST_F(EndToEndNetworkTest, AComputerWithoutWifiSetsUpTheRouterOverItsCable) {
  wifi.type = "Ethernet";
  wifi.link = "home";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunToTheEnd());
  ExpectConfigured();
  EXPECT_FALSE(ops->IsWirelessAdapter());
  EXPECT_EQ(Count("LanCableInstructionsPage"), 0);
  EXPECT_TRUE(HasLogLine(Log(), "CheckForWiredAdaptersConnectedToHotspot: succeeded!"));
}

TEST_F(EndToEndNetworkTest, ACableNotOnTheRouterShowsItsPageThreeTimesThenFails) {
  wifi.type = "Ethernet";
  wifi.link = "";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 3; ++i) driver->On("LanCableInstructionsPage").Next();
  EXPECT_EQ(RunToTheErrorPage(false), S_E_NO_GATEWAY_FOUND);
  EXPECT_EQ(FinishedCode(), S_E_NO_GATEWAY_FOUND);
  EXPECT_EQ(test::CountLogLines(Log(), "PollWiredAdapterForConnectedToHotspotAllowUserRetry: User claims to have fixed "
                                       "the problem. Retrying..."),
            3);
  EXPECT_TRUE(Core().Requests().empty());
}

TEST_F(EndToEndNetworkTest, ACableIntoAnotherNetworkOfTheSameSubnetShowsItsPageUntilItIsPulled) {
  builder.Lan("other", network + ".0/24").gatewayMac = "02:7f:00:00:00:99";
  builder.Ethernet("en0").link = "other";
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  driver->On("ConnectedToMultipleNetworksPage").Do([this](test::HeadlessSetup&) {
    ASSERT_TRUE(simHost->SetLink("en0", ""));
  }).Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Count("ConnectedToMultipleNetworksPage"), 1);
  EXPECT_TRUE(HasLogLine(Log(), "EnsureNoSubnetConflictsAllowUserRetry: There are multiple networks connected. "
                                "Notifying user..."));
  ExpectConfigured();
}

struct AdapterCase {
  const char* name;
  bool serviceDisabled;  // else powered off
  int command;    // what the daemon refuses until the user acts
  const char* page;
};

// The case by its name, in test listings.
void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

class EndToEndAdapterTest : public EndToEndNetworkTest, public ::testing::WithParamInterface<AdapterCase> {};

TEST_P(EndToEndAdapterTest, AWifiTheEngineCannotSwitchOnShowsItsPageUntilTheUserDoes) {
  const AdapterCase& c = GetParam();
  if (c.serviceDisabled)
    wifi.enabled = false;
  else
    wifi.wifi.power = false;
  bool refusing = true;
  RefuseWhileSet(c.command, refusing);
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  driver->On(c.page).Do([&](test::HeadlessSetup&) { refusing = false; }).Next();
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_EQ(Count(c.page), 1);
  EXPECT_TRUE(HasLogLine(Log(), "DiscoverAndConnectToHotspotAllowUserRetry: succeeded!"));
  ExpectConfigured();
  daemon->intercept = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Network, EndToEndAdapterTest,
    ::testing::Values(AdapterCase{"PoweredOff", false, Ryx::Networking::DaemonCommand::SetWirelessPower,
                                  "AirportDisabledPage"},
                      AdapterCase{"ServiceDisabled", true, Ryx::Networking::DaemonCommand::SetAdapterEnabled,
                                  "NoUsableAdaptersFoundPage"}),
    [](const ::testing::TestParamInfo<AdapterCase>& info) { return std::string(info.param.name); });

// ---- Router restarts and a LAN that moves

TEST_F(EndToEndNetworkTest, NotReadyAnswersAfterWritesAreRiddenThrough) {
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  for (const char* method : {"SetGuestNetworkSettings", "SetRadioSettings", "SetLANSettings", "SetAdminPassword"})
    Core().InjectFault(method, RouterFault::Answer("_ErrorNotReady"), 2);
  ASSERT_TRUE(RunToTheEnd());
  ExpectConfigured();
  const std::vector<std::string> methods = Methods();
  for (const char* method : {"SetGuestNetworkSettings", "SetRadioSettings", "SetLANSettings", "SetAdminPassword"})
    EXPECT_EQ(std::count(methods.begin(), methods.end(), method), 3) << method;
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "FactoryReset"), 0);
}

TEST_F(EndToEndNetworkTest, ALanThatMovesOnceTheWanIsUpIsFollowedToItsNewAddress) {
  const std::string moved = test::ProcessNetwork(1);
  builder.Lan("moved", moved + ".0/24").gatewayMac = home.gatewayMac;
  config.subnetChangeLan = "moved";
  // Up while the connect step waits for the router's WAN.
  config.wanDetectMs = 20000;
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(RunToTheEnd());
  ExpectConfigured();
  EXPECT_TRUE(HasLogLine(Log(), "WaitUntilCorvanFinishedConfiguringWAN: Failed with S_E_OMRARESULT_UNEXPECTED. "
                                "Hotspot IP Address may have changed."));
  EXPECT_EQ(Core().GatewayAddress(), moved + ".1");
  EXPECT_EQ(Utf8(ops->routerAddress.ToString()), moved + ".1");
  EXPECT_EQ(Utf8(ops->serialNumber), config.serialNumber);
}

TEST_F(EndToEndNetworkTest, AnotherRouterAfterARestartDuringTheWanWaitIsReconnectedTo) {
  config.serialAfterRestart = "20A11D30QX4F";
  config.wanDetectMs = 20000;
  // Back on its address at once, not ready for a while: the wait's status
  // read rides that out and the rediscovery meets the other router.
  config.restart = {0, 5000};
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  // The connect step waits for the router's WAN from about 3 s on.
  driver->At(5000).Do([this](test::HeadlessSetup&) { Core().Restart(); });
  ASSERT_TRUE(RunToTheEnd());
  const std::vector<std::string> log = Log();
  size_t failed = log.size();
  for (size_t i = 0; i < log.size() && failed == log.size(); ++i)
    if (log[i].ends_with("WaitUntilCorvanFinishedConfiguringWAN: Failed with S_E_WRONG_SERIAL_NUMBER. Hotspot IP Address "
                         "may have changed."))
      failed = i;
  ASSERT_LT(failed, log.size());
  bool reconnected = false;
  for (size_t i = failed; i < log.size(); ++i) reconnected = reconnected || log[i].ends_with("ReconnectToHotspotAfterReboot: succeeded!");
  EXPECT_TRUE(reconnected);
  EXPECT_EQ(FinishedCode(), S_OK);
  EXPECT_EQ(Utf8(ops->serialNumber), "20A11D30QX4F");
  // Its network is not named after its own serial number: a router set up
  // before, whose wireless settings are left alone.
  EXPECT_EQ(Count("ConfigureLanPage"), 0);
  EXPECT_EQ(setup->Binding("IsHotspotAlreadyConfigured"), "true");
  EXPECT_EQ(Pages().back(), "SuccessPage");
}

// ---- Addresses off loopback

TEST_F(EndToEndNetworkTest, ServicesNamedOffLoopbackAreNeverReachedAndTheRunStillSucceeds) {
  StartWorld();
  ASSERT_FALSE(HasFatalFailure());
  // Documentation addresses: the guard refuses them before any connection.
  const Ryx::String debug = ApplicationBase::GetDebugFile();
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "RedirDomainOverride", "192.0.2.7"));
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadServiceHostOverride", "https://192.0.2.8"));
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  ASSERT_TRUE(RunToTheEnd());
  ExpectConfigured();
  // The update check, the report upload and the usage report all failed
  // without reaching anyone; what they would have sent is kept.
  EXPECT_TRUE(update.Requests().empty());
  EXPECT_TRUE(redirect.Requests().empty());
  EXPECT_TRUE(upload.Requests().empty());
  EXPECT_EQ(ErrorReports(), std::vector<std::string>{"S_E_WAN_CABLE_UNPLUGGED.zip"});
  const Ryx::PlistSettings store = Ryx::PlistSettings::Open(Metrics::GetStorePath());
  ASSERT_FALSE(store.IsNull());
  EXPECT_TRUE(store.GetString("MetricsCached").StartsWith("http://192.0.2.7/redir/metrics/dorvo/dorvosetup?"));
  const std::vector<std::string> log = Log();
  // The update check by the kit's guard, the upload by the engine's (a
  // connection refused), the report as plain http off loopback.
  EXPECT_TRUE(HasLogLine(log, "VASK: Refused to connect to 'http://192.0.2.7/redir/update/dorvo/hubfront/?bt=shp': "
                              "only loopback addresses are allowed"));
  EXPECT_TRUE(HasLogLine(log, "SendErrorLog : Curl failed - 7"));
  EXPECT_TRUE(test::AnyLogLineMentions(log, "SendMetricsHttp: curl failed with error \"Refused to request 'http://192.0.2.7/"));
}

}  // namespace
