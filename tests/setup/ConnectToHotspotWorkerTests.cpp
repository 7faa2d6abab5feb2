// The connect step: its subnet rule, and the step through the script driver against the simulated world and
// router: its real worker and page handler, the steps around it scripted.

#include "setup/ConnectToHotspotWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/networking/DaemonProtocol.h"
#include "port/host/Identity.h"
#include "setup/EngineSteps.h"
#include "setup/Metrics.h"
#include "setup/SetupThread.h"
#include "tests/setup/EngineStepFixture.h"
#include "tests/setup/RouterOperationsWorldFixture.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SetupDriver.h"

namespace {

using namespace SetupError;
using test::Result;

// Each test shapes the simulated world first, through wifi, config and builder, and then calls
// Begin, which builds the setup and its driver. Page answers come after Begin, because the driver
// that holds them does not exist before. The tests end through Run when the success page is
// expected, or through RunToTheErrorPage when the step must fail.
class ConnectStepTest : public engine_step_test::EngineStepTest {
 protected:
  // The world and router with nothing joined yet, the bundle's model name,
  // and the flow with the real connect step and a finalize step that ends on
  // the success page.
  void Begin(const std::string& model = "KV430") {
    // The qualified name is needed because this Begin hides the base one, and an unqualified call
    // would recurse. A failed ASSERT in the base leaves just that function, so the check after it
    // keeps the rest from using a half-built world.
    router_ops_test::RouterOperationsWorldTest::Begin();
    if (HasFatalFailure()) return;
    // The model name decides whether the router found is accepted. The default KV430 lets the
    // simulated router pass, while KV999 makes the same router count as a wrong model.
    std::ofstream(test::Utf8(app.GetModelFile())) << model << "\n";
    ops->threadInterface = nullptr;
    // The engine gets a plain pointer, so ops keeps the ownership and has to outlive the steps
    // that use it.
    steps->engine = std::make_shared<EngineSteps>(ops.get());
    // Naming the connect step here gives that one step its real worker and page handler; the
    // others stay scripted and merely record that they were called.
    steps->engineSteps = {SetupStep::ConnectToHotspot};
    steps->EndOnTheSuccessPage(events);
    // The same scripted object fills both constructor arguments. The setup must exist before the
    // driver, which is built on a reference to it.
    setup = std::make_unique<test::HeadlessSetup>(steps, steps);
    driver = std::make_unique<test::SetupDriver>(*setup, app);
    // The licence is accepted here for all tests of the fixture, so that their own scripts begin
    // with the pages of the connect step.
    driver->On("EulaPage").Check("AcceptedEula", true).Next();
  }
  // True when the application terminated and the setup thread ended as well. The thread is not
  // waited for if termination did not come, so a hanging run fails on its first condition.
  bool Run() {
    driver->Launch();
    return driver->RunUntilTerminated() && driver->WaitForThreadEnd();
  }
  // Runs to the error page and closes it; the code shown.
  int32_t RunToTheErrorPage() {
    // One answer is queued for the question about sending the logs: the user declines.
    setup->sendErrorLogsAnswers = {false};
    // The close waits for the SetupFailed message, so it cannot come before the flow has reported
    // its failure.
    driver->On("ErrorPage").AfterMessage(Message::SetupFailed).Close();
    driver->Launch();
    // The recorded ReleaseDevice call is the sign that the exit has run. EXPECT is used instead of
    // ASSERT because ASSERT returns without a value, which a function returning int32_t cannot do.
    EXPECT_TRUE(driver->RunUntil([&] { return !steps->CallsStartingWith("ReleaseDevice").empty(); }));
    EXPECT_TRUE(driver->WaitForThreadEnd());
    return setup->GetErrorCode();
  }
  // Looks for a recorded worker call by prefix. The tests ask for ValidateHotspotSettings, which
  // runs after the connect step, so an empty result means that the flow stopped before leaving
  // this step.
  bool Reached(const char* step) { return !steps->CallsStartingWith(std::string("Worker ") + step).empty(); }
};

TEST_F(ConnectStepTest, TheOneFactoryNetworkIsJoinedWithoutAskingAndTheRouterIsBound) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Run());
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
  EXPECT_TRUE(Reached("ValidateHotspotSettings"));
  EXPECT_EQ(test::Utf8(ops->routerSsid), FactorySsid());
  EXPECT_EQ(test::Utf8(ops->adapter.GetId()), wifi.id);
  EXPECT_TRUE(ops->IsWirelessAdapter());
  EXPECT_TRUE(ops->deviceInfoValid);
  EXPECT_EQ(test::Utf8(ops->routerAddress.ToString()), gateway);
  // None of the pages that ask the user something may appear when a single factory network is in
  // range and no other network conflicts with it.
  for (const char* page : {"NoUsableAdaptersFoundPage", "MultipleFactoryResetHotspotsFoundPage", "NoHotspotSsidsFoundPage",
                           "ConnectedToMultipleNetworksPage"})
    EXPECT_EQ(Shown(page), 0) << page;
  const std::vector<std::string>& progress = setup->ProgressCalls();
  // ASSERT stops the test here if there are too few calls, since the next two lines index the
  // vector without a check of their own.
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress[0], "Animate 0 5 10 IDS_PROGRESS_SCANNING");
  EXPECT_EQ(progress[1], "Animate 5 25 30 IDS_PROGRESS_CONNECTING");
  EXPECT_TRUE(test::HasLogLine(Log(), "ConnectToFactoryResetHotspot: succeeded!"));
  EXPECT_TRUE(test::HasLogLine(Log(), "DiscoverAndConnectToHotspotAllowUserRetry: succeeded!"));
}

TEST_F(ConnectStepTest, AComputerWithoutWifiTakesTheWiredPathThoughNetworksAreAround) {
  // The fixture's wireless adapter is turned into a wired one plugged into the home network. The
  // wireless networks stay in the world, so the test shows that the adapter's type chooses the
  // path and not what is in the air.
  wifi.type = "Ethernet";
  wifi.link = "home";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Run());
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
  EXPECT_EQ(test::Utf8(ops->adapter.GetId()), wifi.id);
  EXPECT_FALSE(ops->IsWirelessAdapter());
  EXPECT_TRUE(ops->deviceInfoValid);
  EXPECT_EQ(Shown("LanCableInstructionsPage"), 0);
  EXPECT_TRUE(test::HasLogLine(Log(), "CheckForWiredAdaptersConnectedToHotspot: succeeded!"));
  // The wired path must not even try the wireless join, so no line may mention it, whether as a
  // success or a failure.
  EXPECT_FALSE(test::AnyLogLineMentions(Log(), "ConnectToFactoryResetHotspot"));
}

TEST_F(ConnectStepTest, NoAdapterShowsItsPageThreeTimesThenFailsTheRun) {
  // An adapter of this type counts as neither wireless nor wired for the step, which leaves it
  // with no adapter to select.
  wifi.type = "FireWire";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // One answer is scripted for each prompt. The step gives up after the third, so the fourth look
  // for an adapter decides the error code.
  for (int i = 0; i < 3; ++i) driver->On("NoUsableAdaptersFoundPage").Next();
  EXPECT_EQ(RunToTheErrorPage(), S_E_NO_USABLE_ADAPTERS_FOUND);
  // The page stays up between the prompts; each prompt is logged.
  EXPECT_EQ(Shown("NoUsableAdaptersFoundPage"), 1);
  EXPECT_FALSE(Reached("ValidateHotspotSettings"));
  EXPECT_EQ(test::CountLogLines(Log(), "No usable adapters were found. Notifying user..."), 3);
  EXPECT_TRUE(test::HasLogLine(
      Log(), "ConnectToHotspotWorker: unable to find adapter, cannot continue (S_E_NO_USABLE_ADAPTERS_FOUND)"));
}

TEST_F(ConnectStepTest, WifiPoweredOffIsPoweredOnAndTheRouterFound) {
  wifi.wifi.power = false;
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Run());
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
  EXPECT_EQ(Shown("AirportDisabledPage"), 0);
  // The radio is switched on by exactly one daemon command and without a prompt, which is why the
  // disabled page must not be shown.
  EXPECT_EQ(daemon->Count(Ryx::Networking::DaemonCommand::SetWirelessPower), 1u);
  EXPECT_EQ(test::Utf8(ops->routerSsid), FactorySsid());
}

TEST_F(ConnectStepTest, ARouterRefusingTheFactoryPasswordIsLeftToTheNextStep) {
  // With another admin password the router can still be joined by radio, but the step's login with
  // the factory password is refused.
  config.adminPassword = "s3cret";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Run());
  EXPECT_EQ(test::Utf8(ops->routerSsid), FactorySsid());
  EXPECT_TRUE(Reached("ValidateHotspotSettings"));
  // The refusal is logged and ignored: the network name is kept and the flow goes on to the
  // validate step, instead of ending on the error page.
  EXPECT_TRUE(test::HasLogLine(Log(), "ConnectToHotspotWorker: Authentication failure, ignoring."));
  // The password must not reach the log, even on the path where authentication fails.
  EXPECT_FALSE(LogMentions("s3cret"));
}

TEST_F(ConnectStepTest, AnAlreadyConfiguredRouterIsJoinedByTheNameAndPasswordTyped) {
  // With its own name and passphrase the router no longer appears as a factory network, so the
  // search has to run out before the user can say that it is configured already.
  config.ssid = "HomeNet";
  config.security = "WPA2-Personal";
  config.passphrase = "home passphrase";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // Both edit fields are declared before the script types into them, as the headless setup has no
  // real page to supply them.
  setup->DeclareEdit("WrongSsidOrPasswordSsid");
  setup->DeclareEdit("WrongSsidOrPasswordWirelessPassword");
  const int64_t start = Now();
  // Checking the box before Next sends the step to the name and password page. Next without the
  // box means another search, as the wrong-model test shows.
  driver->On("NoHotspotSsidsFoundPage").Check("NoHotspotSsidsFoundAlreadyConfigured", true).Next();
  driver->On("WrongSsidOrPasswordPage")
      .Type("WrongSsidOrPasswordSsid", "HomeNet")
      .Type("WrongSsidOrPasswordWirelessPassword", "home passphrase")
      .Next();
  ASSERT_TRUE(Run());
  EXPECT_GE(Now() - start, 90000);  // the factory networks looked for first
  EXPECT_EQ(Shown("NoHotspotSsidsFoundPage"), 1);
  EXPECT_EQ(Shown("WrongSsidOrPasswordPage"), 1);
  EXPECT_EQ(test::Utf8(ops->routerSsid), "HomeNet");
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
  EXPECT_TRUE(test::HasLogLine(Log(), "ConnectToConfiguredHotspotAllowUserRetry: succeeded!"));
  // The typed passphrase is used to join but must stay out of the log.
  EXPECT_FALSE(LogMentions("home passphrase"));
}

TEST_F(ConnectStepTest, ARouterOfAnotherModelIsExcludedAndNoOtherFactoryNetworkFailsTheRun) {
  // The router itself is the usual one. The bundle now expects another model, so the join works
  // and the model check that follows it fails.
  Begin("KV999");
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 3; ++i) driver->On("NoHotspotSsidsFoundPage").Next();
  EXPECT_EQ(RunToTheErrorPage(), S_E_NO_FACTORY_RESET_SSIDS_FOUND);
  const std::vector<std::string> log = Log();
  // The model check fails once, because the excluded network is not joined a second time in the
  // later searches.
  EXPECT_EQ(test::CountLogLines(log, "ConnectToFactoryResetHotspot: Failed with S_E_WRONG_MODEL_NAME"), 1);
  // Three prompts, four searches of about 90 s, none finding the excluded name again.
  EXPECT_EQ(test::CountLogLines(log, "PollForFactoryResetWirelessNetworksAskUser: Failed with S_E_NO_FACTORY_RESET_SSIDS_FOUND"), 4);
  // The text stops after the separator, so that the count does not depend on what the line says
  // behind the network's name.
  const std::string found = "PollForFactoryResetWirelessNetworksAskUser: found network '" + FactorySsid() + " - ";
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.find(found) != line.npos; }),
            1);
  EXPECT_FALSE(Reached("ValidateHotspotSettings"));
}

TEST_F(ConnectStepTest, AWiredLinkInTheSameSubnetBehindAnotherRouterShowsTheMultipleNetworksPage) {
  // The second network has the same /24 as the router's but a gateway with another hardware
  // address. Equal subnets with different routers are what the step treats as a conflict.
  builder.Lan("other", network + ".0/24").gatewayMac = "02:7f:00:00:00:99";
  builder.Ethernet("en0").link = "other";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // A conflict with a wired adapter can be cured by pulling the cable, so the user is asked, up to
  // three times.
  for (int i = 0; i < 3; ++i) driver->On("ConnectedToMultipleNetworksPage").Next();
  const int64_t start = Now();
  EXPECT_EQ(RunToTheErrorPage(), S_E_CONNECTED_TO_MULTIPLE_NETWORKS);
  // The bound is 3 × 75 × 200 = 45000 ms: each prompt is followed by 75 steps of 200 ms before the
  // adapters are checked again.
  EXPECT_GE(Now() - start, 3 * 75 * 200);  // 75 steps after each prompt
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(log, "EnsureNoSubnetConflictsAllowUserRetry: There are multiple networks connected. Notifying user..."), 3);
  // Four detections belong to three prompts: the first check, then one more after each Next.
  EXPECT_EQ(test::CountLogLines(log, "EnsureNoSubnetConflicts: subnet conflict detected with wired adapter!"), 4);
  EXPECT_TRUE(test::HasLogLine(log, "EnsureNoSubnetConflictsAllowUserRetry: Failed with S_E_CONNECTED_TO_MULTIPLE_NETWORKS"));
  EXPECT_FALSE(Reached("ValidateHotspotSettings"));
}

TEST_F(ConnectStepTest, NoNetworksInTheAirShowTheNoNetworksPageThreeTimesAfterTenScansEach) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // The networks are removed from the running host, after Begin has built the world, so the
  // adapter is there and powered but finds nothing.
  ASSERT_TRUE(simHost->SetBsses("router", {}));
  for (int i = 0; i < 3; ++i) driver->On("NoSsidsFoundPage").Next();
  const int64_t start = Now();
  EXPECT_EQ(RunToTheErrorPage(), S_E_NO_SSIDS_FOUND);
  // Four polls of ten scans, 25 steps between scans, 10 steps after each prompt.
  EXPECT_GE(Now() - start, 4 * 9 * 25 * 200 + 3 * 10 * 200);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(log, "PollForNonEmptyListOfWirelessNetworks: No Ssids found. Retrying in 5 seconds..."),
            4 * 9);
  EXPECT_EQ(test::CountLogLines(
                log, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: No Ssids were found. Notifying user..."),
            3);
  EXPECT_EQ(test::CountLogLines(
                log, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: User claims to have fixed the problem. Retrying..."),
            3);
  EXPECT_TRUE(test::HasLogLine(log, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: Failed with S_E_NO_SSIDS_FOUND"));
  EXPECT_TRUE(test::HasLogLine(log, "DiscoverAndConnectToHotspotAllowUserRetry: Failed with S_E_NO_SSIDS_FOUND"));
  // No search for the factory networks without any network at all.
  EXPECT_FALSE(test::AnyLogLineMentions(log, "PollForFactoryResetWirelessNetworksAskUser"));
  EXPECT_EQ(Shown("NoHotspotSsidsFoundPage"), 0);
  const std::vector<std::string>& progress = setup->ProgressCalls();
  // The connecting stage of the progress bar must not start, as the step fails while it is still
  // scanning.
  EXPECT_EQ(std::count(progress.begin(), progress.end(), "Animate 5 25 30 IDS_PROGRESS_CONNECTING"), 0);
  EXPECT_FALSE(Reached("ValidateHotspotSettings"));
}

TEST_F(ConnectStepTest, AnUnpluggedWiredAdapterShowsTheCablePageThreeTimesAfterTenChecksEach) {
  wifi.type = "Ethernet";
  // An empty link leaves the wired adapter usable but without a network, so the run gets past the
  // adapter choice and fails on the gateway.
  wifi.link = "";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // Filled by the page scripts while each prompt is up and compared after the run. The binding has
  // to be read before Next, since the next prompt changes it.
  std::vector<std::string> stillNotFixed;
  for (int i = 0; i < 3; ++i)
    driver->On("LanCableInstructionsPage")
        .Do([&](test::HeadlessSetup& s) { stillNotFixed.push_back(s.Binding("ProblemStillNotFixed")); })
        .Next();
  const int64_t start = Now();
  EXPECT_EQ(RunToTheErrorPage(), S_E_NO_GATEWAY_FOUND);
  // Four polls of ten checks, 15 steps between checks, 50 steps after each prompt.
  EXPECT_GE(Now() - start, 4 * 9 * 15 * 200 + 3 * 50 * 200);
  // The first prompt must not claim that the problem persists; the second and third must, because
  // the user has said by then that it was fixed.
  EXPECT_EQ(stillNotFixed, (std::vector<std::string>{"false", "true", "true"}));
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(
                log, "PollForWiredAdaptersConnectedToHotspot: the selected adapter is not connected to a hotspot, retrying in 3 seconds"),
            4 * 9);
  EXPECT_EQ(test::CountLogLines(log, "PollForWiredAdaptersConnectedToHotspot: failed with S_E_NO_GATEWAY_FOUND"), 4);
  EXPECT_EQ(test::CountLogLines(log,
                                "PollWiredAdapterForConnectedToHotspotAllowUserRetry: The selected adapter is not connected "
                                "to a hotspot. Notifying user..."),
            3);
  EXPECT_EQ(test::CountLogLines(
                log, "PollWiredAdapterForConnectedToHotspotAllowUserRetry: User claims to have fixed the problem. Retrying..."),
            3);
  EXPECT_TRUE(test::HasLogLine(log, "PollForWiredAdaptersConnectedToHotspotAllowUserRetry: Failed with S_E_NO_GATEWAY_FOUND"));
  EXPECT_FALSE(test::AnyLogLineMentions(log, "PollForNonEmptyListOfWirelessNetworks"));
  EXPECT_FALSE(Reached("ValidateHotspotSettings"));
}

TEST_F(ConnectStepTest, ASecondWifiInTheSameSubnetBehindAnotherRouterFailsAtOnceWithoutAPrompt) {
  builder.Lan("other", network + ".0/24").gatewayMac = "02:7f:00:00:00:99";
  builder.Bss("02:7f:20:00:00:0c", "Cafe").lan = "other";
  // Both on the other network at the start: the first one is chosen and
  // moves to the factory network, the second stays.
  wifi.wifi.joined = "02:7f:20:00:00:0c";
  sim::WorldService& second = builder.Wifi("en2");
  second.wifi.joined = "02:7f:20:00:00:0c";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(RunToTheErrorPage(), S_E_CONNECTED_TO_MULTIPLE_NETWORKS);
  // Unlike the wired conflict above, this one gives the user no prompt and no retry, so one
  // detection ends the run.
  EXPECT_EQ(Shown("ConnectedToMultipleNetworksPage"), 0);
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(log, "EnsureNoSubnetConflicts: subnet conflict detected with wireless adapter!"), 1);
  // The space after the id keeps a longer id with the same beginning from matching. The two lines
  // together prove which adapter was chosen and which one was in the way.
  EXPECT_TRUE(test::AnyLogLineMentions(log, "    Selected adapter: " + wifi.id + " "));
  EXPECT_TRUE(test::AnyLogLineMentions(log, "    Other adapter:    " + second.id + " "));
  EXPECT_FALSE(test::AnyLogLineMentions(log, "There are multiple networks connected"));
  EXPECT_TRUE(test::HasLogLine(log, "EnsureNoSubnetConflictsAllowUserRetry: Failed with S_E_CONNECTED_TO_MULTIPLE_NETWORKS"));
  EXPECT_EQ(test::CountLogLines(log, "ConnectToFactoryResetHotspot: Failed with S_E_CONNECTED_TO_MULTIPLE_NETWORKS"), 1);
  // The conflict must end the step as a whole; it must not be taken for a missing factory network,
  // which would lead to a new search.
  EXPECT_EQ(Shown("NoHotspotSsidsFoundPage"), 0);
  EXPECT_FALSE(Reached("ValidateHotspotSettings"));
}

// Two factory networks in range: the stronger one leads elsewhere.
class TwoFactoryNetworksTest : public ConnectStepTest {
 protected:
  // Has to be called before Begin, like other changes through builder. The neighbour gets a subnet
  // of its own, so joining it leads to a wrong gateway and not to a subnet conflict. A signal of
  // -20 is strong, as values nearer to zero are stronger, and puts it first in the list.
  void AddStrongerNeighbour() {
    builder.Lan("elsewhere", test::ProcessNetwork(3) + ".0/24");
    sim::WorldBss& other = builder.Bss("02:7f:10:00:00:0b", "Tovel55555");
    other.lan = "elsewhere";
    other.rssi = -20;
  }
};

TEST_F(TwoFactoryNetworksTest, TheChoiceListsSuffixesStrongestFirstAndTheSecondIsJoined) {
  AddStrongerNeighbour();
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // The index counts from zero, so 1 picks the second and weaker network, which is the router of
  // the fixture.
  driver->On("MultipleFactoryResetHotspotsFoundPage").Do([](test::HeadlessSetup& s) { s.selectedHotspot = 1; }).Next();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Shown("MultipleFactoryResetHotspotsFoundPage"), 1);
  // The list shows names without their common beginning: Tovel55555 becomes 55555, and substr(5)
  // cuts the same five letters from the router's name.
  EXPECT_EQ(setup->hotspots, (std::vector<std::string>{"55555", FactorySsid().substr(5)}));
  EXPECT_EQ(test::Utf8(ops->routerSsid), FactorySsid());
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
}

TEST_F(TwoFactoryNetworksTest, NoSelectionTakesTheFirstWhoseWrongRouterIsExcludedAndTheNextJoinedUnasked) {
  AddStrongerNeighbour();
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // With -1 no entry is selected. The step logs that and falls back to the first entry, here the
  // stronger neighbour.
  driver->On("MultipleFactoryResetHotspotsFoundPage").Do([](test::HeadlessSetup& s) { s.selectedHotspot = -1; }).Next();
  ASSERT_TRUE(Run());
  // The choice is offered once. When the wrong gateway has excluded the neighbour, a single
  // factory network is left, and that one is joined without asking.
  EXPECT_EQ(Shown("MultipleFactoryResetHotspotsFoundPage"), 1);
  EXPECT_EQ(test::Utf8(ops->routerSsid), FactorySsid());
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::AnyLogLineMentions(log, "selected index -1 is not in the list"));
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToFactoryResetHotspot: Failed with S_E_GATEWAY_IS_NOT_HOTSPOT"));
  EXPECT_TRUE(test::HasLogLine(log, "ConnectToFactoryResetHotspot: succeeded!"));
}

// One row of the subnet rule's table, with addresses as text. The router columns describe the
// other end alone, because the test gives its own end a fixed router.
struct ConflictRow {
  const char* name;
  const char* ownAddress;
  const char* ownMask;
  const char* otherAddress;
  const char* otherMask;
  const char* otherRouter;
  const char* otherMac;
  bool conflict;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in a failure,
// instead of the bytes of its pointers.
void PrintTo(const ConflictRow& row, std::ostream* out) { *out << row.name; }

class SubnetConflictTest : public ::testing::TestWithParam<ConflictRow> {};

// Parses the four texts in the order in which the aggregate's fields are filled, so the order of
// the arguments matters.
SubnetEnd End(const char* address, const char* mask, const char* router, const char* mac) {
  return {Ryx::Networking::Ip4Address::Parse(address), Ryx::Networking::Ip4Address::Parse(mask),
          Ryx::Networking::Ip4Address::Parse(router), Ryx::Networking::MacAddress::Parse(mac)};
}

// Both orders are checked because the rule must not depend on which adapter was chosen: the longer
// mask may be on either side.
TEST_P(SubnetConflictTest, SameSubnetUnderTheLongerMaskAndAnotherRouter) {
  const ConflictRow& row = GetParam();
  const SubnetEnd own = End(row.ownAddress, row.ownMask, "10.0.1.1", "02:00:00:00:01:01");
  const SubnetEnd other = End(row.otherAddress, row.otherMask, row.otherRouter, row.otherMac);
  EXPECT_EQ(IsSubnetConflict(own, other), row.conflict);
  EXPECT_EQ(IsSubnetConflict(other, own), row.conflict);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SubnetConflictTest,
    ::testing::Values(
        ConflictRow{"OtherRouterAddress", "10.0.1.5", "255.255.255.0", "10.0.1.9", "255.255.255.0", "10.0.1.254",
                    "02:00:00:00:01:01", true},
        ConflictRow{"OtherRouterMac", "10.0.1.5", "255.255.255.0", "10.0.1.9", "255.255.255.0", "10.0.1.1",
                    "02:00:00:00:02:02", true},
        ConflictRow{"TheSameRouter", "10.0.1.5", "255.255.255.0", "10.0.1.9", "255.255.255.0", "10.0.1.1",
                    "02:00:00:00:01:01", false},
        ConflictRow{"AnotherSubnet", "10.0.1.5", "255.255.255.0", "10.0.2.9", "255.255.255.0", "10.0.2.1",
                    "02:00:00:00:02:02", false},
        ConflictRow{"WiderMaskButApartUnderTheLonger", "10.0.1.5", "255.255.255.0", "10.0.2.9", "255.255.0.0",
                    "10.0.2.1", "02:00:00:00:02:02", false},
        ConflictRow{"WiderMaskInsideTheLonger", "10.0.1.5", "255.255.255.0", "10.0.1.200", "255.255.0.0",
                    "10.0.0.1", "02:00:00:00:02:02", true},
        ConflictRow{"ZeroMask", "10.0.1.5", "255.255.255.0", "10.0.1.9", "0.0.0.0", "10.0.1.254",
                    "02:00:00:00:02:02", false},
        ConflictRow{"AllOnesMask", "10.0.1.5", "255.255.255.0", "10.0.1.9", "255.255.255.255", "10.0.1.254",
                    "02:00:00:00:02:02", false},
        ConflictRow{"GappedMask", "10.0.1.5", "255.255.255.0", "10.0.1.9", "255.0.255.0", "10.0.1.254",
                    "02:00:00:00:02:02", false}),
    [](const ::testing::TestParamInfo<ConflictRow>& info) { return std::string(info.param.name); });

}  // namespace
