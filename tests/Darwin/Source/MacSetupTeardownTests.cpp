// The end of the application object's life, the way main runs it: the event
// loop asked to end, the buttons off, the run's tail, then one deletion whose
// steps run in their order with the log still open. On a simulated Mac whose
// Wi-Fi remembers joined networks, with recording stand-ins for the window,
// the sheets and the daemon client.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "app/ApplicationMain.h"
#include "app/TovelConnectWifiAdapter.h"
#include "codes/SetupPage.h"
#include "platform/networking/DaemonClient.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/Task.h"
#include "port/cf/CFBoolean.h"
#include "tests/Darwin/Source/RecordingWindow.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SimHostFixture.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;
using Events = std::vector<std::string>;

// No text in it: nothing starts the font machinery (and its thread).
const char* const kTree = R"(<OverlapPanel Id="Root"/>)";

bool LockIsFree() {
  Ryx::InstanceLock probe(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
  return probe.TryLock();
}

class TeardownWindow : public test::RecordingWindow {
 public:
  TeardownWindow(Events& events, MacSetup& setup) : RecordingWindow(kTree), m_events(events), m_setup(setup) {}
  ~TeardownWindow() override { m_events.push_back("wizard gone"); }
  void invalidate() override {
    std::string buttons;
    for (const char* binding : {"BackButtonEnabled", "NextButtonEnabled", "CancelButtonEnabled"})
      buttons += " " + Utf8(m_setup.GetBindingValue(binding).value_or("unset"));
    m_events.push_back("wizard invalidated, buttons" + buttons);
  }

 private:
  Events& m_events;
  MacSetup& m_setup;
};

class TeardownSheets : public SheetRunners {
 public:
  explicit TeardownSheets(Events& events) : m_events(events) {}
  ~TeardownSheets() override { m_events.push_back("sheets gone"); }
  Ryx::String runSimpleSheet(const Ryx::String&) override { return Ryx::String(); }
  bool runCancelSheet() override { return false; }
  void runEulaSheet() override {}
  void runCustomerSupportSheet() override {}
  void runErrorDetailsSheet() override {}
  bool runSendErrorLogsSheet() override { return false; }
  void abortRunningSheet() override {}

 private:
  Events& m_events;
};

// Sends nothing: records the remembering switches, and at its end what it
// finds of the application around it.
class TeardownDaemonClient : public Ryx::Networking::DaemonClient {
 public:
  TeardownDaemonClient(Events& events, MacSetup& setup)
      : DaemonClient(Ryx::LogFile(), Ryx::String()), m_events(events), m_setup(setup) {}
  ~TeardownDaemonClient() override {
    std::string seen = "daemon client gone";
    if (ApplicationBase::Instance() == &m_setup) seen += ", published";
    if (!m_setup.GetCallbackObject()) seen += ", no callback object";
    if (LockIsFree()) seen += ", lock free";
    m_events.push_back(seen);
    GetLog().Write(Ryx::LogLevel::Info, "The daemon client's last line.");
  }
  int sendDaemonCommand(int command, const std::vector<Ryx::String>& arguments) override {
    if (command == Ryx::Networking::DaemonCommand::IsDaemonInstalled) return 0;
    if (command == Ryx::Networking::DaemonCommand::SetAutoSave && arguments.size() == 2)
      m_events.push_back("remember joined networks " + Utf8(arguments[1]));
    return 0;
  }

 private:
  Events& m_events;
  MacSetup& m_setup;
};

class CountedSetup : public MacSetup {
 public:
  CountedSetup(std::shared_ptr<test::ScriptedSteps> steps, int& deletions)
      : MacSetup(steps, steps), m_deletions(deletions) {}
  ~CountedSetup() override { ++m_deletions; }

 private:
  int& m_deletions;
};

class MacSetupTeardownTest : public test::SimHostTest {
 protected:
  void SetUp() override {
    ResetAdapterListsForTesting();
    builder.Base().osVersion = "10.8.5";
    builder.CoreWlan(200.18);
    sim::WorldService& wifi = builder.Wifi("en1");
    wifi.wifi.rememberJoinedNetworks = true;
    builder.AirPortValue(wifi, "RememberRecentNetworks", cf::kCFBooleanTrue);
    ASSERT_TRUE(Start(sim::Role::User));
    ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/dist/Setup.app/Contents/MacOS"));
    ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/dist/Setup.app/Contents/Resources/lcid/1033"));
  }
  void TearDown() override { ResetAdapterListsForTesting(); }

  // The application as main makes it; `act` runs on each turn of its loop
  // once the first page is shown.
  std::unique_ptr<ApplicationBase> Make(std::function<void(MacSetup&)> act) {
    auto setup = std::make_unique<CountedSetup>(steps, deletions);
    MacSetup& s = *setup;
    s.SetBundleLocator(std::make_unique<FixedBundleLocator>(
        Ryx::String::FromUtf8((roots.Root() + "/dist/Setup.app/Contents/MacOS/Setup").c_str())));
    s.SetDaemonClient(std::make_unique<TeardownDaemonClient>(events, s));
    s.SetDaemonInstaller([] { return 0; });
    s.SetSheetRunners(std::make_unique<TeardownSheets>(events));
    s.SetWindowFactory([this, &s](const Ryx::String&, const Ryx::String&) -> std::unique_ptr<WizardWindow> {
      return std::make_unique<TeardownWindow>(events, s);
    });
    auto quit = std::make_shared<bool>(false);
    s.SetEventLoop(
        [this, &s, quit, act] {
          // Turns without waiting: the launch, then the test's act, until asked to end.
          for (int turn = 0; turn < 1000 && !*quit; ++turn) {
            ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, 0);
            if (s.GetCurrentPage() != Page::None) {
              if (logPath.empty()) logPath = Utf8(s.GetLog().GetPath());
              act(s);
            }
          }
          return *quit ? 0 : 3;
        },
        [quit] { *quit = true; });
    return setup;
  }

  int RunMain(std::function<void(MacSetup&)> act) {
    char program[] = "Setup";
    char* argv[] = {program, nullptr};
    return RunApplicationMain(1, argv, [&] { return Make(act); });
  }

  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  std::shared_ptr<test::ScriptedSteps> steps = std::make_shared<test::ScriptedSteps>();
  Events events;
  int deletions = 0;
  std::string logPath;
};

TEST_F(MacSetupTeardownTest, AnEndedRunIsTornDownOnceInOrderAndAllOfItLogged) {
  EXPECT_EQ(RunMain([](MacSetup& setup) { setup.Shutdown(); }), 0);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(events, (Events{"remember joined networks 0", "remember joined networks 1",
                            "wizard invalidated, buttons false false false", "wizard gone", "sheets gone",
                            "daemon client gone, published, no callback object, lock free"}));
  EXPECT_EQ(ApplicationBase::Instance(), nullptr);
  ASSERT_FALSE(logPath.empty());
  std::vector<std::string> lines;
  std::istringstream text(test::ReadTestFile(logPath));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  EXPECT_TRUE(test::HasLogLine(lines, "Beginning shutdown..."));
  EXPECT_TRUE(test::HasLogLine(lines, "Restoring the network settings this run changed."));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("The daemon client's last line."), std::string::npos) << lines.back();
}

// The user closes the window on the success page while the setup thread
// waits there: the thread is never woken (woken, it would take the failure
// path: the router reset and the error archive), and the process ends with 0.
TEST(MacSetupShutdown, AnAcceptedCloseWhileTheThreadWaitsEndsTheProcessWithZeroAndWakesNothing) {
  test::TempRoots roots;
  const std::string bundleParent = roots.Root() + "/dist";
  ASSERT_TRUE(test::MakeTestFolder(bundleParent + "/Setup.app/Contents/MacOS"));
  ASSERT_TRUE(test::MakeTestFolder(bundleParent + "/Setup.app/Contents/Resources/lcid/1033"));
  Ryx::Array<Ryx::String> arguments;
  for (const std::string& argument : {roots.Root(), roots.Home(), bundleParent})
    arguments.Append(Ryx::String::FromUtf8(argument.c_str()));
  Ryx::Io::Task process(SHUTDOWN_HELPER_PATH, arguments);
  ASSERT_NE(process.Run(), 0);
  const std::string output = Utf8(process.GetStandardOutput());
  EXPECT_EQ(process.GetExitCode(), 0) << output << Utf8(process.GetStandardError());
  EXPECT_EQ(output.find("waiting on SuccessPage\nterminated\ncalls: "), 0u) << output;
  EXPECT_NE(output.find("Worker FinalizeSetup"), std::string::npos) << output;
  for (const char* woken : {"Revert", "ZipErrorLogs", "SendErrorLogs"})
    EXPECT_EQ(output.find(woken), std::string::npos) << woken << " in " << output;
  EXPECT_NE(output.find("\nthread left waiting\n"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(roots.Home() + "/.local/share/Tovel Systems/Tovel Connect Setup/ErrorReports"));
}

}  // namespace
