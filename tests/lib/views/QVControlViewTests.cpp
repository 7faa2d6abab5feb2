// The control views of buttons and links: the control view's key equivalents
// (Return and keypad Enter for a default button, never on an automatic repeat;
// space while its element has the focus, repeats included; nothing without a
// target and an action), its click on release inside after the element saw
// the release, its tracking rectangle kept until the visible part changes;
// the borderless button's focus through its element and its mouse passed on
// without an action; and the wrapping cell's picture at the control's top.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXMouseTarget.h"
#include "lib/views/QVButton.h"
#include "lib/views/QVControlView.h"
#include "lib/views/WEXWrappingButtonCell.h"
#include "port/appkit/EventInjector.h"
#include "port/graphics/Context.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using wex::QVButton;
using wex::QVControlView;
using wex_test::OffscreenStage;

// An element that says whether it has the focus and logs the mouse it hears.
class Probe : public wex::WEXBaseElement, public wex::WEXMouseTarget {
 public:
  bool isFocused() override { return focused; }
  bool isFocusable() override { return focusable; }
  void mouseDown(const ns::Event&) override { log.push_back("element down"); }
  void mouseUp(const ns::Event&) override { log.push_back("element up"); }
  void mouseEntered(const ns::Event&) override { hover.push_back("entered"); }
  void mouseExited(const ns::Event&) override { hover.push_back("exited"); }
  bool focused = false;
  bool focusable = true;
  std::vector<std::string> log;
  std::vector<std::string> hover;
};

struct KeyCase {
  const char* name;
  const char* keyEquivalent;
  char16_t character;
  bool repeat;
  bool focused;
  bool wired;  // target and action set
  int clicks;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ControlViewKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ControlViewKeys, ClickOrNot) {
  const KeyCase& c = GetParam();
  OffscreenStage stage(100, 60);
  auto element = ns::make<Probe>();
  element->focused = c.focused;
  auto view = ns::make<QVControlView>(MakeRect(10, 10, 80, 30));
  stage.content()->addSubview(view);
  view->setEventTarget(element.get());
  view->setKeyEquivalent(c.keyEquivalent);
  int clicks = 0;
  if (c.wired) {
    view->setTarget(element.get());
    view->setAction([&](ns::Object* sender) {
      EXPECT_EQ(sender, view.get());
      ++clicks;
    });
  }
  const ns::Event event = ns::Event::keyEvent(ns::EventType::KeyDown, ns::Point{}, 0, 0, stage.window()->windowNumber(),
                                              Ryx::String::FromChar(c.character),
                                              Ryx::String::FromChar(c.character), c.repeat, 0);
  // Through the window, as a key nobody else takes: offered to every view.
  stage.window()->makeFirstResponder(stage.window());
  stage.window()->keyDown(event);
  EXPECT_EQ(clicks, c.clicks);
  // Straight to the view, as a focused one gets its keys.
  clicks = 0;
  view->keyDown(event);
  EXPECT_EQ(clicks, c.clicks);
  view->setEventTarget(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    QVControlView, ControlViewKeys,
    ::testing::Values(KeyCase{"Return", "\r", u'\r', false, false, true, 1},
                      KeyCase{"KeypadEnter", "\r", ns::EnterCharacter, false, false, true, 1},
                      KeyCase{"RepeatedReturn", "\r", u'\r', true, false, true, 0},
                      KeyCase{"RepeatedKeypadEnter", "\r", ns::EnterCharacter, true, false, true, 0},
                      KeyCase{"ReturnWithoutKeyEquivalent", "", u'\r', false, true, true, 0},
                      KeyCase{"KeypadEnterForAnotherKey", "x", ns::EnterCharacter, false, false, true, 0},
                      KeyCase{"OwnLetter", "x", u'x', false, false, true, 1},
                      KeyCase{"OtherLetter", "\r", u'a', false, true, true, 0},
                      KeyCase{"SpaceFocused", "", u' ', false, true, true, 1},
                      KeyCase{"RepeatedSpaceFocused", "", u' ', true, true, true, 1},
                      KeyCase{"SpaceNotFocused", "\r", u' ', false, false, true, 0},
                      KeyCase{"ReturnUnwired", "\r", u'\r', false, false, false, 0},
                      KeyCase{"SpaceUnwired", "", u' ', false, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class ControlViewMouse : public ::testing::Test {
 protected:
  ControlViewMouse() : stage(200, 100), input(stage.window()) {
    view = ns::make<QVControlView>(MakeRect(20, 20, 100, 40));
    stage.content()->addSubview(view);
    view->setEventTarget(element.get());
    view->setTarget(element.get());
    view->setAction([this](ns::Object*) { element->log.push_back("click"); });
  }
  ~ControlViewMouse() override { view->setEventTarget(nullptr); }
  OffscreenStage stage;
  ns::EventInjector input;
  ns::Ref<Probe> element = ns::make<Probe>();
  ns::Ref<QVControlView> view;
};

TEST_F(ControlViewMouse, AReleaseInsideClicksAfterTheElementSawItAndOneOutsideDoesNot) {
  input.click({70, 40});
  EXPECT_EQ(element->log, (std::vector<std::string>{"element down", "element up", "click"}));
  element->log.clear();
  input.press({70, 40});
  input.drag({150, 80});
  input.release({150, 80});
  EXPECT_EQ(element->log, (std::vector<std::string>{"element down", "element up"}));
}

TEST_F(ControlViewMouse, TheTrackingRectangleStaysUntilTheVisiblePartChanges) {
  stage.window()->resetCursorRects();
  const ns::TrackingRectTag first = view->trackingNumber();
  EXPECT_GT(first, 0);
  ASSERT_EQ(view->trackingRects().size(), 1u);
  EXPECT_EQ(view->trackingRects().front().rect, MakeRect(0, 0, 100, 40));
  stage.window()->resetCursorRects();
  EXPECT_EQ(view->trackingNumber(), first);
  // Half of it pushed out of the window: a new rectangle over what shows.
  view->setFrameOrigin({150, 20});
  stage.window()->resetCursorRects();
  EXPECT_NE(view->trackingNumber(), first);
  ASSERT_EQ(view->trackingRects().size(), 1u);
  EXPECT_EQ(view->trackingRects().front().rect, MakeRect(0, 0, 50, 40));
  // Hovering brings the element the entry and the exit.
  element->hover.clear();
  input.moveTo({170, 40});
  input.hoverExit();
  EXPECT_EQ(element->hover, (std::vector<std::string>{"entered", "exited"}));
}

TEST(QVButton, FocusIsTheElementsAndMouseGoesOnWithoutAnAction) {
  OffscreenStage stage(200, 100);
  ns::EventInjector input(stage.window());
  auto element = ns::make<Probe>();
  auto holderElement = ns::make<Probe>();
  auto holder = ns::make<QVControlView>(MakeRect(0, 0, 200, 100));
  stage.content()->addSubview(holder);
  holder->setEventTarget(holderElement.get());
  holder->setTarget(holderElement.get());
  int clicks = 0;
  holder->setAction([&](ns::Object*) { ++clicks; });
  auto button = ns::make<QVButton>(MakeRect(10, 10, 80, 30));
  holder->addSubview(button);
  button->setEventTarget(element.get());
  EXPECT_TRUE(button->acceptsFirstResponder());
  element->focusable = false;
  EXPECT_FALSE(button->acceptsFirstResponder());
  element->focusable = true;
  // A click on the button without an action is the holder's click.
  input.click({50, 25});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(stage.window()->firstResponder(), button.get());
  // Hover reaches the element through the button's own tracking rectangle.
  element->hover.clear();
  input.hoverExit();
  input.moveTo({50, 25});
  EXPECT_EQ(element->hover, (std::vector<std::string>{"exited", "entered"}));
  // Without an element the button is a plain button.
  button->setEventTarget(nullptr);
  holder->setEventTarget(nullptr);
  EXPECT_TRUE(button->acceptsFirstResponder());
}

TEST(WEXWrappingButtonCell, ThePictureStandsAtTheTopOfTheControl) {
  auto plain = ns::make<ns::View>(MakeRect(0, 0, 40, 40));
  EXPECT_EQ(wex::WEXWrappingButtonCell::imageFrameInView(MakeRect(5, 3, 10, 10), plain.get()), MakeRect(5, 30, 10, 10));
  auto flipped = ns::make<QVButton>(MakeRect(0, 0, 40, 40));
  EXPECT_FALSE(flipped->isFlipped());
  class Flipped : public ns::View {
   public:
    using ns::View::View;
    bool isFlipped() const override { return true; }
  };
  auto down = ns::make<Flipped>(MakeRect(0, 0, 40, 40));
  EXPECT_EQ(wex::WEXWrappingButtonCell::imageFrameInView(MakeRect(5, 3, 10, 10), down.get()), MakeRect(5, 0, 10, 10));

  // Drawn: a red picture in the top 10 rows of a 40-high button.
  OffscreenStage stage(40, 40);
  auto button = ns::make<QVButton>(MakeRect(0, 0, 40, 40));
  stage.content()->addSubview(button);
  button->setBordered(false);
  cg::Context red = cg::Context::CreateBitmap(10, 10);
  red.setFillColor(ns::Color::redColor());
  red.fillRect(MakeRect(0, 0, 10, 10));
  const cg::Image picture = red.makeImage();
  class Drawer : public ns::View {
   public:
    Drawer(const ns::Rect& frame, QVButton* button, cg::Image image) : ns::View(frame), m_button(button), m_image(image) {}
    void drawRect(const ns::Rect&) override {
      m_button->buttonCell()->drawImage(m_image, MakeRect(0, 0, 10, 10), this);
    }
    QVButton* m_button;
    cg::Image m_image;
  };
  auto drawer = ns::make<Drawer>(MakeRect(0, 0, 40, 40), button.get(), picture);
  stage.content()->addSubview(drawer);
  stage.snapshot("WEXWrappingButtonCell");
  EXPECT_TRUE(stage.pixelNear(drawer.get(), 5, 35, test::kRed));
  EXPECT_TRUE(stage.pixelNear(drawer.get(), 5, 5, test::kWhite));
}

}  // namespace
