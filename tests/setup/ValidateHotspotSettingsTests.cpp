// The validate step: its worker through the script driver against the
// simulated router (the steps before and after it scripted), and its page.

#include "setup/ValidateHotspotSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codes/SetupError.h"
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

// Both names refer to the wrong-password page: the first is the edit the tests type into, the
// second the element that shows the length rule and holds its bindings.
constexpr const char* kField = "WrongRouterPasswordPassword";
constexpr const char* kValidation = "WrongRouterPasswordInputValidation";

// Runs the real validate step inside an otherwise scripted flow. A test sets config first, then
// calls Begin, adds its page answers and launches. The simulated router is discovered as config
// describes it, so later changes to config come too late for discovery.
class ValidateStepTest : public engine_step_test::EngineStepTest {
 protected:
  // The router discovered with the factory password; the flow with the real
  // validate step and a finalize step that ends on the success page.
  void Begin() {
    BeginDiscovered();
    // A failed ASSERT in BeginDiscovered only leaves that function. Without this check the next
    // line could dereference an ops that was never set up. Tests repeat the check after Begin for
    // the same reason.
    if (HasFatalFailure()) return;
    ops->threadInterface = nullptr;
    // EngineSteps gets a raw pointer, so ops must stay alive until the setup thread has ended.
    steps->engine = std::make_shared<EngineSteps>(ops.get());
    // Only the steps listed here run the real engine; the scripted ones answer for the rest.
    steps->engineSteps = {SetupStep::ValidateHotspotSettings};
    steps->EndOnTheSuccessPage(events);
    // The scripted object fills both roles here, the steps and the services. ValidatePageTest
    // passes two separate objects instead.
    setup = std::make_unique<test::HeadlessSetup>(steps, steps);
    setup->DeclareEdit(kField);
    driver = std::make_unique<test::SetupDriver>(*setup, app);
    driver->On("EulaPage").Check("AcceptedEula", true).Next();
  }
  // Adds one page rule per password, in order, and each visit of the page uses up one rule. Three
  // passwords therefore answer three visits.
  void Answer(const std::vector<std::string>& passwords) {
    for (const std::string& password : passwords) driver->On("WrongRouterPasswordPage").Type(kField, password).Next();
  }
  // The thread is waited for only once the application has terminated; if that never happens, the
  // result is false without a second wait.
  bool Run() {
    driver->Launch();
    return driver->RunUntilTerminated() && driver->WaitForThreadEnd();
  }
};

TEST_F(ValidateStepTest, TheFactoryPasswordAsksNothingAndAFactoryRouterGetsItsWirelessStep) {
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  const int64_t start = Now();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Shown("WrongRouterPasswordPage"), 0);
  // Five steps of 200 ms make 1000. The test sets a lower bound only, since other work in the run
  // may also take time.
  EXPECT_GE(Now() - start, 1000);  // the five steps' pause
  // Comparing the whole list also proves what was not sent: a password check over the network in
  // this step would add an entry and fail the test.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"GetRadioInfo"}));
  EXPECT_EQ(steps->CallsStartingWith("Worker ConfigureLan").size(), 1u);
  EXPECT_EQ(setup->ProgressCalls().front(), "Animate 25 50 30 IDS_PROGRESS_VALIDATING");
}

TEST_F(ValidateStepTest, TwoWrongPasswordsThenTheRightOne) {
  // Must come before Begin, so that discovery already meets a router that refuses the factory
  // password.
  config.adminPassword = "s3cret";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  Answer({"bad-one", "bad-two", "s3cret"});
  ASSERT_TRUE(Run());
  // The page is shown once for each attempt: "bad-one" and "bad-two" bring it back, and "s3cret"
  // on the third showing is accepted. The third attempt is thus still a full one.
  EXPECT_EQ(Shown("WrongRouterPasswordPage"), 3);
  // The accepted password has to end up in ops, together with the flag that it works, because
  // later router calls use that object.
  EXPECT_EQ(test::Utf8(ops->adminPassword), "s3cret");
  EXPECT_TRUE(ops->adminPasswordWorks);
  // A router whose password is not the factory one keeps its wireless settings.
  EXPECT_TRUE(steps->CallsStartingWith("Worker ConfigureLan").empty());
  EXPECT_EQ(setup->CurrentPageName(), "SuccessPage");
  EXPECT_TRUE(test::HasLogLine(Log(), "DetermineHotspotRouterPasswordAllowUserRetry: succeeded!"));
  // Refused passwords are checked as well as the right one, since a near miss typed by a user can
  // reveal the real one.
  for (const char* secret : {"s3cret", "bad-one", "bad-two"}) EXPECT_FALSE(LogMentions(secret)) << secret;
}

TEST_F(ValidateStepTest, ThreeWrongPasswordsFailTheRunWithoutAReset) {
  config.adminPassword = "s3cret";
  Begin();
  ASSERT_FALSE(HasFatalFailure());
  // Answers the question about sending error logs with no, so the failing run does not stop there.
  setup->sendErrorLogsAnswers = {false};
  // The right password with a leading blank is sent as typed, and refused.
  Answer({"bad-one", " s3cret", "bad-three"});
  // The rule waits for the failure message before closing the page, so that the error is fully
  // reported first.
  driver->On("ErrorPage").AfterMessage(Message::SetupFailed).Close();
  driver->Launch();
  // Stops at the device release instead of at termination, so the error code and the router state
  // are examined before the run is over. The thread is then waited for at the end of the test.
  ASSERT_TRUE(driver->RunUntil([&] { return !steps->CallsStartingWith("ReleaseDevice").empty(); }));
  EXPECT_EQ(Shown("WrongRouterPasswordPage"), 3);
  EXPECT_EQ(setup->GetErrorCode(), S_E_WRONG_ROUTER_PASSWORD);
  EXPECT_FALSE(ops->routerChanged);
  const std::vector<std::string> methods = Methods();
  // Giving up on the password must leave the user's router as it was, so a reset request counts as
  // a failure even if the error code is right.
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "FactoryReset"), 0);
  EXPECT_TRUE(test::HasLogLine(Log(), "DetermineHotspotRouterPasswordAllowUserRetry: Failed with S_E_WRONG_ROUTER_PASSWORD"));
  // Also covers the attempt with the leading blank, because that text contains this one.
  EXPECT_FALSE(LogMentions("s3cret"));
  ASSERT_TRUE(driver->WaitForThreadEnd());
}

// A thread that is never started: the worker's router reads need none.
class IdleThread : public SetupThread {
 public:
  // No setup or services are passed, so this thread suits only worker methods that use neither.
  IdleThread() : SetupThread(nullptr, nullptr) {}

 protected:
  // Reports each message as not delivered. A worker method that needs an answer from the main
  // thread cannot be tested with this class.
  bool PostToMainThread(SetupMessage, void*) override { return false; }
};

// One router configuration and the two flags the worker should derive from it. The first four
// fields are input, the last two are expected results.
struct StateRow {
  const char* name;
  const char* ssid;  // "" : the factory name
  const char* security;
  bool passwordDefault;
  bool configured;
  bool secured;
};

// GoogleTest finds this by argument lookup and prints the row's name; otherwise it would dump the
// raw bytes of the struct.
void PrintTo(const StateRow& row, std::ostream* out) { *out << row.name; }

class RouterStateTest : public ValidateStepTest, public ::testing::WithParamInterface<StateRow> {};

TEST_P(RouterStateTest, FactoryStateTakesDefaultNamesADefaultPasswordAndNoSecurity) {
  const StateRow& row = GetParam();
  config.ssid = row.ssid;
  config.security = row.security;
  // The conversion to std::string makes this compare text and not pointers. "None" gives an empty
  // passphrase, "WPA2-Personal" gives "correct horse".
  config.passphrase = std::string(row.security) == "None" ? "" : "correct horse";
  config.adminPasswordIsDefault = row.passwordDefault;
  BeginDiscovered();
  ASSERT_FALSE(HasFatalFailure());
  auto thread = std::make_shared<IdleThread>();
  ValidateHotspotSettingsWorker worker(*thread, *ops);
  // Called directly, with no flow and no page, so the two flags below come from this one read.
  EXPECT_EQ(worker.ReadRouterState(), S_OK);
  EXPECT_EQ(worker.routerAlreadyConfigured, row.configured);
  EXPECT_EQ(worker.routerSecured, row.secured);
}

// Each row after the first changes one thing from the factory state. A name of its own, a password
// that is not the default, or security is each enough to count as configured, but only security
// also sets secured. The last function supplies the test names, which must be unique.
INSTANTIATE_TEST_SUITE_P(
    Rows, RouterStateTest,
    ::testing::Values(StateRow{"Factory", "", "None", true, false, false},
                      StateRow{"OwnName", "Home Net", "None", true, true, false},
                      StateRow{"PasswordNotTheDefault", "", "None", false, true, false},
                      StateRow{"SecuredWithTheDefaultNames", "", "WPA2-Personal", true, true, true}),
    [](const ::testing::TestParamInfo<StateRow>& info) { return std::string(info.param.name); });

// ---- The page alone

class ValidatePageTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the clock is installed and the temporary folders
  // exist before the application is made, and the application exists before it is published.
  ValidatePageTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
    setup->DeclareEdit(kField);
    setup->OnLaunched();
    setup->SetCurrentHandlerName(ValidateHotspotSettingsUI::kName);  // as ActivateStep does
    setup->ShowPage(Page::WrongRouterPasswordPage);
  }
  // Runs before the members are destroyed, so logging has stopped before the temporary folders go
  // away.
  ~ValidatePageTest() override { app.ShutdownLogging(); }
  // Sets the edit's text and then reports the change with the same text, so the field and the
  // event agree. The later focus event carries no text of its own.
  void Type(const std::string& text) {
    setup->SetText(kField, Ryx::String::FromUtf8(text.c_str()));
    setup->HandleSetupTextChanged(kField, Ryx::String::FromUtf8(text.c_str()));
  }

  host::VirtualClock clock{400000000.0};
  host::ScopedClock scopedClock{clock};
  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  std::shared_ptr<EngineSteps> steps = std::make_shared<EngineSteps>(&routerOps);
  RouterOperations routerOps;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>(&routerOps);
  // Declared last and so destroyed first, while the steps, the services and the application are
  // still there.
  std::unique_ptr<test::HeadlessSetup> setup = std::make_unique<test::HeadlessSetup>(steps, services);
};

TEST_F(ValidatePageTest, ThePageOpensWithTheRuleHiddenAndBackAllowed) {
  EXPECT_FALSE(setup->ElementOf(kValidation).visible);
  // The rule is already required when the page opens; only its display waits until the user types.
  EXPECT_TRUE(setup->ElementOf(kValidation).bindings.at("Show1To63CountInputValidation"));
  EXPECT_TRUE(setup->ElementOf(kValidation).bindings.at("Require1To63CountInputValidation"));
  EXPECT_EQ(setup->Binding("BackButtonEnabled"), "true");
  EXPECT_EQ(setup->Binding("CancelButtonEnabled"), "true");
  EXPECT_EQ(setup->Binding("AllowUserToClose"), "true");
}

// The two moments differ on purpose. With 63 characters and a trailing blank, the trimmed text has
// 63, so Next is enabled, but the typed text has 64, so leaving the field marks the rule. With
// three blanks the trimmed text is empty, so Next is disabled, yet three typed characters pass on
// leaving. The accented word meets the length rule and still disables Next, so length is not the
// only condition.
TEST_F(ValidatePageTest, TypingJudgesTheTrimmedTextAndLeavingJudgesTheTypedOne) {
  struct Case {
    const char* name;
    std::string text;
    bool next;       // Next enabled while typing
    bool fulfilled;  // the length rule met
    bool marked;     // the rule shown after leaving the field
  };
  const Case cases[] = {
      {"empty", "", false, false, true},
      {"one character", "p", true, true, false},
      {"63", std::string(63, 'p'), true, true, false},
      {"64", std::string(64, 'p'), false, false, true},
      {"63 and a trailing blank", std::string(63, 'p') + " ", true, true, true},
      {"blanks around", "  pw  ", true, true, false},
      {"only blanks", "   ", false, false, false},
      {"accented", "caf\xC3\xA9", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(c.text);
    // Typing shows the rule even when it is met; leaving the field is what hides it again for
    // acceptable text.
    EXPECT_TRUE(setup->ElementOf(kValidation).visible);
    EXPECT_EQ(setup->Binding("NextButtonEnabled"), c.next ? "true" : "false");
    EXPECT_EQ(setup->ElementOf(kValidation).bindings.at("Fulfilled1To63CountInputValidation"), c.fulfilled);
    // False means the field lost the focus.
    setup->HandleSetupFocusChanged(kField, false);
    EXPECT_EQ(setup->ElementOf(kValidation).visible, c.marked);
  }
  // Another field hides the rule and is not this page's.
  EXPECT_FALSE(setup->HandleSetupTextChanged("SomethingElse", "x"));
  EXPECT_FALSE(setup->ElementOf(kValidation).visible);
}

TEST_F(ValidatePageTest, NextWithoutAWaitingPromptChangesNothing) {
  Type("s3cret");
  // No worker runs in this fixture, so there is no prompt for Next to answer and the page must
  // stay.
  setup->HandleSetupNext();
  EXPECT_EQ(setup->CurrentPageName(), "WrongRouterPasswordPage");
}

}  // namespace
