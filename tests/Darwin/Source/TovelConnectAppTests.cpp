/*
 * Launches the setup application on its own loop with a recording window, and checks which page
 * comes first, how a quit is answered and what the menu bar holds. The fixture readies the setup
 * object, and a test then either passes a block to Run or calls LocalizeMenus and reads the menu
 * without any loop. A block copies what it sees into locals that are compared after the loop has
 * ended, and it has to end the loop itself. The group lookup and the main menu are shared by the
 * whole process, so destructors clear them.
 */
#include "Darwin/Source/TovelConnectApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "codes/SetupPage.h"
#include "port/appkit/Application.h"
#include "port/appkit/Event.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/RecordingWindow.h"
#include "tests/Darwin/Source/ScopedAdmin.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

// A whole launch on the toolkit's loop, with a recording window; the test
// acts from a block the loop runs after the launch.
class TovelConnectAppTest : public ::testing::Test {
 protected:
  // The same scripted steps serve as both arguments of the setup object. They are declared before
  // it, so they exist when it is built.
  TovelConnectAppTest() : steps(std::make_shared<test::ScriptedSteps>()), setup(steps, steps) {
    setup.SetBundleLocator(std::make_unique<FixedBundleLocator>(
        Ryx::String::FromUtf8((roots.Root() + "/dist/Setup.app/Contents/MacOS/Setup").c_str())));
    test::MakeTestFolder(roots.Root() + "/dist/Setup.app/Contents/Resources/lcid/1033");
    setup.OpenSettings();
    setup.InitializeLogging();
    setup.UseLocale(Ryx::Locale::EnUS());
    // The setup owns the window it gets here; the fixture keeps only a plain pointer to read the
    // recorded calls. That pointer stays null until the factory is called.
    setup.SetWindowFactory([this](const Ryx::String&, const Ryx::String&) {
      auto made = std::make_unique<test::RecordingWindow>("<OverlapPanel Id=\"Root\"/>");
      window = made.get();
      return made;
    });
    // Zero stands for a daemon that installed well, so a launch gets past this step unless a test
    // sets another installer.
    setup.SetDaemonInstaller([] { return 0; });
  }
  // The menu belongs to the shared application, which outlives the fixture. It is taken off here,
  // while the setup object still exists, because members are destroyed after this body.
  ~TovelConnectAppTest() override { ns::Application::sharedApplication().setMainMenu(nullptr); }

  // Runs the application; `act` runs once the launch is done.
  int Run(std::function<void()> act) {
    // Queued before the loop starts, with a short delay so that the launch comes first. If the
    // block does not end the loop, RunApplication does not return and the test hangs.
    ns::RunLoop::mainRunLoop().perform(std::move(act), 0.01);
    return setup.RunApplication();
  }
  // Hands Command-Q straight to the main menu, without the event queue. The result tells whether a
  // menu item took the key, not whether the quit was accepted.
  bool PressQuit() {
    const ns::Event key = ns::Event::keyEvent(ns::EventType::KeyDown, {0, 0}, ns::CommandKeyMask, 0, 0, "q", "q", false, 12);
    return ns::Application::sharedApplication().mainMenu()->performKeyEquivalent(key);
  }

  // The order of these members matters: the folders come before the setup that uses them, and the
  // published instance comes after the setup whose address it takes, so it is withdrawn first.
  test::TempRoots roots;
  test::ScopedAdmin admin{true};
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  std::shared_ptr<test::ScriptedSteps> steps;
  MacSetup setup;
  ApplicationBase::ScopedInstance published{&setup};
  test::RecordingWindow* window = nullptr;
};

// One launch: the three conditions fed to the setup and the page expected from them.
struct FirstPageCase {
  const char* name;
  bool supported;
  bool admin;
  int installCode;
  SetupPage page;
};
void PrintTo(const FirstPageCase& c, std::ostream* os) { *os << c.name; }

class TovelConnectAppFirstPageTest : public TovelConnectAppTest, public ::testing::WithParamInterface<FirstPageCase> {};

TEST_P(TovelConnectAppFirstPageTest, LaunchShowsTheFirstPage) {
  const FirstPageCase& c = GetParam();
  setup.SetSystemCheck([&] { return c.supported; });
  // Replaces the fixture's lookup. Its destructor sets the lookup to null and does not bring the
  // fixture's back, so nothing after this test body may count on the administrator.
  test::ScopedAdmin user(c.admin);
  setup.SetDaemonInstaller([&] { return c.installCode; });
  SetupPage shown = Page::None;
  // The page is read inside the loop, before Terminate. The exit code is 0 even in the cases that
  // end up on an error page.
  EXPECT_EQ(Run([&] {
              shown = setup.GetCurrentPage();
              setup.Terminate();
            }),
            0);
  EXPECT_EQ(shown, c.page);
  ASSERT_TRUE(window);
  // Every case starts alike, with the panes hidden and then the prepare page; the page named by
  // the case comes only after these two calls.
  EXPECT_EQ(window->calls.front(), "hideAllPanes");
  EXPECT_EQ(window->calls[1], "showPaneWithId PrepareSetupPage");
}

// Ready is the base case, and each other case changes exactly one condition from it, so the page
// shown can be put down to that condition. DaemonFailed, for example, differs only in the
// installer's 573.
INSTANTIATE_TEST_SUITE_P(
    Conditions, TovelConnectAppFirstPageTest,
    ::testing::Values(FirstPageCase{"Ready", true, true, 0, Page::EulaPage},
                      FirstPageCase{"UnsupportedSystem", false, true, 0, Page::UnsupportedOperatingSystemPage},
                      FirstPageCase{"NoAdministrator", true, false, 0, Page::AdministratorRequiredPage},
                      FirstPageCase{"DaemonFailed", true, true, 573, Page::ErrorPage}),
    [](const testing::TestParamInfo<FirstPageCase>& info) { return std::string(info.param.name); });

// The connecting page refuses to close and the licence page accepts. The first Command-Q is still
// taken by the menu although the quit is refused, so quitTaken and stillRunning are both true.
TEST_F(TovelConnectAppTest, QuitAsksTheEngineAndARefusalKeepsTheApplicationRunning) {
  bool stillRunning = false;
  bool quitTaken = false;
  EXPECT_EQ(Run([&] {
              setup.ShowPage(Page::ConnectingPage);
              quitTaken = PressQuit();
              stillRunning = ns::Application::sharedApplication().isRunning();
              setup.ShowPage(Page::EulaPage);
              PressQuit();  // accepted: the loop ends
            }),
            0);
  EXPECT_TRUE(quitTaken);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(setup.IsCloseAccepted());
  const auto lines = test::LogLines(setup.GetLog());
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupClose from page 'ConnectingPage'"));
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupClose accepted from page 'EulaPage'"));
  // After the loop: the wizard's buttons are off.
  for (const char* binding : {"BackButtonEnabled", "NextButtonEnabled", "CancelButtonEnabled"})
    EXPECT_EQ(Utf8(setup.GetBindingValue(binding).value_or("")), "false") << binding;
}

TEST_F(TovelConnectAppTest, HideIconifiesTheWindowAndTheDesktopsOtherItemsAreOff) {
  setup.LocalizeMenus();
  ns::Menu* main = ns::Application::sharedApplication().mainMenu();
  ASSERT_TRUE(main);
  ns::Menu* application = main->itemAtIndex(0)->submenu();
  // This local window hides the fixture's member of the same name. It has to be the key window
  // before the item is used, which is checked below.
  auto window = ns::make<ns::Window>(ns::Rect{{0, 0}, {200, 100}}, 0u);
  window->makeKeyAndOrderFront();
  ASSERT_EQ(ns::Application::sharedApplication().keyWindow(), window.get());
  ns::MenuItem* hide = application->itemWithTag(2);
  ASSERT_TRUE(hide && hide->isEnabled());
  // Calls the item's action directly with the item as sender, so no click or loop is needed.
  hide->action()(hide);
  // An iconified window still counts as visible here, and ordering it to the front brings it back.
  EXPECT_TRUE(window->isMiniaturized());
  EXPECT_TRUE(window->isVisible());
  window->orderFront();
  EXPECT_FALSE(window->isMiniaturized());
  for (int tag : {3, 4}) EXPECT_FALSE(application->itemWithTag(tag)->isEnabled()) << tag;
  const ns::MenuItem* palette = setup.GetDelegate().CharacterPaletteItem();
  ASSERT_TRUE(palette);
  EXPECT_FALSE(palette->isEnabled());
  window->close();
}

TEST_F(TovelConnectAppTest, TheMenuBarIsLocalizedByTag) {
  // Only two strings are supplied, and both files must be in place before LocalizeMenus reads
  // them. Items without a string keep their built-in title, placeholder included.
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/dist/Setup.app/Contents/Resources/lcid/1033/Strings.wxs",
                                  "<LocalizableStrings>"
                                  "<LocalizableString RcFileId=\"IDS_MACMENU_QUITAPP\" BaseText=\"Quit @@Title@@\"/>"
                                  "<LocalizableString RcFileId=\"IDS_MACMENU_SPECIALCHARACTERS\" BaseText=\"Characters\"/>"
                                  "</LocalizableStrings>"));
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/dist/Setup.app/Contents/Info.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>CFBundleName</key><string>Tovel Setup</string></dict></plist>\n"));
  setup.LocalizeMenus();
  ns::Menu* main = ns::Application::sharedApplication().mainMenu();
  ASSERT_TRUE(main);
  std::vector<std::string> titles;
  // Walks all submenus in bar order and leaves out separators, giving one "tag title" entry per
  // item.
  for (const auto& top : main->itemArray())
    for (const auto& item : top->submenu()->itemArray())
      if (!item->isSeparatorItem()) titles.push_back(std::to_string(item->tag()) + " " + Utf8(item->title()));
  // Quit has a string, so its "Quit @@Title@@" takes the bundle name and becomes "Quit Tovel
  // Setup". About and Hide have none and still show the placeholder. The characters item carries
  // tag 0.
  EXPECT_EQ(titles, (std::vector<std::string>{"1 About @@Title@@", "2 Hide @@Title@@", "3 Hide Others", "4 Show All",
                                              "5 Quit Tovel Setup", "6 Cut", "7 Copy", "8 Paste", "9 Delete",
                                              "10 Select All", "0 Characters"}));
  EXPECT_FALSE(main->itemAtIndex(0)->submenu()->itemWithTag(3)->isEnabled());
  EXPECT_FALSE(main->itemAtIndex(0)->submenu()->itemWithTag(4)->isEnabled());
}

}  // namespace
