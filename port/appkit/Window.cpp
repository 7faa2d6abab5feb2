/*
 * Keeps a window's frame, focus, pointer state and redraw flag in step with its backend, and
 * carries events and drawing into the view tree. Input enters at sendEvent, which brings tracking
 * areas and the cursor up to date, then passes mouse events to the view that was hit or pressed
 * and keys to the first responder. Changes to the content raise the redraw flag and invalidate the
 * backend's surface; drawInto later paints everything and lowers the flag. Cursor areas are
 * rebuilt lazily, when next needed after being marked invalid.
 */
#include "port/appkit/Window.h"

#include <algorithm>
#include <cmath>

#include "port/appkit/Application.h"
#include "port/appkit/NotificationCenter.h"
#include "port/graphics/Context.h"

namespace ns {

Window::Window(const Rect& contentRect, unsigned styleMask)
    : m_number(Application::sharedApplication().nextWindowNumber()),
      m_frame(contentRect),
      m_styleMask(styleMask),
      m_contentView(make<View>(MakeRect(0, 0, contentRect.size.width, contentRect.size.height))) {
  // The window is its own first responder until a view takes the focus, so key events have
  // somewhere to go from the start.
  m_firstResponder = this;
  m_contentView->setWindowForTree(this);
  Application::sharedApplication().addWindow(this);
  Application::sharedApplication().backend().createWindow(this);
  // Raised only once the backend has its window; until then setStyleMask just records the mask.
  m_created = true;
}

Window::~Window() {
  Application& app = Application::sharedApplication();
  // A sheet and its parent hold plain pointers to each other, so both links are cut here before
  // either can dangle.
  if (m_attachedSheet) m_attachedSheet->m_sheetParent = nullptr;
  if (m_sheetParent && m_sheetParent->m_attachedSheet == this) m_sheetParent->m_attachedSheet = nullptr;
  app.removeWindow(this);
  if (m_created) app.backend().destroyWindow(this);
  m_mouseDownView = nullptr;
  // Other references may keep the views alive after the window, so the tree is told it no longer
  // has one.
  m_contentView->setWindowForTree(nullptr);
}

void Window::setStyleMask(unsigned mask) {
  if (mask == m_styleMask) return;
  m_styleMask = mask;
  if (m_created) Application::sharedApplication().backend().setStyleMask(this, mask);
}

Window* Window::windowWithNumber(int number) {
  for (Window* w : Application::sharedApplication().windows())
    if (w->m_number == number) return w;
  return nullptr;
}

void Window::setContentView(const Ref<View>& view) {
  // Null is refused because layout, hit testing and drawing use the content view without checking
  // it.
  if (!view || view == m_contentView) return;
  // The focus and the pressed view may lie in the old tree, so both are dropped before that tree
  // is detached.
  m_firstResponder = this;
  m_mouseDownView = nullptr;
  view->removeFromSuperview();
  m_contentView->setWindowForTree(nullptr);
  m_contentView = view;
  view->setFrame(MakeRect(0, 0, m_frame.size.width, m_frame.size.height));
  view->setWindowForTree(this);
  setViewsNeedDisplay(true);
}

void Window::setFrame(const Rect& frame, bool shouldDisplay) {
  // The old frame is kept so that postFrameChanges can tell a move from a resize.
  const Rect old = m_frame;
  m_frame = frame;
  m_contentView->setFrame(MakeRect(0, 0, frame.size.width, frame.size.height));
  Application::sharedApplication().backend().setFrame(this, frame);
  setViewsNeedDisplay(true);
  if (shouldDisplay) display();
  // Posted last, when the views and the backend already have the new frame. Setting an unchanged
  // frame still lays out and invalidates, but posts nothing.
  postFrameChanges(old);
}

void Window::frameChangedBySystem(const Rect& frame) {
  // If the system reports a frame that setFrame has already stored, it stops here and observers
  // are not told twice.
  if (frame == m_frame) return;
  const Rect old = m_frame;
  m_frame = frame;
  // A move alone needs no layout, as the views are placed relative to the window and not to the
  // screen.
  if (frame.size != old.size) {
    m_contentView->setFrame(MakeRect(0, 0, frame.size.width, frame.size.height));
    setViewsNeedDisplay(true);
  }
  postFrameChanges(old);
}

void Window::postFrameChanges(const Rect& old) {
  Ref<Window> keep(this);  // an observer may close the window
  if (m_frame.origin != old.origin) NotificationCenter::defaultCenter().postNotificationName(WindowDidMoveNotification, this);
  if (m_frame.size != old.size) NotificationCenter::defaultCenter().postNotificationName(WindowDidResizeNotification, this);
}

void Window::setFrameOrigin(Point origin) { setFrame({origin, m_frame.size}, false); }

// With y growing upwards, the origin lies one height below the top: a point at y 700 and a height
// of 300 give an origin of y 400.
void Window::setFrameTopLeftPoint(Point point) {
  setFrame(MakeRect(point.x, point.y - m_frame.size.height, m_frame.size.width, m_frame.size.height), false);
}

// For example, an origin of y 100 and a height of 300 put the top at 400; a new height of 200 then
// moves the origin to y 200.
void Window::setContentSize(Size size) {
  // The top-left corner stays where it is.
  setFrame(MakeRect(m_frame.origin.x, m_frame.maxY() - size.height, size.width, size.height), false);
}

void Window::center() {
  const Rect screen = Application::sharedApplication().backend().screenFrame();
  const float x = std::floor(screen.origin.x + (screen.size.width - m_frame.size.width) / 2);
  const float free = screen.size.height - m_frame.size.height;
  // Two thirds of the free height go below the window: on a screen 900 high, a window 600 high
  // leaves 300, so it sits 150 + 50 = 200 above the bottom with 100 left over it. Rounding down
  // keeps the origin on whole coordinates.
  const float y = std::floor(screen.origin.y + free / 2 + free / 6);  // a little above the middle
  setFrameOrigin({x, y});
}

void Window::setTitle(const Ryx::String& title) {
  m_title = title;
  Application::sharedApplication().backend().setTitle(this, title);
}

void Window::setBackgroundColor(const Color& color) {
  m_backgroundColor = color;
  setViewsNeedDisplay(true);
}

// ---- Ordering

void Window::orderFront() {
  const bool first = !m_visible;
  m_visible = true;
  Application::sharedApplication().backend().showWindow(this, false);
  // This applies to each showing after the window was hidden, not just the first. The initial
  // responder gets the focus only while the window itself holds it, so a view focused before the
  // showing keeps it.
  if (first && m_firstResponder == this && m_initialFirstResponder) makeFirstResponder(m_initialFirstResponder);
  setViewsNeedDisplay(true);
}

void Window::makeKeyWindow() {
  if (canBecomeKeyWindow()) Application::sharedApplication().setKeyWindow(this);
}

void Window::makeKeyAndOrderFront() {
  orderFront();
  makeKeyWindow();
  Application::sharedApplication().backend().showWindow(this, true);
}

void Window::orderOut() {
  if (!m_visible) return;
  m_visible = false;
  Application& app = Application::sharedApplication();
  app.backend().hideWindow(this);
  if (app.keyWindow() == this) {
    Window* next = nullptr;
    // The loop does not stop at a match, so the last suitable window in the application's list
    // becomes key. With none, the key window is set to null.
    for (Window* w : app.windows())
      if (w != this && w->m_visible && w->canBecomeKeyWindow()) next = w;
    app.setKeyWindow(next);
  }
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow() == this; }

void Window::performClose() {
  if (m_delegate && !m_delegate->windowShouldClose(this)) return;
  close();
}

// Closing only hides the window; the backend's window is destroyed with the object, so a closed
// window can be shown again. The delegate and observers are told even if it was already hidden.
void Window::close() {
  // The delegate or an observer may drop the last other reference, and orderOut still has to run
  // after them.
  Ref<Window> keep(this);
  if (m_delegate) m_delegate->windowWillClose(this);
  NotificationCenter::defaultCenter().postNotificationName(WindowWillCloseNotification, this);
  orderOut();
}

// ---- Focus

bool Window::makeFirstResponder(Responder* responder) {
  if (responder == m_firstResponder) return true;
  // The responder is held by a plain pointer, so a view outside this window is refused: its
  // removal would not be noticed here.
  if (auto* view = dynamic_cast<View*>(responder); view && view->window() != this) return false;
  // The current responder can refuse to let go, and then nothing changes.
  if (m_firstResponder && m_firstResponder != this && !m_firstResponder->resignFirstResponder()) return false;
  // The window holds the focus while the new responder is asked, and keeps it if that one is null
  // or declines. The result is true even then: it tells that the old responder let go, not that
  // the new one accepted.
  m_firstResponder = this;
  if (responder && responder != this && responder->becomeFirstResponder()) m_firstResponder = responder;
  return true;
}

// Gathers visible views, parents before children, whether or not they can take the focus. A hidden
// view cuts off its whole subtree, and the content view itself is walked but not added.
void Window::collectKeyViews(View* view, std::vector<View*>& views) {
  if (view->isHidden()) return;
  if (view != m_contentView.get()) views.push_back(view);
  for (const Ref<View>& sub : view->subviews()) collectKeyViews(sub.get(), views);
}

std::vector<View*> Window::keyViewsInOrder() {
  std::vector<View*> views;
  collectKeyViews(m_contentView.get(), views);
  struct Place {
    View* view;
    float top, left;
  };
  std::vector<Place> places;
  for (View* v : views) {
    const Rect r = v->convertRectToView(v->bounds(), nullptr);
    // Rounding lets views whose edges differ by a fraction share a row: tops of 100.2 and 99.8
    // both become 100, and the left edge decides. Sorting on rounded values also keeps the order
    // consistent, which a tolerance inside the comparison would not.
    places.push_back({v, std::round(r.maxY()), std::round(r.minX())});
  }
  // Top to bottom, then left to right; the tree's order breaks ties.
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    // Window coordinates grow upwards, so the larger top comes first.
    if (a.top != b.top) return a.top > b.top;
    return a.left < b.left;
  });
  views.clear();
  for (const Place& p : places) views.push_back(p.view);
  return views;
}

void Window::recalculateKeyViewLoop() {
  const std::vector<View*> views = keyViewsInOrder();
  // The remainder closes the loop: of three views, the last links to index 3 % 3 = 0. A single
  // view links to itself, and with no views the body never runs.
  for (size_t i = 0; i < views.size(); ++i) views[i]->setNextKeyView(views[(i + 1) % views.size()]);
}

void Window::selectNextKeyView() {
  // The cast gives null when the window itself has the focus; the search then begins at the
  // initial responder or, without one, at the topmost view.
  View* current = dynamic_cast<View*>(m_firstResponder);
  View* next = nullptr;
  if (current) {
    next = current->nextValidKeyView();
  } else {
    View* start = m_initialFirstResponder;
    if (!start) {
      const std::vector<View*> views = keyViewsInOrder();
      start = views.empty() ? nullptr : views.front();
    }
    // The starting view is taken if it can have the focus, otherwise the next valid one after it.
    // If there is none, the focus stays where it is.
    next = start && start->canBecomeKeyView() ? start : start ? start->nextValidKeyView() : nullptr;
  }
  if (next) makeFirstResponder(next);
}

void Window::selectPreviousKeyView() {
  View* current = dynamic_cast<View*>(m_firstResponder);
  View* previous = current ? current->previousValidKeyView() : nullptr;
  // With no view focused there is nothing to go back from, so the backward step begins like the
  // forward one.
  if (!current) {
    selectNextKeyView();
    return;
  }
  if (previous) makeFirstResponder(previous);
}

// ---- Events

void Window::updateTrackingRects(const Event& event) {
  // Tracking number 0 stands for the window's own edge. Once the pointer has left the window, it
  // counts as outside every area, whatever the event's location.
  const bool leftWindow = event.type() == EventType::MouseExited && event.trackingNumber() == 0;
  const Point location = event.locationInWindow();
  struct Crossing {
    Ref<View> view;
    Responder* owner;
    TrackingRectTag tag;
    void* userData;
    bool entered;
  };
  // Crossings are collected first and delivered after the walk, since a handler may change the
  // views or their tracking areas while the loops are still going through them. Each entry holds a
  // reference to its view for the same reason.
  std::vector<Crossing> crossings;
  std::vector<View*> stack{m_contentView.get()};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    const bool shown = !v->isHiddenOrHasHiddenAncestor();
    const Point p = v->convertPointFromView(location, nullptr);
    for (View::TrackingRect& t : v->trackingRects()) {
      // A hidden view counts as not containing the pointer, so hiding one under a still pointer
      // yields an exit at the next update.
      const bool inside = !leftWindow && shown && v->mouseInRect(p, t.rect);
      if (inside != t.inside) {
        // The flag changes before any handler runs, so an update started from within a handler
        // does not report the same crossing again.
        t.inside = inside;
        crossings.push_back({Ref<View>(v), t.owner, t.tag, t.userData, inside});
      }
    }
    for (const Ref<View>& sub : v->subviews()) stack.push_back(sub.get());
  }
  // Exits before entries, as the pointer leaves one area for the next.
  std::stable_partition(crossings.begin(), crossings.end(), [](const Crossing& c) { return !c.entered; });
  for (const Crossing& c : crossings) {
    if (!c.owner) continue;
    const Event e = Event::enterExitEvent(c.entered ? EventType::MouseEntered : EventType::MouseExited, location,
                                          event.modifierFlags(), event.timestamp(), m_number, 0, c.tag, c.userData);
    if (c.entered) c.owner->mouseEntered(e);
    else c.owner->mouseExited(e);
  }
}

void Window::updateCursor(Point location) {
  if (!m_cursorRectsValid) resetCursorRects();
  const Cursor* found = nullptr;
  std::vector<View*> order;  // drawing order: later ones are on top
  std::vector<View*> stack{m_contentView.get()};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    if (v->isHidden()) continue;
    order.push_back(v);
    // Children are pushed in reverse so that the first is popped first: a parent A with children B
    // and C is listed as A, B, C.
    for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it) stack.push_back(it->get());
  }
  for (View* v : order) {
    const Point p = v->convertPointFromView(location, nullptr);
    // There is no early exit: a later match replaces an earlier one, so the cursor of the view
    // drawn last wins.
    for (const View::CursorRect& c : v->cursorRects())
      if (v->mouseInRect(p, c.rect)) found = &c.cursor;
  }
  const Cursor cursor = found ? *found : Cursor::arrowCursor();
  // Pointer moves come often, so the cursor is set only when it differs from the current one.
  if (!(cursor == Cursor::currentCursor())) cursor.set();
}

void Window::sendEvent(const Event& event) {
  // Handlers called below may close and release the window, while members are still used after
  // they return.
  Ref<Window> keep(this);
  // An exit from a single tracking area does not update the recorded pointer position.
  if (event.isMouseEvent() && !(event.type() == EventType::MouseExited && event.trackingNumber() != 0))
    m_mouseLocation = event.locationInWindow();
  switch (event.type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown: {
      if (!m_cursorRectsValid) resetCursorRects();
      updateTrackingRects(event);
      // The reference keeps the view alive through the focus change, which can run code that
      // removes it.
      Ref<View> hit(m_contentView->hitTest(event.locationInWindow()));
      if (!hit) return;
      // The result is ignored: the view still gets the press when the focus is refused.
      if (hit->acceptsFirstResponder() && hit.get() != m_firstResponder) makeFirstResponder(hit.get());
      if (hit->window() != this) return;  // gone while taking the focus
      m_mouseDownView = hit;
      if (event.type() == EventType::LeftMouseDown) hit->mouseDown(event);
      else if (event.type() == EventType::RightMouseDown) hit->rightMouseDown(event);
      else hit->otherMouseDown(event);
      return;
    }
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp: {
      updateTrackingRects(event);
      // The view that was pressed keeps the drags and the release.
      Ref<View> target = m_mouseDownView ? m_mouseDownView : Ref<View>(m_contentView->hitTest(event.locationInWindow()));
      const bool up = event.type() == EventType::LeftMouseUp || event.type() == EventType::RightMouseUp ||
                      event.type() == EventType::OtherMouseUp;
      // Cleared before the release is delivered, so a press begun inside the handler is not wiped
      // out afterwards; target holds its own reference meanwhile.
      if (up) m_mouseDownView = nullptr;
      if (!target) return;
      switch (event.type()) {
        case EventType::LeftMouseDragged: target->mouseDragged(event); break;
        case EventType::RightMouseDragged: target->rightMouseDragged(event); break;
        case EventType::OtherMouseDragged: target->otherMouseDragged(event); break;
        case EventType::LeftMouseUp: target->mouseUp(event); break;
        case EventType::RightMouseUp: target->rightMouseUp(event); break;
        default: target->otherMouseUp(event); break;
      }
      // Drags leave the cursor alone, so it is matched to whatever lies under the pointer once the
      // button is up.
      if (up) updateCursor(event.locationInWindow());
      return;
    }
    case EventType::MouseMoved: {
      updateTrackingRects(event);
      updateCursor(event.locationInWindow());
      if (View* hit = m_contentView->hitTest(event.locationInWindow()); hit && !hit->toolTip().IsEmpty())
        Application::sharedApplication().backend().showToolTip(this, hit->toolTip(), event.locationInWindow());
      if (m_acceptsMouseMoved && m_firstResponder) m_firstResponder->mouseMoved(event);
      return;
    }
    case EventType::MouseEntered:
    case EventType::MouseExited:
      if (event.trackingNumber() == 0) updateTrackingRects(event);  // the pointer crossed the window's edge
      return;
    case EventType::ScrollWheel:
      if (View* hit = m_contentView->hitTest(event.locationInWindow())) hit->scrollWheel(event);
      return;
    case EventType::KeyDown:
      // When the window is its own first responder, the key lands in Window::keyDown, where Tab
      // moves the focus into the views.
      if (m_firstResponder) m_firstResponder->keyDown(event);
      return;
    case EventType::KeyUp:
      if (m_firstResponder) m_firstResponder->keyUp(event);
      return;
    case EventType::FlagsChanged:
      if (m_firstResponder) m_firstResponder->flagsChanged(event);
      return;
    default: return;
  }
}

void Window::keyDown(const Event& event) {
  const Ryx::String& chars = event.characters();
  // A backward step may arrive as a tab with the shift flag or as a back-tab character of its own;
  // both are handled.
  if (chars.Length() == 1 && chars.At(0) == '\t') {
    if (event.modifierFlags() & ShiftKeyMask) selectPreviousKeyView();
    else selectNextKeyView();
    return;
  }
  if (chars.Length() == 1 && chars.At(0) == BackTabCharacter) {
    selectPreviousKeyView();
    return;
  }
  performKeyEquivalent(event);
}

bool Window::performKeyEquivalent(const Event& event) {
  return m_contentView && m_contentView->performKeyEquivalent(event);
}

// ---- Display

void Window::setViewsNeedDisplay(bool flag) {
  m_needsDisplay = flag;
  // Lowering the flag only cancels the pending redraw in displayIfNeeded; the backend is not told.
  if (!flag) return;
  Application::sharedApplication().backend().invalidate(this, MakeRect(0, 0, m_frame.size.width, m_frame.size.height));
  if (m_sheetParent) m_sheetParent->setViewsNeedDisplay(true);  // it shows this sheet
}

void Window::viewNeedsDisplay(View*, const Rect& rect) {
  m_needsDisplay = true;
  Application::sharedApplication().backend().invalidate(this, rect);
  // The parent is redrawn whole, as rect is in this window's coordinates and not the parent's.
  if (m_sheetParent) m_sheetParent->setViewsNeedDisplay(true);  // it shows this sheet
}

void Window::display() { Application::sharedApplication().backend().display(this); }

void Window::displayIfNeeded() {
  if (m_needsDisplay) display();
}

void Window::drawInto(cg::Context& context) {
  if (!m_cursorRectsValid) resetCursorRects();
  context.saveGState();
  const Rect all = MakeRect(0, 0, m_frame.size.width, m_frame.size.height);
  // Without clearing first, a see-through background would be painted over what the surface held
  // before.
  context.clearRect(all);
  if (m_backgroundColor.alpha > 0) {
    context.setFillColor(m_backgroundColor);
    context.fillRect(all);
  }
  m_contentView->drawIntoContext(context);
  if (Window* sheet = m_attachedSheet) {
    // An attached sheet shows over this window, which is dimmed behind it.
    context.setFillColor(cg::Color::RGBA(0, 0, 0, 0.25));
    context.fillRect(all);
    const Rect s = sheet->frame();
    context.saveGState();
    // Both frames are in screen coordinates, so their difference places the sheet in this window's
    // space: a sheet at x 150 over a window at x 100 is drawn 50 to the right.
    context.translateCTM(s.origin.x - m_frame.origin.x, s.origin.y - m_frame.origin.y);
    context.clipToRect(MakeRect(0, 0, s.size.width, s.size.height));
    // Drawing the sheet this way also lowers its own redraw flag and includes any sheet attached
    // to it in turn.
    sheet->drawInto(context);
    context.restoreGState();
  }
  context.restoreGState();
  m_needsDisplay = false;
}

void Window::invalidateCursorRectsForView(View*) { m_cursorRectsValid = false; }

void Window::resetCursorRects() {
  // Marked valid before the views are asked, so that an invalidation made while they answer is
  // kept and leads to another rebuild.
  m_cursorRectsValid = true;
  // The tree is copied into references first, as a view's resetCursorRects may add or remove
  // views.
  std::vector<Ref<View>> views;
  std::vector<View*> stack{m_contentView.get()};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    views.emplace_back(v);
    for (const Ref<View>& sub : v->subviews()) stack.push_back(sub.get());
  }
  for (const Ref<View>& v : views) {
    v->discardCursorRects();
    // Hidden views have their old areas discarded as well but set no new ones, so they cannot
    // affect the cursor.
    if (!v->isHiddenOrHasHiddenAncestor()) v->resetCursorRects();
  }
}

}  // namespace ns
