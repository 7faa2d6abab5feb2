// The list box in an offscreen window, driven by the event injector: its
// measure (the tallest item's rows, Min/MaxItemsVisible, scroller and bezel),
// the selection round trip between SelectedIndex and the list (band, highlight,
// scrolling, reset of an index past the end), the mouse (three actions a click,
// Command-click, double click, a drag below the rows), the arrows, separators,
// and collapsed items, which take no row.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/elements/WEXListBox.h"
#include "lib/util/WEXParserImp.h"
#include "lib/views/WEXListBoxView.h"
#include "lib/views/WEXScrollView.h"
#include "port/appkit/EventInjector.h"
#include "lib/views/QVTextView.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using wex::WEXBaseElement;
using wex::WEXListBox;

// Items 16, 22 and 18 high with their paddings of 2, 54 wide.
const char* const kThreeItems =
    R"(<ListBoxItem Id="A" MinWidth="50" MinHeight="12" /><ListBoxItem Id="B" MinWidth="50" MinHeight="18" />)"
    R"(<ListBoxItem Id="C" MinWidth="50" MinHeight="14" />)";

// Puts one list box, inside a panel, into an offscreen window. The declaration order matters: the
// parser takes the host's address and the injector takes the stage's window, so host and stage are
// built before their users. The root comes last and is released first.
class ListBoxes : public ::testing::Test {
 protected:
  ListBoxes() : parser(ns::make<wex::WEXParserImp>(&host)), stage(300, 200), input(stage.window()) {}
  // Takes the view out of the window while the stage still exists. The root is empty when a test
  // loaded nothing or the markup gave no usable element.
  ~ListBoxes() override {
    if (root) root->removeViewFromParent();
  }
  // Lays the tree out once before its view enters the window. The returned pointer is not owned:
  // it lives as long as root does.
  WEXListBox* load(const std::string& attributes, const std::string& items) {
    const std::string markup = "<OverlapPanel><ListBox Id=\"L\" " + attributes + ">" + items + "</ListBox></OverlapPanel>";
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(markup.data(), markup.size());
    root = ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(element.get()));
    if (!root) return nullptr;
    root->updateLayoutAll();
    stage.content()->addSubview(root->view());
    // Off the window's corner, list and window coordinates differ, so row() has to convert and a
    // raw list point would miss.
    root->view()->setFrameOrigin({10, 10});
    return list();
  }
  // Looked up by Id on each call, so no pointer into the tree is kept that could outlive it.
  WEXListBox* list() const { return dynamic_cast<WEXListBox*>(root->findElementWithId("L")); }
  WEXBaseElement* item(const char* id) const { return dynamic_cast<WEXBaseElement*>(root->findElementWithId(id)); }
  wex::WEXListBoxView* listView() const { return list()->listBoxView(); }
  // The middle of a row, in the window.
  ns::Point row(int index) const {
    // With rows 22 high, row 1 is aimed at y = 33. The index is not checked against the item
    // count, which lets the drag test aim at row 4 of a list with three items.
    return listView()->convertPointToView({20, index * listView()->itemHeight() + listView()->itemHeight() / 2},
                                          nullptr);
  }
  int selected() { return list()->intValueForProperty("SelectedIndex"); }

  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  wex_test::OffscreenStage stage;
  ns::EventInjector input;
  ns::Ref<WEXBaseElement> root;
};

struct MeasureCase {
  const char* name;
  const char* attributes;
  const char* items;
  ns::Size size;        // the list box, scroller (15) and bezel (1 a side) included
  float documentHeight; // the list inside
};
void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class ListBoxMeasure : public ListBoxes, public ::testing::WithParamInterface<MeasureCase> {};

// The outer size and the inner list are checked apart, because the Min and MaxItemsVisible limits
// change only the first.
TEST_P(ListBoxMeasure, RowsOfTheTallestItem) {
  const MeasureCase& c = GetParam();
  WEXListBox* box = load(c.attributes, c.items);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->elementSize(), c.size);
  EXPECT_EQ(box->listBoxView()->frame().size.height, c.documentHeight);
}

// ThreeItems: the widest item is 54, plus scroller 15 and bezel 2 makes 71; the tallest is 22, so
// three rows and the bezel make 68. With at least five rows the box grows to 112 and with at most
// two it shrinks to 46, while the list inside stays at 66. The collapsed item's 90 by 40 counts
// nowhere: rows are 14 + 4 = 18 high.
INSTANTIATE_TEST_SUITE_P(
    WEXListBox, ListBoxMeasure,
    ::testing::Values(MeasureCase{"Empty", "", "", MakeSize(80 + 17, 20 + 2), 0},
                      MeasureCase{"ThreeItems", "", kThreeItems, MakeSize(54 + 17, 3 * 22 + 2), 66},
                      MeasureCase{"AtLeastFive", "MinItemsVisible=\"5\"", kThreeItems, MakeSize(71, 5 * 22 + 2), 66},
                      MeasureCase{"AtMostTwo", "MaxItemsVisible=\"2\"", kThreeItems, MakeSize(71, 2 * 22 + 2), 66},
                      MeasureCase{"CollapsedItemTakesNoRow", "",
                                  R"(<ListBoxItem Id="A" MinWidth="50" MinHeight="12" />)"
                                  R"(<ListBoxItem Id="B" Collapsed="true" MinWidth="90" MinHeight="40" />)"
                                  R"(<ListBoxItem Id="C" MinWidth="50" MinHeight="14" />)",
                                  MakeSize(71, 2 * 18 + 2), 36}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListBoxes, SelectedIndexBandsItsRowHighlightsItsItemAndScrollsToIt) {
  WEXListBox* box = load(R"(MaxItemsVisible="2" HighlightedBackgroundColor="#00FF00")", kThreeItems);
  ASSERT_NE(box, nullptr);
  // No layout pass follows: setting the property alone has to move the band and the highlight.
  box->setValueForProperty("1", "SelectedIndex");
  EXPECT_EQ(listView()->selectedIndex(), 1);
  EXPECT_FALSE(item("A")->highlighted());
  EXPECT_TRUE(item("B")->highlighted());
  EXPECT_FALSE(item("C")->highlighted());
  stage.snapshot("list-box-selection");
  // Row 1 covers y 22 to 43. The two probes sit one pixel either side of its upper edge, so a band
  // shifted by a row or a few pixels fails.
  EXPECT_TRUE(stage.pixelNear(listView(), 30, 22 + 1, test::kGreen));
  EXPECT_TRUE(stage.pixelNear(listView(), 30, 22 - 1, test::kWhite));

  // The last row scrolls into the two that show.
  box->setValueForProperty("2", "SelectedIndex");
  // Two rows of 22 show 44 of the 66, so the visible part must start at 22, the furthest the list
  // can scroll.
  const ns::Rect visible = box->scrollView()->documentVisibleRect();
  EXPECT_EQ(visible.origin.y, 66 - visible.size.height);
  EXPECT_TRUE(item("C")->highlighted());
  EXPECT_FALSE(item("B")->highlighted());
}

// The reset happens in the layout pass and not in the setter, so 7 can still be read until then.
// Only an index past the end is reset: -5 survives the pass unchanged and simply highlights
// nothing.
TEST_F(ListBoxes, AnIndexPastTheEndIsResetAndANegativeOneStays) {
  WEXListBox* box = load("", kThreeItems);
  box->setValueForProperty("7", "SelectedIndex");
  EXPECT_EQ(selected(), 7);
  root->updateLayoutAll();
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(listView()->selectedIndex(), -1);

  box->setValueForProperty("-5", "SelectedIndex");
  root->updateLayoutAll();
  EXPECT_EQ(selected(), -5);
  for (const char* id : {"A", "B", "C"}) EXPECT_FALSE(item(id)->highlighted()) << id;
}

// A plain click reports three times. A Command-click on a row that is not selected reports once
// and leaves the selection alone; on the selected row it clears it to -1.
TEST_F(ListBoxes, AClickSelectsWithThreeHitsAndCommandClickClearsOnlyTheSelectedRow) {
  load("", kThreeItems);
  input.click(row(1));
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(host.count("controlHit"), 3);
  // The click also gives the list the keyboard focus.
  EXPECT_EQ(stage.window()->firstResponder(), listView());

  host.clearCalls();
  // Elsewhere it changes nothing (the release still reports once).
  input.click(row(0), ns::CommandKeyMask);
  EXPECT_EQ(selected(), 1);
  EXPECT_EQ(host.count("controlHit"), 1);
  input.click(row(1), ns::CommandKeyMask);
  EXPECT_EQ(selected(), -1);
  EXPECT_GE(host.count("controlHit"), 1);

  host.clearCalls();
  input.doubleClick(row(2));
  EXPECT_EQ(selected(), 2);
  const std::vector<std::string> names = host.callNames();
  std::vector<std::string> hits;
  // Other host calls are left out, so the positions below count only these two names. Two clicks
  // of three hits fill 0 to 5, and the double click must come after them at 6.
  for (const std::string& name : names)
    if (name == "controlHit" || name == "controlDoubleClicked") hits.push_back(name);
  ASSERT_EQ(hits.size(), 7u);
  EXPECT_EQ(hits[5], "controlHit");
  EXPECT_EQ(hits[6], "controlDoubleClicked");
}

// Five visible rows leave 110 pixels for 66 of items, so row 4, aimed at y = 99, is inside the box
// but below the last item. Neither the release nor a layout pass brings the old selection back.
TEST_F(ListBoxes, ADragBelowTheLastRowSelectsNothing) {
  load("MinItemsVisible=\"5\"", kThreeItems);
  input.press(row(2));
  EXPECT_EQ(selected(), 2);
  input.drag(row(4));
  EXPECT_EQ(selected(), -1);
  input.release(row(4));
  EXPECT_EQ(selected(), -1);
  root->updateLayoutAll();
  EXPECT_EQ(selected(), -1);
}

TEST_F(ListBoxes, TheArrowsMoveTheSelectionAndStopAtTheEnds) {
  load("", kThreeItems);
  // Key events go to the first responder; without this the arrows would not reach the list.
  stage.window()->makeFirstResponder(listView());
  input.arrowDown();
  EXPECT_EQ(selected(), 0);
  list()->setValueForProperty("-1", "SelectedIndex");
  // With nothing selected, up starts at the last item, just as down started at the first.
  input.arrowUp();
  EXPECT_EQ(selected(), 2);
  host.clearCalls();
  input.arrowDown();
  EXPECT_EQ(selected(), 2);
  // The selection cannot move past the end, but the key press is still reported.
  EXPECT_EQ(host.count("controlHit"), 1);
  input.arrowUp();
  input.arrowUp();
  // From 2 the three presses give 1, 0 and 0: the last one stops at the top and does not wrap
  // round.
  input.arrowUp();
  EXPECT_EQ(selected(), 0);

  // Disabled, the list keeps its selection.
  list()->setValueForProperty("true", "Disabled");
  root->updateLayoutAll();
  // Key and click are both aimed where they would change an enabled list: down would select 1, the
  // click 2.
  input.arrowDown();
  input.click(row(2));
  EXPECT_EQ(selected(), 0);
  EXPECT_FALSE(list()->isFocusable());
}

// With no items there is no first row to choose, so the index stays -1 while the host still hears
// one hit.
TEST_F(ListBoxes, DownOnAnEmptyListSelectsNothingButStillReports) {
  load("", "");
  stage.window()->makeFirstResponder(listView());
  input.arrowDown();
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(host.count("controlHit"), 1);
}

// Each separator takes the first pixel line of its row: 22 and 44 are red, 23 is background again.
// Nothing is selected, so no band covers the probed points.
TEST_F(ListBoxes, SeparatorsRunAboveEveryRowButTheFirst) {
  load(R"(ItemSeparatorColor="#FF0000" BackgroundColor="#FFFFFF")", kThreeItems);
  stage.snapshot("list-box-separators");
  EXPECT_TRUE(stage.pixelNear(listView(), 30, 0, test::kWhite));
  EXPECT_TRUE(stage.pixelNear(listView(), 30, 22, test::kRed));
  EXPECT_TRUE(stage.pixelNear(listView(), 30, 23, test::kWhite));
  EXPECT_TRUE(stage.pixelNear(listView(), 30, 44, test::kRed));
}

// Indexes count only the items that take a row, so 1 means C and not the collapsed B. The second
// layout pass must keep it, since 1 is still below the count of 2.
TEST_F(ListBoxes, ACollapsedItemTakesNoRowAndTheLastVisibleOneCanBeSelected) {
  load("", R"(<ListBoxItem Id="A" MinWidth="50" MinHeight="12" />)"
           R"(<ListBoxItem Id="B" Collapsed="true" MinWidth="50" MinHeight="12" />)"
           R"(<ListBoxItem Id="C" MinWidth="50" MinHeight="12" />)");
  EXPECT_EQ(list()->itemCount(), 2);
  EXPECT_EQ(item("C")->elementRect().origin.y, 16);  // row 1 of the flipped list
  input.click(row(1));
  EXPECT_EQ(selected(), 1);
  root->updateLayoutAll();
  EXPECT_EQ(selected(), 1);
  EXPECT_TRUE(item("C")->highlighted());
  EXPECT_FALSE(item("B")->highlighted());
}

// A holds plain text and shows it through its own label; B holds an element, so its label is
// hidden.
TEST_F(ListBoxes, ItemsShowTheirTextOrTheirOneChild) {
  load("", R"(<ListBoxItem Id="A">Home-5G</ListBoxItem><ListBoxItem Id="B"><ColoredBlock /></ListBoxItem>)");
  auto* a = dynamic_cast<wex::WEXListBoxItem*>(item("A"));
  auto* b = dynamic_cast<wex::WEXListBoxItem*>(item("B"));
  ASSERT_TRUE(a && b);
  // Seven characters of the fake layout, 7 by 12 each.
  EXPECT_EQ(a->desiredContentSizeWithMax(MakeSize(500, 500)), MakeSize(7 * 7, 12));
  EXPECT_EQ(wex_test::Utf8(a->textView()->attributedString().string()), "Home-5G");
  EXPECT_FALSE(a->textView()->isHidden());
  EXPECT_TRUE(b->textView()->isHidden());
  // The block's 100 by 100 and the paddings of 2 make the rows; each item
  // fills its row, and the label follows the item's view.
  EXPECT_EQ(list()->itemSize(), MakeSize(104, 104));
  EXPECT_EQ(a->elementSize(), MakeSize(104, 104));
  EXPECT_EQ(a->textView()->frame(), a->outerContentView()->bounds());
}

}  // namespace
