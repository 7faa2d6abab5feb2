// Event routing in a window: the pressed view keeps the drags and the
// release, tracking rectangles entered and left, cursor rectangles, keys to
// the first responder and then as key equivalents (Return and keypad Enter
// reaching a default button), Tab cycling, focus refusals, closing, modal
// runs and sheets blocking input, and the offscreen snapshot.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "port/appkit/Application.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/NotificationCenter.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/RunLoop.h"
#include "port/graphics/Context.h"
#include "tests/support/PixelProbe.h"

namespace {

using namespace ns;

// Records every mouse event it gets, and takes the focus when asked to.
class Recorder : public View {
 public:
  // Views refuse the focus by default; pass true to make one that mouse clicks, Tab and
  // makeFirstResponder can focus.
  explicit Recorder(const Rect& frame, bool focusable = false) : View(frame), focusable(focusable) {}
  void mouseDown(const Event&) override { log.push_back("down"); }
  void mouseDragged(const Event&) override { log.push_back("drag"); }
  void mouseUp(const Event&) override { log.push_back("up"); }
  // The tag and user data are kept apart from the log, so a test can check which rectangle fired
  // as well as the order of events.
  void mouseEntered(const Event& e) override {
    log.push_back("enter");
    lastTag = e.trackingNumber();
    lastUserData = e.userData();
  }
  void mouseExited(const Event& e) override {
    log.push_back("exit");
    lastTag = e.trackingNumber();
  }
  bool acceptsFirstResponder() override { return focusable; }
  // Separate from focusable: a view can offer itself for the focus and still turn it down when
  // asked, which is a different path through makeFirstResponder.
  bool becomeFirstResponder() override { return acceptFocus; }
  bool resignFirstResponder() override { return letFocusGo; }
  bool focusable;
  bool acceptFocus = true;
  bool letFocusGo = true;
  std::vector<std::string> log;
  int lastTag = 0;
  void* lastUserData = nullptr;
};

// Answers a key equivalent, as a default button's control does.
class KeyEquivalentTaker : public View {
 public:
  using View::View;
  // Takes Return or the keypad's Enter and answers true, which ends the search. Repeats are turned
  // down so that a key held down counts as one click.
  bool performKeyEquivalent(const Event& e) override {
    const Ryx::String& c = e.characters();
    if (!e.isARepeat() && (c == Ryx::String("\r") || (c.Length() == 1 && c.At(0) == EnterCharacter))) {
      ++clicks;
      return true;
    }
    return false;
  }
  int clicks = 0;
};

// Keeps the characters of each key it gets. With passOn set it also hands the key to the inherited
// keyDown, which is how an unwanted key goes on to be offered as a key equivalent; with passOn
// cleared the key stops here.
class KeyTaker : public Recorder {
 public:
  using Recorder::Recorder;
  void keyDown(const Event& e) override {
    keys.push_back(e.characters());
    if (passOn) Recorder::keyDown(e);
  }
  bool passOn = true;
  std::vector<Ryx::String> keys;
};

// Gives each test its own key window, 300 by 200 with its origin at (100, 100) on the screen. The
// window is declared before the injector because the injector is built from its pointer. Injected
// points are in the window's coordinates, from the bottom-left corner.
class Windows : public ::testing::Test {
 protected:
  Windows() : window(make<Window>(MakeRect(100, 100, 300, 200), TitledWindowMask)), input(window.get()) {
    window->makeKeyAndOrderFront();
  }
  Ref<Window> window;
  EventInjector input;
};

TEST_F(Windows, ThePressedViewKeepsTheDragsAndTheRelease) {
  auto a = make<Recorder>(MakeRect(0, 0, 100, 100));
  auto b = make<Recorder>(MakeRect(150, 0, 100, 100));
  window->contentView()->addSubview(a);
  window->contentView()->addSubview(b);
  input.press({50, 50});
  // x 160 lies over b, which spans 150 to 250, yet the drag and the release still belong to a,
  // where the button went down.
  input.drag({160, 50});
  input.release({170, 50});
  EXPECT_EQ(a->log, (std::vector<std::string>{"down", "drag", "up"}));
  EXPECT_TRUE(b->log.empty());
  input.click({200, 50});  // a new press goes to the view under it
  EXPECT_EQ(b->log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(Windows, AClickFocusesAViewThatTakesTheFocus) {
  auto plain = make<Recorder>(MakeRect(0, 0, 50, 50));
  auto field = make<Recorder>(MakeRect(60, 0, 50, 50), true);
  window->contentView()->addSubview(plain);
  window->contentView()->addSubview(field);
  // (80, 20) is inside field, which spans x 60 to 110; the next click at (20, 20) is inside plain.
  input.click({80, 20});
  EXPECT_EQ(window->firstResponder(), field.get());
  input.click({20, 20});
  EXPECT_EQ(window->firstResponder(), field.get());  // a plain view leaves the focus alone
}

TEST_F(Windows, TrackingRectanglesReportEntryAndExit) {
  auto view = make<Recorder>(MakeRect(50, 50, 100, 50));
  window->contentView()->addSubview(view);
  int data = 7;
  // The rectangle is given in the view's own coordinates, so it covers x 50 to 150 and y 50 to 100
  // of the window. The last argument says whether the pointer is taken to be inside at the start;
  // with false, the move to (10, 10) reports nothing.
  const TrackingRectTag tag = view->addTrackingRect(view->bounds(), view.get(), &data, false);
  EXPECT_GT(tag, 0);
  input.moveTo({10, 10});
  EXPECT_TRUE(view->log.empty());
  input.moveTo({60, 60});
  input.moveTo({70, 60});  // still inside: nothing new
  ASSERT_EQ(view->log, (std::vector<std::string>{"enter"}));
  EXPECT_EQ(view->lastTag, tag);
  EXPECT_EQ(view->lastUserData, &data);
  input.moveTo({200, 150});
  EXPECT_EQ(view->log.back(), "exit");
  // Goes in again so that leaving the window has an entry to end: the pointer going out of the
  // window counts as an exit from the rectangle it was in.
  input.moveTo({60, 60});
  input.leaveWindow();
  EXPECT_EQ(view->log, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));

  // Assumed inside: the first move outside reports the exit.
  auto other = make<Recorder>(MakeRect(0, 0, 20, 20));
  window->contentView()->addSubview(other);
  other->addTrackingRect(other->bounds(), other.get(), nullptr, true);
  // other is never entered, so its log holds a lone exit. The point is also outside view, whose
  // log stays at four entries.
  input.moveTo({250, 150});
  EXPECT_EQ(other->log, (std::vector<std::string>{"exit"}));
  view->removeTrackingRect(tag);
  // (60, 60) entered the rectangle before; with the tag removed it adds nothing to the four
  // entries.
  input.moveTo({60, 60});
  EXPECT_EQ(view->log.size(), 4u);
}

TEST_F(Windows, CursorRectanglesSetTheCursorOnTheWay) {
  struct HandView : View {
    using View::View;
    // The test never calls this itself: adding the view and moving the pointer must be enough for
    // the rectangle to be registered.
    void resetCursorRects() override { addCursorRect(bounds(), Cursor::pointingHandCursor()); }
  };
  auto view = make<HandView>(MakeRect(0, 0, 50, 50));
  window->contentView()->addSubview(view);
  OffscreenBackend* backend = OffscreenBackend::current();
  ASSERT_NE(backend, nullptr);
  input.moveTo({10, 10});
  EXPECT_EQ(backend->lastCursor(), Cursor::pointingHandCursor());
  input.moveTo({100, 100});
  EXPECT_EQ(backend->lastCursor(), Cursor::arrowCursor());
  // The arrow is already set when the view is hidden, so the last check fails if a hidden view's
  // rectangle still brings the hand back.
  view->setHidden(true);
  input.moveTo({10, 10});
  EXPECT_EQ(backend->lastCursor(), Cursor::arrowCursor());
}

TEST_F(Windows, KeysGoToTheFirstResponderThenAreOfferedAsKeyEquivalents) {
  auto field = make<KeyTaker>(MakeRect(0, 0, 50, 20), true);
  auto button = make<KeyEquivalentTaker>(MakeRect(0, 100, 80, 30));
  auto holder = make<View>(MakeRect(100, 0, 200, 200));  // the walk goes into subviews
  window->contentView()->addSubview(field);
  window->contentView()->addSubview(holder);
  // The button sits one level down, so finding it takes a walk through the whole view tree and not
  // just the content view's direct children.
  holder->addSubview(button);
  ASSERT_TRUE(window->makeFirstResponder(field.get()));

  // A plain letter is offered to the button too, but the button answers false and its count stays
  // at 0.
  input.key("a");
  EXPECT_EQ(field->keys.size(), 1u);
  EXPECT_EQ(button->clicks, 0);
  input.pressReturn();
  EXPECT_EQ(button->clicks, 1);
  input.pressKeypadEnter();
  EXPECT_EQ(button->clicks, 2);
  // The last argument marks the event as a repeat. The field still records it, which makes four
  // keys: a, Return, keypad Enter and this one.
  input.keyDownOnly("\r", KeyCode::Return, 0, true);  // a repeat does not click again
  EXPECT_EQ(button->clicks, 2);
  EXPECT_EQ(field->keys.size(), 4u);  // the first responder saw every key first

  field->passOn = false;  // a responder that keeps the key
  // The field does not call the inherited keyDown this time, so the key is never offered to the
  // button and the count stays at 2.
  input.pressReturn();
  EXPECT_EQ(button->clicks, 2);

  // What a program sends to the window's keyDown itself, as a forced default button does.
  window->keyDown(EventInjector::syntheticKeyDown(window->windowNumber(), Ryx::String::FromChar(EnterCharacter)));
  // The field would still keep the key, so a count of 3 shows that calling the window's keyDown
  // goes to the key equivalents without asking the first responder.
  EXPECT_EQ(button->clicks, 3);
}

TEST_F(Windows, TabCyclesThroughTheKeyViewsTopToBottom) {
  auto top = make<Recorder>(MakeRect(10, 150, 50, 20), true);
  auto middle = make<Recorder>(MakeRect(10, 100, 50, 20), true);
  auto right = make<Recorder>(MakeRect(100, 100, 50, 20), true);
  auto refuses = make<Recorder>(MakeRect(10, 50, 50, 20), false);
  auto bottom = make<Recorder>(MakeRect(10, 10, 50, 20), true);
  // Added in the reverse of the expected order, so the loop has to come from the frames: higher
  // views first, and from left to right where two share a row, as middle and right do at y 100.
  for (const Ref<Recorder>& v : {bottom, refuses, right, middle, top}) window->contentView()->addSubview(v);
  window->recalculateKeyViewLoop();

  std::vector<Responder*> seen;
  // Four views take the focus, so the fifth Tab shows the loop closing back to top. The view that
  // refuses is stepped over without using up a Tab.
  for (int i = 0; i < 5; ++i) {
    input.tab();
    seen.push_back(window->firstResponder());
  }
  EXPECT_EQ(seen, (std::vector<Responder*>{top.get(), middle.get(), right.get(), bottom.get(), top.get()}));
  input.backTab();
  EXPECT_EQ(window->firstResponder(), bottom.get());
  // The loop is not recalculated after hiding, so the hidden view must be skipped while walking
  // the links.
  right->setHidden(true);
  input.backTab();  // bottom -> (refuses) -> (hidden right) -> middle
  EXPECT_EQ(window->firstResponder(), middle.get());
}

TEST_F(Windows, AKeyViewThatGoesLeavesNoKeyViewPointingAtIt) {
  auto top = make<Recorder>(MakeRect(10, 150, 50, 20), true);
  auto bottom = make<Recorder>(MakeRect(10, 10, 50, 20), true);
  {
    // The inner block ends this test's own Ref to middle, so the checks below it run when only a
    // stale link could still lead there.
    auto middle = make<Recorder>(MakeRect(10, 100, 50, 20), true);
    for (const Ref<Recorder>& v : {bottom, middle, top}) window->contentView()->addSubview(v);
    window->recalculateKeyViewLoop();
    ASSERT_EQ(top->nextKeyView(), middle.get());
    middle->removeFromSuperview();
  }
  // The loop is made again over the views that are left, as a page change does.
  EXPECT_EQ(top->nextKeyView(), nullptr);
  // Removal clears the links on both sides and does not join the neighbours; top and bottom are
  // connected only by the recalculation that follows.
  EXPECT_EQ(bottom->previousKeyView(), nullptr);
  window->recalculateKeyViewLoop();
  // With two views left the ring is as small as it gets: each is the other's next and previous
  // view.
  EXPECT_EQ(top->nextKeyView(), bottom.get());
  EXPECT_EQ(bottom->nextKeyView(), top.get());
  EXPECT_EQ(top->previousKeyView(), bottom.get());
}

TEST_F(Windows, FocusChangesAskBothSides) {
  auto a = make<Recorder>(MakeRect(0, 0, 10, 10), true);
  auto b = make<Recorder>(MakeRect(20, 0, 10, 10), true);
  window->contentView()->addSubview(a);
  window->contentView()->addSubview(b);
  ASSERT_TRUE(window->makeFirstResponder(a.get()));
  // The current holder is asked first. Its refusal makes the call answer false and leaves the
  // focus where it was.
  a->letFocusGo = false;
  EXPECT_FALSE(window->makeFirstResponder(b.get()));
  EXPECT_EQ(window->firstResponder(), a.get());
  a->letFocusGo = true;
  b->acceptFocus = false;
  // The answer is still true because a gave up the focus; true therefore does not mean that the
  // requested view has it, and callers must look at firstResponder().
  EXPECT_TRUE(window->makeFirstResponder(b.get()));  // refused: the window takes it
  EXPECT_EQ(window->firstResponder(), window.get());
  auto stranger = make<Recorder>(MakeRect(0, 0, 10, 10), true);  // in no window
  EXPECT_FALSE(window->makeFirstResponder(stranger.get()));
}

TEST_F(Windows, TheDelegateMayRefuseToClose) {
  // Counts questions and closings apart, to show that a refused close asks the delegate but never
  // announces windowWillClose.
  struct Veto : WindowDelegate {
    bool windowShouldClose(Window*) override {
      ++asked;
      return allow;
    }
    void windowWillClose(Window*) override { ++closing; }
    bool allow = false;
    int asked = 0, closing = 0;
  } veto;
  window->setDelegate(&veto);
  window->performClose();
  EXPECT_TRUE(window->isVisible());
  veto.allow = true;
  window->performClose();
  EXPECT_FALSE(window->isVisible());
  // Both attempts asked, and only the allowed one closed: two questions, one closing.
  EXPECT_EQ(veto.asked, 2);
  EXPECT_EQ(veto.closing, 1);
  EXPECT_EQ(Application::sharedApplication().keyWindow(), nullptr);
  // The delegate is a local of this test while the window belongs to the fixture and outlives it,
  // so the pointer is taken back before veto goes out of scope.
  window->setDelegate(nullptr);
}

TEST_F(Windows, SheetsAndModalRunsBlockTheWindowsBehind) {
  auto view = make<Recorder>(MakeRect(0, 0, 300, 200));
  window->contentView()->addSubview(view);
  auto sheet = make<Panel>(MakeRect(0, 0, 100, 50), BorderlessWindowMask);
  int ended = -1;
  Application& app = Application::sharedApplication();
  // Beginning the sheet replaces its own origin. Centred across the parent, x is 100 + (300 - 100)
  // / 2 = 200; hung from the top edge, y is 100 + 200 - 50 = 250.
  app.beginSheet(sheet.get(), window.get(), [&](int code) { ended = code; });
  EXPECT_EQ(window->attachedSheet(), sheet.get());
  // Top centre of the parent.
  EXPECT_EQ(sheet->frame(), MakeRect(200, 250, 100, 50));
  // The parent shows the sheet over itself, at its top centre.
  window->setBackgroundColor(Color::whiteColor());
  sheet->setBackgroundColor(Color::blueColor());
  const cg::Image shown = OffscreenBackend::current()->snapshot(window.get());
  // Image rows count from the top, so the sheet covers columns 100 to 199 and rows 0 to 49. This
  // pixel is inside it, and the next one, at row 100, is on the parent below it.
  EXPECT_TRUE(test::PixelNear(shown, 150, 10, test::kBlue));
  // White at 255 comes out near 191, about three quarters of its brightness; the tolerance of 3
  // leaves room for rounding.
  EXPECT_TRUE(test::PixelNear(shown, 150, 100, cg::Pixel{191, 191, 191, 255}, 3));  // dimmed behind
  input.click({50, 50});
  EXPECT_TRUE(view->log.empty());
  // The handler has run by the time endSheet returns, as the code is checked straight after
  // without turning the run loop.
  app.endSheet(sheet.get(), 5);
  EXPECT_EQ(ended, 5);
  EXPECT_EQ(window->attachedSheet(), nullptr);
  input.click({50, 50});
  EXPECT_EQ(view->log.size(), 2u);

  // While a modal run shows another window, this one takes no input.
  VirtualTime time;
  auto dialog = make<Panel>(MakeRect(0, 0, 50, 50), TitledWindowMask);
  std::vector<std::string> logDuringModal;
  // Queued before the modal run starts because runModalForWindow does not return until it is
  // stopped. The modal mode is named so that the block is run by that loop; without the stop
  // inside it the test would wait forever.
  RunLoop::mainRunLoop().perform(
      [&] {
        input.click({50, 50});
        // A copy is taken here because the view gets another click after the run; comparing later
        // would not show what happened while the dialog was up.
        logDuringModal = view->log;
        app.stopModalWithCode(42);
      },
      0, {ModalPanelRunLoopMode});
  // The code given to stopModalWithCode comes back as the result. The log still held 2 entries
  // during the run and reaches 4 only with the click after it.
  EXPECT_EQ(app.runModalForWindow(dialog.get()), 42);
  EXPECT_EQ(logDuringModal.size(), 2u);
  input.click({50, 50});
  EXPECT_EQ(view->log.size(), 4u);
}

TEST_F(Windows, KeysTypedAtAWindowGoToTheSheetOverIt) {
  struct Keys : View {
    using View::View;
    bool acceptsFirstResponder() override { return true; }
    void keyDown(const Event& e) override { log.push_back(e.characters().ToUtf8String()); }
    std::vector<std::string> log;
  };
  auto behind = make<Keys>(MakeRect(0, 0, 300, 200));
  window->contentView()->addSubview(behind);
  // Each window keeps its own first responder. Both are set before the sheet begins, so that b
  // finds behind still focused once the sheet has ended.
  ASSERT_TRUE(window->makeFirstResponder(behind.get()));
  auto sheet = make<Panel>(MakeRect(0, 0, 100, 50), BorderlessWindowMask);
  auto front = make<Keys>(MakeRect(0, 0, 100, 50));
  sheet->contentView()->addSubview(front);
  ASSERT_TRUE(sheet->makeFirstResponder(front.get()));
  Application& app = Application::sharedApplication();
  app.beginSheet(sheet.get(), window.get());
  // The injector is tied to the parent window, not to the sheet, so this key reaches front only by
  // being redirected.
  input.key("a");
  app.endSheet(sheet.get());
  input.key("b");
  EXPECT_EQ(front->log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(behind->log, (std::vector<std::string>{"b"}));
}

TEST_F(Windows, TheSnapshotShowsTheBackgroundAndTheViews) {
  // Fills its whole bounds with one colour, so the edges in the image show where the view was
  // placed.
  struct Fill : View {
    Fill(const Rect& r, Color c) : View(r), color(c) {}
    void drawRect(const Rect&) override {
      cg::Context* c = GraphicsContext::currentContext();
      c->setFillColor(color);
      c->fillRect(bounds());
    }
    Color color;
  };
  // Paints only a 10 by 5 strip at its origin. Since y grows downward here, the strip lands at the
  // top of the view; drawn without the flip it would be at the bottom.
  struct FlippedFill : Fill {
    using Fill::Fill;
    bool isFlipped() const override { return true; }
    void drawRect(const Rect&) override {
      cg::Context* c = GraphicsContext::currentContext();
      c->setFillColor(color);
      c->fillRect(MakeRect(0, 0, 10, 5));  // its top-left corner
    }
  };
  window->setBackgroundColor(Color::whiteColor());
  window->contentView()->addSubview(make<Fill>(MakeRect(0, 0, 20, 10), Color::redColor()));  // bottom-left
  window->contentView()->addSubview(make<FlippedFill>(MakeRect(100, 150, 50, 50), Color::blueColor()));
  const cg::Image image = OffscreenBackend::current()->snapshot(window.get());
  // One pixel for each point: the image has the size of the window's frame.
  ASSERT_EQ(image.width(), 300);
  ASSERT_EQ(image.height(), 200);
  // Row 195 is about y 5 from the bottom, inside the 10 high red view. Row 185 is about y 15,
  // above it, and column 25 is past its width of 20.
  EXPECT_TRUE(test::PixelNear(image, 5, 195, test::kRed));
  EXPECT_TRUE(test::PixelNear(image, 5, 185, test::kWhite));
  EXPECT_TRUE(test::PixelNear(image, 25, 195, test::kWhite));
  // The flipped view's top-left corner is the window's y 200 - 150 - 50 = 0 from the top.
  EXPECT_TRUE(test::PixelNear(image, 105, 2, test::kBlue));
  // Row 7 is below the strip's 5 rows but still within the view's frame, so the background shows
  // through where the view draws nothing.
  EXPECT_TRUE(test::PixelNear(image, 105, 7, test::kWhite));
  // Taking the snapshot draws what was pending, so no view is left marked for display.
  EXPECT_FALSE(window->viewsNeedDisplay());
}

TEST_F(Windows, KeyBindingsTurnKeysIntoCommands) {
  struct Commands : View {
    using View::View;
    bool acceptsFirstResponder() override { return true; }
    // Hands the key to the binding step, which calls one of the commands below or insertText. Each
    // writes a word to one log, so the order and the choice are checked together.
    void keyDown(const Event& e) override { interpretKeyEvents(e); }
    void moveUp() override { log += "up "; }
    void moveDown() override { log += "down "; }
    void insertNewline() override { log += "newline "; }
    void insertTab() override { log += "tab "; }
    void insertBacktab() override { log += "backtab "; }
    void cancelOperation() override { log += "cancel "; }
    void deleteBackward() override { log += "delete "; }
    // Logs the length and not the characters, so "ab" sent as one key event shows up as a single
    // text(2).
    void insertText(const Ryx::String& text) override { log += "text(" + std::to_string(text.Length()) + ") "; }
    std::string log;
  };
  auto view = make<Commands>(MakeRect(0, 0, 10, 10));
  window->contentView()->addSubview(view);
  ASSERT_TRUE(window->makeFirstResponder(view.get()));
  input.arrowUp();
  input.arrowDown();
  input.pressReturn();
  input.pressKeypadEnter();
  input.tab();
  input.backTab();
  input.pressEscape();
  // The event carries a character, 0x7F, but must come out as deleteBackward and not as inserted
  // text.
  input.key(Ryx::String::FromChar(0x7F), KeyCode::Delete);
  input.key("ab");
  input.key("q", 12, CommandKeyMask);  // a command key types nothing
  EXPECT_EQ(view->log, "up down newline newline tab backtab cancel delete text(2) ");
}

TEST_F(Windows, FrameRectDrawsOnePointInsideTheRectangle) {
  struct Framed : View {
    using View::View;
    void drawRect(const Rect&) override {
      Color::redColor().set();
      // Uses the colour set just before. The view is 20 wide from x 10, so the outline should take
      // columns 10 and 29 and nothing outside them.
      FrameRect(bounds());
    }
  };
  window->setBackgroundColor(Color::whiteColor());
  window->contentView()->addSubview(make<Framed>(MakeRect(10, 10, 20, 20)));
  const cg::Image image = OffscreenBackend::current()->snapshot(window.get());
  // The view covers window rows 200 - 30 = 170 to 189 from the top.
  EXPECT_TRUE(test::PixelNear(image, 10, 180, test::kRed));
  EXPECT_TRUE(test::PixelNear(image, 29, 180, test::kRed));
  EXPECT_TRUE(test::PixelNear(image, 20, 170, test::kRed));
  EXPECT_TRUE(test::PixelNear(image, 20, 189, test::kRed));
  // Column 11 is just within the outline and shows that it is one pixel thick and unfilled; column
  // 9 shows that nothing spills outside the view.
  EXPECT_TRUE(test::PixelNear(image, 11, 180, test::kWhite));
  EXPECT_TRUE(test::PixelNear(image, 9, 180, test::kWhite));
}

}  // namespace

namespace {

// Which of the two frame notifications each change posts, in order.
TEST_F(Windows, FrameChangesPostMoveAndResize) {
  std::vector<std::string> posted;
  // Shared by both observers, so moves and resizes land in one list and their order can be
  // compared.
  auto record = [&](const Notification& n) {
    EXPECT_EQ(n.object, window.get());
    posted.push_back(n.name == WindowDidMoveNotification ? "move" : "resize");
  };
  ObserverToken moves = NotificationCenter::defaultCenter().observe(WindowDidMoveNotification, window.get(), record);
  ObserverToken resizes = NotificationCenter::defaultCenter().observe(WindowDidResizeNotification, window.get(), record);
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> expected;
  };
  // The cases build on each other and must stay in this order. For the taller content the top edge
  // is at 90 + 200 = 290 and has to stay there, so the origin drops to 290 - 260 = 30; size and
  // origin both change, and the resize is posted first.
  const Case cases[] = {
      {"moved", [&] { window->setFrameOrigin({140, 90}); }, {"move"}},
      {"the same frame again", [&] { window->setFrame(MakeRect(140, 90, 300, 200), true); }, {}},
      {"wider, bottom-left kept", [&] { window->setFrame(MakeRect(140, 90, 320, 200), false); }, {"resize"}},
      // The top-left corner stays: a taller window's origin goes down.
      {"taller content", [&] { window->setContentSize({320, 260}); }, {"resize", "move"}},
      {"dragged by the user", [&] { window->frameChangedBySystem(MakeRect(10, 20, 320, 260)); }, {"move"}},
      {"resized by the user", [&] { window->frameChangedBySystem(MakeRect(10, 20, 400, 300)); }, {"resize"}},
      {"the system repeats the frame", [&] { window->frameChangedBySystem(MakeRect(10, 20, 400, 300)); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaves only the posts of the current case, while the window's frame carries over to the
    // next.
    posted.clear();
    c.change();
    EXPECT_EQ(posted, c.expected);
  }
  EXPECT_EQ(window->frame(), MakeRect(10, 20, 400, 300));
  // The content view follows the last resize to 400 by 300, with its origin at (0, 0) whatever the
  // window's place on the screen.
  EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 400, 300));
}

// An observer that closes the window on a resize (as an inspector may) does
// not pull it away under the poster.
TEST_F(Windows, AnObserverMayCloseTheWindowItWasToldAbout) {
  // A plain pointer, because the resize observer below empties the fixture's Ref while the call
  // made through this pointer is still running.
  Window* seen = window.get();
  int moves = 0;
  ObserverToken resizes = NotificationCenter::defaultCenter().observe(WindowDidResizeNotification, seen,
                                                                      [&](const Notification&) { window = nullptr; });
  ObserverToken moved = NotificationCenter::defaultCenter().observe(WindowDidMoveNotification, seen,
                                                                    [&](const Notification&) { ++moves; });
  // Origin and size both differ from the first frame, so a move and a resize are due, and the move
  // must be counted even though an observer lets go of the window. Afterwards only window and
  // moves are looked at, never seen.
  seen->frameChangedBySystem(MakeRect(0, 0, 50, 60));
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(moves, 1);
}

}  // namespace
