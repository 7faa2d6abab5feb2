// Controls drawn by us: buttons (click on release inside, space when focused,
// key equivalents, keys passed on without an action), the toggle cell of check
// boxes and radio buttons, the disabled look and the focus ring (pixel probes),
// labels drawn again after each change, the image view's placement, the scroll
// view's sizes and scrolling, and the recording web view.

#include <gtest/gtest.h>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/ImageView.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/ScrollView.h"
#include "port/appkit/WebView.h"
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

// The darkest grey level (mean of the channels) in a rectangle of the window's
// picture; the rectangle in window coordinates (y up).
int DarkestIn(const cg::Image& shot, const Rect& r, float windowHeight) {
  int darkest = 255;
  for (int y = static_cast<int>(windowHeight - r.maxY()); y < static_cast<int>(windowHeight - r.minY()); ++y)
    for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
      const cg::Pixel p = shot.pixelAt(x, y);
      darkest = std::min(darkest, (p.red + p.green + p.blue) / 3);
    }
  return darkest;
}

TEST_F(Controls, DisabledButtonsGreyTheirTitles) {
  struct Case {
    const char* name;
    ButtonType type;
    bool push;  // a push button; else a check box or radio button in a matrix
  } cases[] = {
      {"push button", ButtonType::MomentaryPushIn, true},
      {"check box", ButtonType::Switch, false},
      {"radio button", ButtonType::Radio, false},
  };
  const Rect frame = MakeRect(20, 100, 140, 30);
  // The title alone: inside a push button's border, right of a mark.
  const Rect pushTitle = InsetRect(frame, 3, 3);
  const Rect markTitle = MakeRect(frame.minX() + ButtonCell::kMarkSize + 3, frame.minY(), 110, frame.height());
  for (const Case& k : cases) {
    Ref<Control> control;
    if (k.push) {
      auto button = make<Button>(frame);
      button->setTitle("HHHH");
      control = button;
    } else {
      auto matrix = make<Matrix>(frame, 1, 1);
      matrix->cellAtRowColumn(0, 0)->setButtonType(k.type);
      matrix->cellAtRowColumn(0, 0)->setTitle("HHHH");
      control = matrix;
    }
    holder->addSubview(control);
    const Rect title = k.push ? pushTitle : markTitle;
    EXPECT_LE(DarkestIn(OffscreenBackend::current()->snapshot(window.get()), title, 200), 40) << k.name;
    control->setEnabled(false);
    // The disabled text colour is a middle grey (128): nothing darker, and the
    // title still there (its edges are smoothed, so the darkest is a little lighter).
    const int disabled = DarkestIn(OffscreenBackend::current()->snapshot(window.get()), title, 200);
    EXPECT_GE(disabled, 125) << k.name;
    EXPECT_LE(disabled, 150) << k.name;
    if (k.push) {
      const cg::Image shot = OffscreenBackend::current()->snapshot(window.get());
      EXPECT_TRUE(test::PixelNear(shot, 20, 200 - 115, {170, 170, 170, 255}, 2)) << "a lighter border";
    }
    control->setEnabled(true);
    EXPECT_LE(DarkestIn(OffscreenBackend::current()->snapshot(window.get()), title, 200), 40) << k.name;
    control->removeFromSuperview();
  }
}

TEST_F(Controls, AFocusedButtonShowsTheFocusRing) {
  auto first = make<Button>(MakeRect(20, 100, 80, 30));
  auto second = make<Button>(MakeRect(120, 100, 80, 30));
  auto box = make<Matrix>(MakeRect(20, 40, 80, 30), 1, 1);
  box->cellAtRowColumn(0, 0)->setButtonType(ButtonType::Switch);
  for (const Ref<Control>& c : {Ref<Control>(first), Ref<Control>(second), Ref<Control>(box)}) holder->addSubview(c);
  // The ring's colour at 60% along the inside of the edge: over a button's
  // white face, and over the window's background beside a check box's mark.
  const cg::Pixel ringOverWhite{137, 180, 249, 255}, ringOverWindow{130, 173, 242, 255};
  const cg::Pixel white = test::kWhite, windowGrey{237, 237, 237, 255};
  struct Probe {
    int x, y;  // in the picture, from its top-left
    cg::Pixel plain, ringed;
  };
  const Probe firstProbe{21, 200 - 115, white, ringOverWhite}, secondProbe{121, 200 - 115, white, ringOverWhite};
  const Probe boxProbe{98, 200 - 55, windowGrey, ringOverWindow};
  auto expect = [&](const Probe& p, bool ringed, const char* what) {
    EXPECT_TRUE(test::PixelNear(OffscreenBackend::current()->snapshot(window.get()), p.x, p.y,
                                ringed ? p.ringed : p.plain, 3))
        << what;
  };
  expect(firstProbe, false, "no focus yet");
  ASSERT_TRUE(window->makeFirstResponder(first.get()));
  expect(firstProbe, true, "first focused");
  expect(secondProbe, false, "second not focused");
  ASSERT_TRUE(window->makeFirstResponder(second.get()));
  expect(firstProbe, false, "the focus left the first");
  expect(secondProbe, true, "second focused");
  ASSERT_TRUE(window->makeFirstResponder(box.get()));
  expect(secondProbe, false, "the focus left the second");
  expect(boxProbe, true, "the check box focused");
  box->setFocusRingType(FocusRingType::None);
  box->setNeedsDisplay(true);
  expect(boxProbe, false, "no ring asked for");
}

TEST_F(Controls, ALabelDrawsItsLatestTextFontAndWidth) {
  auto label = make<Label>(MakeRect(10, 50, 200, 100), "HHHH HHHH");
  holder->addSubview(label);
  // The label is flipped: its text starts at the top. Regions in window coordinates.
  const Rect firstLine = MakeRect(10, 135, 200, 15), secondLine = MakeRect(10, 115, 200, 18);
  const Rect rightOfFourH = MakeRect(60, 135, 150, 15);
  auto darkest = [&](const Rect& r) { return DarkestIn(OffscreenBackend::current()->snapshot(window.get()), r, 200); };
  EXPECT_LE(darkest(firstLine), 60);
  EXPECT_GT(darkest(secondLine), 200) << "one line at 200 points";
  label->setFrameSize({45, 100});  // narrower than the two words: they wrap
  label->setNeedsDisplay(true);
  EXPECT_LE(darkest(secondLine), 60);
  label->setFrameSize({200, 100});
  label->setNeedsDisplay(true);
  EXPECT_GT(darkest(secondLine), 200);
  label->setStringValue("H");
  EXPECT_GT(darkest(rightOfFourH), 200) << "the old text is gone";
  label->setFont(Font::systemFontOfSize(40));
  EXPECT_LE(darkest(secondLine), 60) << "a taller letter reaches below the first line";
  label->setStringValue(Ryx::String());
  EXPECT_GT(darkest(firstLine), 200);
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
