// The screen walk over a small description file: the navigation index and
// the string table, and each state's loading rules: the pane shown, settings
// in their order and places, the names it ignores, sub-items into containers,
// into the content panel and as a sheet, and names with quotes.

#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "lib/public/WEXElement.h"
#include "lib/public/WEXInitialize.h"
#include "port/appkit/AssertionHandler.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/View.h"
#include "tests/Darwin/Source/screenwalk/ShowAllFixture.h"

namespace {

using Ryx::String;

using screenwalk_test::ShowAllTest;
using screenwalk_test::utf8;

// ---- The index and the string table

TEST_F(ShowAllTest, TheIndexListsEveryStateAnItemWithoutStatesByItsNameAndALaterItemReplacesAnEarlier) {
  std::vector<std::string> items;
  // Pages, Bare, Twice is not alphabetical order, so a dictionary that sorted its items would fail
  // here.
  for (const auto& [item, states] : controller->pagesDictionary()) items.push_back(utf8(item));
  EXPECT_EQ(items, (std::vector<std::string>{"Pages", "Bare", "Twice"}));
  auto states = [&](const char* item) {
    std::vector<std::string> names;
    for (const String& state : controller->statesOfItem(item)) names.push_back(utf8(state));
    return names;
  };
  EXPECT_EQ(states("Pages"), (std::vector<std::string>{"First", "Empty", "TwoPages", "MadeVisible", "HiddenNotShown",
                                                       "Ignored", "Values", "Sub", "Panes", "NoContainer", "Sheet",
                                                       "TallSheet", "MissingFile", "Bob's \"page\""}));
  // An item without states is listed with its own name as its single state, so it can be loaded
  // like any other.
  EXPECT_EQ(states("Bare"), std::vector<std::string>{"Bare"});
  // The later item replaces the earlier one whole. Were the two merged, the list would hold more
  // than "B".
  EXPECT_EQ(states("Twice"), std::vector<std::string>{"B"});
}

TEST_F(ShowAllTest, AStateWithoutContentAndOneWithTwoPagesAreLoggedWhenTheIndexIsBuilt) {
  // These lines come from the controller built by the fixture. The test must not call load()
  // first, because that empties the log.
  EXPECT_TRUE(logged("Node found in xml for ShowAllScreens with no apparent content.  ShowAllScreensController may "
                     "need to be updated. State name - Empty"));
  EXPECT_TRUE(logged("Node found in xml for ShowAllScreens with multiple SetPage nodes. Set name - TwoPages"));
  // Nothing else in the file is without content.
  EXPECT_EQ(std::count_if(application.log.begin(), application.log.end(),
                          [](const std::string& line) { return line.find("no apparent content") != std::string::npos; }),
            1);
}

TEST_F(ShowAllTest, StringTableEntriesNeedANameAndATextAndAnEmptyNameIsReportedButKept) {
  // The text is looked up in the application's strings, which is how both entries come to read
  // "Hello there". The entry named Missing is dropped rather than kept with an empty text.
  const auto& entries = controller->stringTableEntries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(utf8(entries.at("Greeting")), "Hello there");
  EXPECT_EQ(utf8(entries.at("")), "Hello there");
  EXPECT_EQ(entries.count("Missing"), 0u);
}

TEST_F(ShowAllTest, TheEmptyStringTableNameIsReportedOnceAtConstruction) {
  // The fixture's own controller has already reported the same entry. Both records are emptied so
  // that the exact comparison below counts only what the second controller does.
  application.log.clear();
  assertions.failures.clear();
  TovelConnectShowAllScreensController again(application, String::FromUtf8(application.files["ShowAll.xml"].c_str()), {});
  EXPECT_EQ(assertionMessages(), std::vector<std::string>{"StringTableEntry has no name!"});
}

// ---- Showing a state

TEST_F(ShowAllTest, AStateShowsItsPageWithTheTitleOfItemAndStateAndSettingsFromEveryLevel) {
  load("Pages", "First");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "FirstPage");
  EXPECT_EQ(utf8(root()->stringValueForProperty("Title")), "Test: Pages / First");
  EXPECT_TRUE(root()->boolValueForProperty("CanClose"));
  // FromRoot is set at the file's root and FromItem on the item; both reach the wizard's root
  // element along with the state's own settings.
  EXPECT_EQ(binding(root(), "FromRoot"), "root");
  EXPECT_EQ(binding(root(), "FromItem"), "item");
  EXPECT_EQ(utf8(controller->currentItem()), "Pages");
  EXPECT_EQ(utf8(controller->currentState()), "First");
  EXPECT_TRUE(assertions.failures.empty());
  // The streamed part of an EXPECT runs only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(application.log.empty()) << application.log.front();
}

TEST_F(ShowAllTest, AVisibleSettingOnAPaneOverridesTheSetPageAndOtherVisibleSettingsDoNot) {
  load("Pages", "MadeVisible");
  EXPECT_EQ(utf8(controller->currentPage()), "SecondPage");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "SecondPage");
  // The previous load left SecondPage showing, so FirstPage here also proves that the choice of
  // page is made anew for each state.
  load("Pages", "HiddenNotShown");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "FirstPage");
}

TEST_F(ShowAllTest, TheFirstOfTwoPagesIsShownAndTheRepeatIsLogged) {
  load("Pages", "TwoPages");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "FirstPage");
  // The same state was already logged when the index was built, with another text. load() emptied
  // the log, so this line comes from showing the state.
  EXPECT_TRUE(logged("Multiple matches for navigated xpath './SetPage/@PageId'"));
}

TEST_F(ShowAllTest, PopupLayerAndIsPopupShowingAreLeftToTheReset) {
  load("Pages", "Ignored");
  // These are the values of a wizard without a sheet. In the sheet test further down, PopupLayer
  // is no longer collapsed.
  EXPECT_TRUE(find("PopupLayer")->boolValueForProperty("Collapsed"));
  EXPECT_EQ(binding(root(), "IsPopupShowing"), "false");
  EXPECT_FALSE(find("MainLayer")->boolValueForProperty("Disabled"));
}

TEST_F(ShowAllTest, ExpressionValuesAreTakenAsTextAndAMissingOneRemovesTheBinding) {
  // The binding gets a value first, so the "(nil)" below shows that the value did not survive the
  // load.
  root()->setValueForBinding(wex::Value("before"), "Lost");
  load("Pages", "Values");
  EXPECT_EQ(binding(root(), "Count"), "007");  // a number kept as written
  EXPECT_EQ(binding(root(), "Ratio"), "1.50");
  EXPECT_EQ(binding(root(), "Flag"), "true");
  // An empty value is still a value: this binding exists and holds empty text, unlike Lost below.
  EXPECT_EQ(binding(root(), "Empty"), "");
  EXPECT_EQ(binding(root(), "Text"), "Hello there");
  EXPECT_EQ(binding(root(), "Lost"), "(nil)");
  // The two problems are reported differently. An expression without a value raises an assertion,
  // while a setting whose target element is not found only leaves a log line. Neither stops the
  // remaining settings.
  EXPECT_EQ(assertionMessages(), std::vector<std::string>{"Value not found for expression: 'Lost'"});
  EXPECT_TRUE(logged("Target element could not be found: 'Nowhere'"));
}

TEST_F(ShowAllTest, TheBindingsOfOneStateDoNotReachTheNext) {
  load("Pages", "Values");
  load("Pages", "First");
  // Count was "007" after the first load. FromItem is there again because both states belong to
  // the same item, whose settings are applied with each of them.
  EXPECT_EQ(binding(root(), "Count"), "(nil)");
  EXPECT_EQ(binding(root(), "FromItem"), "item");
}

TEST_F(ShowAllTest, ForcedBindingsAreSetOnEveryTreeLoadedAfter) {
  // The fake application answers LeftToRight here, so the forced value has to win over it. It must
  // reach the sheet as well, which has an element tree of its own.
  controller->forceValueForBinding("RightToLeft", "LayoutDirection");
  load("Pages", "First");
  EXPECT_EQ(binding(root(), "LayoutDirection"), "RightToLeft");
  load("Pages", "Sheet");
  ASSERT_NE(controller->cachedSheet(), nullptr);
  EXPECT_EQ(binding(controller->cachedSheet()->rootElement(), "LayoutDirection"), "RightToLeft");
}

TEST_F(ShowAllTest, NamesWithQuotesAreFoundAsNamed) {
  // The name holds both kinds of quotation mark, and an XPath 1.0 string literal can't contain its
  // own delimiter. No single literal could carry this name, so it has to be found by comparison.
  load("Pages", "Bob's \"page\"");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "SecondPage");
  EXPECT_TRUE(application.log.empty()) << application.log.front();
}

TEST_F(ShowAllTest, AnUnknownItemIsLoggedAndTheShownStateStays) {
  load("Pages", "First");
  // The lookup fails before anything is torn down, so the item and the pane of the earlier load
  // are still there afterwards.
  load("Nope", "First");
  EXPECT_TRUE(logged("No matches for navigated xpath '//Item[@Name='Nope']'"));
  EXPECT_TRUE(logged("The screen walk has no item 'Nope'."));
  EXPECT_EQ(utf8(controller->currentItem()), "Pages");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "FirstPage");
}

TEST_F(ShowAllTest, AnItemWithoutStatesLoadsItsFileAndShowsNoPane) {
  load("Bare", "Bare");
  // A missing state is milder than a missing item: it is logged, but the item's file is still
  // loaded. FirstPage therefore exists in the tree although no pane has been chosen.
  EXPECT_TRUE(logged("No matches for navigated xpath '//Item[@Name='Bare']/State[@Name='Bare']'"));
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "");
  EXPECT_NE(find("FirstPage"), nullptr);
}

// ---- Sub-items

TEST_F(ShowAllTest, ASubItemGoesIntoItsContainerAndItsOwnStatesSubItemsIntoIt) {
  load("Pages", "Sub");
  // The nesting is two deep: Piece goes into the wizard's Slot, and Leaf, named by a state of that
  // sub-item, goes into Inner. Each pointer is asserted before it is used.
  wex::WEXElement* piece = find("Slot")->childAtIndex(0);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(utf8(piece->elementId()), "Piece");
  ASSERT_NE(find("Inner")->childAtIndex(0), nullptr);
  EXPECT_EQ(utf8(find("Inner")->childAtIndex(0)->elementId()), "Leaf");
  // The sub-item's settings and its state's go to the wizard's root.
  EXPECT_EQ(binding(root(), "FromSubItem"), "sub");
  EXPECT_EQ(binding(root(), "FromSubState"), "deep");
  EXPECT_TRUE(assertions.failures.empty());
}

TEST_F(ShowAllTest, AnOverlapPanelSubItemGivesItsChildrenToTheContentPanel) {
  load("Pages", "Panes");
  // The child at index 2 is the pane itself, not a panel wrapped around it. Being a direct child
  // of the content panel is also what lets it be shown as the current pane below.
  EXPECT_EQ(utf8(controller->wizard().contentPanel()->childAtIndex(2)->elementId()), "ThirdPage");
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "ThirdPage");
}

TEST_F(ShowAllTest, AMissingContainerIsReported) {
  load("Pages", "NoContainer");
  EXPECT_EQ(assertionMessages(), std::vector<std::string>{"Could not find container element NoSuchSlot"});
  // The sub-item is not placed anywhere else when its container is missing.
  EXPECT_EQ(find("Leaf"), nullptr);
}

TEST_F(ShowAllTest, APopupContainerSubItemIsASheetLaidOutOverTheDisabledWizard) {
  load("Pages", "Sheet");
  // The controller owns the sheet and drops it when another state is loaded. This pointer and the
  // root taken from it must not be used after the load of "First" below.
  TovelConnectSheet* sheet = controller->cachedSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(controller->isSheetShown());
  wex::WEXElement* sheetRoot = sheet->rootElement();
  EXPECT_NE(sheetRoot->findElementWithId("Question"), nullptr);
  EXPECT_EQ(binding(sheetRoot, "LayoutDirection"), "LeftToRight");
  // The sheet has a tree of its own, so bindings are set on both: the sheet state's value is found
  // here and on the wizard's root, and the file's root setting reaches the sheet too.
  EXPECT_EQ(binding(sheetRoot, "FromSheetState"), "sheet");
  EXPECT_EQ(binding(root(), "FromSheetState"), "sheet");
  EXPECT_EQ(binding(sheetRoot, "FromRoot"), "root");
  EXPECT_FALSE(find("PopupLayer")->boolValueForProperty("Collapsed"));
  EXPECT_TRUE(root()->boolValueForProperty("Disabled"));
  // The sheet has a size as soon as the load returns; the test runs no event loop in between.
  EXPECT_GT(sheetRoot->view()->frame().size.width, 0);
  EXPECT_EQ(utf8(controller->wizard().currentPaneId()), "SecondPage");
  // The next state has no sheet, and the wizard is enabled again.
  load("Pages", "First");
  EXPECT_EQ(controller->cachedSheet(), nullptr);
  EXPECT_FALSE(root()->boolValueForProperty("Disabled"));
  EXPECT_TRUE(find("PopupLayer")->boolValueForProperty("Collapsed"));
}

TEST_F(ShowAllTest, ARightToLeftLanguageLaysTheSheetOutRightToLeft) {
  // The flag can be set after the controller was built because the fake application reads it at
  // each request, and the sheet's tree is made during the load.
  application.rightToLeft = true;
  load("Pages", "Sheet");
  ASSERT_NE(controller->cachedSheet(), nullptr);
  EXPECT_EQ(binding(controller->cachedSheet()->rootElement(), "LayoutDirection"), "RightToLeft");
}

TEST_F(ShowAllTest, AHitOrACloseHidesTheSheet) {
  load("Pages", "Sheet");
  controller->controlHit(nullptr);
  EXPECT_FALSE(controller->isSheetShown());
  EXPECT_FALSE(root()->boolValueForProperty("Disabled"));
  EXPECT_TRUE(controller->windowElementShouldClose(root()));
  // The cached sheet is checked only after the close. The test leaves open whether a hit alone
  // drops it or just hides it.
  EXPECT_EQ(controller->cachedSheet(), nullptr);
}

// ---- Pseudo-localization through the parser

TEST_F(ShowAllTest, PseudoLocalizationStretchesCharacterDataAndReloadsTheShownState) {
  load("Pages", "First");
  EXPECT_EQ(utf8(find("Greeting")->text()), "Hello");
  // The shown state is loaded again by this call, so elements must be looked up anew afterwards
  // and pointers taken before it not kept.
  controller->setPseudoLocalized(PseudoLocalizer::Double);
  EXPECT_EQ(controller->pseudoLocalized(), 4);
  // One sign is added for each letter: "Hello" has 5 and becomes 10 characters long. In the sheet
  // below, the 4 letters of "Sure?" give 4 signs, placed before the question mark.
  EXPECT_EQ(utf8(find("Greeting")->text()), "Hello#####");
  // A Text attribute is kept as written.
  EXPECT_EQ(utf8(find("Named")->stringValueForProperty("Text")), "Hello");
  // The setting stays on for later loads and applies to a sheet's file as well as the wizard's.
  load("Pages", "Sheet");
  EXPECT_EQ(utf8(controller->cachedSheet()->rootElement()->findElementWithId("Question")->text()), "Sure####?");
}

// ---- Names compared, never pasted into a path

struct NameCase {
  // One row: the test's own name, the text searched for, and the Key attribute that tells which
  // item was found.
  const char* name;
  const char* text;
  const char* key;  // of the one item found; empty when none is
};

class ItemNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ItemNames, AreFoundAsNamedWhateverQuotesOrPathSignsTheyHold) {
  const ShowAllDocument document(String(SCREENWALK_FIXTURE "/Names.xml"), {});
  ASSERT_NE(document.root(), nullptr);
  const ShowAllDocument::Nodes found = document.descendants("Item", "Name", String::FromUtf8(GetParam().text));
  // For names no item has, the search must come back with nothing at all, not with a nearest
  // match.
  if (*GetParam().key == 0) {
    EXPECT_TRUE(found.empty());
    return;
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(utf8(found.front()->attribute("Key")), GetParam().key);
}

// The AlwaysTrueShape row shows what comparison prevents. Pasted between apostrophes, its text
// would make the condition @Name='x' or '1'='1', which holds for all items, whereas compared as a
// name it matches none. The Brackets row does the same for signs that have a meaning in a path.
INSTANTIATE_TEST_SUITE_P(Cases, ItemNames,
                         ::testing::Values(NameCase{"Plain", "First", "plain"},
                                           NameCase{"Empty", "", "empty"},
                                           NameCase{"Apostrophe", "Bob's", "apostrophe"},
                                           NameCase{"DoubleQuote", "say \"hi\"", "double"},
                                           NameCase{"Both", "Bob's \"x\"", "both"},
                                           NameCase{"Brackets", "a]/b[@c", "brackets"},
                                           NameCase{"AtAnyDepth", "Nested", "nested"},
                                           NameCase{"AlwaysTrueShape", "x' or '1'='1", ""},
                                           NameCase{"Unknown", "Nope", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShowAllDocumentFile, AMalformedOrMissingFileIsNoDocument) {
  // The constructor reports neither case by itself. A null root is the only sign, so users of a
  // document must test root() before walking it.
  EXPECT_EQ(ShowAllDocument(String(SCREENWALK_FIXTURE "/Pages.wex.missing"), {}).root(), nullptr);
  EXPECT_EQ(ShowAllDocument(String(SCREENWALK_FIXTURE "/Broken.xml"), {}).root(), nullptr);
}

}  // namespace
