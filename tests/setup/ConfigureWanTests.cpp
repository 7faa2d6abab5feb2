// The Internet-connection step through the script driver: the cable check,
// the detection of the WAN type, DHCP with the MAC clone, the PPPoE loop, the
// Internet checks and the skip paths, against the simulated router's WAN.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/PlistSettings.h"
#include "sim/internet/InternetCheckPeer.h"
#include "tests/setup/ConfigureStepFixture.h"

namespace {

using namespace SetupError;
using router_test::json;
using sim::router::Isp;
using sim::router::RouterFault;
using test::HasLogLine;
using test::Utf8;

// Runs the real worker and page handler of the Internet-connection step on virtual time and judges
// them by three traces: requests the simulated router received, log lines, and pages with their
// bindings. A test first changes config or the wired service, then calls Start, then queues the
// page scripts on the driver, and last calls Run or RunToTheErrorPage. Start clears the recorded
// requests and hooks in the engine's step, so the counts and times belong to the flow under test.
// Whether the Internet check passes depends on the shared flag internetThrough together with the
// router's own WAN state.
constexpr const char* kWiredMac = "02:00:00:00:00:02";  // the world's second service

// The reference to the wired service is taken at construction, so a test can still change its type
// or MAC before Start brings the world up. Start hides the base method of the same name, and the
// tests here rely on this longer one.
class ConfigureWanTest : public configure_test::ConfigureStepTest {
 protected:
  ConfigureWanTest() : wired(builder.Ethernet("en0")) {}
  ~ConfigureWanTest() override {
    // The peer's condition reads the flag and the router core of this fixture, so the peer is
    // stopped while both still exist. It may be null when Start gave up early.
    if (peer) peer->Stop();
  }

  // The Internet comes once the user has looked at the troubleshooting page.
  void InternetAfterTheTroubleshootingPage() {
    // Call this after Start, since it needs the driver and the peer. With the flag down the step's
    // first Internet check fails, which sends the worker into the configuration path instead of
    // finishing at once.
    internetThrough = false;
    driver->On("WanConnectionInstructionsPage").AfterMessage(Message::WanConnectionProblem)
        .Do([this](test::HeadlessSetup&) {
          // The flag goes up before the peer is synced, and both happen before Next lets the
          // worker check again. In another order the worker could still find the Internet missing.
          internetThrough = true;
          peer->Sync();
        })
        .Next();
  }

  void Start() {
    configure_test::ConfigureStepTest::Start();
    // A failed ASSERT in the base Start returns from that method alone, so the failure has to be
    // asked for here before the members it sets up are used.
    if (HasFatalFailure()) return;
    // The Internet-check page, reached while the router's WAN is connected.
    peer = std::make_unique<sim::internet::InternetCheckPeer>(
        [this] { return internetThrough.load() && Core().WanConnected(); }, sim::internet::Offline::Refuse,
        test::ProcessNetwork(3) + ".80");
    ASSERT_TRUE(peer->Start());
    // The step's Internet check takes its address from the bundle's settings, so the peer's
    // address is written there before a test launches the flow. Without this the check would not
    // go to the simulated page.
    ASSERT_TRUE(Ryx::PlistFile::SetString(Ryx::String::FromUtf8((app.ResourcesPath() + "/defaults.plist").c_str()),
                                          "InternetCheckUrl", Ryx::String::FromUtf8(peer->Url().c_str())));
    // Replaces the scripted worker and handler of this one step; the other steps keep their
    // scripts.
    UseEngineStep(SetupStep::ConfigureWan);
  }

  // The moments (monotonic milliseconds) the router was asked the method.
  std::vector<int64_t> Times(const std::string& method) {
    // The times come back in the order of the requests. They can be compared exactly, such as
    // 10000 ms between two checks, because the flow runs on the virtual clock.
    std::vector<int64_t> times;
    for (const auto& request : Core().Requests())
      if (request.method == method) times.push_back(request.at);
    return times;
  }
  int Count(const std::string& message) { return test::CountLogLines(Log(), message); }
  bool Logged(const std::string& message) { return HasLogLine(Log(), message); }
  // The WAN type the usage metrics hold ("" when none).
  std::string WanType() {
    Ryx::String text;
    return Metrics::Instance().GetValue(MetricsId::WanType, text) ? Utf8(text) : std::string();
  }

  sim::WorldService& wired;
  // Atomic because the peer's condition and the page script may use it from different threads.
  std::atomic<bool> internetThrough{true};  // the Internet lies behind a connected WAN
  std::unique_ptr<sim::internet::InternetCheckPeer> peer;
};

// The router has its WAN from the start, so the step succeeds on its opening check and leaves the
// router's settings alone. The WAN type still reaches the metrics in this short path.
TEST_F(ConfigureWanTest, WithTheInternetThereNoPageIsShownAndNothingIsWritten) {
  config.wanDetectMs = 0;
  config.wanConnectMs = 0;
  Start();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_TRUE(internetConnected);
  EXPECT_EQ(WanType(), "DHCP");
  EXPECT_TRUE(Writes().empty());
  for (const std::string& page : setup->PageNamesShown()) EXPECT_FALSE(page.starts_with("Wan") || page.starts_with("Pppoe")) << page;
  // The first check passed: one wait for the WAN (one pass, its WAN being
  // up), 10 s, and one check more.
  const std::vector<int64_t> checks = Times("GetWANStatus");
  ASSERT_EQ(checks.size(), 3u);
  // For a first check at time t the three requests come at t, t and t + 10000.
  EXPECT_EQ(checks[1], checks[0]);
  EXPECT_EQ(checks[2] - checks[0], 10000);
  EXPECT_TRUE(Logged("EnsureWanCableConnectedAllowUserRetry: succeeded!"));
  EXPECT_TRUE(Logged("ConfigureWanWorker::Execute: Confirmed that the Internet connection is working."));
  EXPECT_EQ(setup->ProgressCalls().front(), "Animate 50 75 45 IDS_PROGRESS_CONFIGURINGINTERNET");
}

// A detection time of -1 keeps the simulated router detecting for ever. The worker must give up by
// itself, go on as for DHCP, clone the MAC of the wired service, and then ask the user about the
// missing Internet.
TEST_F(ConfigureWanTest, ARouterDetectingForEverIsTakenForDhcpAfterThirtySecondsAndTheMacIsCloned) {
  config.wanDetectMs = -1;
  Start();
  driver->On("WanConnectionInstructionsPage").AfterMessage(Message::WanConnectionProblem)
      .Check("SkipWanConnection", true).Next();
  Run();
  EXPECT_EQ(stepResult, S_E_CANNOT_CONFIGURE_WAN);
  EXPECT_FALSE(internetConnected);
  EXPECT_TRUE(Logged("PollForWanConnectionType : Failed to detect the WAN connection type or unknown.  Assuming DHCP.."));
  // Six retries of 5 s each make up the 30 s in the test's name.
  EXPECT_EQ(Count("PollForWanConnectionType: The hotspot does not detect a WAN connection. Retrying in 5 seconds..."), 6);
  // The detection asks every 5 s: six status reads, the first 30 s before the clone.
  const std::vector<int64_t> clone = Times("GetMACAddressCloneSettings");
  ASSERT_EQ(clone.size(), 1u);
  std::vector<int64_t> before;
  for (int64_t at : Times("GetWANStatus"))
    if (at < clone[0]) before.push_back(at);
  // There can be earlier status reads, from the cable check, so the list may hold more than six
  // and is counted from its end. With the detection's reads at 0, 5, 10, 15, 20 and 25 s the clone
  // settings are read at 30 s: 30000 ms after the sixth from last and 5000 ms after the last.
  ASSERT_GE(before.size(), 6u);
  EXPECT_EQ(clone[0] - before[before.size() - 6], 30000);
  EXPECT_EQ(clone[0] - before.back(), 5000);
  EXPECT_TRUE(Core().State().macCloneEnabled);
  EXPECT_EQ(Core().State().macClone, kWiredMac);
  EXPECT_EQ(WanType(), "DHCP");
  EXPECT_TRUE(Logged("CheckDhcpInternetConnectionAllowUserRetry: User has chosen to skip wan configuration."));
  EXPECT_TRUE(Logged("ConfigureWan: The WAN connection could not be configured, but setup will continue."));
  // The step's code is a failure, yet the flow goes on: the next step's worker runs once and the
  // success page ends the run. Skipping the WAN must not end the setup.
  EXPECT_EQ(steps->CallsStartingWith("Worker ConfigureLan").size(), 1u);
  EXPECT_EQ(setup->PageNamesShown().back(), "SuccessPage");
}

// Scripts for the same page are used up in order, so the first showing is answered with a plain
// Next and the second with the skip box ticked. The Internet never comes, so the worker has to ask
// again after the first answer.
TEST_F(ConfigureWanTest, DhcpWithoutTheInternetShowsTheTroubleshootingPageUntilSkipped) {
  config.wanDetectMs = 0;
  config.wanConnectMs = 0;
  internetThrough = false;
  Start();
  driver->On("WanConnectionInstructionsPage").AfterMessage(Message::WanConnectionProblem).Next();
  driver->On("WanConnectionInstructionsPage").AfterMessage(Message::WanConnectionProblem)
      .Check("SkipWanConnection", true).Next();
  Run();
  EXPECT_EQ(stepResult, S_E_CANNOT_CONFIGURE_WAN);
  // The first value is the wizard's initial one.
  EXPECT_EQ(setup->BindingValues("ProblemStillNotFixed"), (std::vector<std::string>{"false", "false", "true"}));
  EXPECT_EQ(Count("CheckDhcpInternetConnectionAllowUserRetry: giving user internet troubleshooting steps."), 2);
  EXPECT_FALSE(internetConnected);
  EXPECT_EQ(setup->PageNamesShown().back(), "SuccessPage");
}

// The cable is plugged in by the page script before its Next, so the worker's new check finds it.
// The click alone proves nothing: the worker asks the router again, as the next test shows with a
// cable that stays out.
TEST_F(ConfigureWanTest, AnUnpluggedCableShowsTheCablePageUntilTheUserPlugsItIn) {
  config.wanCable = false;
  config.wanDetectMs = 1000;
  config.wanConnectMs = 1000;
  Start();
  driver->On("WanCableInstructionsPage").Do([this](test::HeadlessSetup& s) {
    EXPECT_EQ(s.Binding("NextButtonEnabled"), "true");
    EXPECT_EQ(s.Binding("BackButtonEnabled"), "true");
    Core().SetWanCable(true);
  }).Next();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_TRUE(internetConnected);
  EXPECT_EQ(Count("EnsureWanCableConnectedAllowUserRetry: Wan cable is unplugged. Notifying user..."), 1);
  EXPECT_TRUE(Logged("EnsureWanCableConnectedAllowUserRetry: User claims to have fixed the problem. Retrying..."));
  // Plugged in, the WAN came up during the wait: nothing to configure.
  EXPECT_TRUE(Writes().empty());
}

// Next is pressed three times without a cable. The third failed pass ends the step with its own
// error code, and unlike a skip this one stops the flow.
TEST_F(ConfigureWanTest, ACableNeverPluggedInEndsTheRunAfterThreePasses) {
  config.wanCable = false;
  config.wanDetectMs = 0;
  Start();
  // The page stays up between the passes (no new page-shown event); each wait
  // on it says whether the problem is still there, with Next on.
  std::vector<std::string> stillNotFixed, next;
  for (int i = 0; i < 3; ++i)
    driver->On("WanCableInstructionsPage").Do([&](test::HeadlessSetup& s) {
      stillNotFixed.push_back(s.Binding("ProblemStillNotFixed"));
      next.push_back(s.Binding("NextButtonEnabled"));
    }).Next();
  // The three scripts write to the local vectors by reference, which is sound because this call
  // does not return before the flow is over.
  EXPECT_EQ(RunToTheErrorPage(), S_E_WAN_CABLE_UNPLUGGED);
  EXPECT_EQ(stillNotFixed, (std::vector<std::string>{"false", "true", "true"}));
  EXPECT_EQ(next, (std::vector<std::string>{"true", "true", "true"}));
  const std::vector<std::string> pages = setup->PageNamesShown();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "WanCableInstructionsPage"), 1);
  EXPECT_EQ(stepResult, S_E_WAN_CABLE_UNPLUGGED);
  EXPECT_EQ(Count("EnsureWanCableConnectedAllowUserRetry: Wan cable is unplugged. Notifying user..."), 3);
  EXPECT_TRUE(Logged("EnsureWanCableConnectedAllowUserRetry: failed with S_E_WAN_CABLE_UNPLUGGED"));
  // The error ends the flow here, so the wireless step must not have started.
  EXPECT_TRUE(steps->CallsStartingWith("Worker ConfigureLan").empty());
}

// An unknown WAN status has an error code of its own, apart from the unplugged cable, and the step
// fails before it changes anything on the router.
TEST_F(ConfigureWanTest, AWanStatusIndeterminateAtTheLastPassEndsTheRun) {
  config.isp = Isp::Indeterminate;
  config.wanDetectMs = 0;
  Start();
  EXPECT_EQ(RunToTheErrorPage(), S_E_WAN_CONNECTION_UNKNOWN);
  EXPECT_TRUE(Logged("EnsureWanCableConnectedAllowUserRetry: failed with S_E_WAN_CONNECTION_UNKNOWN"));
  EXPECT_TRUE(Writes().empty());
}

// Five wrong passwords and then the right one. Each wrong attempt costs a full wait for a WAN
// address, after which the same page must come back with what the user typed and with the problem
// marked as not fixed.
TEST_F(ConfigureWanTest, WrongPppoeCredentialsAreAskedAgainUntilTheRightOnes) {
  config.isp = Isp::Pppoe;
  config.wanDetectMs = 0;
  config.wanConnectMs = 2000;
  config.ispPassword = "right-secret";
  config.pppoeServiceName = "isp-service";
  config.wanType = "PPPoE";
  config.mtu = 1492;
  Start();
  std::vector<std::string> shown;  // "user|password|still not fixed" at each showing
  const auto record = [&](test::HeadlessSetup& s) {
    shown.push_back(Utf8(s.ElementOf("PppoeUsername").text) + "|" + Utf8(s.ElementOf("PppoePassword").text) + "|" +
                    s.Binding("ProblemStillNotFixed"));
  };
  // One script is queued for each showing, with passwords wrong-0 to wrong-4, so a later check can
  // tell which attempt left its text in the edit.
  for (int attempt = 0; attempt < 5; ++attempt)
    driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Do(record)
        .Type("PppoeUsername", " isp-user ").Type("PppoePassword", "wrong-" + std::to_string(attempt)).Next();
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Do(record)
      .Type("PppoeUsername", "isp-user").Type("PppoePassword", "right-secret").Next();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_TRUE(internetConnected);
  EXPECT_EQ(WanType(), "PPPoE");
  // Asserted, not just expected, because the lines below index up to the sixth entry.
  ASSERT_EQ(shown.size(), 6u);
  // The first page is empty. Each later page holds the text of the attempt before it, so the
  // second showing has wrong-0 and the sixth has wrong-4.
  EXPECT_EQ(shown[0], "||false");
  EXPECT_EQ(shown[1], " isp-user |wrong-0|true");
  EXPECT_EQ(shown[5], " isp-user |wrong-4|true");
  // Blanks go as typed; the service name and MTU stay.
  std::vector<json> bodies;
  // The recorded body is written out and parsed again to get it in the test's own json type.
  for (const auto& request : Core().Requests())
    if (request.method == "SetWANSettings") bodies.push_back(json::parse(request.body.dump()));
  ASSERT_EQ(bodies.size(), 6u);
  EXPECT_EQ(bodies[0]["pppoeSettings"]["username"], " isp-user ");
  EXPECT_EQ(bodies[5]["pppoeSettings"]["username"], "isp-user");
  // The user types neither the service name nor the MTU. Both were set on the router through
  // config, so the write has to carry them over from the settings already there.
  EXPECT_EQ(bodies[5]["pppoeSettings"]["serviceName"], "isp-service");
  EXPECT_EQ(bodies[5]["mtu"], 1492);
  EXPECT_EQ(bodies[5]["pppoeSettings"]["behavior"], "KeepAlive");
  EXPECT_EQ(bodies[5]["pppoeSettings"]["reconnectAfterSeconds"], 20);
  EXPECT_EQ(bodies[5]["pppoeSettings"]["maxIdleMinutes"], 1);
  // No WAN address within 90 s before the page came again.
  EXPECT_EQ(Count("PollForWanIP: Wan Ip not found"), 5);
  EXPECT_TRUE(Logged("ConfigurePppDeviceAllowUserRetry: Succeeded"));
  // Samples the first wrong, the last wrong and the right password; a password must not reach the
  // log whether it works or not.
  for (const char* secret : {"right-secret", "wrong-0", "wrong-4"}) EXPECT_FALSE(LogMentions(secret)) << secret;
}

// Tries the page's rules inside one showing by calling the handler directly, then leaves through
// the skip box. The limit of 1 to 63 characters is judged on trimmed text for Next, but the hint
// shown on leaving an edit looks at the text as typed.
TEST_F(ConfigureWanTest, ThePppoePageJudgesTheCredentialsAndSkipContinuesWithoutTheInternet) {
  config.isp = Isp::Pppoe;
  config.wanDetectMs = 0;
  config.ispPassword = "right-secret";
  Start();
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials).Do([](test::HeadlessSetup& s) {
    EXPECT_FALSE(s.ElementOf("PppoeUsernameInputValidation").visible);
    EXPECT_TRUE(s.ElementOf("PppoeUsernameInputValidation").bindings.at("Require1To63CountInputValidation"));
    EXPECT_EQ(s.FocusHistory().back(), "PppoeUsername");
    struct Case {
      const char* edit;
      std::string text;
      bool valid;
      bool hintOnLeaving;  // judged on the untrimmed text
    };
    // Lengths 63 and 64 stand on either side of the limit. A single blank is the case where the
    // two judgements part: trimmed it has no characters, so Next is off, but as typed it has one,
    // so no hint appears.
    const Case cases[] = {{"PppoeUsername", std::string(64, 'u'), false, true},
                          {"PppoeUsername", std::string(63, 'u'), true, false},
                          {"PppoeUsername", " ", false, false},
                          {"PppoePassword", "p", true, false},
                          {"PppoePassword", std::string(64, 'p'), false, true},
                          {"PppoePassword", "\xC3\xA9t\xC3\xA9", true, false}};
    // Both edits start with valid text, so that Next depends on the edit under test and not on the
    // other one.
    s.SetText("PppoeUsername", "user");
    s.SetText("PppoePassword", "pass");
    for (const Case& c : cases) {
      const std::string other = std::string(c.edit) == "PppoeUsername" ? "PppoePassword" : "PppoeUsername";
      const Ryx::String text = Ryx::String::FromUtf8(c.text.c_str());
      // The text is put into the edit first and then reported to the handler, whose true result
      // says that the edit belongs to this page.
      s.SetText(c.edit, text);
      EXPECT_TRUE(s.HandleSetupTextChanged(c.edit, text));
      EXPECT_EQ(s.Binding("NextButtonEnabled"), c.valid ? "true" : "false") << c.edit << " " << c.text;
      // An invalid edit locks the other one until it is corrected, so the user deals with one
      // problem at a time.
      EXPECT_EQ(s.ElementOf(other).disabled, !c.valid) << c.edit << " " << c.text;
      EXPECT_EQ(s.ElementOf(std::string(c.edit) + "InputValidation").bindings.at("Fulfilled1To63CountInputValidation"),
                c.valid);
      EXPECT_FALSE(s.ElementOf(other + "InputValidation").visible);
      // A false focus flag means the edit was left, which is the moment the hint may appear.
      s.HandleSetupFocusChanged(c.edit, false);
      EXPECT_EQ(s.ElementOf(std::string(c.edit) + "InputValidation").visible, c.hintOnLeaving) << c.edit << " " << c.text;
      // Puts valid text back, since otherwise the next case would begin with Next off and one edit
      // locked.
      s.SetText(c.edit, "ok");
      s.HandleSetupTextChanged(c.edit, "ok");
    }
  }).Check("SkipPppoeCredentials", true).Do([](test::HeadlessSetup& s) {
    EXPECT_TRUE(s.ElementOf("PppoeUsername").disabled);
    EXPECT_TRUE(s.ElementOf("PppoePassword").disabled);
    EXPECT_EQ(s.Binding("NextButtonEnabled"), "true");
  }).Next();
  Run();
  EXPECT_EQ(stepResult, S_E_CANNOT_CONFIGURE_WAN);
  EXPECT_FALSE(internetConnected);
  EXPECT_TRUE(Logged("GetUserPppCredentials: User has chosen to skip entering ppp credentials during setup."));
  const std::vector<std::string> writes = Writes();
  // Skipping must not send credentials, so no WAN settings may have been written, although the
  // page held valid text when it was left.
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "SetWANSettings"), 0);
  EXPECT_EQ(setup->PageNamesShown().back(), "SuccessPage");
}

// The Internet comes only after the configuration: the DHCP path runs.
struct CloneCase {
  const char* label;
  bool zeroMac;     // the wired service's MAC is all zeros
  bool noWired;     // the wired service is no Ethernet one
  bool cloneFirst;  // the router clones the wired MAC already
  const char* line;
};

class CloneTest : public ConfigureWanTest, public ::testing::WithParamInterface<CloneCase> {};

// Three reasons to leave the router's MAC alone, each known by its log line. The step must still
// succeed once the Internet is there.
TEST_P(CloneTest, NothingIsCloned) {
  const CloneCase& c = GetParam();
  // Both changes come before Start because the world is set up there.
  if (c.zeroMac) wired.mac = "00:00:00:00:00:00";
  if (c.noWired) wired.type = "Bluetooth";
  config.wanDetectMs = 0;
  config.wanConnectMs = 0;
  Start();
  if (c.cloneFirst) {
    ASSERT_EQ(Admin("router", "SetMACAddressCloneSettings",
                    json{{"isMACAddressCloneEnabled", true}, {"macAddress", kWiredMac}})
                  .Result(),
              "OK");
    // The router was just told to clone by the test itself. Dropping that request keeps it out of
    // Writes, which must be empty at the end.
    Core().ClearRequests();
  }
  InternetAfterTheTroubleshootingPage();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_TRUE(internetConnected);
  EXPECT_TRUE(Logged(c.line));
  EXPECT_TRUE(Writes().empty());
  // The router's clone settings are read only when there is a usable wired MAC to compare with:
  // once for SameMac, not at all for the other two cases.
  EXPECT_EQ(Times("GetMACAddressCloneSettings").size(), c.cloneFirst ? 1u : 0u);
}

// An adapter whose MAC is all zeros counts as no adapter, so the first two cases expect the same
// log line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloneTest,
    ::testing::Values(
        CloneCase{"NoWiredAdapter", false, true, false, "CloneMacAddress: - no wired adapters found, so no cloning performed."},
        CloneCase{"AllZeroMac", true, false, false, "CloneMacAddress: - no wired adapters found, so no cloning performed."},
        CloneCase{"SameMac", false, false, true, "CloneMacAddress: addresses are already the same, nothing to do."}),
    [](const ::testing::TestParamInfo<CloneCase>& info) { return info.param.label; });

// Next may answer a page only while the record belonging to that page is pending. The worker is
// scripted to create the mismatches, and the page handler is the real one. The records live
// outside the worker because the handler fills them in place and they are read after the run.
TEST_F(ConfigureWanTest, ANextBeforeTheRecordIsPendingWritesNothingAndResumesNothing) {
  Start();
  GetPppoeCredentialsRecord answered;
  WanConnectionProblemRecord problem;
  steps->workers[SetupStep::ConfigureWan] = [&](SetupThread& thread) {
    for (SetupPage page : {Page::WanConnectionInstructionsPage, Page::PppoeCredentialsPage}) {
      // Shown, and held by a record of another message.
      ShowPageRecord shown{page, true};
      if (const int32_t sent = thread.Notify(shown); sent != S_OK) return configure_test::Result(sent);
    }
    problem.firstAttempt = true;
    thread.Notify(problem);
    answered.firstAttempt = true;
    thread.Notify(answered);
    return configure_test::Result(S_OK);
  };
  std::vector<SetupMessage> pendingAfterNext;
  // Next is pressed first and the pending message noted after it. If Next had resumed the worker,
  // the message would no longer be pending; as it has not, the script must resume the thread
  // itself or the flow would stand still.
  const auto nextThenResume = [&](test::HeadlessSetup& s) {
    s.HandleSetupNext();
    pendingAfterNext.push_back(s.GetPendingMessage());
    s.ResumeSetupThread();
  };
  driver->On("WanConnectionInstructionsPage").AfterMessage(Message::ShowPage)
      .Check("SkipWanConnection", true).Do(nextThenResume);
  driver->On("PppoeCredentialsPage").AfterMessage(Message::ShowPage)
      .Type("PppoeUsername", "early").Type("PppoePassword", "early").Do(nextThenResume);
  driver->On("PppoeCredentialsPage").AfterMessage(Message::WanConnectionProblem).Do([&](test::HeadlessSetup& s) {
    // The troubleshooting record arrives while the PPPoE page is shown: not its record.
    s.HandleSetupNext();
    pendingAfterNext.push_back(s.GetPendingMessage());
    s.ResumeSetupThread();
  });
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials)
      .Type("PppoeUsername", "late").Type("PppoePassword", "pw").Next();
  Run();
  EXPECT_EQ(pendingAfterNext,
            (std::vector<SetupMessage>{Message::ShowPage, Message::ShowPage, Message::WanConnectionProblem}));
  // The skip box was ticked on the troubleshooting page, but under another message, so the tick
  // must not show up in this record. In the same way the credentials are the late ones and not the
  // early ones.
  EXPECT_FALSE(problem.skip);
  EXPECT_EQ(Utf8(answered.username), "late");
  EXPECT_EQ(Utf8(answered.password), "pw");
  EXPECT_FALSE(answered.skip);
}

struct WanFaultCase {
  const char* label;
  Isp isp;
  const char* method;
  RouterFault fault;
  int count;     // -1: every call
  int32_t code;  // of the step; S_OK: ridden through
};

class ConfigureWanFaultTest : public ConfigureWanTest, public ::testing::WithParamInterface<WanFaultCase> {};

// Faults that pass must not be noticed in the result, and faults that stay must end the step with
// the code of the router's answer.
TEST_P(ConfigureWanFaultTest, TransientFaultsAreRiddenThroughAndPersistentOnesEndOnTheErrorPage) {
  const WanFaultCase& c = GetParam();
  config.isp = c.isp;
  config.wanDetectMs = 0;
  config.wanConnectMs = 0;
  config.ispPassword = "right-secret";
  Start();
  // The Internet only after the configuration: the DHCP or PPPoE path runs.
  InternetAfterTheTroubleshootingPage();
  // Queued for every case but needed just on the PPPoE path; a DHCP case leaves it unused.
  driver->On("PppoeCredentialsPage").AfterMessage(Message::GetPppoeCredentials)
      .Type("PppoeUsername", "isp-user").Type("PppoePassword", "right-secret").Next();
  // Injected after Start, so that discovering the router is not disturbed and the fault first
  // meets the step itself.
  Core().InjectFault(c.method, c.fault, c.count);
  if (c.code == S_OK) {
    Run();
  } else {
    EXPECT_EQ(RunToTheErrorPage(), c.code);
  }
  EXPECT_EQ(stepResult, c.code);
  EXPECT_EQ(internetConnected, c.code == S_OK);
  // Nothing was written before the fault: the router is left as it was.
  const std::vector<std::string> writes = Writes();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "FactoryReset"), 0);
  EXPECT_FALSE(LogMentions("right-secret"));
}

// Three answers of not ready and one dropped call are ridden through. The other cases use a count
// of -1: a server error and malformed JSON both end as the unexpected-result code, while a refused
// clone keeps its own invalid-input code. The malformed answer is tried with PPPoE, a path that
// reads the WAN settings.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConfigureWanFaultTest,
    ::testing::Values(
        WanFaultCase{"StatusNotReady", Isp::Dhcp, "GetWANStatus", RouterFault::Answer("_ErrorNotReady"), 3, S_OK},
        WanFaultCase{"CloneReadDroppedOnce", Isp::Dhcp, "GetMACAddressCloneSettings",
                     RouterFault::Of(RouterFault::Kind::Drop), 1, S_OK},
        WanFaultCase{"StatusServerError", Isp::Dhcp, "GetWANStatus", RouterFault::Of(RouterFault::Kind::Status500), -1,
                     S_E_OMRARESULT_UNEXPECTED},
        WanFaultCase{"CloneRefused", Isp::Dhcp, "SetMACAddressCloneSettings",
                     RouterFault::Answer("_ErrorInvalidInput"), -1, S_E_OMRARESULT_INVALIDINPUT},
        WanFaultCase{"WanSettingsMalformed", Isp::Pppoe, "GetWANSettings",
                     RouterFault::Of(RouterFault::Kind::MalformedJson), -1, S_E_OMRARESULT_UNEXPECTED}),
    [](const ::testing::TestParamInfo<WanFaultCase>& info) { return info.param.label; });

}  // namespace
