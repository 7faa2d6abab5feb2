// The Window element: its window takes the one child's size, a second child is
// refused, the host decides a close, BackgroundColor shows at once and Title
// at the next pass.

#include <gtest/gtest.h>

#include "lib/elements/WEXColoredBlock.h"
#include "lib/elements/WEXWindow.h"
#include "port/appkit/RunLoop.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

// Equal minimum and maximum limits leave the block just one possible size, which the window's size
// can then be compared with.
ns::Ref<wex::WEXBaseElement> block(const char* width, const char* height) {
  auto child = wex::WEXColoredBlock::create();
  child->setValueForProperty(width, "MinWidth");
  child->setValueForProperty(width, "MaxWidth");
  child->setValueForProperty(height, "MinHeight");
  child->setValueForProperty(height, "MaxHeight");
  return child;
}

class Windows : public ::testing::Test {
 protected:
  Windows() { root->setHost(&host); }
  // Permission is restored before closing, so a test that ended with the host refusing does not
  // carry that into the teardown. The body runs before the members are destroyed, so host is still
  // there to be asked.
  ~Windows() override {
    if (root->window()) {
      host.allowClose = true;
      root->window()->close();
    }
  }
  ns::VirtualTime time;
  wex_test::TestHost host;
  ns::Ref<wex::WEXBaseElement> root = wex::WEXWindow::create();
};

TEST_F(Windows, TheWindowTakesItsOneChildsSize) {
  // Without a child the window wants no room, however much it is offered.
  EXPECT_EQ(root->desiredContentSizeWithMax(ns::MakeSize(1000, 1000)), ns::MakeSize(0, 0));
  auto child = block("400", "300");
  EXPECT_EQ(root->addChild(child.get()), 0);
  root->updateLayoutAll();
  // Of the 1000 x 1000 offered the window asks for just the child's 400 x 300, and its frame below
  // has the same size.
  EXPECT_EQ(root->desiredContentSizeWithMax(ns::MakeSize(1000, 1000)), ns::MakeSize(400, 300));
  ASSERT_NE(root->window(), nullptr);
  EXPECT_EQ(root->window()->frame().size, ns::MakeSize(400, 300));
  // A second child is refused; the first stays.
  auto second = block("10", "10");
  EXPECT_EQ(root->addChild(second.get()), wex::WEXBaseElement::ResultFull);
  EXPECT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->childAtIndex(0), child.get());
}

TEST_F(Windows, TheHostDecidesAClose) {
  // The temporary Ref ends with this statement, so from here on the child has to live through
  // root.
  root->addChild(block("50", "50").get());
  root->updateLayoutAll();
  ns::Window* window = root->window();
  window->makeKeyAndOrderFront();
  // A refusal must leave the window visible and ask the host exactly once. The same call closes it
  // as soon as the host agrees.
  host.allowClose = false;
  window->performClose();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(host.count("windowElementShouldClose"), 1);
  host.allowClose = true;
  window->performClose();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(Windows, BackgroundAtOnceTitleAtTheNextPass) {
  root->addChild(block("50", "50").get());
  root->setValueForProperty("Before", "Title");
  root->updateLayoutAll();
  ns::Window* window = root->window();
  EXPECT_EQ(window->title(), Ryx::String("Before"));
  EXPECT_EQ(window->backgroundColor(), cg::Color::RGBA(0, 0, 0, 0));  // the global default, clear
  root->setValueForProperty("#ff0000", "BackgroundColor");
  // No layout pass lies between the property and this check. The title set next shows the
  // contrast: it keeps its old value until updateLayoutAll().
  EXPECT_EQ(window->backgroundColor(), cg::Color::RGBA(1, 0, 0));
  root->setValueForProperty("After", "Title");
  EXPECT_EQ(window->title(), Ryx::String("Before"));
  root->updateLayoutAll();
  EXPECT_EQ(window->title(), Ryx::String("After"));
}

}  // namespace
