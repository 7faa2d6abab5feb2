// The daemon at the application's start, for real: the application object's
// daemon client installs the bundle's daemon through the simulated
// authorization, InstallTool and the script into a fresh simulated Mac; the
// authorization's answer decides whether and how the wizard opens, and the
// object's end removes the daemon it installed, leaving no process behind.
#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "app/TovelConnectWifiAdapter.h"
#include "codes/SetupError.h"
#include "codes/SetupPage.h"
#include "platform/networking/DaemonClient.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/LogFile.h"
#include "tests/Darwin/Source/RecordingWindow.h"
#include "tests/daemon/DaemonTestSupport.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

enum class Before { Nothing, Installed, InstalledThenGone };

struct StartCase {
  const char* name;
  std::string answer;  // the user's answer to the authorization
  bool admin;
  bool supported;
  Before before;
  int result;           // of RunApplication: 1 without a window
  int32_t initialization;
  SetupPage firstPage;  // None: no window
  bool prompted;
  bool ownsDaemon;      // removed by the object's end
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

constexpr int32_t kNotElevated = static_cast<int32_t>(0x82BF0101);

class MacSetupDaemonTest : public daemon_test::DaemonTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  void SetUp() override {
    ResetAdapterListsForTesting();
    Ryx::Networking::SetDaemonClientKey(daemon_test::ClientKey());
    Ryx::LogFile::SetFlushEveryLine();
  }
  void TearDown() override {
    ResetAdapterListsForTesting();
    Ryx::Networking::SetDaemonClientKey(Ryx::ByteArray());
  }

  std::unique_ptr<MacSetup> MakeSetup() {
    auto setup = std::make_unique<MacSetup>(steps, steps);
    setup->SetBundleLocator(std::make_unique<FixedBundleLocator>(
        Ryx::String::FromUtf8((roots.Root() + "/dist/Setup.app/Contents/MacOS/Setup").c_str())));
    EXPECT_TRUE(test::MakeTestFolder(roots.Root() + "/dist/Setup.app/Contents/Resources/lcid/1033"));
    setup->OpenSettings();
    setup->InitializeLogging();
    setup->UseLocale(Ryx::Locale::EnUS());
    setup->SetDaemonClient(std::make_unique<Ryx::Networking::DaemonClient>(
        setup->GetLog(), Ryx::String::FromUtf8(DaemonFolder().c_str())));
    setup->SetWindowFactory([this](const Ryx::String&, const Ryx::String&) -> std::unique_ptr<WizardWindow> {
      ++windows;
      return std::make_unique<test::RecordingWindow>("<OverlapPanel Id=\"Root\"/>");
    });
    // The launch, then the first page is noted and the run ends.
    MacSetup* s = setup.get();
    auto quit = std::make_shared<bool>(false);
    setup->SetEventLoop(
        [this, s, quit] {
          for (int turn = 0; turn < 1000 && !*quit; ++turn) {
            ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, 0);
            if (s->GetCurrentPage() != Page::None && firstPage == Page::None) {
              firstPage = s->GetCurrentPage();
              s->Terminate();
            }
          }
          return 0;
        },
        [quit] { *quit = true; });
    return setup;
  }

  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  std::shared_ptr<test::ScriptedSteps> steps = std::make_shared<test::ScriptedSteps>();
  SetupPage firstPage = Page::None;
  int windows = 0;
};

TEST_P(MacSetupDaemonTest, TheAuthorizationsAnswerDecidesTheStartAndTheEndRemovesWhatThisRunInstalled) {
  const StartCase& c = GetParam();
  BuildWorld();
  builder.Base().authorization.answer = c.answer;
  builder.Base().user.admin = c.admin;
  if (c.before == Before::Nothing) {
    ASSERT_TRUE(Start(sim::Role::User));
  } else {
    ASSERT_TRUE(StartAndInstall());
  }
  const int64_t promptsBefore = simHost->Counter("AuthorizationPrompts");
  std::unique_ptr<MacSetup> setup = MakeSetup();
  ApplicationBase::ScopedInstance published(setup.get());
  if (!c.supported) setup->SetSystemCheck([] { return false; });
  if (c.before == Before::InstalledThenGone) {
    // Found installed, then it goes away before the application asks again.
    setup->SetDaemonInstaller([this, &setup] {
      const int code = setup->GetDaemonClient().InstallDaemon();
      const pid_t pid = DaemonPid();
      if (pid > 0 && kill(pid, SIGTERM) == 0) WaitGone(pid);
      return code;
    });
  }
  const std::string logPath = Utf8(setup->GetLog().GetPath());

  EXPECT_EQ(setup->RunApplication(), c.result);
  EXPECT_EQ(setup->GetInitializationResult(), c.initialization);
  EXPECT_EQ(firstPage, c.firstPage);
  EXPECT_EQ(windows, c.firstPage == Page::None ? 0 : 1);
  EXPECT_EQ(simHost->Counter("AuthorizationPrompts") - promptsBefore, c.prompted ? 1 : 0);
  EXPECT_EQ(setup->GetDaemonClient().IsInstalled(), c.ownsDaemon);
  const pid_t pid = DaemonPid();
  EXPECT_EQ(pid > 0 && kill(pid, 0) == 0, c.ownsDaemon) << DaemonLog();

  setup.reset();
  if (c.ownsDaemon) {
    EXPECT_TRUE(WaitGone(pid));
    EXPECT_TRUE(WaitMissing(InstalledFolder()));
    const std::string log = test::ReadTestFile(logPath);
    EXPECT_NE(log.find("Removing the daemon this run installed."), std::string::npos) << log;
  }
  // No daemon is left running.
  const pid_t left = DaemonPid();
  EXPECT_FALSE(left > 0 && WaitGone(left, nullptr) == false) << DaemonLog();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MacSetupDaemonTest,
    ::testing::Values(
        StartCase{"Installed", "allow", true, true, Before::Nothing, 0, 0, Page::EulaPage, true, true},
        // Already there and answering: this run uses it and removes it at its end.
        StartCase{"AlreadyInstalledAnswering", "allow", true, true, Before::Installed, 0, 0, Page::EulaPage, false, true},
        // Already there, but gone before it was asked again: nothing to remove.
        StartCase{"AlreadyInstalledNotAnswering", "allow", true, true, Before::InstalledThenGone, 0, 0, Page::EulaPage,
                  false, false},
        StartCase{"Cancelled", "cancel", true, true, Before::Nothing, 1, static_cast<int32_t>(0x80004004), Page::None,
                  true, false},
        StartCase{"Denied", "deny", true, true, Before::Nothing, 0, kNotElevated, Page::ErrorPage, true, false},
        StartCase{"NoAdministrator", "allow", false, true, Before::Nothing, 0, kNotElevated,
                  Page::AdministratorRequiredPage, false, false},
        StartCase{"UnsupportedSystem", "allow", true, false, Before::Nothing, 0, kNotElevated,
                  Page::UnsupportedOperatingSystemPage, false, false}),
    test::NameBy(&StartCase::name));

}  // namespace
