// Controls drawn by us: buttons (click on release inside, space when focused,
// key equivalents, keys passed on without an action), the toggle cell of check
// boxes and radio buttons, the image view's placement, the scroll view's
// sizes and scrolling, and the recording web view.

#include <gtest/gtest.h>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/ImageView.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/ScrollView.h"
#include "port/graphics/Context.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ProjectFonts.h"

namespace {

using namespace ns;

class KeyLog : public View {
 public:
  using View::View;
  void keyDown(const Event& e) override { keys.push_back(e.characters()); }
  std::vector<Ryx::String> keys;
};

class Controls : public ::testing::Test {
 protected:
  Controls() : window(make<Window>(MakeRect(0, 0, 300, 200), TitledWindowMask)), input(window.get()) {
    test::UseProjectFonts();
    window->makeKeyAndOrderFront();
    holder = make<KeyLog>(MakeRect(0, 0, 300, 200));
    window->contentView()->addSubview(holder);
  }
  Ref<Button> borderlessButton(const Rect& frame) {
    auto button = make<Button>(frame);
    button->setButtonType(ButtonType::MomentaryPushIn);
    button->setBordered(false);
    button->setTitle(" ");
    holder->addSubview(button);
    return button;
  }
  Ref<Window> window;
  EventInjector input;
  Ref<KeyLog> holder;
};

TEST_F(Controls, AButtonClicksOnReleaseInside) {
  auto button = borderlessButton(MakeRect(10, 10, 80, 30));
  int clicks = 0;
  Object* sender = nullptr;
  button->setAction([&](Object* s) {
    ++clicks;
    sender = s;
  });
  input.click({50, 25});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sender, button.get());
  input.press({50, 25});
  input.drag({200, 150});
  input.release({200, 150});  // released outside: nothing
  EXPECT_EQ(clicks, 1);
  button->setEnabled(false);
  input.click({50, 25});
  button->performClick();
  EXPECT_EQ(clicks, 1);
  button->setEnabled(true);
  button->performClick();
  EXPECT_EQ(clicks, 2);
}

TEST_F(Controls, SpaceClicksAFocusedButtonAndKeysWithoutAnActionGoOn) {
  auto button = borderlessButton(MakeRect(10, 10, 80, 30));
  int clicks = 0;
  ASSERT_TRUE(window->makeFirstResponder(button.get()));
  input.pressSpace();  // no action yet: the key goes up to the superview
  EXPECT_EQ(holder->keys.size(), 1u);
  button->setAction([&](Object*) { ++clicks; });
  input.pressSpace();
  input.pressSpace(true);  // repeats of space click too
  EXPECT_EQ(clicks, 2);
  input.key("x");
  EXPECT_EQ(holder->keys.size(), 2u);
  EXPECT_EQ(holder->keys.back(), Ryx::String("x"));
}

TEST_F(Controls, KeyEquivalentsClickWhateverHasTheFocus) {
  auto other = make<KeyLog>(MakeRect(100, 100, 10, 10));
  auto button = borderlessButton(MakeRect(10, 10, 80, 30));
  int clicks = 0;
  button->setAction([&](Object*) { ++clicks; });
  button->setKeyEquivalent("\r");
  input.pressReturn();
  EXPECT_EQ(clicks, 1);
  input.keyDownOnly("\r", KeyCode::Return, 0, true);
  EXPECT_EQ(clicks, 1);
  button->setKeyEquivalent(Ryx::String());
  input.pressReturn();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, ToggleCellsOfCheckBoxesAndRadioButtons) {
  struct Case {
    ButtonType type;
    std::vector<int> states;  // after each of three clicks
  } cases[] = {
      {ButtonType::Switch, {1, 0, 1}},
      {ButtonType::Radio, {1, 1, 1}},
  };
  for (const Case& k : cases) {
    auto matrix = make<Matrix>(MakeRect(20, 20, 25, 25), 1, 1);
    holder->addSubview(matrix);
    ButtonCell* cell = matrix->cellAtRowColumn(0, 0);
    cell->setButtonType(k.type);
    int actions = 0;
    Object* sender = nullptr;
    cell->setAction([&](Object* s) {
      ++actions;
      sender = s;
    });
    EXPECT_EQ(matrix->cellSizeForBounds(Rect{}), (Size{18, 18}));
    matrix->setFrameSize(matrix->cellSizeForBounds(Rect{}));
    std::vector<int> states;
    for (int i = 0; i < 3; ++i) {
      input.clickView(matrix.get());
      states.push_back(cell->state());
    }
    EXPECT_EQ(states, k.states) << int(k.type);
    EXPECT_EQ(actions, 3);
    EXPECT_EQ(sender, matrix.get());
    ASSERT_TRUE(window->makeFirstResponder(matrix.get()));
    input.pressSpace();
    EXPECT_EQ(actions, 4);
    matrix->removeFromSuperview();
  }
  // With a strip image the cell is the image's size.
  ButtonCell cell;
  cell.setButtonType(ButtonType::Switch);
  cell.setImage(cg::Image::Create(14, 16));
  EXPECT_EQ(cell.cellSizeForBounds(Rect{}), (Size{14, 16}));
  EXPECT_EQ(cg::Image().width(), 0);
}

TEST_F(Controls, ImageViewsCentreAndShrinkButNeverGrow) {
  auto view = make<ImageView>(MakeRect(0, 0, 100, 100));
  holder->addSubview(view);
  view->setImage(cg::Image::Create(40, 20));
  EXPECT_EQ(view->imageRect(), MakeRect(30, 40, 40, 20));
  view->setImage(cg::Image::Create(200, 100));
  EXPECT_EQ(view->imageRect(), MakeRect(0, 25, 100, 50));
  EXPECT_FALSE(view->acceptsFirstResponder());

  // Drawn upright: a picture red on top, blue below.
  cg::Context c = cg::Context::CreateBitmap(10, 10);
  c.setFillColor(Color::blueColor());
  c.fillRect(MakeRect(0, 0, 10, 5));
  c.setFillColor(Color::redColor());
  c.fillRect(MakeRect(0, 5, 10, 5));
  view->setImage(c.makeImage());
  const cg::Image shot = OffscreenBackend::current()->snapshot(window.get());
  EXPECT_TRUE(test::PixelNear(shot, 50, 200 - 53, test::kRed, 8));
  EXPECT_TRUE(test::PixelNear(shot, 50, 200 - 47, test::kBlue, 8));
}

class FlippedDocument : public View {
 public:
  using View::View;
  bool isFlipped() const override { return true; }
};

TEST_F(Controls, ScrollViewSizesAndScrolling) {
  EXPECT_EQ(ScrollView::frameSizeForContentSize({80, 20}, false, true, BorderType::BezelBorder), (Size{97, 22}));
  EXPECT_EQ(ScrollView::frameSizeForContentSize({80, 20}, true, true, BorderType::NoBorder), (Size{95, 35}));
  auto scroll = make<ScrollView>(MakeRect(0, 0, 97, 62));
  scroll->setHasVerticalScroller(true);
  scroll->setBorderType(BorderType::BezelBorder);
  holder->addSubview(scroll);
  EXPECT_EQ(scroll->contentSize(), (Size{80, 60}));
  auto document = make<FlippedDocument>(MakeRect(0, 0, 80, 200));
  document->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);  // 34
  scroll->setDocumentView(document);
  EXPECT_EQ(scroll->documentVisibleRect(), MakeRect(0, 0, 80, 60));
  document->scrollRectToVisible(MakeRect(0, 100, 80, 20));
  EXPECT_EQ(scroll->documentVisibleRect(), MakeRect(0, 60, 80, 60));
  document->scrollRectToVisible(MakeRect(0, 70, 80, 20));  // already shown: no move
  EXPECT_EQ(scroll->documentVisibleRect().origin.y, 60);
  document->scrollRectToVisible(MakeRect(0, 10, 80, 20));
  EXPECT_EQ(scroll->documentVisibleRect().origin.y, 10);
  input.scroll(EventInjector::centerOf(document.get()), 0, -100);  // far down: stops at the end
  EXPECT_EQ(scroll->documentVisibleRect().origin.y, 140);
  scroll->setFrameSize({117, 62});  // the document follows the width
  EXPECT_EQ(document->frame().size.width, 100);
  EXPECT_EQ(document->frame().origin.y, 0);
}

TEST_F(Controls, WebViewLoadsAnAddressOnce) {
  auto web = make<WebView>(MakeRect(0, 0, 100, 50));
  web->goToURL("https://example.invalid/a");
  web->goToURL("https://example.invalid/a");
  web->goToURL("https://example.invalid/b");
  EXPECT_EQ(web->loadedURLs().size(), 2u);
  EXPECT_EQ(web->lastURLRequest(), Ryx::String("https://example.invalid/b"));
}

}  // namespace
