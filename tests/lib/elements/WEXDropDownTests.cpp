// The drop-down in an offscreen window: items from the visible children,
// SelectedIndex kept in range, equal titles, a choice reported only when it
// changes, the keyboard route through the menu, a pass while the menu is
// open, Disabled following through to the pop-up, and a reviewed picture of
// the open menu.

#include <gtest/gtest.h>

#include "lib/elements/WEXControl.h"
#include "lib/elements/WEXPanels.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

// Exercises a drop-down through its pop-up and real key and pointer events, inside a root that
// reports itself as a window. The fixture builds the tree in code, without markup. Tests mostly
// add items and set SelectedIndex first and then call show(), which lays out, brings the window up
// and clears the host's calls, so later counts hold only what the test did. Checks compare the
// element's SelectedIndex with the pop-up's own items and selection. The picture test at the end
// stands apart, with the drop-down as its own root on an offscreen stage.
class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

class DropDowns : public ::testing::Test {
 protected:
  // Both elements get the address of host, which is declared above them and therefore outlives
  // them.
  DropDowns() {
    test::UseProjectFonts();
    root->addChild(dropDown.get());
    root->setHost(&host);
    dropDown->setHost(&host);
  }
  // The root may have no window yet, for instance when show() was not reached, so it is tested
  // first.
  ~DropDowns() override {
    if (root->window()) root->window()->close();
  }
  // The bare pointer stays good after the local reference ends, because the drop-down keeps the
  // item as its child.
  wex::WEXBaseElement* addItem(const char* title) {
    auto item = wex::WEXDropDownItem::create();
    item->setValueForProperty(title, "Text");
    dropDown->addChild(item.get());
    return item.get();
  }
  void show() {
    root->updateLayoutAll();
    root->window()->makeKeyAndOrderFront();
    host.clearCalls();
  }
  wex::QVPopUpButton* popup() { return dropDown->popupButton(); }
  // Reads the pop-up rather than the child elements, so it tells what the menu really offers.
  std::vector<std::string> titles() {
    std::vector<std::string> result;
    for (int i = 0; i < popup()->numberOfItems(); ++i) result.push_back(test::Utf8(popup()->itemTitleAtIndex(i)));
    return result;
  }

  ns::VirtualTime time;
  wex_test::TestHost host;
  ns::Ref<TestWindow> root = ns::make<TestWindow>();
  ns::Ref<wex::WEXDropDown> dropDown = ns::dynamicRefCast<wex::WEXDropDown>(wex::WEXDropDown::create());
};

TEST_F(DropDowns, ACollapsedItemTakesNoPlaceInTheMenu) {
  addItem("First");
  addItem("Second")->setValueForProperty("true", "Collapsed");
  addItem("Third");
  // Set before the first layout. The index counts only the items shown, so 1 means Third and not
  // the collapsed Second.
  dropDown->setValueForProperty("1", "SelectedIndex");
  show();
  EXPECT_EQ(titles(), (std::vector<std::string>{"First", "Third"}));
  EXPECT_EQ(popup()->indexOfSelectedItem(), 1);
  EXPECT_EQ(test::Utf8(popup()->titleOfSelectedItem()), "Third");
}

TEST_F(DropDowns, AnIndexOutsideTheItemsSelectsNone) {
  addItem("Same");
  addItem("Same");
  show();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Same", "Same"}));
  EXPECT_EQ(popup()->indexOfSelectedItem(), -1);  // the global default is -1
  // Valid indexes come before invalid ones, so the pop-up has to drop a selection it already had
  // and not merely start without one.
  for (const char* index : {"0", "1", "-1", "2", "7"}) {
    SCOPED_TRACE(index);
    dropDown->setValueForProperty(index, "SelectedIndex");
    int expected = 0;
    Ryx::String(index).ToInt(expected);
    // "1" is in range and stays 1; "2" is one past the end of the two items and gives -1, as "7"
    // does.
    EXPECT_EQ(popup()->indexOfSelectedItem(), expected >= 0 && expected < 2 ? expected : -1);
  }
}

TEST_F(DropDowns, OnlyAChangedChoiceReachesTheHost) {
  addItem("English");
  addItem("Deutsch");
  addItem("Fran\xC3\xA7" "ais");
  dropDown->setValueForProperty("0", "SelectedIndex");
  show();
  ns::EventInjector input(root->window());
  root->window()->makeFirstResponder(popup());
  input.pressSpace();
  ASSERT_TRUE(popup()->isMenuOpen());
  // Two steps from the current item 0 lead to 2.
  input.arrowDown();
  input.arrowDown();
  input.pressReturn();
  EXPECT_EQ(dropDown->intValueForProperty("SelectedIndex"), 2);
  EXPECT_EQ(host.count("controlHit"), 1);
  // The same item again: nothing.
  input.arrowDown();
  // SelectedIndex is 2 already, so choosing that item again changes nothing and the count stays at
  // 1.
  input.pressReturn();
  EXPECT_EQ(host.count("controlHit"), 1);
  // Escape chooses nothing.
  input.pressSpace();
  input.arrowUp();
  // The highlight was moved first, so Escape has a pending move to throw away.
  input.pressEscape();
  EXPECT_EQ(dropDown->intValueForProperty("SelectedIndex"), 2);
  EXPECT_EQ(host.count("controlHit"), 1);
}

TEST_F(DropDowns, APassWhileTheMenuIsOpenKeepsIt) {
  addItem("One");
  addItem("Two");
  show();
  ns::EventInjector input(root->window());
  input.clickView(popup());
  ASSERT_TRUE(popup()->isMenuOpen());
  input.arrowDown();
  addItem("Three");
  // The pass brings in the new item while the menu is up; it must neither close the menu nor lose
  // the highlight on Two.
  root->updateLayoutAll();
  EXPECT_TRUE(popup()->isMenuOpen());
  EXPECT_EQ(titles(), (std::vector<std::string>{"One", "Two", "Three"}));
  EXPECT_EQ(popup()->highlightedIndex(), 1);
  input.arrowDown();
  input.pressReturn();
  // One more step reaches Three, so an item added while the menu was open can be chosen.
  EXPECT_EQ(dropDown->intValueForProperty("SelectedIndex"), 2);
}

TEST_F(DropDowns, ItMeasuresAsThePopUpAndFollowsDisabled) {
  addItem("One");
  show();
  EXPECT_EQ(dropDown->elementSize(), popup()->cellSizeForBounds(popup()->bounds()));
  EXPECT_EQ(dropDown->elementSize().height, ns::PopUpButton::kHeight);
  EXPECT_TRUE(dropDown->isFocusable());
  dropDown->setValueForProperty("true", "Disabled");
  // No layout pass runs between the change and this check; Disabled reaches the pop-up at once.
  EXPECT_FALSE(popup()->isEnabled());
  EXPECT_FALSE(dropDown->isFocusable());
  // Its border and background stay clear.
  EXPECT_EQ(dropDown->valueForProperty("BorderColor").color(), cg::Color::RGBA(0, 0, 0, 0));
  EXPECT_EQ(dropDown->valueForProperty("BackgroundColor").color(), cg::Color::RGBA(0, 0, 0, 0));
}

}  // namespace

namespace {

// A drop-down of three showing the first, its menu open over the window with
// the second item highlighted, as reviewed.
TEST(DropDownPictures, AnOpenMenuLooksAsReviewed) {
  test::UseProjectFonts();
  ns::VirtualTime time;
  wex_test::TestHost host;
  wex_test::OffscreenStage stage(200, 120);
  ns::Ref<wex::WEXDropDown> dropDown = ns::dynamicRefCast<wex::WEXDropDown>(wex::WEXDropDown::create());
  dropDown->setHost(&host);
  for (const char* title : {"English", "Deutsch", "Fran\xC3\xA7" "ais"}) {
    auto item = wex::WEXDropDownItem::create();
    item->setValueForProperty(Ryx::String::FromUtf8(title), "Text");
    dropDown->addChild(item.get());
  }
  dropDown->setValueForProperty("0", "SelectedIndex");
  dropDown->updateLayoutAll();
  stage.content()->addSubview(dropDown->view());
  // Near the top of the 120-point stage, leaving 80 points below the view.
  dropDown->view()->setFrameOrigin({10, 80});
  ns::EventInjector input(stage.window());
  input.clickView(dropDown->popupButton());
  ASSERT_TRUE(dropDown->popupButton()->isMenuOpen());
  // Moves the highlight from the selected first item to the second, as the reviewed picture has
  // it.
  input.arrowDown();
  stage.snapshot("drop-down-open");
  EXPECT_TRUE(stage.matchesGolden(std::string(WEX_FIXTURES) + "/golden/drop-down-open.png", "drop-down-open-candidate"));
  // There is no fixture here to do this, so the view leaves the stage before the locals are
  // destroyed. An assertion that fails above returns without reaching it.
  dropDown->removeViewFromParent();
}

}  // namespace
