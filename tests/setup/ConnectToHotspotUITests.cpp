// The connect step's page handler through the script driver, its worker a
// script that sends the step's pages and messages.

#include "setup/ConnectToHotspotUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/SetupFlowFixture.h"

namespace {

using namespace SetupError;
using test::Result;

// Tests the connect step's page handler by itself: a scripted worker sends a record with Notify,
// the handler sets up the page, and the driver's script looks at the page and presses Next. Notify
// then returns to the worker with the user's answers in the same record. The fixture installs the
// handler and queues the licence and success pages, so a test adds its worker and page scripts and
// then calls Run. What the worker and scripts store by reference is read after Run, which waits
// for the setup thread to end.
constexpr const char* kSsid = "WrongSsidOrPasswordSsid";
constexpr const char* kPassword = "WrongSsidOrPasswordWirelessPassword";
constexpr const char* kSsidHint = "WrongSsidInputValidation";
constexpr const char* kPasswordHint = "WrongPasswordInputValidation";

class ConnectPagesTest : public test::SetupFlowTest {
 protected:
  ConnectPagesTest() {
    steps->handlers[SetupStep::ConnectToHotspot] = [](::Setup* owner) {
      return std::make_unique<ConnectToHotspotUI>(owner);
    };
    // The edits are declared before any script types into them or reads their text.
    setup->DeclareEdit(kSsid);
    setup->DeclareEdit(kPassword);
    AcceptLicence();
    EndOnTheSuccessPage();
  }
  bool Run() {
    driver->Launch();
    // The wait for the thread happens only if the flow terminated. False from either part fails
    // the test at its ASSERT.
    return driver->RunUntilTerminated() && driver->WaitForThreadEnd();
  }
  bool Hint(const char* id, const char* binding) { return setup->ElementOf(id).bindings.at(binding); }
};

// Gives 0 when the worker may go on. A failed Notify is returned at once, and otherwise the
// interruption check decides, so a worker can pass a code other than 0 straight on as its result.
int32_t ShowAndWaitFor(SetupThread& thread, SetupPage page) {
  ShowPageRecord record{page, true};
  if (const int32_t sent = thread.Notify(record); sent != 0) return sent;
  return thread.CheckInterruption();
}

// Five pages that just wait for the user. They share their buttons and focus and differ in the
// error code they set.
TEST_F(ConnectPagesTest, TheWaitingPagesSetTheirCodeButtonsAndFocus) {
  struct Seen {
    std::string page;
    int32_t code;
    std::string next;
    std::string focus;
    std::string back;
  };
  std::vector<Seen> seen;
  const SetupPage pages[] = {Page::NoUsableAdaptersFoundPage, Page::NativeWiFiDisabledPage, Page::AirportDisabledPage,
                             Page::NoSsidsFoundPage, Page::ConnectedToMultipleNetworksPage};
  steps->workers[SetupStep::ConnectToHotspot] = [&](SetupThread& thread) {
    for (SetupPage page : pages)
      if (const int32_t code = ShowAndWaitFor(thread, page); code != 0) return Result(code);
    return Result(0);
  };
  // The names stand in the same order as the worker's pages and as the expected rows, because the
  // results are compared by position.
  for (const char* name : {"NoUsableAdaptersFoundPage", "NativeWiFiDisabledPage", "AirportDisabledPage",
                           "NoSsidsFoundPage", "ConnectedToMultipleNetworksPage"}) {
    driver->On(name).Do([&seen, name](test::HeadlessSetup& s) {
      // The history is copied and may be empty; an empty focus is then recorded and fails the
      // comparison, where calling back() on an empty vector would be undefined.
      const std::vector<std::string> focus = s.FocusHistory();
      seen.push_back({name, s.GetErrorCode(), s.Binding("NextButtonEnabled"), focus.empty() ? "" : focus.back(),
                      s.Binding("BackButtonEnabled")});
      // Clears the code so that each page is seen with its own. Without this the code of
      // NoUsableAdaptersFoundPage could still be there on NativeWiFiDisabledPage, which is
      // expected to show 0.
      s.SetErrorCode(0);
    }).Next();
  }
  ASSERT_TRUE(Run());
  const std::vector<Seen> expected = {
      {"NoUsableAdaptersFoundPage", S_E_NO_USABLE_ADAPTERS_FOUND, "true", "NextButton", "true"},
      {"NativeWiFiDisabledPage", 0, "true", "NextButton", "true"},
      {"AirportDisabledPage", 0, "true", "NextButton", "true"},
      {"NoSsidsFoundPage", S_E_NO_SSIDS_FOUND, "true", "NextButton", "true"},
      {"ConnectedToMultipleNetworksPage", S_E_CONNECTED_TO_MULTIPLE_NETWORKS, "true", "NextButton", "true"},
  };
  // The loop indexes both lists with the same counter, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].page);
    EXPECT_EQ(seen[i].code, expected[i].code);
    EXPECT_EQ(seen[i].next, expected[i].next);
    EXPECT_EQ(seen[i].focus, expected[i].focus);
    EXPECT_EQ(seen[i].back, expected[i].back);
  }
}

// While connecting there is nothing to confirm, so Next is off and the focus goes to Cancel. The
// values are taken while the page is shown and compared after the run.
TEST_F(ConnectPagesTest, TheConnectingPageOffersOnlyCancel) {
  std::string next, focus;
  steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread& thread) {
    return Result(ShowAndWaitFor(thread, Page::ConnectingPage));
  };
  driver->On("ConnectingPage").Do([&](test::HeadlessSetup& s) {
    next = s.Binding("NextButtonEnabled");
    focus = s.FocusHistory().back();
  }).Next();
  ASSERT_TRUE(Run());
  EXPECT_EQ(next, "false");
  EXPECT_EQ(focus, "CancelButton");
}

// Follows one showing through a name that is too long, a password that is too short and then valid
// text in both. Length is judged on trimmed text, but the record must receive the text untrimmed.
TEST_F(ConnectPagesTest, TheNamePageJudgesTrimmedTextAndHandsOverWhatWasTyped) {
  WrongSsidOrPasswordRecord answered;
  std::vector<std::string> checks;
  steps->workers[SetupStep::ConnectToHotspot] = [&](SetupThread& thread) {
    WrongSsidOrPasswordRecord record;
    record.wrongSsid = true;
    record.firstTime = true;
    record.ssid = "Home";
    if (const int32_t sent = thread.Notify(record); sent != 0) return Result(sent);
    // Copied only after Notify succeeded, when the handler has put the user's text into the
    // record.
    answered = record;
    return Result(thread.CheckInterruption());
  };
  driver->On("WrongSsidOrPasswordPage").Do([&](test::HeadlessSetup& s) {
    EXPECT_EQ(test::Utf8(s.GetText(kSsid)), "Home");
    EXPECT_EQ(s.FocusHistory().back(), kSsid);  // the name is what to correct
    EXPECT_EQ(s.Binding("WrongSsidOrPasswordWrongSsid"), "true");
    EXPECT_EQ(s.Binding("ProblemStillNotFixed"), "false");
    EXPECT_FALSE(s.ElementOf(kSsidHint).visible);
    EXPECT_TRUE(s.ElementOf(kSsidHint).bindings.at("Require1To32CountInputValidation"));
    EXPECT_TRUE(s.ElementOf(kPasswordHint).bindings.at("Show8To63CountInputValidation"));
  })
      .Type(kSsid, std::string(33, 'n'))
      .Do([&](test::HeadlessSetup& s) {
        EXPECT_FALSE(s.ElementOf(kSsidHint).bindings.at("Fulfilled1To32CountInputValidation"));
        EXPECT_TRUE(s.ElementOf(kPassword).disabled);
        EXPECT_EQ(s.Binding("NextButtonEnabled"), "false");
      })
      .Type(kPassword, "seven77")
      .Focus(kPassword, false)
      .Do([&](test::HeadlessSetup& s) {
        EXPECT_FALSE(s.ElementOf(kPasswordHint).bindings.at("Fulfilled8To63CountInputValidation"));
        EXPECT_TRUE(s.ElementOf(kPasswordHint).visible);  // seven characters, shown on leaving
        EXPECT_TRUE(s.ElementOf(kSsid).disabled);
      })
      .Type(kPassword, "correct horse")
      .Type(kSsid, "Home Net ")
      .Do([&](test::HeadlessSetup& s) {
        EXPECT_TRUE(s.ElementOf(kSsidHint).bindings.at("Fulfilled1To32CountInputValidation"));
        EXPECT_FALSE(s.ElementOf(kPassword).disabled);
        EXPECT_EQ(s.Binding("NextButtonEnabled"), "true");
        // A text of another page hides both hints and is not this page's.
        EXPECT_FALSE(s.HandleSetupTextChanged("SomethingElse", "x"));
        EXPECT_FALSE(s.ElementOf(kSsidHint).visible);
        EXPECT_FALSE(s.ElementOf(kPasswordHint).visible);
      })
      .Next();
  ASSERT_TRUE(Run());
  EXPECT_EQ(test::Utf8(answered.ssid), "Home Net ");
  EXPECT_EQ(test::Utf8(answered.password), "correct horse");
}

// The worker sends the same record twice. The first showing starts unticked and gets the tick; the
// second script does not touch the box, so finding it ticked proves that the choice was kept.
TEST_F(ConnectPagesTest, TheAlreadyConfiguredBoxLivesThroughThePrompts) {
  std::vector<bool> shownChecked;
  bool answer = false;
  steps->workers[SetupStep::ConnectToHotspot] = [&](SetupThread& thread) {
    NoHotspotSsidsFoundRecord record;
    for (int i = 0; i < 2; ++i)
      if (const int32_t sent = thread.Notify(record); sent != 0) return Result(sent);
    // Read after the second prompt, so the tick must also survive a Next that did not set it
    // again.
    answer = record.alreadyConfigured;
    return Result(0);
  };
  driver->On("NoHotspotSsidsFoundPage").Do([&](test::HeadlessSetup& s) {
    shownChecked.push_back(s.IsCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured"));
    EXPECT_EQ(s.GetErrorCode(), S_E_NO_FACTORY_RESET_SSIDS_FOUND);
  }).Check("NoHotspotSsidsFoundAlreadyConfigured", true).Next();
  driver->On("NoHotspotSsidsFoundPage").Do([&](test::HeadlessSetup& s) {
    shownChecked.push_back(s.IsCheckBoxChecked("NoHotspotSsidsFoundAlreadyConfigured"));
  }).Next();
  ASSERT_TRUE(Run());
  EXPECT_EQ(shownChecked, (std::vector<bool>{false, true}));
  EXPECT_TRUE(answer);
}

// Two short pages in one run: a choice between two factory networks, then the cable page on a
// repeated attempt.
TEST_F(ConnectPagesTest, TheChoiceOfFactoryNetworksAndTheCablePage) {
  // Starts at a value that is not the expected index, so the check at the end fails unless the
  // answer really came through the record.
  int32_t chosen = -5;
  bool stillNotFixed = false;
  steps->workers[SetupStep::ConnectToHotspot] = [&](SetupThread& thread) {
    ChooseFactoryResetHotspotRecord choice;
    choice.names.Append("AB123");
    choice.names.Append("CD456");
    if (const int32_t sent = thread.Notify(choice); sent != 0) return Result(sent);
    chosen = choice.selectedIndex;
    LanCableInstructionsRecord cable;
    // Not being the first time is what makes the page say that the problem is still there.
    cable.firstTime = false;
    return Result(thread.Notify(cable));
  };
  driver->On("MultipleFactoryResetHotspotsFoundPage").Do([&](test::HeadlessSetup& s) {
    EXPECT_EQ(s.hotspots, (std::vector<std::string>{"AB123", "CD456"}));
    EXPECT_EQ(s.FocusHistory().back(), "AvailableHotspots");
    EXPECT_EQ(s.Binding("NextButtonEnabled"), "true");
    // The index counts from 0, so 1 picks CD456. It is set before Next, which hands it to the
    // waiting record.
    s.selectedHotspot = 1;
  }).Next();
  driver->On("LanCableInstructionsPage").Do([&](test::HeadlessSetup& s) {
    stillNotFixed = s.Binding("ProblemStillNotFixed") == "true";
  }).Next();
  ASSERT_TRUE(Run());
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(stillNotFixed);
}

}  // namespace
