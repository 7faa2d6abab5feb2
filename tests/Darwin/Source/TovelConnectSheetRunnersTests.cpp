// The six sheets run modally over the wizard built from the bundle's English
// markup, each worked by clicks and keys queued before its run: the answer of
// each runner, the controls that keep a sheet open, the error details copied
// to the clipboard, the report details' message box, aborting, a second sheet
// refused and a missing sheet file.

#include "Darwin/Source/TovelConnectSheetRunners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Darwin/Source/TovelConnectSheet.h"
#include "Darwin/Source/TovelConnectWizard.h"
#include "lib/public/WEXInitialize.h"
#include "platform/system/LogFile.h"
#include "port/appkit/Application.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/Workspace.h"
#include "tests/Darwin/Source/RecordingWizardOwner.h"
#include "tests/Darwin/Source/SheetScript.h"

namespace {

using shell_test::clickInSheet;
using shell_test::kLanguage;
using shell_test::kResources;
using shell_test::path;
using shell_test::SheetScript;
using shell_test::sheetControl;

// The sheets by the plain names the runners ask for. The fixture maps each to its file in the
// language folder, and a test can remove or replace an entry to change what is found.
const char* const kSheets[] = {"SetupBackPrompt.wex",  "SetupCancelPrompt.wex", "SendErrorLogsPrompt.wex",
                               "ErrorDetails.wex",     "ViewEula.wex",          "CustomerSupport.wex"};

class SheetRunnersTest : public ::testing::Test {
 protected:
  // Builds a wizard that is already laid out on a page, then the runners over it, with callbacks
  // that record what they are given instead of acting.
  SheetRunnersTest() {
    wex::WEXInitialize();
    for (const char* name : kSheets) owner.files[name] = kLanguage + name;
    owner.files["popup.background.png"] = kResources + "/images/popup.background.png";
    wizard = std::make_unique<TovelConnectWizard>(owner, path(kLanguage + "QuenDialogFrame.wex"),
                                                  path(kLanguage + "Setup.wex"));
    // A window of a fixed size: it takes its content's size at every pass.
    wizard->rootElement()->setValueForProperty(wex::Value("800"), "MinWidth");
    wizard->rootElement()->setValueForProperty(wex::Value("600"), "MinHeight");
    // A page is shown and laid out at once, so the window has its final size before a sheet is
    // placed over it.
    wizard->showPaneWithId("EulaPage");
    wizard->updateWEXNow();
    // Filled in place in the member, so that a test can change one callback and build new runners
    // from the same set.
    TovelConnectSheetRunners::Owner& functions = runnerOwner;
    functions.findLocalizedResource = [this](const Ryx::String& name, const Ryx::String& extension) {
      return owner.FindLocalizedResource(name, extension);
    };
    // Stands in for the shell: it records each button and claims only the ids in handledButtons.
    // That set starts empty, so by default the sheet itself decides what a click does.
    functions.handleButtonHit = [this](wex::WEXElement* element) {
      const std::string id = element->elementId().ToUtf8String();
      buttonHits.push_back(id);
      return handledButtons.count(id) > 0;
    };
    // The key stays readable in the result, so a test can see which string was asked for: IDS_OK
    // becomes "text of IDS_OK".
    functions.localizedString = [](const Ryx::String& key) { return Ryx::String("text of ") + key; };
    functions.showMessageBox = [this](const Ryx::String& title, const Ryx::String& message, const Ryx::String& button) {
      messageBoxes.push_back(title.ToUtf8String() + " | " + message.ToUtf8String() + " | " + button.ToUtf8String());
    };
    functions.log = [this](int level, const Ryx::String& line) {
      logs.push_back(std::to_string(level) + " " + line.ToUtf8String());
    };
    runners = std::make_unique<TovelConnectSheetRunners>([this] { return wizard.get(); }, functions);
    // Counted once the wizard's window exists, so a sheet panel left behind later shows up as one
    // window too many.
    windowsBefore = ns::Application::sharedApplication().windows().size();
  }
  ~SheetRunnersTest() override {
    // The order is fixed: the runners reach the wizard through their callback, and the wizard's
    // elements need the library, so the library is shut down last.
    runners.reset();
    wizard.reset();
    wex::WEXUninitialize();
  }

  // A sheet file of the test's own, found under its name.
  void addSheet(const std::string& name, const std::string& markup) {
    // The file on disk gets a prefix, while the owner finds it under the plain name: "NoId.wex" is
    // stored as "runner-NoId.wex". An entry already under that name is replaced.
    const std::string file = shell_test::tempFile("runner-" + name);
    // The stream is a temporary and closes at the end of this statement, so the markup is complete
    // before a sheet reads it.
    std::ofstream(file) << markup;
    owner.files[name] = file;
  }

  // The wizard as it was before the sheet: enabled, popup layer collapsed,
  // no sheet and no panel left.
  void expectWizardRestored() {
    // Called after a run has returned. It covers both sides: the wizard usable again, and nothing
    // of the sheet left in the application or attached to the wizard's window.
    EXPECT_EQ(TovelConnectSheet::runningSheet(), nullptr);
    EXPECT_FALSE(wizard->rootElement()->boolValueForProperty("Disabled"));
    EXPECT_TRUE(wizard->findElementWithId("PopupLayer")->boolValueForProperty("Collapsed"));
    EXPECT_EQ(ns::Application::sharedApplication().windows().size(), windowsBefore);
    EXPECT_EQ(wizard->rootElement()->window()->attachedSheet(), nullptr);
  }

  // True when any line from the runners contains the part; the level in front of each line does
  // not matter.
  bool logged(const std::string& part) const {
    for (const std::string& line : logs)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  // Declared first, so it is in force before the wizard is built and until all the members below
  // are gone. The owner likewise outlives the wizard that is built with it.
  ns::VirtualTime time;
  shell_test::RecordingOwner owner;
  std::unique_ptr<TovelConnectWizard> wizard;
  TovelConnectSheetRunners::Owner runnerOwner;
  std::unique_ptr<TovelConnectSheetRunners> runners;
  std::vector<std::string> buttonHits, messageBoxes, logs;
  // Ids the shell claims for itself; a claimed button leaves the sheet open.
  std::set<std::string> handledButtons;
  size_t windowsBefore = 0;
};

// ---- Each runner's answer

struct AnswerCase {
  const char* name;
  // The runners return a bool, a string or nothing. Turning each into text lets one test body
  // serve them all.
  std::function<std::string(TovelConnectSheetRunners&)> run;  // the answer as text
  const char* control;                                        // the control clicked
  const char* answer;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

std::string yesNo(bool answer) { return answer ? "yes" : "no"; }

class SheetRunnerAnswers : public SheetRunnersTest, public ::testing::WithParamInterface<AnswerCase> {};

// The run blocks inside the sheet's modal loop, so the state of the wizard during the run can only
// be seen from the script. It is read before the click, because the click ends the sheet and
// restores the wizard.
TEST_P(SheetRunnerAnswers, TheControlThatEndsTheSheetGivesItsAnswer) {
  bool wizardDisabledMeanwhile = false;
  bool layerShownMeanwhile = false;
  SheetScript script([&] {
    wizardDisabledMeanwhile = wizard->rootElement()->boolValueForProperty("Disabled");
    layerShownMeanwhile = !wizard->findElementWithId("PopupLayer")->boolValueForProperty("Collapsed");
    clickInSheet(GetParam().control);
  });
  EXPECT_EQ(GetParam().run(*runners), GetParam().answer);
  // Without this check, a runner that gave its answer without showing a sheet could pass for one
  // that worked.
  EXPECT_TRUE(script.ran());
  EXPECT_TRUE(wizardDisabledMeanwhile);
  EXPECT_TRUE(layerShownMeanwhile);
  expectWizardRestored();
}

const auto runCancel = [](TovelConnectSheetRunners& r) { return yesNo(r.runCancelSheet()); };
const auto runSendLogs = [](TovelConnectSheetRunners& r) { return yesNo(r.runSendErrorLogsSheet()); };
// A simple sheet answers with the id of the control that ended it.
const auto runBack = [](TovelConnectSheetRunners& r) { return r.runSimpleSheet("SetupBackPrompt.wex").ToUtf8String(); };
// This runner returns nothing, so the text only shows that the call came back, which takes a click
// that ends the sheet.
const auto runEula = [](TovelConnectSheetRunners& r) {
  r.runEulaSheet();
  return std::string("ended");
};
const auto runSupport = [](TovelConnectSheetRunners& r) {
  r.runCustomerSupportSheet();
  return std::string("ended");
};
const auto runDetails = [](TovelConnectSheetRunners& r) {
  r.runErrorDetailsSheet();
  return std::string("ended");
};

// The two prompts with a yes or no answer are tried both ways. For the licence sheet Ok and Cancel
// lead to the same result, and the support and details sheets are closed by their Cancel button.
INSTANTIATE_TEST_SUITE_P(
    Runners, SheetRunnerAnswers,
    ::testing::Values(AnswerCase{"CancelOk", runCancel, "Ok", "yes"}, AnswerCase{"CancelCancel", runCancel, "Cancel", "no"},
                      AnswerCase{"SendLogsOk", runSendLogs, "Ok", "yes"},
                      AnswerCase{"SendLogsCancel", runSendLogs, "Cancel", "no"},
                      AnswerCase{"BackOk", runBack, "Ok", "Ok"}, AnswerCase{"BackCancel", runBack, "Cancel", "Cancel"},
                      AnswerCase{"EulaOk", runEula, "Ok", "ended"}, AnswerCase{"EulaCancel", runEula, "Cancel", "ended"},
                      AnswerCase{"SupportClose", runSupport, "Cancel", "ended"},
                      AnswerCase{"DetailsClose", runDetails, "Cancel", "ended"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Keys

struct KeyCase {
  const char* name;
  // Also settles the back prompt's answer, "Cancel" or "Ok", which is not stored in the case.
  bool escape;         // Escape, else Return
  const char* answer;  // of the cancel prompt and the back prompt
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class SheetRunnerKeys : public SheetRunnersTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SheetRunnerKeys, EscapeHitsCancelAndReturnTheDefaultButton) {
  // Typed at the wizard's window, as a user does: the sheet over it takes them.
  const auto press = [&] {
    ns::EventInjector keys(wizard->rootElement()->window());
    if (GetParam().escape) keys.pressEscape();
    else keys.pressReturn();
  };
  {
    // A script queues its steps for a single run, so each of the two sheets gets one of its own.
    // The scope drops the first before the second is made.
    SheetScript script(press);
    // Escape hits Cancel, so the runner gives false and the text is "no". Return hits the default
    // button Ok, which gives true and "yes".
    EXPECT_EQ(yesNo(runners->runCancelSheet()), GetParam().answer);
  }
  {
    SheetScript script(press);
    EXPECT_EQ(runners->runSimpleSheet("SetupBackPrompt.wex"), Ryx::String(GetParam().escape ? "Cancel" : "Ok"));
  }
  expectWizardRestored();
}

INSTANTIATE_TEST_SUITE_P(Keys, SheetRunnerKeys,
                         ::testing::Values(KeyCase{"Escape", true, "no"}, KeyCase{"Return", false, "yes"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Controls that keep the sheet open

TEST_F(SheetRunnersTest, AControlWithoutAnIdLeavesASimpleSheetOpenAndTheWizardLogsIt) {
  // Both buttons go to the sheet's button row in markup order, the nameless one first.
  addSheet("NoId.wex", "<QuenDialog><Button Text=\"Nameless\"/><Button Id=\"Cancel\" Text=\"Close\"/></QuenDialog>");
  owner.answer = false;  // the wizard's owner handles nothing
  bool openAfterNameless = false;
  SheetScript script([&] {
    // The button has no id to look it up by, so it is taken by its place in the row.
    wex::WEXElement* row = TovelConnectSheet::runningSheet()->rootElement()->findElementWithId("SheetHorizontal");
    clickInSheet(row->childAtIndex(0));
    openAfterNameless = TovelConnectSheet::runningSheet()->isRunning();
    clickInSheet("Cancel");
  });
  EXPECT_EQ(runners->runSimpleSheet("NoId.wex"), Ryx::String("Cancel"));
  EXPECT_TRUE(openAfterNameless);
  // The shell is asked about both hits, the nameless one with an empty id. It claims neither, and
  // only Cancel ends the sheet.
  EXPECT_EQ(buttonHits, (std::vector<std::string>{"", "Cancel"}));
  ASSERT_FALSE(owner.logs.empty());
  // This line lands in the wizard owner's log, not in the runners' own log, since the unhandled
  // hit is passed on to the wizard.
  EXPECT_EQ(owner.logs.back(), "<Button id=''/> control was hit but not handled");
}

TEST_F(SheetRunnersTest, NextButtonInASheetRunsTheWizardsNextAndTheSheetStaysOpen) {
  addSheet("WithNext.wex",
           "<QuenDialog><Button Id=\"NextButton\" Text=\"Next\"/><Button Id=\"Cancel\" Text=\"Close\"/></QuenDialog>");
  // The shell claims this button, as it does when the wizard's own Next is pressed, so the hit
  // does not end the sheet.
  handledButtons = {"NextButton"};
  bool openAfterNext = false;
  SheetScript script([&] {
    clickInSheet("NextButton");
    openAfterNext = TovelConnectSheet::runningSheet()->isRunning();
    clickInSheet("Cancel");
  });
  EXPECT_EQ(runners->runSimpleSheet("WithNext.wex"), Ryx::String("Cancel"));
  EXPECT_TRUE(openAfterNext);
  EXPECT_EQ(buttonHits, (std::vector<std::string>{"NextButton", "Cancel"}));
}

// Ok would normally end this prompt with yes. Since the shell claims it, the prompt waits for
// Cancel, which is not claimed, and the answer is no.
TEST_F(SheetRunnersTest, AButtonTheShellTakesKeepsAnOkCancelSheetOpenWhateverItsId) {
  // Even "Ok": the shell's answer comes first.
  handledButtons = {"Ok"};
  bool openAfterOk = false;
  SheetScript script([&] {
    clickInSheet("Ok");
    openAfterOk = TovelConnectSheet::runningSheet()->isRunning();
    clickInSheet("Cancel");
  });
  EXPECT_FALSE(runners->runCancelSheet());
  EXPECT_TRUE(openAfterOk);
}

// The recording message box returns at once, so no second modal run starts here. The sheet is then
// ended by Ok to show that it still takes clicks and gives its usual answer.
TEST_F(SheetRunnersTest, ReportDetailsShowsTheLocalizedMessageBoxAndTheSheetStaysOpen) {
  bool openAfterDetails = false;
  SheetScript script([&] {
    clickInSheet("ReportDetails");
    openAfterDetails = TovelConnectSheet::runningSheet()->isRunning();
    clickInSheet("Ok");
  });
  EXPECT_TRUE(runners->runSendErrorLogsSheet());
  EXPECT_TRUE(openAfterDetails);
  // One box, recorded as title, message and button text, each looked up by its own key.
  EXPECT_EQ(messageBoxes, (std::vector<std::string>{"text of IDS_PROMPT_SEND_ERROR_LOGS_DETAILS_TITLE | "
                                                    "text of IDS_PROMPT_SEND_ERROR_LOGS_DETAILS | text of IDS_OK"}));
}

// ---- The error details

TEST_F(SheetRunnersTest, CopyDetailsPutsTheBoundDetailsOnTheClipboardAndOnlyCancelEndsTheSheet) {
  owner.files.erase("ErrorDetails.wex");
  // Two rows of two, a row of three (skipped), a value shown by its visible child.
  addSheet("ErrorDetails.wex",
           "<QuenDialog><RowGridPanel Id=\"DetailsGrid\">"
           "<Row><Text Text=\"Code\"/><VerticalPanel><Text Text=\"0x82BF0113\"/></VerticalPanel></Row>"
           "<Row><Text Text=\"A\"/><Text Text=\"B\"/><Text Text=\"C\"/></Row>"
           "<Row><Text Text=\"WAN\"/><VerticalPanel><Text Visible=\"false\" Text=\"DHCP\"/>"
           "<Text Text=\"PPPoE\"/></VerticalPanel></Row>"
           "</RowGridPanel><Button Id=\"CopyDetails\" Text=\"Copy\"/><Button Id=\"Ok\" Text=\"Ok\"/>"
           "<Button Id=\"Cancel\" Text=\"Close\"/></QuenDialog>");
  bool openAfterCopy = false, openAfterOk = false;
  SheetScript script([&] {
    clickInSheet("CopyDetails");
    openAfterCopy = TovelConnectSheet::runningSheet()->isRunning();
    // In the details sheet Ok is no way out: unlike in the prompts, the run goes on until Cancel.
    clickInSheet("Ok");
    openAfterOk = TovelConnectSheet::runningSheet()->isRunning();
    clickInSheet("Cancel");
  });
  runners->runErrorDetailsSheet();
  EXPECT_TRUE(openAfterCopy);
  EXPECT_TRUE(openAfterOk);
  // The first row gives "Code 0x82BF0113". The row of three is left out, and in the last one the
  // hidden DHCP is passed over for PPPoE. A line break stands only between rows, not after the
  // last.
  EXPECT_EQ(ns::Pasteboard::generalPasteboard().stringForType(ns::StringPboardType).ToUtf8String(),
            "Code 0x82BF0113\nWAN PPPoE");
  ASSERT_NE(ns::OffscreenBackend::current(), nullptr);
  // The text must also reach the backend's clipboard, not just the pasteboard object inside the
  // toolkit.
  EXPECT_EQ(ns::OffscreenBackend::current()->clipboardText().ToUtf8String(), "Code 0x82BF0113\nWAN PPPoE");
}

TEST_F(SheetRunnersTest, CopyDetailsOfAnEmptyGridLeavesTheClipboardAsItWas) {
  owner.files.erase("ErrorDetails.wex");
  addSheet("ErrorDetails.wex",
           "<QuenDialog><RowGridPanel Id=\"DetailsGrid\"/><Button Id=\"CopyDetails\" Text=\"Copy\"/>"
           "<Button Id=\"Cancel\" Text=\"Close\"/></QuenDialog>");
  ns::Pasteboard& pasteboard = ns::Pasteboard::generalPasteboard();
  // Puts known text on the pasteboard first, so that an overwrite with nothing would be seen.
  pasteboard.declareTypes({ns::StringPboardType}, this);
  pasteboard.setString("kept", ns::StringPboardType);
  // Taken after the text is set. The count gives away a new declaration of types even if the same
  // text were written again.
  const int changes = pasteboard.changeCount();
  SheetScript script([&] {
    clickInSheet("CopyDetails");
    clickInSheet("Cancel");
  });
  runners->runErrorDetailsSheet();
  EXPECT_EQ(pasteboard.changeCount(), changes);
  EXPECT_EQ(pasteboard.stringForType(ns::StringPboardType), Ryx::String("kept"));
}

TEST_F(SheetRunnersTest, TheShippedErrorDetailsCopyEveryRowWithItsBoundValue) {
  // The bound values must be set before the run, as the sheet's rows take them from the wizard's
  // owner. WanType picks which of the connection texts is visible.
  owner.bindings["ErrorCode"] = "0x82BF0113";
  owner.bindings["ModelDescription"] = "KV430";
  owner.bindings["WanType"] = "pppoe";
  SheetScript script([&] {
    clickInSheet("CopyDetails");
    clickInSheet("Cancel");
  });
  runners->runErrorDetailsSheet();
  const std::string copied = ns::Pasteboard::generalPasteboard().stringForType(ns::StringPboardType).ToUtf8String();
  // Nine rows of a label and a value; of the connection kinds only the one shown.
  EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), 8) << copied;
  // A match at position 0 means the text begins with this row.
  EXPECT_EQ(copied.rfind("Error code 0x82BF0113\n", 0), 0u) << copied;
  EXPECT_NE(copied.find("\nRouter model KV430\n"), std::string::npos) << copied;
  const std::string last = "\nInternet connection Account (PPPoE)";
  // Compares the end of the text. The smaller of the two lengths keeps the start from going below
  // zero: with 10 characters copied it is 0, and the comparison fails with a readable message
  // instead of substr throwing.
  EXPECT_EQ(copied.substr(copied.size() - std::min(copied.size(), last.size())), last) << copied;
}

// ---- Aborting

TEST_F(SheetRunnersTest, AbortingEndsASheetWithCancelAsCancelAndOneWithoutWithNoAnswer) {
  // A sheet with Ok but no Cancel, for the third case below.
  addSheet("NoCancel.wex", "<QuenDialog><Text Text=\"Working\"/><Button Id=\"Ok\" Text=\"Ok\"/></QuenDialog>");
  {
    // After its steps the script fails the test if the sheet still counts as running, so the abort
    // has to take effect at once and not at the next turn of the loop.
    SheetScript script([&] { runners->abortRunningSheet(); });
    EXPECT_FALSE(runners->runCancelSheet());
    expectWizardRestored();
  }
  {
    SheetScript script([&] { runners->abortRunningSheet(); });
    EXPECT_EQ(runners->runSimpleSheet("SetupBackPrompt.wex"), Ryx::String("Cancel"));
    expectWizardRestored();
  }
  {
    // No control to end it: no answer, and still the wizard is enabled again.
    SheetScript script([&] { runners->abortRunningSheet(); });
    // With no Cancel to stand for the abort, the answer is the empty string, which a caller can
    // tell from any control that has an id.
    EXPECT_EQ(runners->runSimpleSheet("NoCancel.wex"), Ryx::String());
    expectWizardRestored();
  }
}

TEST_F(SheetRunnersTest, AbortingWhileTheSheetsMessageBoxIsOpenEndsBothRuns) {
  ns::Application& application = ns::Application::sharedApplication();
  int boxAnswer = 0;
  // Unlike the recording callback, this one opens a real modal panel, so a second modal run is
  // nested in the sheet's.
  runnerOwner.showMessageBox = [&](const Ryx::String&, const Ryx::String&, const Ryx::String&) {
    auto box = ns::make<ns::Panel>(ns::MakeRect(0, 0, 200, 100), ns::TitledWindowMask);
    // The setup ends the sheet while its box is up.
    ns::RunLoop::mainRunLoop().perform([&] { runners->abortRunningSheet(); }, 0, {ns::ModalPanelRunLoopMode});
    boxAnswer = application.runModalForWindow(box.get());
  };
  // The changed callback takes effect through new runners built from the fixture's set.
  runners = std::make_unique<TovelConnectSheetRunners>([this] { return wizard.get(); }, runnerOwner);
  // The click returns only after the box is gone. By then the abort has ended the sheet too, so
  // the script finds nothing left running.
  SheetScript script([] { clickInSheet("ReportDetails"); });
  EXPECT_FALSE(runners->runSendErrorLogsSheet());
  // The box was stopped from outside, not answered by a button, and no modal window may remain
  // after either run.
  EXPECT_EQ(boxAnswer, ns::ModalResponseStop);
  EXPECT_EQ(application.modalWindow(), nullptr);
  expectWizardRestored();
}

// An abort may come at any time, so without a sheet it must leave the wizard enabled and the popup
// layer collapsed.
TEST_F(SheetRunnersTest, AbortingWithNoSheetRunningDoesNothing) {
  runners->abortRunningSheet();
  EXPECT_FALSE(wizard->rootElement()->boolValueForProperty("Disabled"));
  EXPECT_TRUE(wizard->findElementWithId("PopupLayer")->boolValueForProperty("Collapsed"));
  EXPECT_EQ(ns::Application::sharedApplication().modalWindow(), nullptr);
}

// ---- Refusals

TEST_F(SheetRunnersTest, ASecondSheetWhileOneRunsIsRefusedAndAnsweredAsCancelled) {
  // Starts as true, so that false can only come from the refused call.
  bool second = true;
  TovelConnectSheet* first = nullptr;
  SheetScript script([&] {
    first = TovelConnectSheet::runningSheet();
    // Called from inside the first sheet's run. It returns at once with the answer of a cancelled
    // prompt, and the first sheet stays the running one.
    second = runners->runCancelSheet();
    EXPECT_EQ(TovelConnectSheet::runningSheet(), first);
    EXPECT_TRUE(first->isRunning());
    clickInSheet("Ok");
  });
  // The first sheet is not disturbed by the refusal: its Ok still gives yes.
  EXPECT_TRUE(runners->runCancelSheet());
  EXPECT_FALSE(second);
  EXPECT_TRUE(logged("A sheet is already showing"));
  expectWizardRestored();
}

// Two failures are told apart: a name the owner does not find, and a name that is found but whose
// file cannot be read. Each has its own log line, and in both cases no modal run starts.
TEST_F(SheetRunnersTest, AMissingSheetFileIsLoggedAndAnsweredAsCancelled) {
  owner.files.erase("SetupCancelPrompt.wex");
  owner.files["SetupBackPrompt.wex"] = shell_test::tempFile("no-such-sheet.wex");  // found, not readable
  // These steps must never run. They stay queued because no sheet enters the modal mode, and the
  // script's destructor drops them.
  SheetScript script([] { ADD_FAILURE() << "no sheet runs"; });
  EXPECT_FALSE(runners->runCancelSheet());
  EXPECT_TRUE(logged("The sheet 'SetupCancelPrompt.wex' was not found"));
  // A simple sheet that could not be loaded gives the empty answer, not "Cancel".
  EXPECT_EQ(runners->runSimpleSheet("SetupBackPrompt.wex"), Ryx::String());
  EXPECT_TRUE(logged("could not be read"));
  EXPECT_FALSE(script.ran());
  expectWizardRestored();
}

}  // namespace
