// The wizard window over the bundle's English frame and content: the buttons
// and panes land in their panels, one pane is shown at a time, layout passes
// are coalesced per run-loop turn, hits go to the owner's handler of their
// kind, and resources are found with a lower-case retry.

#include "Darwin/Source/TovelConnectWizard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "codes/SetupPage.h"
#include "lib/public/WEXInitialize.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/RecordingWizardOwner.h"

namespace {

using shell_test::kLanguage;
using shell_test::kResources;
using shell_test::path;
using shell_test::RecordingOwner;

// A virtual clock and a recording owner that outlive the wizard, since each test holds its wizard
// in a local. The wizard is therefore gone before the destructor calls WEXUninitialize.
class WizardTest : public ::testing::Test {
 protected:
  WizardTest() { wex::WEXInitialize(); }
  ~WizardTest() override { wex::WEXUninitialize(); }

  std::unique_ptr<TovelConnectWizard> make(std::vector<Ryx::String> extra = {}) {
    return std::make_unique<TovelConnectWizard>(owner, path(kLanguage + "QuenDialogFrame.wex"),
                                                path(kLanguage + "Setup.wex"), extra);
  }

  // Deferred layout passes wait until a test calls runUntilIdle, which is what makes counting them
  // exact.
  ns::VirtualTime time;
  RecordingOwner owner;
};

TEST_F(WizardTest, TheButtonsGoToTheButtonRowAndThePanesToTheContentPanel) {
  auto wizard = make();
  ASSERT_TRUE(wizard->isLoaded());
  ASSERT_NE(wizard->buttonsPanel(), nullptr);
  ASSERT_NE(wizard->contentPanel(), nullptr);
  EXPECT_EQ(wizard->buttonsPanel()->childCount(), 3);
  ASSERT_NE(wizard->nextButton(), nullptr);
  EXPECT_EQ(wizard->nextButton()->elementId(), Ryx::String("NextButton"));
  EXPECT_EQ(wizard->cancelButton()->elementId(), Ryx::String("CancelButton"));
  EXPECT_EQ(wizard->backButton()->elementId(), Ryx::String("BackButton"));
  // One child for each page: a pane added to Setup.wex without Page::Count growing, or the
  // reverse, fails here.
  EXPECT_EQ(wizard->contentPanel()->childCount(), Page::Count);
  EXPECT_TRUE(wizard->contentPanel()->boolValueForProperty("FillVertical"));
  // The content decides what Escape does.
  EXPECT_EQ(wizard->rootElement()->stringValueForProperty("EscapeKeyAction"), Ryx::String("CancelButton"));
  // The style files are asked for in order.
  EXPECT_EQ(wizard->resourcesURLs(), (std::vector<Ryx::String>{path(kResources + "/Setup.prc"),
                                                               path(kResources + "/QuenBase.prc")}));
}

struct PaneCase {
  const char* name;
  std::vector<const char*> shown;  // the panes shown, in order
  const char* current;            // the answer of currentPaneId afterwards
};

class WizardPanes : public WizardTest, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(WizardPanes, ExactlyTheAskedPaneIsShown) {
  auto wizard = make();
  wizard->hideAllPanes();
  // Each call has to close the pane opened by the one before: after EulaPage then ErrorPage, just
  // ErrorPage may be left open.
  for (const char* id : GetParam().shown) wizard->showPaneWithId(id);
  EXPECT_EQ(wizard->currentPaneId(), Ryx::String(GetParam().current));
  int notCollapsed = 0;
  for (const auto& pane : wizard->contentPanel()->children()) notCollapsed += !pane->boolValueForProperty("Collapsed");
  // The first character of an empty string is the terminator, so a current of "" expects 0 open
  // panes and "ErrorPage" expects 1.
  EXPECT_EQ(notCollapsed, *GetParam().current ? 1 : 0);
}

// Unknown shows that an id with no pane still closes the open one: EulaPage then NoSuchPage leaves
// nothing shown. CaseMatters shows that ids are matched exactly, without the lower-case retry that
// resource names get.
INSTANTIATE_TEST_SUITE_P(Cases, WizardPanes,
                         ::testing::Values(PaneCase{"None", {}, ""}, PaneCase{"One", {"EulaPage"}, "EulaPage"},
                                           PaneCase{"Another", {"EulaPage", "ErrorPage"}, "ErrorPage"},
                                           PaneCase{"TheSameTwice", {"SuccessPage", "SuccessPage"}, "SuccessPage"},
                                           PaneCase{"Unknown", {"EulaPage", "NoSuchPage"}, ""},
                                           PaneCase{"CaseMatters", {"eulapage"}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardTest, WithTwoPanesOpenTheFirstInChildOrderIsCurrent) {
  auto wizard = make();
  wizard->hideAllPanes();
  // Collapsed is set directly because showPaneWithId would close the other pane. ErrorPage is
  // opened first yet ConnectingPage is the answer, so child order counts and not the order of
  // opening.
  wizard->findElementWithId("ErrorPage")->setValueForProperty(wex::Value::boolean(false), "Collapsed");
  wizard->findElementWithId("ConnectingPage")->setValueForProperty(wex::Value::boolean(false), "Collapsed");
  EXPECT_EQ(wizard->currentPaneId(), Ryx::String("ConnectingPage"));
}

TEST_F(WizardTest, ChangesInOneTurnGiveOneLayoutPassAndAChangeDuringAPassOneMore) {
  auto wizard = make();
  wizard->showPaneWithId("EulaPage");
  // The first passes set the bound values, which ask for one more; then the
  // tree is settled.
  time.runUntilIdle();
  const int settled = wizard->layoutPasses();
  EXPECT_GE(settled, 1);
  // Two requests in the same turn must merge: the count stays at settled until the turn runs, then
  // reaches settled + 1, not settled + 2.
  wizard->scheduleUpdate();
  wizard->scheduleUpdate();
  EXPECT_EQ(wizard->layoutPasses(), settled);  // nothing runs before the turn
  time.runUntilIdle();
  EXPECT_EQ(wizard->layoutPasses(), settled + 1);
  // A change made while a pass runs asks for exactly one more.
  bool once = true;
  // The flag limits the callback to one request; asking at each pass would keep scheduling passes
  // and runUntilIdle would have no idle point to reach.
  owner.duringBinding = [&] {
    if (once) wizard->scheduleUpdate();
    once = false;
  };
  wizard->scheduleUpdate();
  time.runUntilIdle();
  // One pass came from the merged requests above, one from the last scheduleUpdate and one from
  // the request made inside it: 1 + 1 + 1.
  EXPECT_EQ(wizard->layoutPasses(), settled + 3);
}

struct HitCase {
  const char* kind;
  const char* id;
  const char* call;  // the owner's handler called, or "" for none
  bool logged;       // the "not handled" line
};

class WizardHits : public WizardTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(WizardHits, AHitGoesToTheHandlerOfItsKind) {
  auto wizard = make();
  // The owner accepts, so a logged line can come just from a kind without a handler and not from a
  // refusal.
  owner.answer = true;
  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(wizard.get());
  // The element is made on its own and not put into the wizard's tree, so the outcome rests on its
  // kind and id rather than on its place in the window.
  ns::Ref<wex::WEXElement> element = parser->createElement(GetParam().kind);
  element->setValueForProperty(wex::Value(Ryx::String(GetParam().id)), "Id");
  wizard->controlHit(element.get());
  // The owner records handler, space, id: CheckBox with AcceptedEula gives "CheckBox
  // AcceptedEula". No handler leaves call empty, and the expected list is then empty rather than
  // holding an empty string.
  const std::string call = *GetParam().call ? std::string(GetParam().call) + " " + GetParam().id : std::string();
  EXPECT_EQ(owner.calls, call.empty() ? std::vector<std::string>{} : std::vector<std::string>{call});
  const std::string line =
      std::string("<") + GetParam().kind + " id='" + GetParam().id + "'/> control was hit but not handled";
  EXPECT_EQ(owner.logs, GetParam().logged ? std::vector<std::string>{line} : std::vector<std::string>{});
}

// A HyperLink shares the Button handler, while a DropDown goes to the LocaleList handler. Test
// names join kind and id because Button occurs twice and names within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Kinds, WizardHits,
                         ::testing::Values(HitCase{"CheckBox", "AcceptedEula", "CheckBox", false},
                                           HitCase{"RadioButton", "Choice", "", true},
                                           HitCase{"Button", "NextButton", "Button", false},
                                           HitCase{"Button", "LaunchDisableWireless", "Button", false},
                                           HitCase{"HyperLink", "ViewEula", "Button", false},
                                           HitCase{"Edit", "PppoeUsername", "", true},
                                           HitCase{"DropDown", "LocaleList", "LocaleList", false},
                                           HitCase{"ListBox", "AvailableHotspots", "", true}),
                         [](const auto& info) { return std::string(info.param.kind) + info.param.id; });

TEST_F(WizardTest, AHitTheOwnerRefusesIsLoggedAsNotHandled) {
  auto wizard = make();
  // A refusal does not replace the call: the handler is still recorded, and its false answer then
  // produces the same line as a kind with no handler.
  owner.answer = false;
  wizard->controlHit(wizard->findElementWithId("AcceptedEula"));
  EXPECT_EQ(owner.calls, std::vector<std::string>{"CheckBox AcceptedEula"});
  EXPECT_EQ(owner.logs, std::vector<std::string>{"<CheckBox id='AcceptedEula'/> control was hit but not handled"});
}

TEST_F(WizardTest, ADoubleClickOnAListOrItsItemReachesTheOwner) {
  auto wizard = make();
  wizard->controlDoubleClicked(wizard->findElementWithId("AvailableHotspots"));
  wizard->controlDoubleClicked(wizard->nextButton());
  EXPECT_EQ(owner.calls, std::vector<std::string>{"DoubleClick AvailableHotspots"});
}

TEST_F(WizardTest, OnlyTheWizardsOwnWindowAsksTheOwnerBeforeClosing) {
  auto wizard = make();
  // With the owner refusing, the two answers tell the paths apart: the root element gets the
  // owner's false, while the button gets true without a second ShouldTerminate.
  owner.answer = false;
  EXPECT_FALSE(wizard->windowElementShouldClose(wizard->rootElement()));
  EXPECT_TRUE(wizard->windowElementShouldClose(wizard->nextButton()));
  EXPECT_EQ(owner.calls, std::vector<std::string>{"ShouldTerminate"});
}

struct CloseCase {
  const char* name;
  const char* allowUserToClose;
  bool engineAnswer;
  bool closes;
  bool engineAsked;
};
// GoogleTest finds this through the type's namespace and prints the case name in failures instead
// of a dump of the struct's bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class WizardClose : public WizardTest, public ::testing::WithParamInterface<CloseCase> {};

// CanClose follows AllowUserToClose at every pass: the window's close box, and
// the answer to a close request, which the engine gets only while closing is allowed.
TEST_P(WizardClose, TheContentsCanCloseDecidesAtEveryPass) {
  const CloseCase& c = GetParam();
  auto wizard = make();
  wizard->showWindowCentered();
  ns::Window* window = wizard->rootElement()->window();
  ASSERT_NE(window, nullptr);
  // The binding changes after the wizard was built, so it takes a new pass to carry the value to
  // the window; the checks must wait for runUntilIdle.
  owner.bindings["AllowUserToClose"] = c.allowUserToClose;
  owner.answer = c.engineAnswer;
  wizard->scheduleUpdate();
  time.runUntilIdle();
  EXPECT_EQ((window->styleMask() & ns::ClosableWindowMask) != 0, std::string(c.allowUserToClose) == "true");
  EXPECT_EQ(wizard->windowElementShouldClose(wizard->rootElement()), c.closes);
  EXPECT_EQ(owner.calls, c.engineAsked ? std::vector<std::string>{"ShouldTerminate"} : std::vector<std::string>{});
}

// Forbidden has the engine willing to close, so its false result can come just from the binding.
INSTANTIATE_TEST_SUITE_P(Cases, WizardClose,
                         ::testing::Values(CloseCase{"AllowedAndAccepted", "true", true, true, true},
                                           CloseCase{"AllowedAndRefused", "true", false, false, true},
                                           CloseCase{"Forbidden", "false", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WizardTest, AResourceInMixedCaseIsFoundUnderItsLowerCaseName) {
  auto wizard = make();
  owner.files["support.wex"] = kLanguage + "SupportLinks.wex";
  // Building the wizard may have looked up files already; clearing leaves just the lookups of the
  // next call.
  owner.lookups.clear();
  EXPECT_EQ(wizard->resourceFileWithName("Support.wex"), path(kLanguage + "SupportLinks.wex"));
  EXPECT_EQ(owner.lookups, (std::vector<std::string>{"Support.wex", "support.wex"}));
  EXPECT_EQ(wizard->resourceFileWithName("Missing.wex"), Ryx::String());
}

TEST_F(WizardTest, AnAdditionalFileAddsItsPanesOnlyWhenItsRootIsAnOverlapPanel) {
  const std::string overlap = ::testing::TempDir() + "wizard-extra-overlap.wex";
  const std::string vertical = ::testing::TempDir() + "wizard-extra-vertical.wex";
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before make reads it.
  std::ofstream(overlap) << "<OverlapPanel><VerticalPanel Id=\"ExtraPage\" Collapsed=\"true\"/></OverlapPanel>";
  std::ofstream(vertical) << "<VerticalPanel><VerticalPanel Id=\"OtherPage\" Collapsed=\"true\"/></VerticalPanel>";
  auto wizard = make({path(overlap), path(vertical)});
  EXPECT_EQ(wizard->contentPanel()->childCount(), Page::Count + 1);
  EXPECT_NE(wizard->findElementWithId("ExtraPage"), nullptr);
  EXPECT_EQ(wizard->findElementWithId("OtherPage"), nullptr);
  EXPECT_EQ(owner.logs, std::vector<std::string>{"Url '" + vertical +
                                                 "' was not an OverlapPanel.  Not adding to our Wizard content."});
}

TEST_F(WizardTest, WithoutTheFrameOrTheContentTheWizardIsNotLoadedAndDoesNothing) {
  TovelConnectWizard noFrame(owner, path(kLanguage + "Missing.wex"), path(kLanguage + "Setup.wex"));
  EXPECT_FALSE(noFrame.isLoaded());
  noFrame.showPaneWithId("EulaPage");
  EXPECT_EQ(noFrame.currentPaneId(), Ryx::String());
  EXPECT_EQ(noFrame.nextButton(), nullptr);
  noFrame.showWindowCentered();
  TovelConnectWizard noContent(owner, path(kLanguage + "QuenDialogFrame.wex"), path(kLanguage + "Missing.wex"));
  EXPECT_FALSE(noContent.isLoaded());
  // The frame path is good here, so the panel exists and is merely empty; the missing content
  // alone makes the wizard not loaded.
  EXPECT_EQ(noContent.contentPanel()->childCount(), 0);
  time.runUntilIdle();
}

}  // namespace
