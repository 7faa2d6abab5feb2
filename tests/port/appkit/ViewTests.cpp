// View geometry: conversion between flipped and unflipped views, autoresizing,
// hit testing, visible rectangles, frame-change notifications, and an
// unhandled click travelling up the responder chain.

#include <gtest/gtest.h>

#include "port/appkit/Application.h"
#include "port/appkit/NotificationCenter.h"
#include "port/appkit/Window.h"

namespace {

using namespace ns;

// Puts the origin at the top left with y growing downward. The tests mix it with plain views,
// whose origin is at the bottom left, because conversion and resizing have to work across both
// kinds.
class FlippedView : public View {
 public:
  using View::View;
  bool isFlipped() const override { return true; }
};

// A view that takes clicks, like a control under its label.
class ClickTaker : public View {
 public:
  using View::View;
  // The base method is not called, so a click stops here instead of moving on to the next
  // responder.
  void mouseDown(const Event&) override { ++downs; }
  void mouseUp(const Event&) override { ++ups; }
  int downs = 0, ups = 0;
};

class Views : public ::testing::Test {
 protected:
  // The window is not ordered to the front: the tests call the views directly or hand their events
  // to sendEvent.
  Views() : window(make<Window>(MakeRect(0, 0, 200, 100), TitledWindowMask)) {}
  Ref<Window> window;
};

// The point is in window coordinates; the content view adds no offset, so the same numbers serve
// for its hitTest.
Event Mouse(EventType type, const Window& w, Point p) {
  return Event::mouseEvent(type, p, 0, 0, w.windowNumber(), 0, 1, 1);
}

TEST_F(Views, PointsConvertThroughFlippedAndUnflippedViews) {
  auto a = make<View>(MakeRect(10, 20, 100, 50));         // unflipped, in the content view
  auto b = make<FlippedView>(MakeRect(5, 5, 20, 10));     // flipped, in a
  auto c = make<View>(MakeRect(2, 1, 4, 4));              // unflipped, in b
  auto f = make<FlippedView>(MakeRect(120, 0, 60, 100));  // flipped, beside a
  window->contentView()->addSubview(a);
  a->addSubview(b);
  b->addSubview(c);
  window->contentView()->addSubview(f);
  f->setBoundsOrigin({0, 30});  // scrolled down by 30

  // For a flipped view, the window y is its top edge minus the distance of the local y from the
  // bounds origin. The top of f is at 100 and its origin at 30, so local 130 gives 100 - (130 -
  // 30) = 0.
  struct Case {
    const View* view;
    Point local;
    Point inWindow;
  } cases[] = {
      {a.get(), {0, 0}, {10, 20}},
      {a.get(), {100, 50}, {110, 70}},
      {b.get(), {0, 0}, {15, 35}},   // b's top-left: y = 20 + 5 + 10
      {b.get(), {0, 10}, {15, 25}},  // b's bottom-left
      {c.get(), {0, 0}, {17, 30}},   // c's bottom-left sits at b's y 1 + 4 = 5 from b's top
      {c.get(), {4, 4}, {21, 34}},
      {f.get(), {0, 30}, {120, 100}},  // the bounds origin is at the top
      {f.get(), {10, 130}, {130, 0}},
  };
  for (const Case& k : cases) {
    // A null view stands for the window's coordinates.
    const Point got = k.view->convertPointToView(k.local, nullptr);
    EXPECT_FLOAT_EQ(got.x, k.inWindow.x) << k.local.x << "," << k.local.y;
    EXPECT_FLOAT_EQ(got.y, k.inWindow.y) << k.local.x << "," << k.local.y;
    const Point back = k.view->convertPointFromView(k.inWindow, nullptr);
    EXPECT_FLOAT_EQ(back.x, k.local.x);
    EXPECT_FLOAT_EQ(back.y, k.local.y);
  }
  // Between two views directly.
  const Point inF = f->convertPointFromView({0, 0}, b.get());
  // The origin of b is {15, 35} in the window. In f that is x 15 - 120 = -105 and y 100 - 35 + 30
  // = 95; points outside a view convert like others.
  EXPECT_FLOAT_EQ(inF.x, -105);
  EXPECT_FLOAT_EQ(inF.y, 95);
  const Rect r = b->convertRectToView(MakeRect(0, 0, 20, 10), nullptr);
  // The rectangle's origin changes corners: b covers window y 25 to 35, and an unflipped rectangle
  // starts at its bottom, 25.
  EXPECT_EQ(r, MakeRect(15, 25, 20, 10));
}

TEST_F(Views, AutoresizingMasksFollowTheSuperview) {
  struct Case {
    unsigned mask;
    bool flippedSuperview;
    Rect expected;
  } cases[] = {
      {ViewNotSizable, false, MakeRect(10, 10, 50, 50)},
      {ViewWidthSizable, false, MakeRect(10, 10, 100, 50)},                       // 2
      {ViewWidthSizable | ViewHeightSizable, false, MakeRect(10, 10, 100, 70)},   // 18
      {ViewWidthSizable | ViewMaxYMargin, false, MakeRect(10, 10, 100, 50)},      // 34
      {ViewWidthSizable | ViewMaxYMargin, true, MakeRect(10, 10, 100, 50)},       // 34, flipped: stays at the top
      {ViewWidthSizable | ViewMinYMargin, false, MakeRect(10, 30, 100, 50)},
      {ViewMinXMargin, false, MakeRect(60, 10, 50, 50)},
  };
  for (const Case& k : cases) {
    // Both branches of the conditional need a common type, so the flipped view is first turned
    // into a Ref<View>.
    Ref<View> parent = k.flippedSuperview ? Ref<View>(make<FlippedView>(MakeRect(0, 0, 100, 100)))
                                          : make<View>(MakeRect(0, 0, 100, 100));
    auto child = make<View>(MakeRect(10, 10, 50, 50));
    child->setAutoresizingMask(k.mask);
    parent->addSubview(child);
    // Resizing comes after addSubview, as it is the superview's change of size that moves the
    // child. The parent gains 50 in width and 20 in height: a sizable width goes from 50 to 100, a
    // sizable height from 50 to 70, and a flexible lower margin moves y from 10 to 30.
    parent->setFrameSize({150, 120});
    EXPECT_EQ(child->frame(), k.expected) << "mask " << k.mask << " flipped " << k.flippedSuperview;
  }
  // Switched off: nothing moves.
  auto parent = make<View>(MakeRect(0, 0, 100, 100));
  auto child = make<View>(MakeRect(10, 10, 50, 50));
  child->setAutoresizingMask(ViewWidthSizable);
  parent->setAutoresizesSubviews(false);
  parent->addSubview(child);
  parent->setFrameSize({150, 150});
  // With resizing on, the width mask would have made this 100.
  EXPECT_EQ(child->frame().size.width, 50);
}

TEST_F(Views, HitTestingFindsTheTopmostVisibleView) {
  auto under = make<View>(MakeRect(0, 0, 100, 100));
  auto over = make<View>(MakeRect(50, 50, 100, 50));
  // Inside over, this covers window x and y from 60 to 80, so {70, 70} hits it and {55, 55} hits
  // only over.
  auto inner = make<FlippedView>(MakeRect(10, 10, 20, 20));
  window->contentView()->addSubview(under);
  window->contentView()->addSubview(over);
  over->addSubview(inner);
  View* content = window->contentView();
  EXPECT_EQ(content->hitTest({10, 10}), under.get());
  EXPECT_EQ(content->hitTest({70, 70}), inner.get());
  EXPECT_EQ(content->hitTest({55, 55}), over.get());
  // No subview covers this point, so the content view answers for itself; outside its own bounds
  // the answer is null.
  EXPECT_EQ(content->hitTest({190, 90}), content);
  EXPECT_EQ(content->hitTest({250, 50}), nullptr);
  // The edges: the bottom edge of an unflipped view does not count, its top does.
  EXPECT_EQ(content->hitTest({55, 50}), under.get());
  EXPECT_EQ(content->hitTest({55, 100}), over.get());
  over->setHidden(true);
  // Hiding over takes inner out of hit testing too, although inner's own flag was not set.
  EXPECT_EQ(content->hitTest({70, 70}), under.get());
  EXPECT_TRUE(inner->isHiddenOrHasHiddenAncestor());
}

TEST_F(Views, VisibleRectIsCutBySuperviews) {
  auto clip = make<View>(MakeRect(0, 0, 50, 50));
  auto big = make<View>(MakeRect(-10, 20, 100, 100));
  window->contentView()->addSubview(clip);
  clip->addSubview(big);
  // In big's coordinates the clip covers x 10 to 60 and y -20 to 30; cut to big's own bounds, that
  // leaves 50 by 30 at {10, 0}.
  EXPECT_EQ(big->visibleRect(), MakeRect(10, 0, 50, 30));
  // The clip is 50 wide, so a view starting at x 60 lies wholly outside it.
  big->setFrameOrigin({60, 0});
  EXPECT_TRUE(big->visibleRect().isEmpty());
}

TEST_F(Views, FrameChangesAreAnnouncedUntilTheTokenGoes) {
  auto view = make<View>(MakeRect(0, 0, 10, 10));
  int seen = 0;
  {
    // The token is the subscription: the observer lives only as long as it does, and the end of
    // this block removes it. The lambda captures seen by reference, so seen is declared outside
    // the block.
    ObserverToken token = NotificationCenter::defaultCenter().observe(
        ViewFrameDidChangeNotification, view.get(), [&](const Notification& n) {
          EXPECT_EQ(n.object, view.get());
          ++seen;
        });
    view->setFrame(MakeRect(0, 0, 20, 10));
    view->setFrame(MakeRect(0, 0, 20, 10));  // unchanged: nothing
    view->setFrameOrigin({5, 5});
    make<View>(MakeRect(0, 0, 1, 1))->setFrameSize({3, 3});  // another view: not ours
    // One for the new size and one for the move.
    EXPECT_EQ(seen, 2);
  }
  view->setFrameSize({30, 30});
  EXPECT_EQ(seen, 2);
  view->setPostsFrameChangedNotifications(false);
}

TEST_F(Views, AnUnhandledClickReachesTheControlUnderTheLabel) {
  auto control = make<ClickTaker>(MakeRect(20, 20, 100, 40));
  auto label = make<View>(MakeRect(10, 10, 60, 20));  // a plain view: passes its events on
  window->contentView()->addSubview(control);
  control->addSubview(label);
  // The label covers window x 30 to 90 and y 30 to 50 and lies above the control, so it gets the
  // click first and the control sees it only through the responder chain.
  ASSERT_EQ(window->contentView()->hitTest({40, 40}), label.get());
  window->sendEvent(Mouse(EventType::LeftMouseDown, *window, {40, 40}));
  window->sendEvent(Mouse(EventType::LeftMouseUp, *window, {40, 40}));
  EXPECT_EQ(control->downs, 1);
  EXPECT_EQ(control->ups, 1);
  EXPECT_EQ(label->nextResponder(), control.get());
  EXPECT_EQ(window->contentView()->nextResponder(), window.get());
}

TEST_F(Views, RemovingAViewDropsItsFocusAndKeepsItAlive) {
  struct Focusable : View {
    using View::View;
    // Without this, makeFirstResponder would have no willing view and the test could not give it
    // the focus.
    bool acceptsFirstResponder() override { return true; }
  };
  Ref<View> view = make<Focusable>(MakeRect(0, 0, 10, 10));
  window->contentView()->addSubview(view);
  ASSERT_TRUE(window->makeFirstResponder(view.get()));
  EXPECT_EQ(window->firstResponder(), view.get());
  view->removeFromSuperview();
  // The focus falls back to the window itself, so no removed view stays first responder.
  EXPECT_EQ(window->firstResponder(), window.get());
  EXPECT_EQ(view->window(), nullptr);
  // The superview and the window have both let go of their references; the one held here keeps the
  // view alive for these checks.
  EXPECT_EQ(view->retainCount(), 1);  // ours only
}

}  // namespace
