// The pop-up button and its overlay menu through a window and the event
// injector: opening by click, Space and Down; moving with Up and Down;
// choosing with Return, Space or a click on a row; Escape and a click outside
// closing with no choice; the items rebuilt while the menu is open.

#include <gtest/gtest.h>

#include "port/appkit/EventInjector.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/PopUpButton.h"
#include "port/appkit/Window.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProjectFonts.h"

namespace {

using namespace ns;

class PopUps : public ::testing::Test {
 protected:
  PopUps() : window(make<Window>(MakeRect(0, 0, 300, 200), TitledWindowMask)), input(window.get()) {
    test::UseProjectFonts();
    window->makeKeyAndOrderFront();
    button = make<PopUpButton>(MakeRect(20, 150, 120, PopUpButton::kHeight));
    for (const char* title : {"One", "Two", "Three"}) button->addItemWithTitle(title);
    button->setAction([this](Object*) { chosen.push_back(button->indexOfSelectedItem()); });
    window->contentView()->addSubview(button);
  }
  // The middle of a menu row, in the window.
  Point rowCenter(int row) const {
    const Rect menu = button->menuRect();
    return {menu.midX(), menu.maxY() - 1 - (row + 0.5f) * PopUpButton::kItemHeight};
  }
  Ref<Window> window;
  EventInjector input;
  Ref<PopUpButton> button;
  std::vector<int> chosen;
};

TEST_F(PopUps, SelectingOutsideTheItemsSelectsNone) {
  button->selectItemAtIndex(2);
  EXPECT_EQ(button->titleOfSelectedItem(), Ryx::String("Three"));
  for (int index : {-1, 3, 40}) {
    button->selectItemAtIndex(1);
    button->selectItemAtIndex(index);
    EXPECT_EQ(button->indexOfSelectedItem(), -1) << index;
    EXPECT_EQ(button->titleOfSelectedItem(), Ryx::String());
  }
}

TEST_F(PopUps, AClickOpensAndAClickOnARowChooses) {
  input.clickView(button.get());
  ASSERT_TRUE(button->isMenuOpen());
  EXPECT_EQ(window->firstResponder(), button.get());
  EXPECT_LE(button->menuRect().maxY(), button->frame().minY());  // below the button
  input.click(rowCenter(1));
  EXPECT_FALSE(button->isMenuOpen());
  EXPECT_EQ(chosen, std::vector<int>{1});
  // A click outside the menu closes it with no choice.
  input.clickView(button.get());
  input.click({290, 10});
  EXPECT_FALSE(button->isMenuOpen());
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_EQ(button->indexOfSelectedItem(), 1);
}

TEST_F(PopUps, TheKeysOpenMoveChooseAndClose) {
  window->makeFirstResponder(button.get());
  button->selectItemAtIndex(0);
  input.arrowDown();
  ASSERT_TRUE(button->isMenuOpen());
  EXPECT_EQ(button->highlightedIndex(), 0);
  input.arrowDown();
  input.arrowDown();
  input.arrowDown();  // held at the last row
  EXPECT_EQ(button->highlightedIndex(), 2);
  input.arrowUp();
  input.pressReturn();
  EXPECT_FALSE(button->isMenuOpen());
  EXPECT_EQ(chosen, std::vector<int>{1});
  input.pressSpace();
  ASSERT_TRUE(button->isMenuOpen());
  EXPECT_EQ(button->highlightedIndex(), 1);  // the selected row
  input.arrowDown();
  input.pressEscape();
  EXPECT_FALSE(button->isMenuOpen());
  EXPECT_EQ(button->indexOfSelectedItem(), 1);
  input.pressSpace();
  input.pressSpace();
  EXPECT_EQ(chosen, (std::vector<int>{1, 1}));  // the button sends every choice
}

TEST_F(PopUps, RebuildingTheItemsKeepsTheMenuOpen) {
  input.clickView(button.get());
  input.arrowDown();
  input.arrowDown();
  button->removeAllItems();
  for (const char* title : {"Uno", "Dos"}) button->addItemWithTitle(title);
  EXPECT_TRUE(button->isMenuOpen());
  input.arrowDown();
  EXPECT_EQ(button->highlightedIndex(), 1);  // kept within the new items
  input.pressReturn();
  EXPECT_EQ(button->titleOfSelectedItem(), Ryx::String("Dos"));
}

TEST_F(PopUps, ADisabledButtonNeitherOpensNorTakesTheFocus) {
  button->setEnabled(false);
  input.clickView(button.get());
  EXPECT_FALSE(button->isMenuOpen());
  EXPECT_NE(window->firstResponder(), button.get());
  button->setEnabled(true);
  input.clickView(button.get());
  EXPECT_TRUE(button->isMenuOpen());
  button->removeFromSuperview();  // the menu goes with the button
  EXPECT_FALSE(button->isMenuOpen());
  EXPECT_EQ(window->contentView()->subviews().size(), 0u);
}

TEST_F(PopUps, TheCellFitsTheWidestTitleAndTheArrow) {
  const Size size = button->cellSizeForBounds(button->bounds());
  EXPECT_EQ(size.height, PopUpButton::kHeight);
  EXPECT_GT(size.width, PopUpButton::kTitleInset + PopUpButton::kArrowWidth);
  button->addItemWithTitle("A much longer title than the others");
  EXPECT_GT(button->cellSizeForBounds(button->bounds()).width, size.width);
}

TEST_F(PopUps, TheOpenMenuIsDrawnBelowTheButtonWithItsHighlight) {
  button->selectItemAtIndex(1);
  input.clickView(button.get());
  ASSERT_TRUE(button->isMenuOpen());
  const cg::Pixel highlight{181, 213, 255, 255};  // the selected-control colour
  // Snapshot rows count down from the window's top (200); the right end of a row holds no text.
  const Rect menu = button->menuRect();
  const int x = static_cast<int>(menu.maxX()) - 4;
  const auto rowY = [&](int row) { return static_cast<int>(200 - rowCenter(row).y); };
  const cg::Image shot = OffscreenBackend::current()->snapshot(window.get());
  EXPECT_TRUE(test::PixelNear(shot, x, rowY(0), test::kWhite, 8));
  EXPECT_TRUE(test::PixelNear(shot, x, rowY(1), highlight, 8));
  EXPECT_TRUE(test::PixelNear(shot, x, rowY(2), test::kWhite, 8));
  button->closeMenu();
  const cg::Image closed = OffscreenBackend::current()->snapshot(window.get());
  EXPECT_FALSE(test::PixelNear(closed, x, rowY(1), highlight, 8));
}

}  // namespace
