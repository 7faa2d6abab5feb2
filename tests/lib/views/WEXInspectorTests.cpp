// The debugging inspector over a page in an offscreen window, driven by the
// event injector: its four sections, "Display All" and editing a property,
// going up and down the tree through its tables, picking under the mouse
// (hidden and collapsed elements never, a registered sheet's tree when a sheet
// is up), the box around the inspected element, and its place beside the
// inspected window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/elements/WEXEdit.h"
#include "lib/util/WEXParserImp.h"
#include "lib/util/WEXPropertyParser.h"
#include "lib/views/WEXInspector.h"
#include "port/appkit/EventInjector.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::WEXBaseElement;
using wex::WEXInspector;
using Rows = std::vector<std::pair<std::string, std::string>>;

// The page most tests inspect: Page holds Row and Secret, and Row holds Swatch, Hidden and Folded.
// Swatch has equal minimum and maximum sizes, so it is exactly 40 x 30 and its coordinates can be
// checked. Hidden has a child of its own, so that picking can be tried on an element that is
// invisible only through its parent. The tests look elements up by these Ids.
const char kPage[] = R"(<VerticalPanel Id="Page" PaddingBetweenChildren="4">
  <HorizontalPanel Id="Row">
    <ColoredBlock Id="Swatch" MinWidth="40" MinHeight="30" MaxWidth="40" MaxHeight="30" BackgroundColor="#336699"/>
    <VerticalPanel Id="Hidden" MaxWidth="40" MaxHeight="30" Visible="false">
      <ColoredBlock Id="InsideHidden" MaxWidth="20" MaxHeight="20"/>
    </VerticalPanel>
    <ColoredBlock Id="Folded" MinWidth="40" MinHeight="30" Collapsed="true"/>
  </HorizontalPanel>
  <PasswordEdit Id="Secret" MinWidth="120"/>
</VerticalPanel>)";

class Inspector : public ::testing::Test {
 protected:
  // The window is moved away from the screen's origin so that window and screen coordinates
  // differ, which the pointer and placement tests depend on. The page's view goes into the window
  // before the layout, and the inspector comes last because it is attached to both the finished
  // tree and the window.
  Inspector() : parser(ns::make<wex::WEXParserImp>(&host)), stage(400, 300) {
    stage.window()->setFrame(ns::MakeRect(50, 60, 400, 300), false);
    root = load(kPage);
    stage.content()->addSubview(root->view());
    root->updateLayoutAll();
    inspector = WEXInspector::inspectorWithWEXAttachedTo(root.get(), stage.window());
  }
  // The inspector goes first, while the element it inspects and the window holding its box still
  // exist. Then every loaded tree takes its view out of its parent, before the members, and with
  // them the stage and the trees, are destroyed.
  ~Inspector() override {
    inspector = nullptr;
    for (const auto& tree : trees) tree->removeViewFromParent();
  }

  // The markup must have a WEXBaseElement at its root. The tree is laid out at once, even before
  // it has a window, and is also kept in trees so that the destructor can detach its view,
  // whichever test loaded it.
  ns::Ref<WEXBaseElement> load(const char* markup) {
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(markup, static_cast<int>(std::strlen(markup)));
    ns::Ref<WEXBaseElement> tree(dynamic_cast<WEXBaseElement*>(element.get()));
    tree->updateLayoutAll();
    trees.push_back(tree);
    return tree;
  }
  // Searches the page only. Trees that a test loads itself are searched through their own root.
  wex::WEXElement* element(const char* id) { return root->findElementWithId(id); }
  // Copies the rows as UTF-8 pairs of name and value, so they compare with plain literals. The
  // result is a snapshot: a test can keep the rows from before a click and compare them with those
  // after it.
  Rows rows(WEXInspector::Section section) {
    Rows out;
    for (const auto& [name, value] : inspector->rowsOfSection(section)) out.emplace_back(Utf8(name), Utf8(value));
    return out;
  }
  static std::string Utf8(const Ryx::String& text) { return wex_test::Utf8(text); }
  ns::Window* panel() const { return inspector->window(); }
  // A row's middle in the inspector window.
  ns::Point rowPoint(WEXInspector::Section section, int row, int column) {
    // The cell is in the table's own coordinates and does not change with scrolling, but its place
    // in the window does. So the row is scrolled into view first and converted afterwards; in the
    // other order a click on a row far down would miss it.
    ns::TableView* table = inspector->tableOfSection(section);
    const ns::Rect cell = table->frameOfCellAtColumnRow(column, row);
    table->scrollRectToVisible(cell);
    return table->convertPointToView({cell.midX(), cell.midY()}, nullptr);
  }
  void clickRow(WEXInspector::Section section, int row) { ns::EventInjector(panel()).click(rowPoint(section, row, 0)); }
  // Moves the pointer, as seen from the inspector, over the middle of an element.
  void hover(wex::WEXElement* target) {
    // The events go to the inspector's window although the target lies in another one. The middle
    // is taken to the target's window, then to the screen by adding that window's origin, then to
    // the panel by subtracting the panel's. With the windows at x = 50 and x = 450, a point at x =
    // 20 becomes 20 + 50 - 450 = -380, left of the panel. The target's view must be in a window.
    ns::View* view = target->view();
    const ns::Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
    const ns::Rect from = view->window()->frame(), to = panel()->frame();
    ns::EventInjector(panel()).moveTo({inWindow.midX() + from.minX() - to.minX(), inWindow.midY() + from.minY() - to.minY()});
  }

  // Members are built in this order and destroyed in reverse. The fake layout is therefore in
  // place before any text is measured, the recorder before anything can report, and host, whose
  // address the parser is given, outlives the parser.
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RecordingAssertionHandler reports;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  wex_test::OffscreenStage stage;
  ns::Ref<WEXBaseElement> root;
  std::vector<ns::Ref<WEXBaseElement>> trees;
  ns::Ref<WEXInspector> inspector;
};

TEST(InspectorNaturalOrder, ComparesDigitRunsByValueAndLettersWithoutCase) {
  // Digit runs count as numbers: 10 comes after 9 although the character 1 sorts before 9, and 007
  // equals 7. In x9y and x10a the numbers decide before the last letters are reached. When one
  // text is the start of the other, the shorter comes first.
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {{"2 - Text", "10 - Text", -1}, {"10 - Text", "9 - Text", 1}, {"item007", "item7", 0},
               {"Alpha", "alpha", 0},         {"Bravo", "alpha", 1},        {"Row", "Row1", -1},
               {"x9y", "x10a", -1},           {"", "a", -1}};
  for (const auto& c : cases) {
    const int got = WEXInspector::compareNatural(c.a, c.b);
    // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
  }
}

TEST_F(Inspector, TheSectionsDescribeTheInspectedElement) {
  inspector->setInspectedElement(element("Swatch"));
  EXPECT_EQ(Utf8(inspector->headerTitleOfSection(WEXInspector::Identifiers)), "(ColoredBlock) Swatch");
  // The number in front is the count of steps up the tree: 1 is the parent, 2 the grandparent.
  EXPECT_EQ(rows(WEXInspector::Identifiers), (Rows{{"1 - HorizontalPanel", "Row"}, {"2 - VerticalPanel", "Page"}}));
  EXPECT_TRUE(rows(WEXInspector::Children).empty());
  const Rows coordinates = rows(WEXInspector::Coordinates);
  ASSERT_EQ(coordinates.size(), 2u);
  EXPECT_EQ(coordinates[0].first, "Content Local");
  // Only the size is checked, which the page fixes at 40 x 30; the position in front of it depends
  // on the layout.
  EXPECT_NE(coordinates[0].second.find("  [40.00, 30.00]"), std::string::npos) << coordinates[0].second;
  EXPECT_EQ(coordinates[1].first, "Content Window");
  // The loaded properties only, each with its value, in natural order.
  const Rows properties = rows(WEXInspector::Properties);
  EXPECT_TRUE(std::is_sorted(properties.begin(), properties.end(), [](const auto& a, const auto& b) {
    return WEXInspector::compareNatural(Ryx::String(a.first.c_str()), Ryx::String(b.first.c_str())) < 0;
  }));
  EXPECT_NE(std::find(properties.begin(), properties.end(), std::pair<std::string, std::string>{"Id", "Swatch"}),
            properties.end());
  // Fewer rows than there are known properties shows that the ones not loaded are left out.
  EXPECT_LT(properties.size(), wex::WEXPropertyParser::propertyTypeTable().size());
  EXPECT_TRUE(reports.messages().empty());
}

TEST_F(Inspector, DisplayAllListsEveryPropertyBlankWhenNotLoadedAndAnEditSetsExactlyThatRow) {
  wex::WEXElement* swatch = element("Swatch");
  inspector->setInspectedElement(swatch);
  const Rows loaded = rows(WEXInspector::Properties);
  // The loaded rows were copied before this click, so they can tell below which of the full list's
  // rows have to be blank.
  ns::EventInjector(panel()).clickView(inspector->showAllButton());
  ASSERT_EQ(inspector->showAllButton()->state(), ns::OnState);
  const Rows all = rows(WEXInspector::Properties);
  ASSERT_EQ(all.size(), wex::WEXPropertyParser::propertyTypeTable().size());
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_LE(WEXInspector::compareNatural(all[i - 1].first.c_str(), all[i].first.c_str()), 0) << all[i].first;
  // Counted so that the check in the loop cannot pass merely because every property happened to be
  // loaded.
  int blank = 0;
  for (const auto& [name, value] : all) {
    const bool isLoaded = std::any_of(loaded.begin(), loaded.end(), [&](const auto& row) { return row.first == name; });
    if (!isLoaded) {
      EXPECT_EQ(value, "") << name;
      ++blank;
    }
  }
  EXPECT_GT(blank, 0);

  // Edit a row that was not loaded through the table, as a developer would.
  const auto tooltip = std::find_if(all.begin(), all.end(), [](const auto& row) { return row.first == "ToolTipText"; });
  ASSERT_NE(tooltip, all.end());
  // The index in the copied list is also the table's row number, because the list was read while
  // all properties were shown and in the table's order.
  const int row = static_cast<int>(tooltip - all.begin());
  ns::EventInjector input(panel());
  // Column 0 holds the name and column 1 the value, so the double click opens the value for
  // editing.
  input.doubleClick(rowPoint(WEXInspector::Properties, row, 1));
  ns::TableView* table = inspector->tableOfSection(WEXInspector::Properties);
  ASSERT_TRUE(table->isEditing());
  input.typeText("Pick me");
  input.pressReturn();
  EXPECT_FALSE(table->isEditing());
  EXPECT_EQ(Utf8(swatch->stringValueForProperty("ToolTipText")), "Pick me");
  EXPECT_EQ(rows(WEXInspector::Properties)[row], (std::pair<std::string, std::string>{"ToolTipText", "Pick me"}));
  // Its neighbours were left as they were.
  EXPECT_EQ(Utf8(swatch->stringValueForProperty(all[row - 1].first.c_str())), all[row - 1].second);
  EXPECT_EQ(Utf8(swatch->stringValueForProperty("Id")), "Swatch");
  // The other tables cannot be edited.
  ns::TableView* identifiers = inspector->tableOfSection(WEXInspector::Identifiers);
  // Calls the data source directly, without an editing session. Row 0 here stands for Swatch's
  // parent, whose Id is then checked to be unchanged. The comparison with a single message also
  // proves that nothing earlier in this test was reported.
  inspector->tableViewSetObjectValueForTableColumnRow(identifiers, "Other", identifiers->tableColumns()[1].get(), 0);
  EXPECT_EQ(reports.messages(), std::vector<std::string>{"Can only edit properties!"});
  EXPECT_EQ(Utf8(root->findElementWithId("Row")->elementId()), "Row");
}

TEST_F(Inspector, MisuseIsReportedAndAnswersNeutrally) {
  ns::TableView* table = inspector->tableOfSection(WEXInspector::Properties);
  // Nothing is inspected yet, so there is no element to receive the value. The call must report
  // that and return; it gives the first of the four messages, which are recorded in the order of
  // the calls.
  inspector->tableViewSetObjectValueForTableColumnRow(table, "x", table->tableColumns()[1].get(), 0);
  // A table that is none of the four, and a column that is neither.
  ns::Ref<ns::TableView> stranger = ns::make<ns::TableView>();
  ns::Ref<ns::TableColumn> column = ns::make<ns::TableColumn>("Name");
  EXPECT_EQ(inspector->numberOfRowsInTableView(stranger.get()), 0);
  EXPECT_EQ(Utf8(inspector->tableViewObjectValueForTableColumnRow(stranger.get(), column.get(), 0)), "");
  inspector->setInspectedElement(element("Swatch"));
  ns::Ref<ns::TableColumn> other = ns::make<ns::TableColumn>("Other");
  EXPECT_EQ(Utf8(inspector->tableViewObjectValueForTableColumnRow(table, other.get(), 0)), "");
  const std::vector<std::string> messages = reports.messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0], "Editing a nil element");
  EXPECT_EQ(messages[1], "Unhandled section in numberOfRowsInTableView");
  // rfind from position 0 tests for a prefix. The address after 0x differs from run to run, so it
  // is left out of the comparison.
  EXPECT_EQ(messages[2].rfind("Unhandled section in objectValueForTableColumn 0x", 0), 0u) << messages[2];
  EXPECT_EQ(messages[3], "Unhandled column in objectValueForTableColumn");
  EXPECT_EQ(Utf8(reports.reports()[0].source), "lib/views/WEXInspector");
}

TEST_F(Inspector, ChildrenOneToTwelveComeInNumericOrderAndASelectedRowInspectsThatChild) {
  std::string markup = "<VerticalPanel Id=\"Twelve\">";
  for (int i = 1; i <= 12; ++i)
    markup += "<ColoredBlock Id=\"Block" + std::to_string(i) + "\" MinWidth=\"4\" MinHeight=\"4\"/>";
  markup += "</VerticalPanel>";
  ns::Ref<WEXBaseElement> twelve = load(markup.c_str());
  // The fixture attached the inspector to the page, so it is given the new tree before an element
  // of that tree is inspected.
  inspector->setWEX(twelve.get());
  inspector->setInspectedElement(twelve.get());
  const Rows children = rows(WEXInspector::Children);
  ASSERT_EQ(children.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(children[i].first, std::to_string(i + 1) + " - ColoredBlock");
    EXPECT_EQ(children[i].second, "Block" + std::to_string(i + 1));
  }
  // Row 9 is the tenth child only under numeric order. Sorted as plain text the rows would run 1,
  // 10, 11, 12, 2 and so on, and row 9 would be Block7.
  clickRow(WEXInspector::Children, 9);
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Block10");
  EXPECT_EQ(inspector->tableOfSection(WEXInspector::Children)->selectedRow(), -1);  // cleared after use
}

TEST_F(Inspector, IdentifierRowsZeroAndOneGiveParentAndGrandparentAndARowAboveTheRootNothing) {
  inspector->setInspectedElement(element("Swatch"));
  clickRow(WEXInspector::Identifiers, 0);
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Row");
  // The first click moved the inspection to Row, so Swatch is set again; otherwise row 1 would be
  // counted from Row.
  inspector->setInspectedElement(element("Swatch"));
  clickRow(WEXInspector::Identifiers, 1);
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Page");
  // The root has no ancestors to go up to.
  inspector->setInspectedElement(root.get());
  EXPECT_TRUE(rows(WEXInspector::Identifiers).empty());
  EXPECT_EQ(Utf8(inspector->headerTitleOfSection(WEXInspector::Identifiers)), "(VerticalPanel) Page");
}

TEST_F(Inspector, PickingUnderTheMouseSkipsHiddenAndCollapsedElements) {
  EXPECT_EQ(inspector->inspectedElement(), nullptr);
  hover(element("Swatch"));
  EXPECT_EQ(inspector->inspectedElement(), nullptr) << "picking is off at start";
  ns::EventInjector(panel()).clickView(inspector->inspectButton());
  ASSERT_TRUE(inspector->isInspecting());
  EXPECT_EQ(Utf8(panel()->title()), "Inspecting Under Cursor");
  hover(element("Swatch"));
  ASSERT_NE(inspector->inspectedElement(), nullptr);
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Swatch");
  // Over the hidden block (and its child) the row itself is picked.
  for (const char* id : {"Hidden", "InsideHidden"}) {
    // Cleared before each move, so that a pick found afterwards can only come from this hover and
    // not from the previous one.
    inspector->setInspectedElement(nullptr);
    hover(element(id));
    ASSERT_NE(inspector->inspectedElement(), nullptr) << id;
    EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Row") << id;
  }
  // A block collapsed since the last layout is passed over too.
  inspector->setInspectedElement(nullptr);
  // The value comes first and the property's name second. No layout follows, so the view still has
  // its old frame and hover still aims at the old place; the pick has to go by the property, not
  // by the geometry.
  element("Swatch")->setValueForProperty("true", "Collapsed");
  hover(element("Swatch"));
  ASSERT_NE(inspector->inspectedElement(), nullptr);
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Row");
  inspector->toggleInspecting();
  EXPECT_EQ(Utf8(panel()->title()), "Observing element");
  // With picking off the pointer may cross another element without effect, so the inspector stays
  // on Row.
  hover(element("Secret"));
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Row");
}

TEST_F(Inspector, ARegisteredSheetsTreeIsPickedWhileTheSheetIsUp) {
  ns::Ref<WEXBaseElement> sheetTree = load(R"(<VerticalPanel Id="SheetRoot">
    <ColoredBlock Id="SheetBlock" MinWidth="60" MinHeight="40"/></VerticalPanel>)");
  ns::Ref<ns::Panel> sheet = ns::make<ns::Panel>(ns::MakeRect(120, 200, 200, 100), ns::BorderlessWindowMask);
  sheet->contentView()->addSubview(sheetTree->view());
  sheetTree->updateLayoutAll();
  sheet->orderFront();
  // The sheet is linked by hand in both directions: the window knows its attached sheet and the
  // sheet its parent. The tree is then registered, so that the inspector can find the elements
  // belonging to the sheet's window.
  stage.window()->setAttachedSheet(sheet.get());
  sheet->setSheetParent(stage.window());
  WEXInspector::addWEX(sheetTree.get());
  inspector->toggleInspecting();
  hover(sheetTree->findElementWithId("SheetBlock"));
  ASSERT_NE(inspector->inspectedElement(), nullptr);
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "SheetBlock");
  // The box goes into the sheet's window, and leaves the main one.
  ASSERT_NE(inspector->fakeBorder(), nullptr);
  EXPECT_EQ(inspector->fakeBorder()->window(), sheet.get());

  // With the sheet gone the page's tree is followed again.
  stage.window()->setAttachedSheet(nullptr);
  inspector->setInspectedElement(nullptr);
  hover(element("Swatch"));
  EXPECT_EQ(Utf8(inspector->inspectedElement()->elementId()), "Swatch");
  EXPECT_EQ(inspector->fakeBorder()->window(), stage.window());
  // The registered trees are kept for the class and not for one inspector, so an entry left here
  // would still be there in later tests. It is taken out while the tree still exists, and the list
  // is checked to be empty.
  WEXInspector::removeWEX(sheetTree.get());
  EXPECT_TRUE(WEXInspector::wexEnumerator().empty());
  sheet->close();
}

TEST_F(Inspector, TheBoxMarksTheElementAndLeavesWithTheInspector) {
  wex::WEXElement* swatch = element("Swatch");
  inspector->setInspectedElement(swatch);
  ns::Box* box = inspector->fakeBorder();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->window(), stage.window());
  EXPECT_EQ(Utf8(box->title()), "ColoredBlock");
  const ns::Rect marked = swatch->view()->convertRectToView(swatch->view()->bounds(), nullptr);
  // The box begins 3 to the left of and 3 below the element. Being 7 wider and 17 higher, it
  // extends 7 - 3 = 4 beyond the right edge and 17 - 3 = 14 above the top. For the 40 x 30 swatch
  // that makes 47 x 47.
  EXPECT_EQ(box->frame(), ns::MakeRect(marked.minX() - 3, marked.minY() - 3, marked.width() + 7, marked.height() + 17));
  inspector->setInspectedElement(nullptr);
  EXPECT_EQ(inspector->fakeBorder(), nullptr);
  inspector->setInspectedElement(swatch);
  // Counted while the box is shown, so closing the inspector must bring the number down by exactly
  // one.
  const size_t views = stage.content()->subviews().size();
  inspector = nullptr;  // the developer closed it
  EXPECT_EQ(stage.content()->subviews().size(), views - 1);
}

TEST_F(Inspector, ItKeepsToTheMainWindowsRightEdgeAndHeightAndClosesWithIt) {
  // The left edge is the main window's right edge, 50 + 400 = 450; the bottom and the height are
  // the main window's own.
  EXPECT_EQ(panel()->frame(), ns::MakeRect(450, 60, 300, 300));
  stage.window()->setFrame(ns::MakeRect(10, 20, 500, 420), false);  // resized and moved
  // The panel follows without any call to the inspector: 10 + 500 = 510, with the new height of
  // 420 and its own width of 300 kept.
  EXPECT_EQ(panel()->frame(), ns::MakeRect(510, 20, 300, 420));
  // Its own move or the user's resize of its height snaps back beside the window.
  panel()->frameChangedBySystem(ns::MakeRect(700, 90, 260, 200));
  // Of the frame the user gave, only the width of 260 remains; position and height are again taken
  // from the main window.
  EXPECT_EQ(panel()->frame(), ns::MakeRect(510, 20, 260, 420));
  // The tables fill the narrower window.
  EXPECT_EQ(inspector->tableOfSection(WEXInspector::Properties)->frame().width(),
            260 - ns::ScrollView::kScrollerWidth);
  // An element is inspected first so that a box exists, and closing the main window has to remove
  // both the panel and the box.
  inspector->setInspectedElement(element("Swatch"));
  ASSERT_TRUE(panel()->isVisible());
  stage.window()->close();
  EXPECT_FALSE(panel()->isVisible());
  EXPECT_EQ(inspector->fakeBorder(), nullptr);
}

TEST_F(Inspector, AMaskedEditsTextNeverShows) {
  wex::WEXElement* secret = element("Secret");
  // The text is typed into the edit's own field as a user would do it, so it reaches the element
  // the usual way and not through the property interface.
  stage.window()->makeFirstResponder(dynamic_cast<wex::WEXEdit*>(secret)->currentField());
  ns::EventInjector(stage.window()).typeText("hunter2");
  root->updateLayoutAll();
  // The element itself still answers with the real text. The masking is therefore the inspector's
  // task, in each place where it shows a value.
  ASSERT_EQ(Utf8(secret->stringValueForProperty("Text")), "hunter2");
  inspector->setInspectedElement(secret);
  // The page sets no Text on this edit, so all properties are shown to be sure that its row is in
  // the list.
  ns::EventInjector(panel()).clickView(inspector->showAllButton());
  for (int section = 0; section < WEXInspector::SectionCount; ++section)
    for (const auto& [name, value] : rows(static_cast<WEXInspector::Section>(section)))
      EXPECT_EQ(value.find("hunter2"), std::string::npos) << name;
  const Rows properties = rows(WEXInspector::Properties);
  const auto text = std::find_if(properties.begin(), properties.end(), [](const auto& row) { return row.first == "Text"; });
  ASSERT_NE(text, properties.end());
  EXPECT_EQ(text->second, "(masked)");
  // Opening the row and leaving it unchanged keeps the secret.
  ns::EventInjector input(panel());
  input.doubleClick(rowPoint(WEXInspector::Properties, static_cast<int>(text - properties.begin()), 1));
  ns::TableView* table = inspector->tableOfSection(WEXInspector::Properties);
  ASSERT_TRUE(table->isEditing());
  // The editor must open with the mask as well; filling it with the real value would reveal the
  // text on a double click.
  EXPECT_EQ(Utf8(table->editor()->stringValue()), "(masked)");
  input.pressReturn();
  // Return ends the editing with the mask still in the field. If that were stored like any other
  // value, the password would now be the literal text (masked).
  EXPECT_EQ(Utf8(secret->stringValueForProperty("Text")), "hunter2");
}

}  // namespace
