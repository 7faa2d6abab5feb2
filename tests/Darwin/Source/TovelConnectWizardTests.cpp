// The wizard window over the bundle's English frame and content: the buttons
// and panes land in their panels, one pane is shown at a time, layout passes
// are coalesced per run-loop turn, hits go to the owner's handler of their
// kind, and resources are found with a lower-case retry.

#include "Darwin/Source/TovelConnectWizard.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "codes/SetupPage.h"
#include "lib/public/WEXInitialize.h"
#include "port/appkit/RunLoop.h"

namespace {

const std::string kLanguage = std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/lcid/1033/";
const std::string kResources = TCS_BUNDLE_RESOURCES_FOLDER;

Ryx::String path(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// Records what the wizard asks; finds files by name in a map.
class RecordingOwner : public WizardOwner {
 public:
  RecordingOwner() {
    files["QuenDialogFrame.wex"] = kLanguage + "QuenDialogFrame.wex";
    files["Setup.wex"] = kLanguage + "Setup.wex";
    files["InputValidation.wex"] = kLanguage + "InputValidation.wex";
    files["SupportLinks.wex"] = kLanguage + "SupportLinks.wex";
    files["Setup.prc"] = kResources + "/Setup.prc";
    files["QuenBase.prc"] = kResources + "/QuenBase.prc";
  }

  std::map<std::string, std::string> files;  // "name.extension" (or a bare name) -> path
  std::vector<std::string> lookups, calls, logs;
  bool answer = true;
  std::function<void()> duringBinding;

  Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) override {
    std::string key = name.ToUtf8String();
    if (!extension.IsEmpty()) key += "." + extension.ToUtf8String();
    lookups.push_back(key);
    const auto found = files.find(key);
    return found == files.end() ? Ryx::String() : path(found->second);
  }
  wex::Value ResolveBinding(const Ryx::String& name) override {
    if (duringBinding) duringBinding();
    if (name == Ryx::String("Title")) return wex::Value(Ryx::String("Router Setup"));
    return wex::Value();
  }
  bool ShouldTerminate() override { return record("ShouldTerminate"); }
  bool HandleFocusChanged(const Ryx::String& id, bool) override { return record("Focus " + id.ToUtf8String()); }
  bool HandleTextChanged(const Ryx::String& id, const Ryx::String&) override { return record("Text " + id.ToUtf8String()); }
  bool HandleCheckBoxHit(wex::WEXElement* e) override { return record("CheckBox " + e->elementId().ToUtf8String()); }
  bool HandleButtonHit(wex::WEXElement* e) override { return record("Button " + e->elementId().ToUtf8String()); }
  bool HandleLocaleListHit(wex::WEXElement* e) override { return record("LocaleList " + e->elementId().ToUtf8String()); }
  void HandleListDoubleClick(wex::WEXElement* e) override { record("DoubleClick " + e->elementId().ToUtf8String()); }
  void LogInfo(const Ryx::String& line) override { logs.push_back(line.ToUtf8String()); }

 private:
  bool record(const std::string& call) {
    calls.push_back(call);
    return answer;
  }
};

class WizardTest : public ::testing::Test {
 protected:
  WizardTest() { wex::WEXInitialize(); }
  ~WizardTest() override { wex::WEXUninitialize(); }

  std::unique_ptr<TovelConnectWizard> make(std::vector<Ryx::String> extra = {}) {
    return std::make_unique<TovelConnectWizard>(owner, path(kLanguage + "QuenDialogFrame.wex"),
                                                path(kLanguage + "Setup.wex"), extra);
  }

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
  for (const char* id : GetParam().shown) wizard->showPaneWithId(id);
  EXPECT_EQ(wizard->currentPaneId(), Ryx::String(GetParam().current));
  int notCollapsed = 0;
  for (const auto& pane : wizard->contentPanel()->children()) notCollapsed += !pane->boolValueForProperty("Collapsed");
  EXPECT_EQ(notCollapsed, *GetParam().current ? 1 : 0);
}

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
  wizard->scheduleUpdate();
  wizard->scheduleUpdate();
  EXPECT_EQ(wizard->layoutPasses(), settled);  // nothing runs before the turn
  time.runUntilIdle();
  EXPECT_EQ(wizard->layoutPasses(), settled + 1);
  // A change made while a pass runs asks for exactly one more.
  bool once = true;
  owner.duringBinding = [&] {
    if (once) wizard->scheduleUpdate();
    once = false;
  };
  wizard->scheduleUpdate();
  time.runUntilIdle();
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
  owner.answer = true;
  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(wizard.get());
  ns::Ref<wex::WEXElement> element = parser->createElement(GetParam().kind);
  element->setValueForProperty(wex::Value(Ryx::String(GetParam().id)), "Id");
  wizard->controlHit(element.get());
  const std::string call = *GetParam().call ? std::string(GetParam().call) + " " + GetParam().id : std::string();
  EXPECT_EQ(owner.calls, call.empty() ? std::vector<std::string>{} : std::vector<std::string>{call});
  const std::string line =
      std::string("<") + GetParam().kind + " id='" + GetParam().id + "'/> control was hit but not handled";
  EXPECT_EQ(owner.logs, GetParam().logged ? std::vector<std::string>{line} : std::vector<std::string>{});
}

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
  owner.answer = false;
  EXPECT_FALSE(wizard->windowElementShouldClose(wizard->rootElement()));
  EXPECT_TRUE(wizard->windowElementShouldClose(wizard->nextButton()));
  EXPECT_EQ(owner.calls, std::vector<std::string>{"ShouldTerminate"});
}

TEST_F(WizardTest, AResourceInMixedCaseIsFoundUnderItsLowerCaseName) {
  auto wizard = make();
  owner.files["support.wex"] = kLanguage + "SupportLinks.wex";
  owner.lookups.clear();
  EXPECT_EQ(wizard->resourceFileWithName("Support.wex"), path(kLanguage + "SupportLinks.wex"));
  EXPECT_EQ(owner.lookups, (std::vector<std::string>{"Support.wex", "support.wex"}));
  EXPECT_EQ(wizard->resourceFileWithName("Missing.wex"), Ryx::String());
}

TEST_F(WizardTest, AnAdditionalFileAddsItsPanesOnlyWhenItsRootIsAnOverlapPanel) {
  const std::string overlap = ::testing::TempDir() + "wizard-extra-overlap.wex";
  const std::string vertical = ::testing::TempDir() + "wizard-extra-vertical.wex";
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
  EXPECT_EQ(noContent.contentPanel()->childCount(), 0);
  time.runUntilIdle();
}

}  // namespace
