// The grids: how children become cells (a number of columns, Column and Row
// groups, collapsed cells and groups), column-by-column measuring with the
// per-column and per-row limits and paddings, rounded-up widths, placing with
// fill flags and alignments, and the border lines, which meet the cells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXGridPanel.h"
#include "lib/views/WEXGridView.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using ns::Rect;
using ns::Size;
using wex::GridCell;
using wex::WEXBaseElement;
using wex::WEXGridPanel;
using Props = std::initializer_list<std::pair<const char*, const char*>>;

// A cell of a set size that records the room it was offered.
class Cell : public WEXBaseElement {
 public:
  Ryx::String elementName() const override { return "Cell"; }
  Size desiredContentSizeWithMax(Size max) override {
    offered.push_back(max);
    return size;
  }
  Size size;
  std::vector<Size> offered;
};

ns::Ref<Cell> cell(float width, float height, Props properties = {}) {
  auto element = ns::make<Cell>();
  element->size = MakeSize(width, height);
  for (const auto& [name, value] : properties) element->setValueForProperty(value, name);
  return element;
}

template <class Kind>
ns::Ref<Kind> grid(Props properties = {}) {
  auto element = ns::make<Kind>();
  for (const auto& [name, value] : properties) element->setValueForProperty(value, name);
  return element;
}

std::vector<std::string> cellPlaces(WEXGridPanel& grid) {
  std::vector<std::string> places;
  for (const auto& c : grid.cellEnumerator())
    places.push_back(wex_test::Utf8(c->element()->elementId()) + "@" + std::to_string(c->row()) + "," +
                     std::to_string(c->column()));
  return places;
}

TEST(WEXGridPanel, ChildrenFillTheColumnsRowByRow) {
  auto plain = grid<WEXGridPanel>();
  for (const char* id : {"a", "b", "c", "d", "e"}) plain->addChild(cell(10, 10, {{"Id", id}}).get());
  EXPECT_EQ(plain->columns(), 1);  // Columns 0 is one column
  EXPECT_EQ(plain->rows(), 5);
  plain->setValueForProperty("-3", "Columns");
  EXPECT_EQ(plain->columns(), 1);
  plain->setValueForProperty("2", "Columns");
  EXPECT_EQ(plain->rows(), 3);
  EXPECT_EQ(cellPlaces(*plain), (std::vector<std::string>{"a@0,0", "b@0,1", "c@1,0", "d@1,1", "e@2,0"}));

  // A collapsed child takes no cell; the rows still count it.
  static_cast<WEXBaseElement*>(plain->childAtIndex(1))->setValueForProperty("true", "Collapsed");
  EXPECT_EQ(cellPlaces(*plain), (std::vector<std::string>{"a@0,0", "c@0,1", "d@1,0", "e@1,1"}));
  EXPECT_EQ(plain->rows(), 3);
  plain->updateLayoutAll();
  EXPECT_EQ(plain->rowHeights(), (std::vector<float>{10, 10, 0}));
}

TEST(WEXGridPanel, GroupsAreColumnsOrRows) {
  auto columns = grid<wex::WEXColumnGridPanel>();
  auto rows = grid<wex::WEXRowGridPanel>();
  for (WEXBaseElement* g : {static_cast<WEXBaseElement*>(columns.get()), static_cast<WEXBaseElement*>(rows.get())}) {
    const bool byColumn = g == columns.get();
    auto first = byColumn ? wex::WEXColumn::create() : wex::WEXRow::create();
    auto empty = byColumn ? wex::WEXColumn::create() : wex::WEXRow::create();
    auto collapsed = byColumn ? wex::WEXColumn::create() : wex::WEXRow::create();
    auto last = byColumn ? wex::WEXColumn::create() : wex::WEXRow::create();
    collapsed->setValueForProperty("true", "Collapsed");
    first->addChild(cell(10, 10, {{"Id", "a"}}).get());
    first->addChild(cell(10, 10, {{"Id", "gone"}, {"Collapsed", "true"}}).get());
    first->addChild(cell(10, 10, {{"Id", "b"}}).get());
    collapsed->addChild(cell(10, 10, {{"Id", "x"}}).get());
    last->addChild(cell(10, 10, {{"Id", "c"}}).get());
    for (const auto& group : {first, empty, collapsed, last}) g->addChild(group.get());
  }
  // An empty group uses up its column; a collapsed one uses none.
  EXPECT_EQ(cellPlaces(*columns), (std::vector<std::string>{"a@0,0", "b@1,0", "c@0,2"}));
  EXPECT_EQ(cellPlaces(*rows), (std::vector<std::string>{"a@0,0", "b@0,1", "c@2,0"}));
  EXPECT_EQ(columns->columns(), 4);
  EXPECT_EQ(columns->rows(), 3);
  EXPECT_EQ(rows->columns(), 3);
  columns->updateLayoutAll();
  EXPECT_EQ(columns->columnWidths(), (std::vector<float>{10, 0, 10, 0}));
  EXPECT_EQ(static_cast<WEXBaseElement*>(columns->findElementWithId("c"))->elementRect().origin.x, 10);
  // The groups have no views: the cells' views are the grid's.
  EXPECT_EQ(static_cast<WEXBaseElement*>(columns->childAtIndex(0))->outermostView(), nullptr);
  EXPECT_EQ(static_cast<WEXBaseElement*>(columns->findElementWithId("a"))->view()->superview(),
            columns->outerContentView());
}

TEST(WEXGridPanel, CellsAreMeasuredColumnByColumnInTheRoomLeft) {
  auto g = grid<WEXGridPanel>({{"Columns", "2"}, {"MaxWidth", "200"}, {"MaxHeight", "100"},
                               {"DefaultColumnPaddingLeft", "2"}, {"Column1.PaddingRight", "3"},
                               {"DefaultRowPaddingTop", "1"}});
  auto a = cell(50, 20), b = cell(30, 10), c = cell(40, 30), d = cell(20, 5);
  for (const auto& x : {a, b, c, d}) g->addChild(x.get());
  g->updateLayoutAll();
  // Column 0 first (a, c), then column 1 (b, d), each less what lies left or above and its padding.
  EXPECT_EQ(a->offered.back(), MakeSize(198, 99));
  EXPECT_EQ(c->offered.back(), MakeSize(198, 99 - 21));
  EXPECT_EQ(b->offered.back(), MakeSize(200 - 52 - 5, 99));
  EXPECT_EQ(d->offered.back(), MakeSize(200 - 52 - 5, 99 - 21));
  EXPECT_EQ(g->columnWidths(), (std::vector<float>{52, 35}));
  EXPECT_EQ(g->rowHeights(), (std::vector<float>{21, 31}));
  EXPECT_EQ(g->elementSize(), MakeSize(87, 52));

  // Room that is used up is none, not less.
  auto tight = grid<WEXGridPanel>({{"Columns", "2"}, {"MaxWidth", "40"}});
  auto wide = cell(60, 10), next = cell(10, 10);
  tight->addChild(wide.get());
  tight->addChild(next.get());
  tight->updateLayoutAll();
  EXPECT_EQ(next->offered.back().width, 0);
}

TEST(WEXGridPanel, ColumnAndRowLimits) {
  struct Case {
    Props properties;
    float width;
  };
  const Case cases[] = {
      {{}, 30},
      {{{"Column0.MinWidth", "50"}}, 50},
      {{{"DefaultColumnMinWidth", "40"}}, 40},
      {{{"DefaultColumnMinWidth", "40"}, {"Column0.MinWidth", "45"}}, 45},  // the column's own wins
      {{{"Column0.MaxWidth", "20"}}, 20},
      {{{"Column0.MinWidth", "80"}, {"Column0.MaxWidth", "60"}}, 60},       // the maximum wins
      {{{"DefaultColumnMaxWidth", "25"}}, 25},
  };
  for (const Case& c : cases) {
    auto g = grid<WEXGridPanel>(c.properties);
    g->addChild(cell(30, 10).get());
    g->updateLayoutAll();
    EXPECT_EQ(g->columnWidths()[0], c.width);
  }
  // A column whose cells are all collapsed stays 0 wide whatever its minimum.
  auto g = grid<WEXGridPanel>({{"Columns", "2"}, {"Column1.MinWidth", "50"}, {"Row1.MinHeight", "40"}});
  g->addChild(cell(30, 10).get());
  g->addChild(cell(30, 10, {{"Collapsed", "true"}}).get());
  g->updateLayoutAll();
  EXPECT_EQ(g->columnWidths(), (std::vector<float>{30, 0}));
  EXPECT_EQ(g->rowHeights(), (std::vector<float>{10}));
}

TEST(WEXGridPanel, WidthsRoundUpWhileCellsKeepTheirPlaces) {
  auto g = grid<WEXGridPanel>({{"Columns", "2"}});
  auto a = cell(10.4f, 10), b = cell(20.2f, 10);
  g->addChild(a.get());
  g->addChild(b.get());
  g->updateLayoutAll();
  EXPECT_EQ(g->elementSize().width, 32);  // 11 + 21
  // The second cell starts where the first ends; its element is placed in it (left: rounded up).
  EXPECT_FLOAT_EQ(g->cellRectForRowColumn(0, 1).origin.x, 10.4f);
  EXPECT_FLOAT_EQ(g->cellRectForRowColumn(0, 1).size.width, 20.2f);
  EXPECT_EQ(b->elementRect().origin.x, 11);
}

TEST(WEXGridPanel, CellsAreFilledOrAlignedByTheirColumnAndRow) {
  auto g = grid<WEXGridPanel>({{"Columns", "2"}, {"Column0.HorizontalAlignment", "Right"},
                               {"Row1.VerticalAlignment", "Center"}, {"Column1.FillHorizontal", "true"},
                               {"DefaultColumnPaddingLeft", "4"}, {"Row0.PaddingBottom", "2"}});
  auto a = cell(10, 10), b = cell(30, 30), c = cell(50, 20), d = cell(10, 10, {{"FillVertical", "true"}});
  for (const auto& x : {a, b, c, d}) g->addChild(x.get());
  g->updateLayoutAll();
  // Columns 54 and 34 wide, rows 32 and 20 high; the top row is row 0.
  EXPECT_EQ(g->columnWidths(), (std::vector<float>{54, 34}));
  EXPECT_EQ(g->rowHeights(), (std::vector<float>{32, 20}));
  EXPECT_EQ(a->elementRect(), MakeRect(44, 42, 10, 10));   // right in its column, top of its row
  EXPECT_EQ(b->elementRect(), MakeRect(58, 22, 30, 30));   // the column fills: 58 + 30
  EXPECT_EQ(c->elementRect(), MakeRect(4, 0, 50, 20));
  EXPECT_EQ(d->elementRect(), MakeRect(58, 0, 30, 20));    // its own FillVertical, the column's fill
  const Rect cellRect = g->cellRectForRowColumn(1, 1);
  EXPECT_EQ(cellRect, MakeRect(54, 0, 34, 20));
  EXPECT_EQ(g->paddingForRowColumn(0, 1), (wex::WEXPadding{0, 0, 2, 4}));
}

TEST(WEXGridPanel, BorderLinesInOrderAndWhereTheCellsAre) {
  auto plain = grid<WEXGridPanel>({{"Columns", "2"}});
  plain->addChild(cell(10, 10).get());
  plain->updateLayoutAll();
  EXPECT_TRUE(plain->borderColorsInRect(plain->layoutRect()).empty());  // no colour, no line

  // Taller and wider than its cells, centred: the lines follow the aligned block.
  auto g = grid<WEXGridPanel>({{"Columns", "2"}, {"MinWidth", "100"}, {"MinHeight", "100"},
                               {"HorizontalAlignment", "Center"}, {"DefaultColumnLeftBorderColor", "red"},
                               {"Column1.RightBorderColor", "blue"}, {"Row0.TopBorderColor", "green"},
                               {"DefaultRowBottomBorderColor", "black"}});
  for (int i = 0; i < 4; ++i) g->addChild(cell(20, 10).get());
  g->updateLayoutAll();
  // The block is 40 x 20 at (30, 80): top alignment.
  struct Line {
    ns::Point from, to;
    cg::Color color;
  };
  const cg::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1}, black{0, 0, 0, 1};
  const std::vector<Line> expected = {
      {{30.5f, 0}, {30.5f, 100}, red},  {{50.5f, 0}, {50.5f, 100}, red},  {{69.5f, 0}, {69.5f, 100}, blue},
      {{0, 99.5f}, {100, 99.5f}, green}, {{0, 90.5f}, {100, 90.5f}, black}, {{0, 80.5f}, {100, 80.5f}, black},
  };
  const auto lines = g->borderColorsInRect(g->layoutRect());
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]->from(), expected[i].from) << i;
    EXPECT_EQ(lines[i]->to(), expected[i].to) << i;
    EXPECT_EQ(static_cast<const cg::Color&>(lines[i]->color()), expected[i].color) << i;
  }
  // The view has them.
  auto* view = dynamic_cast<wex::WEXGridView*>(g->outerContentView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->borders().size(), expected.size());

  // Right to left, mirrored across the grid.
  g->setValueForProperty("RightToLeft", "LayoutDirection");
  g->updateLayoutAll();
  const auto mirrored = g->borderColorsInRect(g->layoutRect());
  EXPECT_EQ(mirrored[0]->from(), (ns::Point{69.5f, 0}));
  EXPECT_EQ(mirrored[2]->from(), (ns::Point{30.5f, 0}));
}

TEST(WEXGridPanel, TheLinesAreDrawnAlongTheCells) {
  wex_test::OffscreenStage stage(120, 100);
  auto g = grid<WEXGridPanel>({{"Columns", "2"}, {"MinWidth", "100"}, {"MinHeight", "80"},
                               {"VerticalAlignment", "Center"}, {"Column0.RightBorderColor", "red"},
                               {"Row0.BottomBorderColor", "blue"}});
  for (int i = 0; i < 4; ++i) g->addChild(cell(30, 20).get());
  g->updateLayoutAll();
  stage.content()->addSubview(g->view());
  stage.snapshot("grid-panel");
  ns::View* view = g->outerContentView();
  // The block, 60 x 40, starts at y 20: column 0's right edge is x 29, row 0's bottom y 40.
  EXPECT_TRUE(stage.pixelNear(view, 29, 10, test::kRed));
  EXPECT_TRUE(stage.pixelNear(view, 30, 10, test::kWhite));
  EXPECT_TRUE(stage.pixelNear(view, 80, 40, test::kBlue));
  EXPECT_TRUE(stage.pixelNear(view, 80, 41, test::kWhite));
  EXPECT_TRUE(stage.pixelNear(view, 80, 39, test::kWhite));
}

}  // namespace
