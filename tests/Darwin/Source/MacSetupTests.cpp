/*
 * Exercises the application object MacSetup directly: its element access, bindings, pages, lists,
 * sheets, address opening, message box and daemon start. The fixture gives it a temporary bundle
 * and a window parsed from a small markup tree. The tests then call MacSetup's methods and compare
 * what they return with the element properties, the bindings, the window's recorded calls and the
 * log lines. Outside effects such as spawning, opening addresses, installing the daemon and
 * running the event loop are replaced by blocks that record the call. Tests that look for the
 * engine's log lines must first publish the object through ScopedInstance.
 */
#include "Darwin/Source/MacSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "codes/SetupPage.h"
#include "port/appkit/Alert.h"
#include "port/appkit/Application.h"
#include "port/appkit/Workspace.h"
#include "lib/public/WEXParser.h"
#include "tests/Darwin/Source/RecordingWindow.h"
#include "tests/Darwin/Source/SheetScript.h"
#include "tests/Darwin/Source/ScopedAdmin.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

// The ids here are the ones the tests look up, and the starting states matter: Hint begins hidden,
// so a later true can only come from a write. No element is called "Nowhere", which all the
// missing-element cases rely on.
const char* const kTree =
    R"(<OverlapPanel Id="Root">)"
    R"(<Button Id="BackButton" Text="Back"/><Button Id="NextButton" Text="Next"/><Button Id="CancelButton" Text="Cancel"/>)"
    R"(<VerticalPanel Id="EulaPage"><CheckBox Id="AcceptedEula" Text="I agree"/><DropDown Id="LocaleList"/></VerticalPanel>)"
    R"(<VerticalPanel Id="ConnectingPage"><Edit Id="Ssid"/><PasswordEdit Id="Secret"/>)"
    R"(<RadioButton Id="Choice" Text="One"/><Text Id="Hint" Visible="false">hint</Text>)"
    R"(<ListBox Id="AvailableHotspots"/></VerticalPanel>)"
    R"(</OverlapPanel>)";

// The application object over a temporary bundle, its window a recording one.
class MacSetupTest : public ::testing::Test {
 protected:
  // One ScriptedSteps object serves as both constructor arguments. The body calls Bundle(), which
  // reads roots, so roots has to be a member that is already built by then.
  MacSetupTest() : steps(std::make_shared<test::ScriptedSteps>()), setup(steps, steps) {
    setup.SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((Bundle() + "/Contents/MacOS/Setup").c_str())));
  }

  void SetUp() override { Prepare({"1033"}); }

  // Makes the language folders, then opens settings, log and locale, and sets the wizard last. A
  // failed ASSERT only leaves this function, but since it is called from SetUp, googletest then
  // skips the test body as well.
  void Prepare(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) ASSERT_TRUE(test::MakeTestFolder(Resources() + "/lcid/" + folder));
    setup.OpenSettings();
    setup.InitializeLogging();
    setup.UseLocale(Ryx::Locale::EnUS());
    auto recording = std::make_unique<test::RecordingWindow>(kTree);
    // The plain pointer is taken before the move, because the unique_ptr is null afterwards and
    // setup owns the window.
    window = recording.get();
    ASSERT_TRUE(window->rootElement());
    setup.SetWizard(std::move(recording));
  }

  std::string Bundle() const { return roots.Root() + "/dist/Setup.app"; }
  std::string Resources() const { return Bundle() + "/Contents/Resources"; }
  // Searches the tree of window, not that of setup.GetWizard(). A test that gives setup another
  // wizard has to repoint window before it uses this again.
  wex::WEXElement* Element(const char* id) { return window->rootElement()->findElementWithId(id); }
  std::vector<std::string> Log() { return test::LogLines(setup.GetLog()); }

  // Members are built from the top down and destroyed from the bottom up, so the folders, the fake
  // layout, the registered kinds and the virtual time are there before setup and outlive it.
  test::TempRoots roots;
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  ns::VirtualTime time;
  std::shared_ptr<test::ScriptedSteps> steps;
  MacSetup setup;
  test::RecordingWindow* window = nullptr;
};

// ---- Elements

struct ElementCase {
  const char* name;
  std::function<std::string(MacSetup&)> operation;  // answers what it read
  const char* expected;
  int updates;  // deferred updates asked for
};
// googletest finds this by argument type and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.name; }

const char* Text(bool value) { return value ? "true" : "false"; }

class MacSetupElementTest : public MacSetupTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(MacSetupElementTest, ReadsAndWritesTheElement) {
  const ElementCase& c = GetParam();
  // Prepare may already have asked for updates, so the count starts again and covers the operation
  // alone.
  window->updates = 0;
  EXPECT_EQ(c.operation(setup), c.expected);
  EXPECT_EQ(window->updates, c.updates);
}

// Writes of text, of checked states and of element bindings ask for one deferred update, while
// changes of visibility and of Disabled ask for none. With a missing element a read gives false or
// an empty text, and a write does nothing and asks for no update.
INSTANTIATE_TEST_SUITE_P(
    Operations, MacSetupElementTest,
    ::testing::Values(
        ElementCase{"VisibleShown", [](MacSetup& s) { return std::string(Text(s.IsVisible("NextButton"))); }, "true", 0},
        ElementCase{"VisibleHidden", [](MacSetup& s) { return std::string(Text(s.IsVisible("Hint"))); }, "false", 0},
        ElementCase{"VisibleMissing", [](MacSetup& s) { return std::string(Text(s.IsVisible("Nowhere"))); }, "false", 0},
        ElementCase{"SetVisible",
                    [](MacSetup& s) {
                      s.SetVisible("Hint", true);
                      return std::string(Text(s.IsVisible("Hint")));
                    },
                    "true", 0},
        ElementCase{"SetVisibleMissing",
                    [](MacSetup& s) {
                      s.SetVisible("Nowhere", true);
                      return std::string(Text(s.IsVisible("Nowhere")));
                    },
                    "false", 0},
        ElementCase{"GetText", [](MacSetup& s) { return Utf8(s.GetText("NextButton")); }, "Next", 0},
        ElementCase{"GetTextMissing", [](MacSetup& s) { return Utf8(s.GetText("Nowhere")); }, "", 0},
        ElementCase{"SetText",
                    [](MacSetup& s) {
                      s.SetText("Ssid", "Home");
                      return Utf8(s.GetText("Ssid"));
                    },
                    "Home", 1},
        ElementCase{"SetTextMissing",
                    [](MacSetup& s) {
                      s.SetText("Nowhere", "Home");
                      return Utf8(s.GetText("Nowhere"));
                    },
                    "", 0},
        ElementCase{"CheckBox",
                    [](MacSetup& s) {
                      // The state is read before the write as well, so "false,true" proves the
                      // change and the single update belongs to the one write between the two
                      // reads.
                      const bool before = s.IsCheckBoxChecked("AcceptedEula");
                      s.SetCheckBoxChecked("AcceptedEula", true);
                      return std::string(Text(before)) + "," + Text(s.IsCheckBoxChecked("AcceptedEula"));
                    },
                    "false,true", 1},
        ElementCase{"CheckBoxMissing", [](MacSetup& s) { return std::string(Text(s.IsCheckBoxChecked("Nowhere"))); },
                    "false", 0},
        ElementCase{"RadioButton",
                    [](MacSetup& s) {
                      s.SetRadioButtonChecked("Choice", true);
                      return std::string(Text(s.IsRadioButtonChecked("Choice")));
                    },
                    "true", 1},
        ElementCase{"Disabled",
                    [](MacSetup& s) {
                      s.SetDisabled("NextButton", true);
                      // Read from the element itself, so the case checks the property that was
                      // really set and not an answer from MacSetup.
                      return std::string(
                          Text(s.GetWizard()->rootElement()->findElementWithId("NextButton")->boolPropertyWithName("Disabled")));
                    },
                    "true", 0},
        ElementCase{"ElementBinding",
                    [](MacSetup& s) {
                      s.SetElementBinding("Hint", "ShowHint", true);
                      return Utf8(s.GetWizard()->rootElement()->findElementWithId("Hint")->valueForBinding("ShowHint").stringValue());
                    },
                    "true", 1},
        ElementCase{"ElementBindingMissing",
                    [](MacSetup& s) {
                      s.SetElementBinding("Nowhere", "ShowHint", true);
                      // There is no element to read back from. The case shows that the call
                      // returns and that the update count stays at 0.
                      return std::string();
                    },
                    "", 0},
        ElementCase{"IsEditForEdit", [](MacSetup& s) { return std::string(Text(s.IsEditElement("Ssid"))); }, "true", 0},
        ElementCase{"IsEditForPasswordEdit", [](MacSetup& s) { return std::string(Text(s.IsEditElement("Secret"))); },
                    "false", 0},
        ElementCase{"IsEditMissing", [](MacSetup& s) { return std::string(Text(s.IsEditElement("Nowhere"))); }, "false",
                    0}),
    test::NameBy(&ElementCase::name));

TEST_F(MacSetupTest, FocusGoesToAnyElement) {
  // Drops what the host recorded while the window was being prepared, so that only focus changes
  // from the two calls below can be counted.
  window->testHost().clearCalls();
  setup.SetFocus("Ssid");
  setup.SetFocus("Nowhere");
  // The focus change is looked for only after the queued work has run on virtual time.
  time.runUntilIdle();
  int focused = 0;
  // A call counts only if it names the Ssid element and its flag is true. The request for the
  // missing id must not add a second one.
  for (const auto& call : window->testHost().calls)
    if (call.name == "handleFocusChangedWithFocus" && call.element == Element("Ssid") && call.flag) ++focused;
  EXPECT_EQ(focused, 1);
}

// ---- The window's events

struct HitCase {
  const char* name;
  const char* id;
  bool handled;
  const char* logged;  // the engine's line for it
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class MacSetupButtonHitTest : public MacSetupTest, public ::testing::WithParamInterface<HitCase> {};

// Next, Back and Cancel always count as handled; other buttons as the engine answers.
TEST_P(MacSetupButtonHitTest, GoesToTheEngineByTheButtonsId) {
  const HitCase& c = GetParam();
  ApplicationBase::ScopedInstance published(&setup);  // the engine logs through it
  // The page has to be set first, because each expected log line names the page on which the
  // button was hit.
  setup.ShowPage(Page::ConnectingPage);
  wex::WEXElement* button = Element(c.id);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(setup.HandleButtonHit(button), c.handled);
  EXPECT_TRUE(test::HasLogLine(Log(), c.logged)) << c.logged;
}

// Choice is a radio button in the tree, but HandleButtonHit goes by the id alone, so it stands for
// any control other than the three wizard buttons.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MacSetupButtonHitTest,
    ::testing::Values(HitCase{"Next", "NextButton", true, "HandleSetupNext from page 'ConnectingPage'"},
                      HitCase{"Back", "BackButton", true, "HandleSetupBack from page 'ConnectingPage'"},
                      HitCase{"Cancel", "CancelButton", true, "HandleSetupClose from page 'ConnectingPage'"},
                      HitCase{"Other", "Choice", false, "HandleSetupButtonClicked clicked Choice from page 'ConnectingPage'"}),
    test::NameBy(&HitCase::name));

TEST_F(MacSetupTest, TheWindowsOtherEventsReachTheEngine) {
  ApplicationBase::ScopedInstance published(&setup);
  setup.ShowPage(Page::EulaPage);
  // Checked before the hit is reported, because the logged line carries the box's state, here
  // "(true)".
  setup.SetCheckBoxChecked("AcceptedEula", true);
  setup.HandleCheckBoxHit(Element("AcceptedEula"));
  setup.HandleListDoubleClick(Element("AvailableHotspots"));
  setup.HandleListDoubleClick(Element("LocaleList"));  // not the network list: nothing
  setup.LogInfo("<Edit id='Ssid'/> control was hit but not handled %1");
  const auto lines = Log();
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupCheckBoxChecked checked box AcceptedEula(true) from page 'EulaPage'"));
  // The double click on AvailableHotspots acts as Next and logs this line once. A count of 2 would
  // mean that the one on LocaleList did so too.
  EXPECT_EQ(test::CountLogLines(lines, "HandleSetupNext from page 'EulaPage'"), 1);
  // A line is logged as it is, never used as a format.
  EXPECT_TRUE(test::HasLogLine(lines, "<Edit id='Ssid'/> control was hit but not handled %1"));
  // Bindings are answered from the dictionary; a missing one is nil.
  setup.SetStringBinding("Title", "Router setup");
  EXPECT_EQ(Utf8(setup.ResolveBinding("Title").stringValue()), "Router setup");
  EXPECT_TRUE(setup.ResolveBinding("Nothing").isNil());
}

// One choice in the language list. The current language is 1033 in every case, set by Prepare.
struct LocaleHitCase {
  const char* name;
  int lcid;              // of the item chosen
  int selected;          // SelectedIndex; -1: none
  bool relaunched;
  const char* logged;    // "" : no line about it
};
void PrintTo(const LocaleHitCase& c, std::ostream* os) { *os << c.name; }

class MacSetupLocaleHitTest : public MacSetupTest, public ::testing::WithParamInterface<LocaleHitCase> {};

TEST_P(MacSetupLocaleHitTest, AnotherLanguageRelaunchesInIt) {
  const LocaleHitCase& c = GetParam();
  ApplicationBase::ScopedInstance published(&setup);
  wex::WEXElement* list = Element("LocaleList");
  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(window->host());
  // The list gets exactly one item, made by hand instead of by FillLocaleList, so SelectedIndex 0
  // means this item and -1 means no choice. That also allows an lcid such as 77777, for which
  // there is no locale.
  ns::Ref<wex::WEXElement> item = parser->createElement("DropDownItem");
  item->setPropertyForName(Ryx::String::FromInt(c.lcid), "Lcid");
  list->addChild(item.get());
  list->setPropertyForName(Ryx::String::FromInt(c.selected), "SelectedIndex");
  std::vector<std::string> arguments;
  setup.SetDebuggerCheck([] { return false; });
  // Stands in for starting a process: it keeps the arguments and answers with an arbitrary process
  // number. An empty argument list afterwards therefore means that no relaunch was tried.
  setup.SetSpawner([&](const Ryx::String&, const Ryx::Array<Ryx::String>& args) {
    for (int i = 0; i < args.Size(); ++i) arguments.push_back(Utf8(args[i]));
    return 4242;
  });
  // True says that the element was the language list, not that a relaunch followed, so it is
  // expected even when nothing is selected or the lcid is unknown.
  EXPECT_TRUE(setup.HandleLocaleListHit(list));
  EXPECT_EQ(!arguments.empty(), c.relaunched);
  // back() on an empty vector is undefined, so the last argument is looked at only when a relaunch
  // is expected. For lcid 1031 it must be "1031".
  if (c.relaunched) {
    EXPECT_EQ(arguments.back(), std::to_string(c.lcid));
  }
  if (*c.logged) {
    EXPECT_TRUE(test::HasLogLine(Log(), c.logged)) << c.logged;
  }
  EXPECT_FALSE(setup.HandleLocaleListHit(Element("AvailableHotspots")));  // not the language list
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MacSetupLocaleHitTest,
    ::testing::Values(LocaleHitCase{"SameLanguage", 1033, 0, false, ""},
                      LocaleHitCase{"Another", 1031, 0, true, "User selected lcid 1031 from previous lcid of 1033"},
                      LocaleHitCase{"NoneSelected", 1031, -1, false, ""},
                      LocaleHitCase{"NoSuchLocale", 77777, 0, false,
                                    "Selected lcid could not be interpreted as a Ryx::Locale!"}),
    test::NameBy(&LocaleHitCase::name));

// ---- Bindings and pages

TEST_F(MacSetupTest, BindingsAreStoredAsTexts) {
  window->updates = 0;
  setup.SetBoolBinding("Working", true);
  setup.SetIntBinding("ProgressBarProgress", -42);
  setup.SetStringBinding("Title", "Setup");
  // GetBindingValue gives an optional value: it is dereferenced for names that were set and tested
  // as a condition for one that was not.
  EXPECT_EQ(Utf8(*setup.GetBindingValue("Working")), "true");
  EXPECT_EQ(Utf8(*setup.GetBindingValue("ProgressBarProgress")), "-42");
  EXPECT_EQ(Utf8(*setup.GetBindingValue("Title")), "Setup");
  EXPECT_FALSE(setup.GetBindingValue("Nothing"));
  EXPECT_TRUE(setup.GetBoolBinding("Working"));
  // "Setup" is a stored text other than "true", so it reads as false, just as a missing binding
  // does.
  EXPECT_FALSE(setup.GetBoolBinding("Title"));
  EXPECT_FALSE(setup.GetBoolBinding("Nothing"));
  // Checked after all the reads, so 3 means one update for each of the three writes and none for
  // reading.
  EXPECT_EQ(window->updates, 3);
}

TEST_F(MacSetupTest, ShowPageLogsTheTransitionAndShowsThePane) {
  EXPECT_EQ(setup.GetCurrentPage(), Page::None);
  setup.ShowPage(Page::EulaPage);
  setup.ShowPage(Page::ConnectingPage);
  EXPECT_EQ(setup.GetCurrentPage(), Page::ConnectingPage);
  const auto lines = Log();
  EXPECT_TRUE(test::HasLogLine(lines, "Transitioning from page '' to page 'EulaPage'"));
  EXPECT_TRUE(test::HasLogLine(lines, "Transitioning from page 'EulaPage' to page 'ConnectingPage'"));
  // Each transition is framed by two lines of 81 asterisks, so two transitions give 4.
  EXPECT_EQ(test::CountLogLines(lines, std::string(81, '*')), 4);
  EXPECT_EQ(window->calls, (std::vector<std::string>{"showPaneWithId EulaPage", "showPaneWithId ConnectingPage"}));
}

// ---- Lists

TEST_F(MacSetupTest, TheHotspotListShowsEachNameMasked) {
  // Every item's text is a fixed prefix of seven equal three-byte characters followed by the name.
  // In the literal below, "Home" can follow the last escape directly because H is no hex digit; a
  // name such as "Cafe" would have to go into a string literal of its own.
  setup.FillHotspotList(Ryx::Array<Ryx::String>(std::vector<Ryx::String>{"Home", "Cafe"}));
  wex::WEXElement* list = Element("AvailableHotspots");
  ASSERT_EQ(list->childCount(), 2);
  EXPECT_EQ(Utf8(list->childAtIndex(0)->stringPropertyWithName("Text")),
            "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8FHome");
  // ListIndex counts from zero, so the second item holds "1".
  EXPECT_EQ(Utf8(list->childAtIndex(1)->valueForBinding("ListIndex").stringValue()), "1");
  EXPECT_EQ(setup.GetSelectedHotspotIndex(), 0);
  // Filling with an empty array must remove the two earlier items, not leave them or add to them.
  setup.FillHotspotList(Ryx::Array<Ryx::String>());
  EXPECT_EQ(list->childCount(), 0);
  EXPECT_EQ(list->intPropertyWithName("SelectedIndex"), 0);
}

TEST_F(MacSetupTest, WithoutTheListsNothingIsFilled) {
  auto bare = std::make_unique<test::RecordingWindow>("<OverlapPanel Id=\"Root\"/>");
  // From here on window no longer stands for the wizard in use, so the test asks only setup.
  setup.SetWizard(std::move(bare));
  setup.FillHotspotList(Ryx::Array<Ryx::String>(std::vector<Ryx::String>{"Home"}));
  setup.FillLocaleList();
  // Without a list the index is -1, while the locale still has a usable value, EnUS, which is also
  // the one Prepare set.
  EXPECT_EQ(setup.GetSelectedHotspotIndex(), -1);
  EXPECT_EQ(setup.GetSelectedLocale(), Ryx::Locale::EnUS());
}

// The language folders present in the bundle and what the list must then hold, with texts in the
// same order as folders.
struct LocaleListCase {
  const char* name;
  std::vector<std::string> folders;
  std::vector<std::string> texts;
  int selected;
  bool collapsed;
};
void PrintTo(const LocaleListCase& c, std::ostream* os) { *os << c.name; }

class MacSetupLocaleListTest : public MacSetupTest, public ::testing::WithParamInterface<LocaleListCase> {
 protected:
  // The folders differ from case to case, so Prepare is called with the case's own and the base
  // class's single 1033 folder is not made.
  void SetUp() override { Prepare(GetParam().folders); }
};

TEST_P(MacSetupLocaleListTest, ListsEachLanguageInItsOwnLanguage) {
  const LocaleListCase& c = GetParam();
  // The language in use is set before the list is filled, because the fill chooses the selected
  // item. With folders 1033, 1034, 1036 and 1040 the item for 1036 has index 2; with 1033 alone
  // there is no match and the index is 0.
  setup.UseLocale(Ryx::Locale::FromLcid(1036));
  setup.FillLocaleList();
  wex::WEXElement* list = Element("LocaleList");
  std::vector<std::string> texts;
  for (int i = 0; i < list->childCount(); ++i) texts.push_back(Utf8(list->childAtIndex(i)->stringPropertyWithName("Text")));
  EXPECT_EQ(texts, c.texts);
  EXPECT_EQ(list->intPropertyWithName("SelectedIndex"), c.selected);
  EXPECT_EQ(list->boolPropertyWithName("Collapsed"), c.collapsed);
}

// The list is collapsed only in the case with a single language, not in the one with none. Some
// texts are split into several literals because a hex escape takes in every hex digit after it, so
// the "a" after \xB1 or \xA7 would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Locales, MacSetupLocaleListTest,
    ::testing::Values(LocaleListCase{"Four",
                                     {"1033", "1034", "1036", "1040"},
                                     {"English - United States", "espa\xC3\xB1ol - Espa\xC3\xB1"
                                                                 "a",
                                      "fran\xC3\xA7"
                                      "ais - France",
                                      "italiano - Italia"},
                                     2,
                                     false},
                      LocaleListCase{"One", {"1033"}, {"English - United States"}, 0, true},
                      LocaleListCase{"None", {}, {}, 0, false}),
    test::NameBy(&LocaleListCase::name));

TEST_F(MacSetupTest, TheSelectedLocaleIsTheChosenItemsLcid) {
  // Added after Prepare has run, so the expected two items also show that the folders are read
  // when the list is filled.
  ASSERT_TRUE(test::MakeTestFolder(Resources() + "/lcid/1034"));
  setup.FillLocaleList();
  wex::WEXElement* list = Element("LocaleList");
  ASSERT_EQ(list->childCount(), 2);
  // The item's Lcid is not the folder's name: folder 1034 gives an item with 3082, and that is the
  // value GetSelectedLocale answers with.
  EXPECT_EQ(Utf8(list->childAtIndex(1)->stringPropertyWithName("Lcid")), "3082");
  EXPECT_EQ(Utf8(list->childAtIndex(1)->valueForBinding("DropDownIndex").stringValue()), "1");
  list->setPropertyForName(Ryx::String("1"), "SelectedIndex");
  EXPECT_EQ(setup.GetSelectedLocale().Lcid(), 3082u);
  // Index 7 lies past the two items, so the answer falls back to EnUS instead of reading outside
  // the list.
  list->setPropertyForName(Ryx::String("7"), "SelectedIndex");
  EXPECT_EQ(setup.GetSelectedLocale(), Ryx::Locale::EnUS());
}

// ---- The error-details sheet

// A setup thread that is never started.
class IdleThread : public SetupThread {
 public:
  using SetupThread::SetupThread;
  // Answers false and delivers nothing, so no message from this thread can become pending.
  bool PostToMainThread(SetupMessage, void*) override { return false; }
};

struct ErrorCodeCase {
  const char* name;
  int32_t code;
  int wanType;
  const char* errorCode;
  const char* wanTypeText;
};
void PrintTo(const ErrorCodeCase& c, std::ostream* os) { *os << c.name; }

class MacSetupErrorDetailsTest : public MacSetupTest, public ::testing::WithParamInterface<ErrorCodeCase> {};

TEST_P(MacSetupErrorDetailsTest, SetsTheSheetsBindings) {
  const ErrorCodeCase& c = GetParam();
  // serialNumber is left unset, which is why the SerialNumber binding is expected to exist and be
  // empty.
  setup.SetRouterFactsSource([&] {
    ErrorDetailsRouterFacts facts;
    facts.firmwareVersion = "1.0.2";
    facts.wanIpAddress = "203.0.113.9";
    facts.wanType = c.wanType;
    return facts;
  });
  setup.ShowErrorDetailsSheet(c.code);
  EXPECT_EQ(Utf8(*setup.GetBindingValue("ErrorCode")), c.errorCode);
  EXPECT_EQ(Utf8(*setup.GetBindingValue("WanType")), c.wanTypeText);
  EXPECT_EQ(Utf8(*setup.GetBindingValue("FirmwareVersion")), "1.0.2");
  EXPECT_EQ(Utf8(*setup.GetBindingValue("WanIpAddress")), "203.0.113.9");
  EXPECT_EQ(Utf8(*setup.GetBindingValue("SerialNumber")), "");
}

// Code 0 gives an empty ErrorCode, and other codes are written as 0x and eight hex digits. The
// casts are needed because these values do not fit a positive int32_t. WAN types 0, 1 and 3 have a
// text, and 2 gives an empty one.
INSTANTIATE_TEST_SUITE_P(Codes, MacSetupErrorDetailsTest,
                         ::testing::Values(ErrorCodeCase{"Failure", static_cast<int32_t>(0x82BF0113), 0, "0x82BF0113", "dhcp"},
                                           ErrorCodeCase{"Success", 0, 1, "", "pppoe"},
                                           ErrorCodeCase{"Disconnected", static_cast<int32_t>(0x80004005), 3, "0x80004005", "disconnected"},
                                           ErrorCodeCase{"OtherWan", static_cast<int32_t>(0x80004005), 2, "0x80004005", ""}),
                         test::NameBy(&ErrorCodeCase::name));

TEST_F(MacSetupTest, TheRouterFactsAreLeftAloneWhileTheSetupThreadWorks) {
  int reads = 0;
  setup.SetRouterFactsSource([&] {
    ++reads;
    ErrorDetailsRouterFacts facts;
    facts.firmwareVersion = "1.0.2";
    return facts;
  });
  // A thread that has neither finished nor sent a message is at work.
  setup.AttachThread(std::make_shared<IdleThread>(steps, steps));
  setup.ShowErrorDetailsSheet(static_cast<int32_t>(0x80004005));
  EXPECT_EQ(reads, 0);
  // The binding is still set, only empty, so the sheet has a value for it although the source was
  // not read.
  EXPECT_EQ(Utf8(*setup.GetBindingValue("FirmwareVersion")), "");
  // With the thread released the same call reads the source, once, and the version appears.
  setup.ReleaseThread();
  setup.ShowErrorDetailsSheet(static_cast<int32_t>(0x80004005));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(Utf8(*setup.GetBindingValue("FirmwareVersion")), "1.0.2");
}

// ---- The sheets

TEST_F(MacSetupTest, TheWindowItMakesGetsTheSheetsOverIt) {
  // The markup must be in place before ConfirmBack is called. Its ids Ok and Cancel are the ones
  // the scripts click.
  ASSERT_TRUE(test::WriteFileAt(Resources() + "/lcid/1033/SetupBackPrompt.wex",
                                "<QuenDialog><Button Id=\"Cancel\" Text=\"Cancel\"/>"
                                "<Button Id=\"Ok\" Text=\"Go back\"/></QuenDialog>"));
  setup.SetWindowFactory([this](const Ryx::String&, const Ryx::String&) {
    auto made = std::make_unique<test::RecordingWindow>(kTree);
    // Repoints window at the one just made, so that the comparison with GetWizard() below, and
    // Element(), use the new window.
    window = made.get();
    return made;
  });
  setup.CreateMainWindow();
  ASSERT_EQ(setup.GetWizard(), window);
  {
    // ConfirmBack does not return until the sheet is answered, so the click is arranged
    // beforehand. The braces end each script before the next one is made.
    shell_test::SheetScript script([] { shell_test::clickInSheet("Ok"); });
    EXPECT_TRUE(setup.ConfirmBack());
  }
  {
    shell_test::SheetScript script([] { shell_test::clickInSheet("Cancel"); });
    EXPECT_FALSE(setup.ConfirmBack());
  }
  // Without its file the cancel prompt is answered as cancelled.
  setup.SetConfirmOnClose(true);
  EXPECT_FALSE(setup.ConfirmCancel());
  // The application object is shared by the whole process, so the menu is taken off before the
  // next test.
  ns::Application::sharedApplication().setMainMenu(nullptr);
}

// ---- Addresses

TEST_F(MacSetupTest, OnlyWebAndFileAddressesAreOpened) {
  std::vector<std::string> opened;
  ns::Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  // Spaces are encoded as %20 in the path and after the # alike. The next address shows that an
  // upper-case scheme is accepted and passed on unchanged.
  setup.OpenUrl("http://support.invalid/faq page.html#a b");
  setup.OpenUrl("HTTPS://support.invalid/");
  setup.OpenUrl("file:///opt/Setup/Documentation/Help/1033/FAQ.html");
  setup.OpenUrl("javascript:alert(1)");
  setup.OpenUrl("ftp://files.invalid/x");
  setup.OpenUrl("no address");
  setup.OpenFile("/opt/Setup/Legal/license notice.html", "");
  // The opener captures the local vector by reference and the workspace is shared, so it has to be
  // removed before this function returns.
  ns::Workspace::sharedWorkspace().setOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"http://support.invalid/faq%20page.html#a%20b", "HTTPS://support.invalid/",
                                              "file:///opt/Setup/Documentation/Help/1033/FAQ.html",
                                              "file:///opt/Setup/Legal/license%20notice.html"}));
  const auto lines = Log();
  EXPECT_TRUE(test::HasLogLine(lines, "Refusing to open the address 'javascript:alert(1)'."));
  EXPECT_TRUE(test::HasLogLine(lines, "Refusing to open the address 'ftp://files.invalid/x'."));
  // The refused address appears in its encoded form, so the encoding comes before the check of the
  // scheme.
  EXPECT_TRUE(test::HasLogLine(lines, "Refusing to open the address 'no%20address'."));
}

// ---- The message box

TEST_F(MacSetupTest, TheMessageBoxShowsItsTextsAsTheyAre) {
  std::vector<std::string> shown;
  // ShowMessageBox blocks in a modal run, so the block that reads and closes the alert is queued
  // before the call. Queued for the modal mode alone, it cannot run before the alert is up.
  ns::RunLoop::mainRunLoop().perform(
      [&] {
        ns::Application& application = ns::Application::sharedApplication();
        ns::Window* alert = application.modalWindow();
        if (!alert) return;
        // Held in a std::function so that it can call itself for the subviews. It collects labels
        // only, so the button's title "OK" is not among the expected texts.
        std::function<void(ns::View*)> collect = [&](ns::View* view) {
          if (auto* label = dynamic_cast<ns::Label*>(view)) shown.push_back(Utf8(label->stringValue()));
          for (const auto& child : view->subviews()) collect(child.get());
        };
        collect(alert->contentView());
        // Ends the modal run, which lets ShowMessageBox return.
        application.stopModal();
      },
      0, {ns::ModalPanelRunLoopMode});
  setup.ShowMessageBox("Report %1", "%s %n 100%", "OK");
  EXPECT_EQ(shown, (std::vector<std::string>{"Report %1", "%s %n 100%"}));
}

// ---- The daemon at start

struct DaemonCase {
  // The first fields are what the start finds: the system check's answer, administrator rights and
  // the installer's code. The others are what must follow: whether the installer was called,
  // whether the start goes on, and the result kept.
  const char* name;
  bool supported;
  bool admin;
  int code;
  bool installerCalled;
  bool answer;
  int32_t result;
};
void PrintTo(const DaemonCase& c, std::ostream* os) { *os << c.name; }

class MacSetupDaemonTest : public MacSetupTest, public ::testing::WithParamInterface<DaemonCase> {};

TEST_P(MacSetupDaemonTest, TheAuthorizationsAnswerDecidesTheStart) {
  const DaemonCase& c = GetParam();
  bool called = false;
  bool loopRan = false;
  setup.SetSystemCheck([&] { return c.supported; });
  test::ScopedAdmin admin(c.admin);
  setup.SetDaemonInstaller([&] {
    called = true;
    return c.code;
  });
  // The loop only notes that it was entered and returns at once, so RunApplication comes back with
  // 0. When the start is refused the loop is not entered and the exit code is 1.
  setup.SetEventLoop(
      [&] {
        loopRan = true;
        return 0;
      },
      [] {});
  EXPECT_EQ(setup.RunApplication(), c.answer ? 0 : 1);
  EXPECT_EQ(loopRan, c.answer);
  EXPECT_EQ(called, c.installerCalled);
  EXPECT_EQ(setup.GetInitializationResult(), c.result);
  // Holds for every case, even for installer code 0, because no daemon answers in the test.
  EXPECT_FALSE(setup.GetDaemonClient().IsInstalled());
}

constexpr int32_t kNotElevated = static_cast<int32_t>(0x82BF0101);

// Only code 181 stops the start. Code 573, a missing administrator and an unsupported system let
// it go on with kNotElevated as the result, and in the last two the installer is not called at
// all.
INSTANTIATE_TEST_SUITE_P(
    Codes, MacSetupDaemonTest,
    ::testing::Values(DaemonCase{"Installed", true, true, 0, true, true, 0},
                      // Found installed, but nothing answers there: not ours to remove.
                      DaemonCase{"AlreadyInstalledSilent", true, true, 177, true, true, 0},
                      DaemonCase{"Refused", true, true, 181, true, false, static_cast<int32_t>(0x80004004)},
                      DaemonCase{"Failed", true, true, 573, true, true, kNotElevated},
                      DaemonCase{"NoAdministrator", true, false, 0, false, true, kNotElevated},
                      DaemonCase{"UnsupportedSystem", false, true, 0, false, true, kNotElevated}),
    test::NameBy(&DaemonCase::name));

}  // namespace
