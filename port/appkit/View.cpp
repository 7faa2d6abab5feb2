/*
 * Keeps a tree of rectangles in which a view holds its subviews by strong reference and points
 * back to its superview and window without owning them. Conversion, hit testing and drawing walk
 * this tree with the same rule for frame, bounds origin and flipping, so they must change
 * together. A new frame goes through setFrame to frameChanged, which resizes the subviews, asks
 * for redrawing and then notifies. Redraw requests go to the window in its own coordinates, while
 * drawIntoContext draws the tree and makes its context current around drawRect, which is where the
 * free drawing functions find it.
 */
#include "port/appkit/View.h"

#include <algorithm>
#include <cmath>

#include "port/appkit/NotificationCenter.h"
#include "port/appkit/ScrollView.h"
#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {
// Shared by the views, so tags from two views do not clash; the first one handed out is 1.
TrackingRectTag g_lastTrackingTag = 0;
cg::Context* g_currentContext = nullptr;

// Share of `delta` that the flexible parts of one axis take, in proportion to their sizes.
void Distribute(float delta, bool flexMin, bool flexSize, bool flexMax, float min, float size, float max,
                float& origin, float& length) {
  const float parts[3] = {flexMin ? min : 0, flexSize ? size : 0, flexMax ? max : 0};
  const int count = int(flexMin) + int(flexSize) + int(flexMax);
  if (count == 0) return;
  float total = 0;
  for (float p : parts) total += std::max(0.0f, p);
  float shares[3];
  for (int i = 0; i < 3; ++i) {
    const bool flexible = i == 0 ? flexMin : i == 1 ? flexSize : flexMax;
    // With delta 30, a flexible margin of 10 and a flexible size of 20, the shares are 10 and 20.
    // If the flexible parts are all 0 there is no proportion to use, so delta is split evenly
    // among them.
    shares[i] = !flexible ? 0 : total > 0 ? delta * std::max(0.0f, parts[i]) / total : delta / count;
  }
  // The far margin's share is not stored: it is whatever remains once origin and length are set.
  origin += shares[0];
  length = std::max(0.0f, length + shares[1]);
}
}  // namespace

void RectFill(const Rect& rect) {
  if (cg::Context* c = GraphicsContext::currentContext()) c->fillRect(rect);
}

void FrameRect(const Rect& r) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c || r.isEmpty()) return;
  // Half the size is the limit, so the bars of a thin rectangle meet without overlapping: at
  // height 1 both are 0.5 high and the sides have height 0.
  const float w = std::min(1.0f, r.width() / 2), h = std::min(1.0f, r.height() / 2);
  c->fillRect(MakeRect(r.minX(), r.minY(), r.width(), h));
  c->fillRect(MakeRect(r.minX(), r.maxY() - h, r.width(), h));
  // The sides leave out the corners already filled, so a translucent colour is not laid on twice.
  c->fillRect(MakeRect(r.minX(), r.minY() + h, w, r.height() - 2 * h));
  c->fillRect(MakeRect(r.maxX() - w, r.minY() + h, w, r.height() - 2 * h));
}

void DrawFocusRingAroundRect(const Rect& rect) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  c->saveGState();
  c->setStrokeColor(Color::keyboardFocusIndicatorColor().withAlpha(0.6));
  c->setLineWidth(3);
  // A stroke is centred on its path, so moving the path out by half of the width 3 puts the ring's
  // inner edge on the rectangle.
  c->strokeRect(InsetRect(rect, -1.5f, -1.5f));
  c->restoreGState();
}

void Color::set() const {
  setFill();
  setStroke();
}
void Color::setFill() const {
  if (cg::Context* c = GraphicsContext::currentContext()) c->setFillColor(*this);
}
void Color::setStroke() const {
  if (cg::Context* c = GraphicsContext::currentContext()) c->setStrokeColor(*this);
}

// These objects form a stack through m_previous, so nested drawing gets the outer context back.
// They must be destroyed in reverse order of creation, as scopes do.
GraphicsContext::GraphicsContext(cg::Context& context) : m_previous(g_currentContext) {
  g_currentContext = &context;
}
GraphicsContext::~GraphicsContext() { g_currentContext = m_previous; }
cg::Context* GraphicsContext::currentContext() { return g_currentContext; }

View::View(const Rect& frame) : m_frame(frame), m_bounds{{0, 0}, frame.size} {}

View::~View() {
  // No key view may go on pointing at a view that is gone.
  if (m_previousKeyView && m_previousKeyView->m_nextKeyView == this) m_previousKeyView->m_nextKeyView = nullptr;
  if (m_nextKeyView && m_nextKeyView->m_previousKeyView == this) m_nextKeyView->m_previousKeyView = nullptr;
  for (const Ref<View>& view : m_subviews) {
    // A subview may be held elsewhere and outlive this view, so its unowned pointers are cleared
    // here.
    view->m_superview = nullptr;
    view->setWindowForTree(nullptr);
  }
}

// ---- Tree

void View::addSubview(const Ref<View>& view) { addSubviewPositionedAbove(view, nullptr); }

void View::addSubviewPositionedAbove(const Ref<View>& view, View* other) {
  // isDescendantOf also counts the view itself; adding an ancestor would close a loop in the tree.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  // `view` may refer to the very list element that removeFromSuperview erases, and that element
  // may be the last reference.
  Ref<View> keep = view;
  view->removeFromSuperview();
  // Searched after the removal, which can shift positions in this same list. With subviews 1, 2, 3
  // and `other` as 1, the view lands before 2; when `other` is not found, it goes to the end,
  // which is the top.
  auto at = std::find_if(m_subviews.begin(), m_subviews.end(), [other](const Ref<View>& v) { return v.get() == other; });
  if (at != m_subviews.end()) ++at;
  m_subviews.insert(at, keep);
  // The superview is set before the window, so both hooks see the view in its new place.
  keep->m_superview = this;
  keep->setWindowForTree(m_window);
  keep->viewDidMoveToSuperview();
  setNeedsDisplay(true);
}

void View::removeFromSuperview() {
  View* parent = m_superview;
  if (parent == nullptr) return;
  Ref<View> keep(this);  // alive until the bookkeeping is done
  if (m_window) {
    if (m_window->m_firstResponder && m_window->m_firstResponder != m_window) {
      auto* focused = dynamic_cast<View*>(m_window->m_firstResponder);
      // The field is written directly, so makeFirstResponder does not run; the window takes the
      // focus when it was in the removed subtree.
      if (focused && (focused == this || focused->isDescendantOf(this))) m_window->m_firstResponder = m_window;
    }
    if (m_window->m_mouseDownView && (m_window->m_mouseDownView.get() == this ||
                                      m_window->m_mouseDownView->isDescendantOf(this)))
      m_window->m_mouseDownView = nullptr;
  }
  parent->setNeedsDisplay(true);
  auto it = std::find(parent->m_subviews.begin(), parent->m_subviews.end(), keep);
  m_superview = nullptr;
  setWindowForTree(nullptr);
  if (it != parent->m_subviews.end()) parent->m_subviews.erase(it);
  viewDidMoveToSuperview();
}

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->m_superview)
    if (v == view) return true;
  return false;
}

void View::setWindowForTree(Window* window) {
  const bool changed = m_window != window;
  m_window = window;
  // Descendants get the window before this view's own hook runs, so viewDidMoveToWindow can count
  // on the subtree. The hook runs only when the window really changes.
  for (const Ref<View>& view : m_subviews) view->setWindowForTree(window);
  if (changed) {
    if (window) window->invalidateCursorRectsForView(this);
    viewDidMoveToWindow();
  }
}

ScrollView* View::enclosingScrollView() const {
  for (View* v = m_superview; v; v = v->m_superview)
    if (auto* scroll = dynamic_cast<ScrollView*>(v)) return scroll;
  return nullptr;
}

// ---- Geometry

void View::setFrame(const Rect& frame) {
  const Size oldSize = m_frame.size;
  const bool moved = !(m_frame == frame);
  m_frame = frame;
  // Bounds take the frame's size, so there is no scaling between a view and its superview; only
  // the bounds origin is independent.
  m_bounds.size = frame.size;
  if (moved) frameChanged(oldSize);
}

void View::setFrameOrigin(Point origin) { setFrame({origin, m_frame.size}); }
void View::setFrameSize(Size size) { setFrame({m_frame.origin, size}); }

void View::setBoundsOrigin(Point origin) {
  if (m_bounds.origin == origin) return;
  // Shifts the contents, not the view: with origin y at 20, the content at 20 appears where 0 was
  // before.
  m_bounds.origin = origin;
  setNeedsDisplay(true);
  if (m_window) m_window->invalidateCursorRectsForView(this);
}

void View::frameChanged(Size oldSize) {
  // A move without a change of size leaves the subviews alone. They are resized before the
  // notification below, so observers find them in place.
  if (m_autoresizesSubviews && !(oldSize == m_frame.size)) resizeSubviewsWithOldSize(oldSize);
  setNeedsDisplay(true);
  // The area the view has left shows the superview again.
  if (m_superview) m_superview->setNeedsDisplay(true);
  if (m_window) m_window->invalidateCursorRectsForView(this);
  if (m_postsFrameChanged) NotificationCenter::defaultCenter().postNotificationName(ViewFrameDidChangeNotification, this);
}

void View::resizeSubviewsWithOldSize(Size oldSize) {
  // A copy, since an override may add or remove subviews during the loop; it also keeps them
  // alive.
  const std::vector<Ref<View>> views = m_subviews;
  for (const Ref<View>& view : views) view->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSize) {
  if (m_superview == nullptr || m_autoresizingMask == ViewNotSizable) return;
  // setFrame has stored the new size by now, so the difference from oldSize is the change to share
  // out.
  const Size now = m_superview->m_bounds.size;
  Rect f = m_frame;
  const unsigned m = m_autoresizingMask;
  // If the superview grows from 200 to 236 and the view has x 20 and width 100, with the width and
  // the right margin of 80 flexible, the width gets 36 * 100 / 180 = 20 and the margin 16; x stays
  // 20.
  Distribute(now.width - oldSize.width, m & ViewMinXMargin, m & ViewWidthSizable, m & ViewMaxXMargin,
             f.origin.x, f.size.width, oldSize.width - f.origin.x - f.size.width, f.origin.x, f.size.width);
  // The margins are those at the smaller and the larger y, whatever the superview's orientation.
  const float lowMargin = f.origin.y, highMargin = oldSize.height - f.origin.y - f.size.height;
  Distribute(now.height - oldSize.height, m & ViewMinYMargin, m & ViewHeightSizable, m & ViewMaxYMargin,
             lowMargin, f.size.height, highMargin, f.origin.y, f.size.height);
  setFrame(f);
}

bool View::superviewIsFlipped() const { return m_superview ? m_superview->isFlipped() : false; }

Point View::toSuperview(Point p) const {
  Point q{m_frame.origin.x + (p.x - m_bounds.origin.x), 0};
  const float y = p.y - m_bounds.origin.y;
  // With frame y 10, height 50 and y 5, equal orientations give 15 and differing ones 10 + 50 - 5
  // = 55. fromSuperview is the inverse and must stay so: 55 gives 50 - 45 = 5.
  q.y = isFlipped() == superviewIsFlipped() ? m_frame.origin.y + y : m_frame.origin.y + m_frame.size.height - y;
  return q;
}

Point View::fromSuperview(Point p) const {
  Point q{p.x - m_frame.origin.x + m_bounds.origin.x, 0};
  const float dy = p.y - m_frame.origin.y;
  q.y = (isFlipped() == superviewIsFlipped() ? dy : m_frame.size.height - dy) + m_bounds.origin.y;
  return q;
}

Point View::convertPointToView(Point point, const View* view) const {
  // Up to the window's coordinates, then down to the other view.
  Point base = point;
  for (const View* v = this; v; v = v->m_superview) base = v->toSuperview(base);
  if (view == nullptr) return base;
  std::vector<const View*> chain;
  for (const View* v = view; v; v = v->m_superview) chain.push_back(v);
  // The chain was gathered from the view upward, but the steps down must start at the root, hence
  // the reverse order.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) base = (*it)->fromSuperview(base);
  return base;
}

Point View::convertPointFromView(Point point, const View* view) const {
  if (view) return view->convertPointToView(point, this);
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->m_superview) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->fromSuperview(point);
  return point;
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
  const Point a = convertPointToView(rect.origin, view);
  const Point b = convertPointToView({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view);
  // A flip swaps the upper and lower corner, so origin and size are taken afresh: corners at y 45
  // and 35 give origin 35 and height 10.
  return MakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
  if (view) return view->convertRectToView(rect, this);
  const Point a = convertPointFromView(rect.origin, nullptr);
  const Point b = convertPointFromView({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, nullptr);
  return MakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect View::visibleRect() const {
  Rect visible = m_bounds;
  for (const View* v = m_superview; v; v = v->m_superview) {
    // Each superview's bounds are brought into this view's coordinates, where the intersection is
    // kept. Hidden flags play no part.
    const Rect inMine = convertRectFromView(v->m_bounds, v);
    visible = IntersectionRect(visible, inMine);
    if (visible.isEmpty()) return Rect{};
  }
  return visible;
}

View* View::hitTest(Point point) {
  if (m_hidden) return nullptr;
  // Tested before the subviews, so a part of a subview outside this frame cannot be hit, just as
  // drawing clips it.
  if (!MouseInRect(point, m_frame, superviewIsFlipped())) return nullptr;
  const Point local = fromSuperview(point);
  // Later subviews are drawn over earlier ones, so the topmost is asked first.
  for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
    if (View* hit = (*it)->hitTest(local)) return hit;
  return this;
}

void View::scrollRectToVisible(const Rect& rect) {
  if (ScrollView* scroll = enclosingScrollView()) scroll->scrollRectToVisibleOfView(rect, this);
}

// ---- State and display

void View::setHidden(bool hidden) {
  if (m_hidden == hidden) return;
  if (hidden && m_window) {
    // A hidden view gives up the focus.
    if (auto* focused = dynamic_cast<View*>(m_window->firstResponder()))
      if (focused->isDescendantOf(this)) m_window->makeFirstResponder(nullptr);
  }
  m_hidden = hidden;
  // A hidden view draws nothing, so the superview has to repaint the area.
  if (m_superview) m_superview->setNeedsDisplay(true);
  if (m_window) m_window->invalidateCursorRectsForView(this);
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->m_superview)
    if (v->m_hidden) return true;
  return false;
}

void View::setNeedsDisplay(bool flag) {
  // Passing false clears only this view's flag; an area already reported to the window is not
  // withdrawn.
  if (flag) setNeedsDisplayInRect(m_bounds);
  else m_needsDisplay = false;
}

void View::setNeedsDisplayInRect(const Rect& rect) {
  m_needsDisplay = true;
  if (m_window) m_window->viewNeedsDisplay(this, convertRectToView(rect, nullptr));
}

void View::drawRect(const Rect&) {}

void View::drawIntoContext(cg::Context& context) {
  if (m_hidden) return;
  context.saveGState();
  context.translateCTM(m_frame.origin.x, m_frame.origin.y);
  // Moves to the far edge and mirrors y, the drawing counterpart of the flip in toSuperview. The
  // bounds origin is applied afterwards, so it counts in the view's own direction.
  if (isFlipped() != superviewIsFlipped()) {
    context.translateCTM(0, m_frame.size.height);
    context.scaleCTM(1, -1);
  }
  context.translateCTM(-m_bounds.origin.x, -m_bounds.origin.y);
  context.clipToRect(m_bounds);
  {
    GraphicsContext current(context);
    // Colours, clips or transforms that drawRect leaves behind are undone before the subviews
    // draw.
    context.saveGState();
    drawRect(m_bounds);
    context.restoreGState();
  }
  m_needsDisplay = false;
  const std::vector<Ref<View>> views = m_subviews;
  for (const Ref<View>& view : views) view->drawIntoContext(context);
  context.restoreGState();
}

void View::display() {
  setNeedsDisplay(true);
  if (m_window) m_window->display();
}

// ---- Events

Responder* View::nextResponder() const {
  // An explicitly set responder comes first, then the superview; only the content view passes
  // events on to the window.
  if (Responder* explicitNext = Responder::nextResponder()) return explicitNext;
  if (m_superview) return m_superview;
  if (m_window && m_window->contentView() == this) return m_window;
  return nullptr;
}

bool View::performKeyEquivalent(const Event& event) {
  const std::vector<Ref<View>> views = m_subviews;
  // The first subview to handle the key ends the search; a hidden one is skipped with its whole
  // subtree.
  for (const Ref<View>& view : views)
    if (!view->isHidden() && view->performKeyEquivalent(event)) return true;
  return false;
}

bool View::canBecomeKeyView() {
  return m_window && !isHiddenOrHasHiddenAncestor() && acceptsFirstResponder();
}

void View::setNextKeyView(View* view) {
  // Unlinks the old successor first, or it would still name this view as its predecessor.
  if (m_nextKeyView && m_nextKeyView->m_previousKeyView == this) m_nextKeyView->m_previousKeyView = nullptr;
  m_nextKeyView = view;
  if (!view) return;
  // The links stay mutual: the view's former predecessor no longer leads to it.
  if (View* former = view->m_previousKeyView; former && former != this && former->m_nextKeyView == view)
    former->m_nextKeyView = nullptr;
  view->m_previousKeyView = this;
}

View* View::nextValidKeyView() const {
  View* v = m_nextKeyView;
  // The walk ends at a missing link, on returning to this view or at the step limit. The candidate
  // is tested before the comparison with this view, so the only focusable view in a ring finds
  // itself.
  for (int guard = 0; v && guard < 100000; ++guard) {
    if (v->canBecomeKeyView()) return v;
    if (v == this) return nullptr;
    v = v->m_nextKeyView;
  }
  return nullptr;
}

View* View::previousValidKeyView() const {
  View* v = m_previousKeyView;
  for (int guard = 0; v && guard < 100000; ++guard) {
    if (v->canBecomeKeyView()) return v;
    if (v == this) return nullptr;
    v = v->m_previousKeyView;
  }
  return nullptr;
}

TrackingRectTag View::addTrackingRect(const Rect& rect, Responder* owner, void* userData, bool assumeInside) {
  const TrackingRectTag tag = ++g_lastTrackingTag;
  // assumeInside becomes the starting value of `inside`. The owner is not retained, so the
  // rectangle must be removed before the owner goes.
  m_trackingRects.push_back({tag, rect, owner, userData, assumeInside});
  return tag;
}

void View::removeTrackingRect(TrackingRectTag tag) {
  m_trackingRects.erase(std::remove_if(m_trackingRects.begin(), m_trackingRects.end(),
                                       [tag](const TrackingRect& t) { return t.tag == tag; }),
                        m_trackingRects.end());
}

void View::addCursorRect(const Rect& rect, const Cursor& cursor) { m_cursorRects.push_back({rect, cursor}); }

void View::removeCursorRect(const Rect& rect, const Cursor& cursor) {
  // Both rectangle and cursor must match; duplicates all go at once.
  m_cursorRects.erase(std::remove_if(m_cursorRects.begin(), m_cursorRects.end(),
                                     [&](const CursorRect& c) { return c.rect == rect && c.cursor == cursor; }),
                      m_cursorRects.end());
}

void View::discardCursorRects() { m_cursorRects.clear(); }

}  // namespace ns
