// The application object with its real wizard window over the bundle's
// English resources, offscreen: the launch shows the licence page, the wiring
// pages walk forward and back through the window's own buttons, and the
// keyboard alone reaches and works every control of every page (Tab, Space,
// Return, Escape), the cancel question included, with the setup thread
// running where the way goes through it.

#include "Darwin/Source/MacSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Darwin/Source/TovelConnectSheet.h"
#include "codes/SetupError.h"
#include "codes/SetupPage.h"
#include "lib/elements/WEXBaseElement.h"
#include "port/appkit/Application.h"
#include "port/cf/CFDate.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/Window.h"
#include "setup/EngineSteps.h"
#include "setup/SetupMessage.h"
#include "setup/SetupThread.h"
#include "tests/Darwin/Source/ScopedAdmin.h"
#include "tests/Darwin/Source/SheetScript.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

const std::string kContents = std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/..";

// A launch of the application object on the toolkit's loop, in the build's
// bundle; the wiring step's pages are the engine's own, the other steps
// scripted. The test acts from a block the loop runs after the launch.
class MacSetupWindowTest : public ::testing::Test {
 protected:
  MacSetupWindowTest() : steps(std::make_shared<test::ScriptedSteps>()), setup(steps, steps) {
    steps->engine = std::make_shared<EngineSteps>();
    steps->engineSteps = {SetupStep::WiringInstructions};
    setup.SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((kContents + "/MacOS/Setup").c_str())));
    setup.OpenSettings();
    setup.InitializeLogging();
    setup.UseLocale(Ryx::Locale::EnUS());
    setup.SetDaemonInstaller([] { return 0; });
    setup.SetSystemCheck([] { return true; });
  }
  ~MacSetupWindowTest() override { ns::Application::sharedApplication().setMainMenu(nullptr); }

  // Runs the application on a loop of the test's own: once the launch has
  // shown its first page, `act` runs between the loop's turns (not inside a
  // timer, whose firing holds the others back), then the loop goes on until
  // the application asks it to end.
  int Run(std::function<void()> act) {
    bool quit = false;
    setup.SetEventLoop(
        [&] {
          const double limit = cf::CFAbsoluteTimeGetCurrent() + 30.0;
          while (!quit && !Launched() && cf::CFAbsoluteTimeGetCurrent() < limit) Turn();
          if (Launched()) act();
          while (!quit && cf::CFAbsoluteTimeGetCurrent() < limit) Turn();
          return 0;
        },
        [&] { quit = true; });
    return setup.RunApplication();
  }
  bool Launched() {
    return setup.GetWizard() && setup.GetCurrentPage() != Page::None && setup.GetCurrentPage() != Page::PrepareSetupPage;
  }
  static void Turn() {
    ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.01);
  }

  wex::WEXElement* Element(const char* id) { return setup.GetWizard()->rootElement()->findElementWithId(id); }
  ns::Window* Window() { return setup.GetWizard()->rootElement()->window(); }
  std::string Page() { return Utf8(setup.GetWizard()->currentPaneId()); }
  // Lets the deferred layout pass run.
  void Settle() {
    for (int i = 0; i < 3; ++i) Turn();
  }
  // A wiring page, its step's handler answering as while the step runs.
  void ShowWiringPage(SetupPage page) {
    setup.SetCurrentHandlerName(GetSetupStepName(SetupStep::WiringInstructions));
    setup.ShowPage(page);
    Settle();
  }
  void Press(const char* id) {
    auto* element = dynamic_cast<wex::WEXBaseElement*>(Element(id));
    ASSERT_NE(element, nullptr) << id;
    ns::EventInjector(Window()).clickView(element->outermostView());
    Settle();
  }

  // Whether the keyboard focus is in the element's view.
  bool HasFocus(const char* id) {
    auto* element = dynamic_cast<wex::WEXBaseElement*>(Element(id));
    for (auto* v = dynamic_cast<ns::View*>(Window()->firstResponder()); element && v; v = v->superview())
      if (v == element->outermostView()) return true;
    return false;
  }
  // Tab until the focus is in the control (at most a few rounds of the page).
  void TabTo(const char* id) {
    ns::EventInjector keys(Window());
    for (int i = 0; i < 20 && !HasFocus(id); ++i) {
      keys.tab();
      Settle();
    }
    EXPECT_TRUE(HasFocus(id)) << id << " on " << Page();
  }
  // Turns the loop until the condition holds (a real-time bound: the setup
  // thread delivers its messages).
  bool TurnUntil(const std::function<bool()>& condition) {
    const double limit = cf::CFAbsoluteTimeGetCurrent() + 10.0;
    while (!condition() && cf::CFAbsoluteTimeGetCurrent() < limit) Turn();
    return condition();
  }

  // The controls a user can reach now: enabled, shown, of a kind that takes
  // the focus, in the window's tree.
  std::vector<wex::WEXBaseElement*> ReachableControls() {
    static const std::set<std::string> kinds{"Button", "CheckBox", "RadioButton", "HyperLink",
                                             "Edit",   "DropDown", "ListBox"};
    std::vector<wex::WEXBaseElement*> found;
    std::function<void(wex::WEXElement*)> walk = [&](wex::WEXElement* element) {
      if (element->boolValueForProperty("Collapsed") || !element->boolValueForProperty("Visible")) return;
      auto* base = dynamic_cast<wex::WEXBaseElement*>(element);
      if (base && kinds.count(Utf8(element->elementName())) && !base->isTrueDisabled() && base->outermostView()) {
        found.push_back(base);
        return;
      }
      for (const auto& child : element->children()) walk(child.get());
    };
    walk(setup.GetWizard()->rootElement());
    return found;
  }

  // The ids of the controls the focus lands in over two rounds of Tab (or of
  // Shift-Tab); a press that leaves the focus outside them (in a hidden or
  // disabled control, or nowhere) counts as "(elsewhere)".
  std::set<std::string> TabRound(const std::vector<wex::WEXBaseElement*>& controls, bool backwards = false) {
    std::set<std::string> reached;
    ns::EventInjector keys(Window());
    for (size_t i = 0; i < 2 * controls.size() + 2; ++i) {
      if (backwards)
        keys.backTab();
      else
        keys.tab();
      Settle();
      auto* focused = dynamic_cast<ns::View*>(Window()->firstResponder());
      bool inControl = false;
      for (wex::WEXBaseElement* control : controls)
        for (ns::View* v = focused; v; v = v->superview())
          if (v == control->outermostView()) {
            reached.insert(Utf8(control->elementId()));
            inControl = true;
          }
      if (!inControl) reached.insert("(elsewhere)");
    }
    return reached;
  }

  // `atLeast`: controls the page is known to show (so the check is not empty).
  void ExpectTabReachesEveryControl(const std::set<std::string>& atLeast) {
    const std::vector<wex::WEXBaseElement*> controls = ReachableControls();
    std::set<std::string> expected;
    for (wex::WEXBaseElement* control : controls) expected.insert(Utf8(control->elementId()));
    for (const std::string& id : atLeast) EXPECT_EQ(expected.count(id), 1u) << id << " on " << Page();
    EXPECT_EQ(TabRound(controls), expected) << "on " << Page();
    EXPECT_EQ(TabRound(controls, true), expected) << "Shift-Tab on " << Page();
  }

  test::TempRoots roots;
  test::ScopedAdmin admin{true};
  std::shared_ptr<test::ScriptedSteps> steps;
  MacSetup setup;
  ApplicationBase::ScopedInstance published{&setup};
};

TEST_F(MacSetupWindowTest, TheLaunchShowsTheLicencePageInItsWindow) {
  std::string page, title;
  bool visible = false;
  int panesShown = 0;
  EXPECT_EQ(Run([&] {
              Settle();
              page = Page();
              visible = Window() && Window()->isVisible();
              title = Window() ? Utf8(Window()->title()) : "";
              for (const char* id : {"EulaPage", "PrepareSetupPage", "ConnectingPage"})
                panesShown += !Element(id)->boolValueForProperty("Collapsed");
              setup.Terminate();
            }),
            0);
  EXPECT_EQ(page, "EulaPage");
  EXPECT_TRUE(visible);
  EXPECT_FALSE(title.empty());
  EXPECT_EQ(panesShown, 1);
}

TEST_F(MacSetupWindowTest, TheWiringPagesWalkForwardAndBackThroughTheWindowsButtons) {
  std::vector<std::string> pages;
  EXPECT_EQ(Run([&] {
              ShowWiringPage(Page::WiringInstructionsWiredUnplugFromModemPage);
              pages.push_back(Page());
              Press("NextButton");
              pages.push_back(Page());
              Press("NextButton");
              pages.push_back(Page());
              Press("BackButton");
              pages.push_back(Page());
              Press("BackButton");
              pages.push_back(Page());
              setup.Terminate();
            }),
            0);
  EXPECT_EQ(pages, (std::vector<std::string>{"WiringInstructionsWiredUnplugFromModemPage", "WiringInstructionsPowerupPage",
                                             "WiringInstructionsPlugIncludedIntoHotspotPage",
                                             "WiringInstructionsPowerupPage",
                                             "WiringInstructionsWiredUnplugFromModemPage"}));
}

// A page shown, then given the three buttons on and enabled and the content
// that makes its other controls shown; `controls` are those it is known to
// show, so that the check is never empty.
struct PageCase {
  SetupPage page;
  std::function<void(MacSetup&)> fill;
  std::set<std::string> controls;
};

std::string PageCaseName(const ::testing::TestParamInfo<PageCase>& info) {
  return Utf8(GetSetupPageName(info.param.page));
}
void PrintTo(const PageCase& c, std::ostream* os) { *os << Utf8(GetSetupPageName(c.page)); }

const std::set<std::string> kButtons{"BackButton", "NextButton", "CancelButton"};

std::set<std::string> ButtonsAnd(std::set<std::string> controls) {
  controls.insert(kButtons.begin(), kButtons.end());
  return controls;
}

void NoContent(MacSetup&) {}

class MacSetupTabTest : public MacSetupWindowTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MacSetupTabTest, TabAndShiftTabReachEveryEnabledShownControl) {
  const PageCase& page = GetParam();
  EXPECT_EQ(Run([&] {
              Settle();
              if (page.page != Page::EulaPage) setup.ShowPage(page.page);
              // What the page shows is given once it is up, as the steps do.
              page.fill(setup);
              setup.SetBackButtonVisible(true);
              setup.SetBackButtonEnabled(true);
              setup.SetNextButtonVisible(true);
              setup.SetNextButtonEnabled(true);
              setup.SetCancelButtonVisible(true);
              setup.SetCancelButtonEnabled(true);
              Settle();
              EXPECT_EQ(Page(), Utf8(GetSetupPageName(page.page)));
              ExpectTabReachesEveryControl(page.controls);
              setup.Terminate();
            }),
            0);
}

const std::set<std::string> kSupportLinks{"ShowCustomerSupport", "VisitSupportSite"};

const PageCase kPageCases[] = {
  PageCase{Page::PrepareSetupPage, NoContent, kButtons},
  PageCase{Page::DownloadingUpdatePage, NoContent, kButtons},
  PageCase{Page::WiringInstructionsPage, NoContent, ButtonsAnd({"WanCableDetails", "LaunchHotspotFAQ_CableSetup"})},
  PageCase{Page::WiringInstructionsWiredUnplugFromPCPage, NoContent, kButtons},
  PageCase{Page::WiringInstructionsWiredUnplugFromModemPage, NoContent, kButtons},
  PageCase{Page::WiringInstructionsPowerupPage, NoContent, kButtons},
  PageCase{Page::WiringInstructionsPlugIncludedIntoHotspotPage, NoContent, kButtons},
  PageCase{Page::WiringInstructionsPlugIncludedIntoModemPage, NoContent, kButtons},
  PageCase{Page::ConnectingPage, NoContent, kButtons},
  PageCase{Page::NoUsableAdaptersFoundPage, NoContent, ButtonsAnd(kSupportLinks)},
  PageCase{Page::NativeWiFiDisabledPage, NoContent, kButtons},
  PageCase{Page::AirportDisabledPage, NoContent, kButtons},
  PageCase{Page::NoSsidsFoundPage, NoContent,
           ButtonsAnd({"LaunchDisableWireless", "LaunchHotspotFAQ_WirelessSoftware"})},
  PageCase{Page::NoHotspotSsidsFoundPage,
           [](MacSetup& setup) {
             setup.FillHotspotList(Ryx::Array<Ryx::String>(std::vector<Ryx::String>{"Home", "Upstairs"}));
           },
           ButtonsAnd({"AvailableHotspots", "NoHotspotSsidsFoundAlreadyConfigured",
                       "LaunchHotspotFAQ_FindNetworkName"})},
  PageCase{Page::WrongSsidOrPasswordPage, NoContent,
           ButtonsAnd({"WrongSsidOrPasswordSsid", "WrongSsidOrPasswordWirelessPassword"})},
  PageCase{Page::ConnectedToMultipleNetworksPage, NoContent, kButtons},
  PageCase{Page::MultipleFactoryResetHotspotsFoundPage, NoContent, kButtons},
  PageCase{Page::LanCableInstructionsPage, NoContent, ButtonsAnd({"LaunchHotspotFAQ_CableSetup"})},
  PageCase{Page::WrongRouterPasswordPage, NoContent,
           ButtonsAnd({"WrongRouterPasswordPassword", "LaunchHotspotFAQ_RouterPassword"})},
  PageCase{Page::WanCableInstructionsPage, NoContent, ButtonsAnd({"SkipWanConnection"})},
  PageCase{Page::WanConnectionInstructionsPage, NoContent, kButtons},
  PageCase{Page::PppoeCredentialsPage, NoContent,
           ButtonsAnd({"PppoeUsername", "PppoePassword", "SkipPppoeCredentials", "LaunchHotspotFAQ_Pppoe"})},
  PageCase{Page::ConfigureLanPage, NoContent,
           ButtonsAnd({"ConfigureLanSsid", "ConfigureLanWirelessPassword", "ConfigureLanRouterPassword"})},
  PageCase{Page::FirmwareUpdatePage, NoContent, kButtons},
  PageCase{Page::SuccessPage, NoContent, ButtonsAnd({"SuccessEnableAutomaticUpdates"})},
  PageCase{Page::CreateAccountPage, NoContent, ButtonsAnd({"DeclinedAccountCreation"})},
  PageCase{Page::ErrorPage, NoContent, ButtonsAnd({"ShowErrorDetails", "ShowCustomerSupport", "VisitSupportSite"})},
  PageCase{Page::CancellingPage, NoContent, kButtons},
  PageCase{Page::UnsupportedOperatingSystemPage, NoContent, ButtonsAnd({"LaunchOSUpdate", "VisitOSSupportSite"})},
  PageCase{Page::AdministratorRequiredPage, NoContent, kButtons},
  // The launch shows it, with the language list filled.
  PageCase{Page::EulaPage, NoContent,
           ButtonsAnd({"LocaleList", "ViewEula", "AdditionalLicenseInfo", "AcceptedEula"})},
};

INSTANTIATE_TEST_SUITE_P(EveryPage, MacSetupTabTest, ::testing::ValuesIn(kPageCases), PageCaseName);

TEST(MacSetupTabCases, EveryPageOfTheWizardIsInTheTableOnce) {
  std::vector<int> seen(Page::Count, 0);
  for (const PageCase& c : kPageCases)
    if (c.page >= 0 && c.page < Page::Count) ++seen[static_cast<size_t>(c.page)];
  EXPECT_EQ(seen, std::vector<int>(Page::Count, 1));
}

TEST_F(MacSetupWindowTest, SpaceChecksTheLicenceReturnGoesOnAndEscapeCloses) {
  bool nextDisabledFirst = false, checked = false, nextEnabled = false;
  std::vector<std::string> pages;
  EXPECT_EQ(Run([&] {
              Settle();
              ns::EventInjector keys(Window());
              // Next, disabled until the box is checked, is left out of the round.
              nextDisabledFirst = !setup.GetBoolBinding("NextButtonEnabled");
              ExpectTabReachesEveryControl({"AcceptedEula", "CancelButton"});
              TabTo("AcceptedEula");
              keys.pressSpace();
              Settle();
              checked = setup.IsCheckBoxChecked("AcceptedEula");
              nextEnabled = setup.GetBoolBinding("NextButtonEnabled");
              // Next, enabled by the box once the page was shown, joins the Tab round.
              ExpectTabReachesEveryControl({"AcceptedEula", "NextButton", "CancelButton"});
              // Return presses the default button, Next, on a page that walks on the main thread.
              ShowWiringPage(Page::WiringInstructionsWiredUnplugFromModemPage);
              keys.pressReturn();
              Settle();
              pages.push_back(Page());
              // Escape presses Cancel: on the licence page nothing is lost, and the application ends.
              setup.SetCurrentHandlerName(GetSetupStepName(SetupStep::Prepare));
              setup.ShowPage(Page::EulaPage);
              Settle();
              keys.pressEscape();
              if (!setup.IsCloseAccepted()) setup.Terminate();
            }),
            0);
  EXPECT_TRUE(nextDisabledFirst);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(nextEnabled);
  EXPECT_EQ(pages, std::vector<std::string>{"WiringInstructionsPowerupPage"});
  EXPECT_TRUE(setup.IsCloseAccepted());
  EXPECT_TRUE(test::HasLogLine(test::LogLines(setup.GetLog()), "HandleSetupClose accepted from page 'EulaPage'"));
}

// The whole way from the licence to the end with keys only, the setup thread
// running: the licence accepted, the wiring step's detailed pages walked, and
// the setup cancelled from the next step's page, after which the application
// ends by itself.
TEST_F(MacSetupWindowTest, TheKeysAloneLeaveTheLicenceWalkTheWiringPagesAndCancel) {
  // The step after the wiring shows its page and waits there.
  steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread& thread) {
    ShowPageRecord page{Page::ConnectingPage, true};
    const int32_t sent = thread.Notify(page);
    return test::Result(sent != SetupError::S_OK ? sent : thread.CheckInterruption());
  };
  std::vector<std::string> pages;
  auto note = [&] { pages.push_back(Page()); };
  const int code = Run([&] {
    Settle();
    ns::EventInjector keys(Window());
    TabTo("AcceptedEula");
    keys.pressSpace();
    Settle();
    keys.pressReturn();
    ASSERT_TRUE(TurnUntil([&] { return setup.GetPendingMessage() == Message::ShowWiringInstructions; }));
    Settle();
    note();
    // The link to the detailed steps, then Return through them.
    TabTo("WanCableDetails");
    keys.pressSpace();
    ASSERT_TRUE(TurnUntil([&] { return Page() == "WiringInstructionsWiredUnplugFromModemPage"; }));
    for (int i = 0; i < 3; ++i) {
      note();
      keys.pressReturn();
      Settle();
    }
    note();
    keys.pressReturn();
    ASSERT_TRUE(TurnUntil(
        [&] { return Page() == "ConnectingPage" && setup.GetPendingMessage() == Message::ShowPage; }));
    note();
    // Escape asks; Return answers with the default, Ok.
    shell_test::SheetScript answer(
        [] { ns::EventInjector(ns::Application::sharedApplication().keyWindow()).pressReturn(); });
    keys.pressEscape();
    EXPECT_TRUE(answer.ran());
    note();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pages, (std::vector<std::string>{"WiringInstructionsPage", "WiringInstructionsWiredUnplugFromModemPage",
                                             "WiringInstructionsPowerupPage",
                                             "WiringInstructionsPlugIncludedIntoHotspotPage",
                                             "WiringInstructionsPlugIncludedIntoModemPage", "ConnectingPage",
                                             "CancellingPage"}));
  EXPECT_TRUE(setup.IsCloseAccepted());
  EXPECT_EQ(setup.GetThread(), nullptr);
  const auto lines = test::LogLines(setup.GetLog());
  EXPECT_TRUE(test::HasLogLine(lines, "User claims to have followed setup instructions. Continuing..."));
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupClose accepted from page 'CancellingPage'"));
}

// A setup thread that is at work: attached, never started, no message pending.
class IdleThread : public SetupThread {
 public:
  using SetupThread::SetupThread;
  bool PostToMainThread(SetupMessage, void*) override { return false; }
};

// Whether an element of the tree has the text.
bool HoldsText(wex::WEXElement* element, const std::string& text) {
  if (Utf8(element->stringValueForProperty("Text")) == text) return true;
  for (const auto& child : element->children())
    if (HoldsText(child.get(), text)) return true;
  return false;
}

// What a cancel question showed and what the wizard was like after it.
struct CancelAsked {
  bool cancelQuestion = false;  // the running sheet asks to stop, with Ok and Cancel
  bool sheetHasKeyboard = false;
  std::set<std::string> tabbedTo;  // the sheet's buttons Tab reached
  bool wizardDisabled = false;
  bool sheetEnded = false;
  std::string page;  // after the answer
  bool wizardEnabled = false;
  bool popupCollapsed = false;
  bool cancelRequested = false;
};

TEST_F(MacSetupWindowTest, OnceSetupRunsEscapeAsksToCancelAndEscapeInTheQuestionKeepsItGoing) {
  CancelAsked kept, cancelled;
  auto ask = [&](void (*answer)(ns::EventInjector&), CancelAsked& seen) {
    {
      shell_test::SheetScript script([&] {
        TovelConnectSheet* sheet = TovelConnectSheet::runningSheet();
        if (!sheet) return;
        seen.cancelQuestion = shell_test::sheetControl("Ok") && shell_test::sheetControl("Cancel") &&
                              HoldsText(sheet->rootElement(), "Stop the setup?");
        seen.sheetHasKeyboard = ns::Application::sharedApplication().keyWindow() == sheet->window();
        seen.wizardDisabled = setup.GetWizard()->rootElement()->boolValueForProperty("Disabled");
        ns::EventInjector sheetKeys(ns::Application::sharedApplication().keyWindow());
        // Tab goes round the question's two buttons.
        for (int i = 0; i < 4; ++i) {
          sheetKeys.tab();
          auto* focused = dynamic_cast<ns::View*>(sheet->window()->firstResponder());
          for (const char* id : {"Ok", "Cancel"}) {
            auto* control = dynamic_cast<wex::WEXBaseElement*>(shell_test::sheetControl(id));
            for (ns::View* v = focused; control && v; v = v->superview())
              if (v == control->outermostView()) seen.tabbedTo.insert(id);
          }
        }
        answer(sheetKeys);
        seen.sheetEnded = !sheet->isRunning();
      });
      ns::EventInjector(Window()).pressEscape();
      EXPECT_TRUE(script.ran());
    }
    Settle();
    seen.page = Page();
    seen.wizardEnabled = !setup.GetWizard()->rootElement()->boolValueForProperty("Disabled");
    seen.popupCollapsed = Element("PopupLayer")->boolValueForProperty("Collapsed");
    seen.cancelRequested = setup.GetThread()->IsCancelRequested();
  };
  EXPECT_EQ(Run([&] {
              ShowWiringPage(Page::WiringInstructionsWiredUnplugFromModemPage);
              setup.AttachThread(std::make_shared<IdleThread>(steps, steps));
              // Escape in the question hits its Cancel: the setup goes on.
              ask([](ns::EventInjector& keys) { keys.pressEscape(); }, kept);
              // Return hits its default button, Ok: the setup is cancelled.
              ask([](ns::EventInjector& keys) { keys.pressReturn(); }, cancelled);
              // While the cancel is carried out its button is disabled, and Escape does nothing.
              ns::EventInjector(Window()).pressEscape();
              Settle();
              setup.ReleaseThread();
              setup.Terminate();
            }),
            0);
  for (const CancelAsked* seen : {&kept, &cancelled}) {
    EXPECT_TRUE(seen->cancelQuestion);
    EXPECT_TRUE(seen->sheetHasKeyboard);
    EXPECT_EQ(seen->tabbedTo, (std::set<std::string>{"Cancel", "Ok"}));
    EXPECT_TRUE(seen->wizardDisabled);
    EXPECT_TRUE(seen->sheetEnded);
    EXPECT_TRUE(seen->wizardEnabled);
    EXPECT_TRUE(seen->popupCollapsed);
  }
  EXPECT_EQ(kept.page, "WiringInstructionsWiredUnplugFromModemPage");
  EXPECT_FALSE(kept.cancelRequested);
  EXPECT_EQ(cancelled.page, "CancellingPage");
  EXPECT_TRUE(cancelled.cancelRequested);
  EXPECT_FALSE(setup.IsCloseAccepted());
  const auto lines = test::LogLines(setup.GetLog());
  EXPECT_TRUE(
      test::HasLogLine(lines, "HandleSetupClose cancelled from page 'WiringInstructionsWiredUnplugFromModemPage'"));
  EXPECT_FALSE(test::HasLogLine(lines, "HandleSetupClose from page 'CancellingPage'"));
}

TEST_F(MacSetupWindowTest, AMissingContentFileEndsTheRunWithAFailure) {
  // A bundle of its own, with the frame but without the content.
  const std::string contents = roots.Root() + "/dist/Setup.app/Contents";
  ASSERT_TRUE(test::MakeTestFolder(contents + "/Resources/lcid/1033"));
  std::filesystem::copy_file(std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/lcid/1033/QuenDialogFrame.wex",
                             contents + "/Resources/lcid/1033/QuenDialogFrame.wex");
  setup.SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((contents + "/MacOS/Setup").c_str())));
  EXPECT_EQ(static_cast<uint32_t>(Run([] {})), 0x80004005u);
  EXPECT_EQ(setup.GetWizard(), nullptr);
  const auto lines = test::LogLines(setup.GetLog());
  EXPECT_TRUE(test::HasLogLine(lines, "The wizard's markup file 'Setup.wex' was not found."));
}

}  // namespace
