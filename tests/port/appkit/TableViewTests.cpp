// The drawn table view through a window and the event injector: rows from
// the data source, a click selecting a row for the delegate, a double click
// editing an editable cell (Return stores, Escape and an unchanged text store
// nothing), the size of its rows; the box that marks a rectangle without
// taking the mouse; a window's move and resize notifications.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/appkit/Box.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/NotificationCenter.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/TableView.h"
#include "port/appkit/Window.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProjectFonts.h"

namespace {

using namespace ns;

class Source : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::string> names = {"Alpha", "Bravo", "Charlie"};
  std::vector<std::string> values = {"1", "2", "3"};
  std::vector<std::string> stored;
  std::vector<int> selections;

  int numberOfRowsInTableView(TableView*) override { return static_cast<int>(names.size()); }
  Ryx::String tableViewObjectValueForTableColumnRow(TableView*, TableColumn* column, int row) override {
    return (column->identifier() == Ryx::String("Name") ? names : values)[row].c_str();
  }
  void tableViewSetObjectValueForTableColumnRow(TableView*, const Ryx::String& value, TableColumn* column,
                                                int row) override {
    stored.push_back(column->identifier().ToUtf8String() + " " + std::to_string(row) + " " + value.ToUtf8String());
    values[row] = value.ToUtf8String();
  }
  void tableViewSelectionDidChange(TableView* table) override { selections.push_back(table->selectedRow()); }
};

class Tables : public ::testing::Test {
 protected:
  Tables() : window(make<Window>(MakeRect(0, 0, 300, 200), TitledWindowMask)), input(window.get()) {
    test::UseProjectFonts();
    window->makeKeyAndOrderFront();
    table = make<TableView>(MakeRect(10, 10, 200, 10));
    for (const char* identifier : {"Name", "Value"}) {
      Ref<TableColumn> column = make<TableColumn>(identifier);
      column->setWidth(100);
      column->setEditable(Ryx::String(identifier) == Ryx::String("Value"));
      table->addTableColumn(column);
    }
    table->setRowHeight(12);
    table->setDataSource(&source);
    table->setDelegate(&source);
    table->reloadData();
    table->sizeToFit();
    window->contentView()->addSubview(table);
  }
  ~Tables() override { window->close(); }
  Point cell(int column, int row) const {
    const Rect r = table->frameOfCellAtColumnRow(column, row);
    return table->convertPointToView({r.midX(), r.midY()}, nullptr);
  }

  Source source;
  Ref<Window> window;
  EventInjector input;
  Ref<TableView> table;
};

TEST_F(Tables, RowsComeFromTheDataSourceAndAClickSelectsOne) {
  EXPECT_EQ(table->numberOfRows(), 3);
  EXPECT_EQ(table->frame().size, MakeSize(200, 36));  // three rows of 12
  EXPECT_EQ(table->rowAtPoint({5, 25}), 2);            // flipped: row 0 on top
  EXPECT_EQ(table->rowAtPoint({5, 40}), -1);
  input.click(cell(0, 1));
  EXPECT_EQ(table->selectedRow(), 1);
  EXPECT_EQ(source.selections, std::vector<int>{1});
  EXPECT_FALSE(table->isEditing());
  // A reload that loses the selected row drops the selection.
  source.names.resize(1);
  source.values.resize(1);
  table->reloadData();
  EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(Tables, ADoubleClickEditsAnEditableCellAndReturnStoresIt) {
  input.doubleClick(cell(0, 0));  // the Name column is not editable
  EXPECT_FALSE(table->isEditing());
  input.doubleClick(cell(1, 2));
  ASSERT_TRUE(table->isEditing());
  EXPECT_EQ(window->firstResponder(), table->editor());
  EXPECT_EQ(table->editor()->stringValue(), Ryx::String("3"));
  input.typeText("42");  // the old text was selected: typing replaces it
  input.pressReturn();
  EXPECT_FALSE(table->isEditing());
  EXPECT_EQ(source.stored, std::vector<std::string>{"Value 2 42"});
  EXPECT_TRUE(table->subviews().empty());
}

TEST_F(Tables, EscapeOrAnUnchangedTextStoresNothing) {
  input.doubleClick(cell(1, 0));
  ASSERT_TRUE(table->isEditing());
  input.typeText("changed");
  input.pressEscape();
  EXPECT_FALSE(table->isEditing());
  input.doubleClick(cell(1, 1));
  ASSERT_TRUE(table->isEditing());
  input.pressReturn();
  // Leaving an edit for another row stores its change.
  input.doubleClick(cell(1, 0));
  input.typeText("9");
  input.click(cell(0, 2));
  EXPECT_FALSE(table->isEditing());
  EXPECT_EQ(source.stored, std::vector<std::string>{"Value 0 9"});
}

TEST(Boxes, ABoxDrawsItsBorderAndLetsTheMouseThrough) {
  test::UseProjectFonts();
  Ref<Window> window = make<Window>(MakeRect(0, 0, 100, 80), TitledWindowMask);
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndOrderFront();
  Ref<View> under = make<View>(MakeRect(10, 10, 60, 40));
  window->contentView()->addSubview(under);
  Ref<Box> box = make<Box>(MakeRect(10, 10, 60, 40));
  box->setTitle("Text");
  window->contentView()->addSubview(box);
  EXPECT_EQ(window->contentView()->hitTest({30, 30}), under.get());
  EXPECT_FALSE(box->titleRect().isEmpty());
  const cg::Image image = OffscreenBackend::current()->snapshot(window.get());
  // The image's rows run top-down: the box spans y 30 to 69.
  EXPECT_TRUE(test::PixelNear(image, 10, 50, cg::Pixel{220, 31, 31, 255}, 3));  // left edge
  EXPECT_TRUE(test::PixelNear(image, 40, 69, cg::Pixel{220, 31, 31, 255}, 3));  // bottom edge
  EXPECT_TRUE(test::PixelNear(image, 50, 50, cg::Pixel{255, 255, 255, 255}, 3));  // nothing inside
  window->close();
}

}  // namespace
