// The finalize step's worker against the simulated router in a simulated
// world, its messages answered by script on the setup thread itself.

#include "setup/FinalizeSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "setup/Metrics.h"
#include "sim/internet/InternetCheckPeer.h"
#include "tests/support/RawHttp.h"
#include "tests/setup/RouterOperationsWorldFixture.h"
#include "tests/support/ScriptedSteps.h"

namespace router_ops_test {
namespace {

using namespace SetupError;

// Answers every message at once, as the pages would, and records them.
class ScriptThread : public SetupThread {
 public:
  // The same ScriptedSteps object fills both parameters of the base class.
  explicit ScriptThread(std::shared_ptr<test::ScriptedSteps> steps) : SetupThread(steps, steps) {}

  // Answers are written into the caller's record before the call returns, so the worker can read
  // them straight away without a window or a second thread. The message alone decides which type
  // data is cast to, so each case must match the record the worker sends with it. Messages not
  // listed are neither recorded nor answered beyond the 0.
  int32_t NotifyForegroundThread(SetupMessage message, void* data) override {
    if (message == Message::ShowPage) {
      messages.push_back("ShowPage " + std::to_string(static_cast<ShowPageRecord*>(data)->page));
    } else if (message == Message::ShowSuccess) {
      auto* record = static_cast<ShowSuccessRecord*>(data);
      messages.push_back(std::string("ShowSuccess ") + (record->firstShowing ? "first" : "second"));
      // Copied before the answer below is filled in, so successes keeps the record as the worker
      // sent it.
      successes.push_back(*record);
      // Only the first showing carries the choice about updates back; the second leaves its record
      // untouched.
      if (record->firstShowing) record->enableAutomaticUpdates = enableAutomaticUpdates;
    } else if (message == Message::ShowCreateAccount) {
      messages.push_back("ShowCreateAccount");
      static_cast<ShowCreateAccountRecord*>(data)->declined = declined;
    } else if (message == Message::FinalizeStarted) {
      messages.push_back("FinalizeStarted");
    }
    return 0;
  }

  std::vector<std::string> messages;  // progress left out
  std::vector<ShowSuccessRecord> successes;
  bool enableAutomaticUpdates = false;
  bool declined = false;

 protected:
  // Posted messages are reported as delivered and dropped, since no main loop takes them here.
  bool PostToMainThread(SetupMessage, void*) override { return true; }
};

class FinalizeSetupTest : public RouterOperationsWorldTest {
 protected:
  // The metrics are reached through a static Instance(), so they are dropped before and after a
  // test; otherwise a value such as SetupInstalled could carry over from one test to the next.
  FinalizeSetupTest() { Metrics::DropForTesting(); }
  ~FinalizeSetupTest() override { Metrics::DropForTesting(); }
  // The tests change config before this call and the script's answers after it. The router data
  // the worker would have from earlier steps, the network name and admin password, is filled in by
  // hand.
  void BeginFinalize() {
    BeginDiscovered();
    // A fatal assertion returns only from the function it stands in, so a failure inside
    // BeginDiscovered has to be asked for here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Ryx::PlistFile::SetString(app.GetBundledDefaultsFile(), "WebServiceHomeUrl", "https://home.example"));
    ops->threadInterface = script.get();
    ops->routerSsid = Text(FactorySsid());
    ops->adminPassword = "pelto";
    // Discovery has already sent requests; clearing them leaves only the worker's own for the
    // tests to count.
    Core().ClearRequests();
  }
  // Gives one body per recorded request, in the order received, so the size is the number of
  // calls, repeats included, and a method never called gives an empty list.
  std::vector<std::string> Requested(const std::string& method) {
    std::vector<std::string> bodies;
    for (const auto& record : Core().Requests())
      if (record.method == method) bodies.push_back(record.body.dump());
    return bodies;
  }

  // Declared before script, whose initializer uses it.
  std::shared_ptr<test::ScriptedSteps> steps = std::make_shared<test::ScriptedSteps>();
  std::shared_ptr<ScriptThread> script = std::make_shared<ScriptThread>(steps);
};

TEST_F(FinalizeSetupTest, WithoutInternetNoFirmwareCheckSwiFalseHomeOpenedAndSuccess) {
  config.wanCable = false;
  BeginFinalize();
  FinalizeSetupWorker worker(script.get(), ops.get());
  EXPECT_EQ(worker.Execute(), S_OK);

  EXPECT_EQ(script->messages, (std::vector<std::string>{"FinalizeStarted", "ShowSuccess first", "ShowCreateAccount",
                                                         "ShowSuccess second"}));
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(script->successes.size(), 2u);
  EXPECT_FALSE(script->successes[0].internetConnected);
  EXPECT_EQ(test::Utf8(script->successes[0].networkName), FactorySsid());
  EXPECT_EQ(test::Utf8(script->successes[0].routerPassword), "pelto");
  // Without a connection, neither the firmware nor the network's owner may be asked about.
  for (const std::string& method : Methods()) {
    EXPECT_NE(method, "UpdateFirmwareNow");
    EXPECT_NE(method, "GetFirmwareUpdateStatus");
    EXPECT_NE(method, "GetOwnedNetworkID");
  }
  Ryx::String swi;
  EXPECT_TRUE(Metrics::Instance().GetValue(MetricsKey::SetupInstalled, swi));
  EXPECT_EQ(test::Utf8(swi), "false");
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://home.example"});
  EXPECT_TRUE(Ryx::File::Exists(Ryx::Path::Combine(Ryx::Folder::GetDesktop(), kDesktopSettingsFileName)));
  // The password does reach the success page, checked above, but must stay out of the log.
  EXPECT_FALSE(LogMentions("pelto"));
}

// A write is expected only where the router's state differs from the wanted one, which is the
// opposite of declined. Accepted while off goes from false to true with one write; declined while
// off already matches and needs none.
struct RemoteCase {
  const char* name;
  bool declined;
  bool enabledBefore;
  int writes;  // SetRemoteSetting requests
  bool enabledAfter;
};

// The case by its name, in test listings.
void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.name; }

class FinalizeRemoteTest : public FinalizeSetupTest, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(FinalizeRemoteTest, RemoteManagementFollowsTheAccountChoice) {
  const RemoteCase& c = GetParam();
  config.wanCable = false;
  config.remoteEnabled = c.enabledBefore;
  BeginFinalize();
  script->declined = c.declined;
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  EXPECT_EQ(Requested("SetRemoteSetting").size(), static_cast<size_t>(c.writes));
  EXPECT_EQ(router->Core().State().remoteEnabled, c.enabledAfter);
  // The wait belongs to the write: one line for each SetRemoteSetting, and none when the setting
  // is left alone.
  EXPECT_EQ(test::CountLogLines(Log(), "Waiting for 2 seconds before checking the http server status..."), c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    Finalize, FinalizeRemoteTest,
    ::testing::Values(RemoteCase{"AcceptedWhileOff", false, false, 1, true},
                      RemoteCase{"AcceptedWhileOn", false, true, 0, true},
                      RemoteCase{"DeclinedWhileOn", true, true, 1, false},
                      RemoteCase{"DeclinedWhileOff", true, false, 0, false}),
    [](const ::testing::TestParamInfo<RemoteCase>& info) { return std::string(info.param.name); });

// The choice matters only for a router not configured before. Then the settings are read once, and
// written only if updates were turned on; leaving them off already matches the router's policy. A
// router configured before is not even read, although its case answers with updates on.
struct AutoUpdateCase {
  const char* name;
  bool alreadyConfigured;
  bool enable;
  size_t reads;
  size_t writes;
};

// The case by its name, in test listings.
void PrintTo(const AutoUpdateCase& c, std::ostream* os) { *os << c.name; }

class FinalizeAutoUpdateTest : public FinalizeSetupTest, public ::testing::WithParamInterface<AutoUpdateCase> {};

// The router's "AutomaticallyCheck" counts as not automatic.
TEST_P(FinalizeAutoUpdateTest, AutomaticUpdatesAreWrittenOnlyForARouterNotConfiguredBefore) {
  const AutoUpdateCase& c = GetParam();
  config.wanCable = false;
  BeginFinalize();
  // This flag belongs to the base thread as part of the run's state, while the next line sets one
  // of the script's answers.
  script->routerAlreadyConfigured = c.alreadyConfigured;
  script->enableAutomaticUpdates = c.enable;
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  EXPECT_EQ(Requested("GetFirmwareUpdateSettings").size(), c.reads);
  EXPECT_EQ(Requested("SetFirmwareUpdateSettings").size(), c.writes);
  if (c.writes == 0) {
    EXPECT_EQ(router->Core().State().updatePolicy, "AutomaticallyCheck");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Finalize, FinalizeAutoUpdateTest,
    ::testing::Values(AutoUpdateCase{"NotConfiguredTurnedOn", false, true, 1, 1},
                      AutoUpdateCase{"NotConfiguredLeftOff", false, false, 1, 0},
                      AutoUpdateCase{"ConfiguredBefore", true, true, 0, 0}),
    [](const ::testing::TestParamInfo<AutoUpdateCase>& info) { return std::string(info.param.name); });

// Without the service the account page is skipped and the remote setting is not read, yet both
// showings of the success page remain and the home address is still opened.
TEST_F(FinalizeSetupTest, RouterWithoutTheUiServiceShowsNoAccountPage) {
  config.wanCable = false;
  config.uiSettingsService = false;
  BeginFinalize();
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  EXPECT_EQ(script->messages, (std::vector<std::string>{"FinalizeStarted", "ShowSuccess first", "ShowSuccess second"}));
  EXPECT_TRUE(Requested("GetRemoteSetting").empty());
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://home.example"});
}

// With the Internet reached through the router: the check page of the
// maker's site answers while the router's WAN is connected.
class FinalizeInternetTest : public FinalizeSetupTest {
 protected:
  // Takes the place of BeginFinalize for tests that need the Internet. The peer asks the simulated
  // router for its WAN state through the lambda, and the application's check address is pointed at
  // the peer, so the worker's own check decides that it is online.
  void BeginOnline() {
    BeginFinalize();
    if (HasFatalFailure()) return;
    internet = std::make_unique<sim::internet::InternetCheckPeer>([this] { return Core().WanConnected(); },
                                                                  sim::internet::Offline::Refuse,
                                                                  test::ProcessNetwork(3) + ".80");
    ASSERT_TRUE(internet->Start());
    ASSERT_TRUE(Ryx::PlistFile::SetString(app.GetBundledDefaultsFile(), "InternetCheckUrl", Text(internet->Url())));
  }
  // The peer's lambda uses this fixture, so the peer is stopped while the fixture is still whole.
  // The pointer is null if BeginOnline gave up early, because TearDown runs after a failed test
  // body too.
  void TearDown() override {
    if (internet) internet->Stop();
  }
  size_t Count(const std::string& method) { return Requested(method).size(); }

  std::unique_ptr<sim::internet::InternetCheckPeer> internet;
};

TEST_F(FinalizeInternetTest, AvailableFirmwareIsInstalledWithItsPageThenTheAccountAddressOpens) {
  config.availableFirmware = "1.0.03.200";
  BeginOnline();
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  // The firmware page comes before FinalizeStarted, which is why the later tests need only look at
  // the first message to tell whether it was shown.
  EXPECT_EQ(script->messages, (std::vector<std::string>{"ShowPage 23", "FinalizeStarted", "ShowSuccess first",
                                                         "ShowCreateAccount", "ShowSuccess second"}));
  EXPECT_TRUE(script->successes.at(0).internetConnected);
  EXPECT_EQ(Core().State().firmwareVersion, "1.0.03.200");
  EXPECT_EQ(Count("UpdateFirmwareNow"), 2u);  // the check, then the update
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, "PerformFirmwareUpdate: succeeded!"));
  EXPECT_TRUE(test::HasLogLine(log, "Waiting for 10 seconds before talking to the cloud..."));
  Ryx::String swi;
  EXPECT_TRUE(Metrics::Instance().GetValue(MetricsKey::SetupInstalled, swi));
  EXPECT_EQ(test::Utf8(swi), "true");
  // Base64 of "pelto", in the fragment; never in the log.
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://home.example/ui/create-account.html#rp=cGVsdG8="});
  // The encoded password needs its own search, as looking for the plain text would not find it.
  EXPECT_FALSE(LogMentions("cGVsdG8="));
}

// Ownership changes only the address opened at the end: the account page is still shown, but the
// home address replaces the one for creating an account.
TEST_F(FinalizeInternetTest, NoFirmwareNoPageAndAnOwnedRouterOpensHome) {
  config.ownedNetworkId = "owned-by-someone";
  BeginOnline();
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  EXPECT_EQ(script->messages, (std::vector<std::string>{"FinalizeStarted", "ShowSuccess first", "ShowCreateAccount",
                                                         "ShowSuccess second"}));
  EXPECT_EQ(Count("UpdateFirmwareNow"), 1u);  // the check only
  EXPECT_EQ(app.OpenedUrls(), std::vector<std::string>{"https://home.example"});
}

// An update is on offer, so the missing firmware page comes from the failing check and not from
// having nothing to install. The step must still end with S_OK.
TEST_F(FinalizeInternetTest, CheckThatKeepsFailingIsRetriedForTwoMinutesThenSkipped) {
  config.firmwareFailure = sim::router::FirmwareFailure::Check;
  config.availableFirmware = "1.0.03.200";
  BeginOnline();
  const int64_t start = Now();
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  // Two minutes are 120000 ms. This is a lower bound only, since the rest of the step takes time
  // as well.
  EXPECT_GE(Now() - start, 120000);
  // At least two such lines are needed to show that the check was repeated.
  EXPECT_GE(test::CountLogLines(Log(), "PollForFirmwareUpdateAvailable: firmware update check failed, retrying in case "
                                       "the Internet is down temporarily."),
            2);
  EXPECT_EQ(script->messages.front(), "FinalizeStarted");  // no firmware page
}

// Here the check succeeds and the page is shown, but the installation never finishes; the step
// must go on and return S_OK.
TEST_F(FinalizeInternetTest, InstallThatStallsIsIgnored) {
  config.firmwareFailure = sim::router::FirmwareFailure::Stuck;
  config.availableFirmware = "1.0.03.200";
  BeginOnline();
  EXPECT_EQ(FinalizeSetupWorker(script.get(), ops.get()).Execute(), S_OK);
  EXPECT_EQ(script->messages.front(), "ShowPage 23");
  // The success line checked last is logged even for a stalled installation, so it proves nothing
  // by itself. The line containing "ignoring..." is what shows that the stall was met and passed
  // over.
  bool ignored = false;
  for (const std::string& line : Log()) ignored = ignored || line.find(", ignoring...") != std::string::npos;
  EXPECT_TRUE(ignored);
  EXPECT_TRUE(test::HasLogLine(Log(), "PerformFirmwareUpdate: succeeded!"));
}

}  // namespace
}  // namespace router_ops_test
