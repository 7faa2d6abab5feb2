// The screen walk on the screen: the window's plain Left and Right step
// through the states as the Test menu's Back and Forward do, round the list,
// and leave the arrows to a text field that has the keyboard.

#include "Darwin/Source/screenwalk/ScreenWalkInteractive.h"

#include <gtest/gtest.h>

#include "port/appkit/Application.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/TextField.h"
#include "port/appkit/Window.h"
#include "tests/Darwin/Source/screenwalk/ShowAllFixture.h"

namespace {

using Ryx::String;
using screenwalk_test::ShowAllTest;
using screenwalk_test::utf8;

class InteractiveWalkTest : public ShowAllTest {
 protected:
  InteractiveWalkTest()
      : walk(*controller, {{"Pages", "First"}, {"Pages", "Sheet"}, {"Twice", "B"}}) {}

  void press(char16_t key, unsigned modifiers = 0) {
    ns::EventInjector(controller->window())
        .key(String::FromChar(key), key == ns::LeftArrowFunctionKey ? ns::KeyCode::LeftArrow : ns::KeyCode::RightArrow,
             modifiers | ns::NumericPadKeyMask | ns::FunctionKeyMask);
  }
  std::string shown() { return utf8(controller->currentItem()) + "/" + utf8(controller->currentState()); }

  screenwalk::InteractiveWalk walk;
};

TEST_F(InteractiveWalkTest, RightAndLeftStepForwardAndBackRoundTheList) {
  EXPECT_EQ(shown(), "Pages/First");
  press(ns::RightArrowFunctionKey);
  EXPECT_EQ(shown(), "Pages/Sheet");
  press(ns::RightArrowFunctionKey);
  EXPECT_EQ(shown(), "Twice/B");
  press(ns::RightArrowFunctionKey);
  EXPECT_EQ(shown(), "Pages/First");
  press(ns::LeftArrowFunctionKey);
  EXPECT_EQ(shown(), "Twice/B");
}

TEST_F(InteractiveWalkTest, ATextFieldWithTheKeyboardKeepsThePlainArrowsAndTheMenuStillSteps) {
  ns::Window* window = controller->window();
  ASSERT_NE(window, nullptr);
  ns::Ref<ns::TextField> field = ns::make<ns::TextField>(ns::MakeRect(0, 0, 100, 20));
  window->contentView()->addSubview(field);
  ASSERT_TRUE(window->makeFirstResponder(field.get()));
  press(ns::RightArrowFunctionKey);
  EXPECT_EQ(shown(), "Pages/First");
  press(ns::RightArrowFunctionKey, ns::CommandKeyMask);
  EXPECT_EQ(shown(), "Pages/Sheet");
  field->removeFromSuperview();
}

TEST_F(InteractiveWalkTest, ArrowsWithShiftOrAltDoNotStep) {
  press(ns::RightArrowFunctionKey, ns::ShiftKeyMask);
  press(ns::RightArrowFunctionKey, ns::AlternateKeyMask);
  EXPECT_EQ(shown(), "Pages/First");
}

}  // namespace
