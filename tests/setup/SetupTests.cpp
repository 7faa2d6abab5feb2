/*
 * Drives a HeadlessSetup on the test's own thread: each test calls the method a window event would
 * call, then reads back bindings, shown pages, the log and a shared event list. Scripted step
 * handlers append their calls to that list, and tests compare the whole list, so both order and
 * absence count. Factories must be put into the steps before OnLaunched, because launching is what
 * turns them into handlers and lets them register pages. No test here starts a setup thread, which
 * is why requests meant for one can be checked for having no effect.
 */
#include "setup/Setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/host/Identity.h"
#include "codes/SetupError.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::HeadlessSetup;
using test::ScriptedStepUI;
using test::ScriptedSteps;
using test::TestApplication;

// Member order matters. The application needs the temporary root when it is constructed, and the
// setup takes the steps, so it is declared last and destroyed first. The destructor body runs
// before any member goes, so logging is shut down and the identity reset while the setup still
// exists.
class SetupTest : public ::testing::Test {
 protected:
  SetupTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
    // Only these three captions exist. A caption outside the list shows its identifier instead,
    // which ButtonCaptionsAreLocalized relies on.
    app.strings = {{"IDS_NEXT", "Next"}, {"IDS_CANCEL", "Cancel"}, {"IDS_CLOSE", "Close"}};
    MakeAdministrator(true);
  }
  ~SetupTest() override {
    app.ShutdownLogging();
    host::ResetIdentity();
  }

  // The lookup ignores the group name and answers with one member, so the user "tester" is an
  // administrator only when that member is "tester". The flag is captured by value because the
  // lookup stays installed after this call, and a test may call again to change the answer.
  static void MakeAdministrator(bool admin) {
    host::SetUserName("tester");
    host::SetGroupLookup([admin](const std::string&, std::vector<std::string>& members) {
      members = admin ? std::vector<std::string>{"tester"} : std::vector<std::string>{"someone"};
      return true;
    });
  }

  // A step handler for the prepare step that records into events.
  ScriptedStepUI* AddPrepareHandler(std::vector<SetupPage> pages = {}) {
    // The factory runs at launch, so `prepare` stays null until Launched() has been called. The
    // setup owns the handler, and `prepare` is a plain pointer that is good only as long as the
    // setup keeps it.
    steps->handlers[SetupStep::Prepare] = [this, pages](::Setup* owner) {
      auto handler = std::make_unique<ScriptedStepUI>(owner, "PrepareSetupUI", pages, events);
      prepare = handler.get();
      return handler;
    };
    return nullptr;
  }

  HeadlessSetup& Launched() {
    setup->OnLaunched();
    return *setup;
  }

  std::vector<std::string> Log() const { return test::LogLines(app.GetLog()); }

  test::TempRoots roots;
  TestApplication app;
  ApplicationBase::ScopedInstance published;
  std::shared_ptr<ScriptedSteps> steps = std::make_shared<ScriptedSteps>();
  std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
  ScriptedStepUI* prepare = nullptr;
  std::unique_ptr<HeadlessSetup> setup = std::make_unique<HeadlessSetup>(steps, steps);
};

TEST_F(SetupTest, LaunchSetsBindingsMakesHandlersAndTheWindow) {
  AddPrepareHandler({Page::PrepareSetupPage, Page::DownloadingUpdatePage});
  // Added after the prepare handler, yet expected first in the events, which shows that the order
  // comes from the names and not from the order of adding.
  steps->handlers[SetupStep::ConfigureWan] = [this](::Setup* owner) {
    return std::make_unique<ScriptedStepUI>(owner, "ConfigureWan", std::vector<SetupPage>{Page::PppoeCredentialsPage},
                                            events);
  };
  Launched();
  EXPECT_EQ(setup->WindowsCreated(), 1);
  EXPECT_EQ(setup->Binding("NextButtonEnabled"), "true");
  EXPECT_EQ(setup->Binding("NextButtonText"), "Next");
  EXPECT_EQ(setup->Binding("CancelButtonEnabled"), "false");
  EXPECT_EQ(setup->Binding("CancelButtonText"), "Cancel");
  EXPECT_EQ(setup->Binding("AllowUserToClose"), "true");
  EXPECT_EQ(setup->Binding("Working"), "false");
  EXPECT_EQ(setup->Binding("ProgressBarProgress"), "0");
  EXPECT_EQ(setup->Binding("ProgressBarTitleText"), "");
  EXPECT_EQ(setup->Binding("RequireNumbersInputValidation"), "false");
  // Pages registered in the handlers' name order, and the prepare step current.
  EXPECT_EQ(*events, (std::vector<std::string>{"ConfigureWan.RegisterPages", "PrepareSetupUI.RegisterPages"}));
  EXPECT_EQ(test::Utf8(setup->GetCurrentHandlerName()), "PrepareSetupUI");
  EXPECT_EQ(setup->GetPageHandler(Page::DownloadingUpdatePage), prepare);
  EXPECT_EQ(setup->GetPageHandler(Page::PppoeCredentialsPage), setup->FindStepHandler("ConfigureWan"));
  // No handler registered this page, so the lookup gives null and does not fall back to the
  // default handler. Looking up an empty or unknown step name gives null too.
  EXPECT_EQ(setup->GetPageHandler(Page::ErrorPage), nullptr);
  EXPECT_NE(setup->GetDefaultStepHandler(), nullptr);
  EXPECT_EQ(setup->FindStepHandler(""), nullptr);
  EXPECT_EQ(setup->FindStepHandler("ConnectToHotspotUI"), nullptr);
}

TEST_F(SetupTest, TheCurrentHandlerIsAskedFirst) {
  AddPrepareHandler();
  Launched();
  // The handler's return value says whether it took the click: "Mine" stops here, while "Nobodys"
  // is recorded and then passed on.
  prepare->onButton = [](const std::string& id) { return id == "Mine"; };
  EXPECT_TRUE(setup->HandleSetupButtonClicked("Mine"));
  // Neither the step nor the default handler knows it: dropped.
  EXPECT_FALSE(setup->HandleSetupButtonClicked("Nobodys"));
  EXPECT_EQ(*events, (std::vector<std::string>{"PrepareSetupUI.RegisterPages", "PrepareSetupUI.OnButtonClicked Mine",
                                               "PrepareSetupUI.OnButtonClicked Nobodys"}));
  // No step of that name: only the default handler is asked.
  setup->SetCurrentHandlerName("ConfigureLan");
  EXPECT_EQ(setup->GetCurrentStepHandler(), setup->GetDefaultStepHandler());
  // Clearing the list means that anything found in it afterwards would prove that the prepare
  // handler was still being asked.
  events->clear();
  EXPECT_FALSE(setup->HandleSetupButtonClicked("Mine"));
  EXPECT_TRUE(events->empty());
  // With no page shown the log names the page "(none)".
  EXPECT_TRUE(test::HasLogLine(Log(), "[Info]    : HandleSetupButtonClicked clicked Mine from page '(none)'"));
}

TEST_F(SetupTest, EventsLogTheirPageBetweenStarLines) {
  Launched();
  setup->ShowPage(Page::WrongRouterPasswordPage);
  setup->HandleSetupNext();
  setup->HandleSetupCheckBoxChecked("AlreadyConfigured", true);
  const std::string star(81, '*');
  const std::vector<std::string> lines = Log();
  std::vector<std::string> messages;
  // Keeps the info lines and cuts each one after its " : ", so that the comparison sees the bare
  // message without the level in front.
  for (const std::string& line : lines)
    if (line.find("[Info]    : ") != std::string::npos) messages.push_back(line.substr(line.find(" : ") + 3));
  const std::vector<std::string> expected = {
      star, "HandleSetupNext from page 'WrongRouterPasswordPage'", star,
      star, "HandleSetupCheckBoxChecked checked box AlreadyConfigured(true) from page 'WrongRouterPasswordPage'",
      star};
  // Launching and showing the page may log as well, so only the last six messages are compared.
  // This check keeps the subtraction below from reaching before the start of the list.
  ASSERT_GE(messages.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(messages.end() - static_cast<long>(expected.size()), messages.end()), expected);
}

TEST_F(SetupTest, AnEditGainingTheFocusReportsItsTextFirst) {
  AddPrepareHandler();
  Launched();
  // Only a declared edit has text to report. "Ssid" therefore gives a text event before its focus
  // event, while "NextButton" gives the focus event alone. Losing the focus reports no text.
  setup->DeclareEdit("Ssid");
  setup->SetText("Ssid", "HomeNet");
  setup->HandleSetupFocusChanged("Ssid", true);
  setup->HandleSetupFocusChanged("Ssid", false);
  setup->HandleSetupFocusChanged("NextButton", true);
  EXPECT_EQ(*events, (std::vector<std::string>{"PrepareSetupUI.RegisterPages", "PrepareSetupUI.OnTextChanged Ssid HomeNet",
                                               "PrepareSetupUI.OnFocusChanged Ssid true",
                                               "PrepareSetupUI.OnFocusChanged Ssid false",
                                               "PrepareSetupUI.OnFocusChanged NextButton true"}));
}

TEST_F(SetupTest, ACloseAfterAnAcceptedCloseAnswersTrueSilently) {
  AddPrepareHandler();
  Launched();
  int asked = 0;
  // The first close is refused (1 > 1 is false) and the second accepted (2 > 1). Further closes
  // must not reach this handler, so the counter has to stay at 2.
  prepare->onClose = [&](bool* accept) {
    *accept = ++asked > 1;
    return true;
  };
  EXPECT_FALSE(setup->HandleSetupClose());
  // A refused close must leave the device alone. It is released, and the application terminated,
  // only on the accepted one.
  EXPECT_TRUE(steps->Calls().empty());
  EXPECT_TRUE(setup->HandleSetupClose());
  EXPECT_EQ(steps->Calls(), (std::vector<std::string>{"ReleaseDevice"}));
  EXPECT_EQ(app.Terminations(), 1);
  const size_t linesAfterAccept = Log().size();
  EXPECT_TRUE(setup->HandleSetupClose());
  EXPECT_TRUE(setup->HandleSetupClose());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Log().size(), linesAfterAccept);
  EXPECT_EQ(app.Terminations(), 1);
  const std::vector<std::string> lines = Log();
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupClose cancelled from page '(none)'"));
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupClose accepted from page '(none)'"));
}

// One combination of conditions and the page it must lead to. `initialization` is the
// application's result code, with 0 for success.
struct FirstPageCase {
  bool supported;
  bool admin;
  int32_t initialization;
  SetupPage page;
};

TEST_F(SetupTest, FirstPage) {
  // The rows show which condition wins: the operating system first, then the administrator, then
  // the initialization result. The fourth row matters most: the "did not elevate" code with a real
  // administrator leads to the error page, not to the administrator page.
  const FirstPageCase cases[] = {
      {false, false, SetupError::S_E_DID_NOT_ELEVATE_UNEXPECTED, Page::UnsupportedOperatingSystemPage},
      {false, true, 0, Page::UnsupportedOperatingSystemPage},
      {true, false, SetupError::S_E_DID_NOT_ELEVATE_UNEXPECTED, Page::AdministratorRequiredPage},
      {true, true, SetupError::S_E_DID_NOT_ELEVATE_UNEXPECTED, Page::ErrorPage},
      {true, true, SetupError::E_ABORT, Page::ErrorPage},
      {true, true, 0, Page::EulaPage},
  };
  for (const FirstPageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.supported << c.admin << " " << std::hex << c.initialization);
    // A new setup for each case keeps pages, fill counts and error codes from carrying over. The
    // conditions are set after launch, so ShowFirstPage has to evaluate them itself.
    HeadlessSetup first(steps, steps);
    first.OnLaunched();
    app.operatingSystemSupported = [&] { return c.supported; };
    app.initializationResult = c.initialization;
    MakeAdministrator(c.admin);
    first.ShowFirstPage();
    EXPECT_EQ(first.PagesShown(), (std::vector<SetupPage>{c.page}));
    EXPECT_EQ(first.localeListFills, c.page == Page::EulaPage ? 1 : 0);
    // The error code is kept only when the error page is shown. In the first and third rows
    // initialization failed too, but the code stays 0.
    EXPECT_EQ(first.GetErrorCode(), c.page == Page::ErrorPage ? c.initialization : 0);
  }
}

TEST_F(SetupTest, RequestsWithoutAThreadDoNothing) {
  AddPrepareHandler();
  Launched();
  int messages = 0;
  // Counts the call and then answers true through the comma operator. The count must stay 0,
  // because a message without a thread is dropped before any handler sees it.
  prepare->onMessage = [&](SetupMessage, void*) { return ++messages, true; };
  ShowPageRecord record{Page::ConnectingPage, true};
  setup->OnSetupThreadMessage(Message::ShowPage, &record);
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(setup->GetPendingMessage(), Message::None);
  setup->ResumeSetupThread();
  setup->GoBack();
  setup->Cancel();
  EXPECT_TRUE(setup->PagesShown().empty());
  // Had one of the three requests been taken as real, the setup could have gone into its working
  // state with no thread to bring it out.
  EXPECT_EQ(setup->Binding("Working"), "false");
}

TEST_F(SetupTest, ButtonCaptionsAreLocalized) {
  Launched();
  setup->SetNextButtonText(ButtonTextKind::Close);
  setup->SetCancelButtonText(ButtonTextKind::Continue);
  EXPECT_EQ(setup->Binding("NextButtonText"), "Close");
  EXPECT_EQ(setup->Binding("CancelButtonText"), "IDS_CONTINUE");
  // A value that matches no caption gives an empty text and not an identifier.
  setup->SetCancelButtonText(static_cast<ButtonTextKind>(9));
  EXPECT_EQ(setup->Binding("CancelButtonText"), "");
  setup->FocusNextButton();
  setup->FocusCancelButton();
  EXPECT_EQ(setup->FocusHistory(), (std::vector<std::string>{"NextButton", "CancelButton"}));
}

}  // namespace
