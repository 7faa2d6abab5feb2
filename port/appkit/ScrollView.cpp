/*
 * Lays out a clip view inside a border and scroller strips, and scrolls a document by moving the
 * clip view's bounds origin. That origin is the only scroll position kept; the knob is worked out
 * from it at each draw. Wheel turns, scroller drags and requests to show a rectangle end in
 * ClipView::scrollToPoint, which clamps to the document. Changes of size, border or scrollers go
 * through tile(), which places the clip view again and repeats the clamping.
 */
#include "port/appkit/ScrollView.h"

#include <algorithm>

#include "port/graphics/Context.h"

namespace ns {

namespace {
// The thickness on one side; the size calculations count it twice.
float BorderWidth(BorderType type) {
  switch (type) {
    case BorderType::NoBorder: return 0;
    case BorderType::LineBorder:
    case BorderType::BezelBorder: return ScrollView::kBezelWidth;
    case BorderType::GrooveBorder: return 2;
  }
  return 0;
}
}  // namespace

Point ClipView::constrainScrollPoint(Point p) const {
  View* document = documentView();
  if (!document) return {0, 0};
  const Rect d = document->frame();
  // A document narrower or shorter than the clip view is pinned to its own origin, which also
  // keeps the upper limit from falling below the lower one, as std::clamp requires. A 500-high
  // document at 0 in a 200-high clip allows y from 0 to 300; a 100-high one allows only 0.
  const float maxX = std::max(d.minX(), d.maxX() - bounds().size.width);
  const float maxY = std::max(d.minY(), d.maxY() - bounds().size.height);
  return {std::clamp(p.x, d.minX(), maxX), std::clamp(p.y, d.minY(), maxY)};
}

void ClipView::scrollToPoint(Point point) { setBoundsOrigin(constrainScrollPoint(point)); }

void ClipView::drawRect(const Rect& dirty) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c || !drawsBackground) return;
  c->setFillColor(backgroundColor);
  c->fillRect(dirty);
}

ScrollView::ScrollView(const Rect& frame) : View(frame), m_clip(make<ClipView>()) {
  addSubview(m_clip);
  tile();
}

Size ScrollView::frameSizeForContentSize(Size content, bool h, bool v, BorderType type) {
  const float b = BorderWidth(type);
  // The vertical scroller costs width and the horizontal one height. Content of 100 by 100 with a
  // vertical scroller and a bezel needs 117 by 102.
  return {content.width + (v ? kScrollerWidth : 0) + 2 * b, content.height + (h ? kScrollerWidth : 0) + 2 * b};
}

Size ScrollView::contentSizeForFrameSize(Size frame, bool h, bool v, BorderType type) {
  const float b = BorderWidth(type);
  // Undoes the sum above, except that a frame too small for its border and scrollers gives 0
  // instead of a negative size.
  return {std::max(0.0f, frame.width - (v ? kScrollerWidth : 0) - 2 * b),
          std::max(0.0f, frame.height - (h ? kScrollerWidth : 0) - 2 * b)};
}

// The clip view takes its first subview as the document, so the old one has to leave before the
// new one is added. Null leaves the view without a document.
void ScrollView::setDocumentView(const Ref<View>& view) {
  while (!m_clip->subviews().empty()) m_clip->subviews().front()->removeFromSuperview();
  if (view) m_clip->addSubview(view);
  m_clip->scrollToPoint(view ? view->frame().origin : Point{});
}

Size ScrollView::contentSize() const {
  return contentSizeForFrameSize(frame().size, m_horizontal, m_vertical, m_border);
}

Rect ScrollView::documentVisibleRect() const {
  View* document = documentView();
  if (!document) return m_clip->bounds();
  return IntersectionRect(m_clip->bounds(), document->frame());
}

void ScrollView::setHasVerticalScroller(bool flag) {
  m_vertical = flag;
  tile();
}
void ScrollView::setHasHorizontalScroller(bool flag) {
  m_horizontal = flag;
  tile();
}
void ScrollView::setBorderType(BorderType type) {
  m_border = type;
  tile();
}

void ScrollView::tile() {
  const float b = BorderWidth(m_border);
  const Size content = contentSize();
  // Read before the resize and applied again after it, because a new size changes the limits. At y
  // 300 in a 500-high document, growing the clip from 200 to 300 pulls the origin back to 200.
  const Point scroll = m_clip->bounds().origin;
  m_clip->setFrame(MakeRect(b, b, content.width, content.height));
  m_clip->scrollToPoint(scroll);
  setNeedsDisplay(true);
}

Rect ScrollView::verticalScrollerFrame() const {
  if (!m_vertical) return Rect{};
  const float b = BorderWidth(m_border);
  // Stops above the corner when there is a horizontal scroller too, so the two strips do not
  // overlap.
  return MakeRect(frame().size.width - b - kScrollerWidth, b, kScrollerWidth,
                  frame().size.height - 2 * b - (m_horizontal ? kScrollerWidth : 0));
}

void ScrollView::resizeSubviewsWithOldSize(Size) {
  // The clip view's own resizing takes the document along by its mask.
  tile();
}

void ScrollView::scrollRectToVisibleOfView(const Rect& rect, const View* view) {
  View* document = documentView();
  if (!document) return;
  const Rect r = document->convertRectFromView(rect, view);
  const Rect visible = m_clip->bounds();
  Point origin = visible.origin;
  // The near edge is tested first. With y 100 to 300 visible, a rectangle from 320 to 340 moves
  // the origin to 140, while one already inside leaves it alone.
  if (r.minY() < visible.minY()) origin.y = r.minY();
  else if (r.maxY() > visible.maxY()) origin.y = r.maxY() - visible.size.height;
  if (r.minX() < visible.minX()) origin.x = r.minX();
  else if (r.maxX() > visible.maxX()) origin.x = r.maxX() - visible.size.width;
  m_clip->scrollToPoint(origin);
}

void ScrollView::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  const Rect b = bounds();
  if (m_border != BorderType::NoBorder) {
    c->setStrokeColor(Color::grayColor());
    c->setLineWidth(1);
    // A stroke of width 1 is centred on its path, so the half-point inset keeps it wholly within
    // the bounds.
    c->strokeRect(InsetRect(b, 0.5f, 0.5f));
  }
  if (m_vertical) {
    const Rect track = verticalScrollerFrame();
    c->setFillColor(cg::Color::White(0.95));
    c->fillRect(track);
    View* document = documentView();
    // At least 1, so an empty document does not cause a division by zero below.
    const float total = document ? std::max(document->frame().size.height, 1.0f) : 1;
    const Rect visible = documentVisibleRect();
    const float share = std::min(1.0f, m_clip->bounds().size.height / total);
    const float offset = document ? (visible.minY() - document->frame().minY()) / total : 0;
    // No knob when the whole height fits. Otherwise a 200-high clip on a 500-high document has a
    // share of 0.4, giving an 80-high knob on a 200-high track; scrolled to 300 it starts at 120
    // and ends at the bottom.
    if (share < 1) {
      c->setFillColor(Color::knobColor());
      c->fillRect(MakeRect(track.origin.x + 3, track.origin.y + offset * track.size.height, track.size.width - 6,
                           std::max(8.0f, share * track.size.height)));
    }
  }
}

void ScrollView::scrollWheel(const Event& event) {
  if (!documentView()) return;
  Point origin = m_clip->bounds().origin;
  // Positive deltas scroll towards the top of the document.
  origin.y += (m_clip->isFlipped() ? -1 : 1) * event.deltaY() * m_lineScroll;
  origin.x -= event.deltaX() * m_lineScroll;
  m_clip->scrollToPoint(origin);
}

void ScrollView::scrollerTrack(Point p) {
  const Rect track = verticalScrollerFrame();
  View* document = documentView();
  if (!document || track.size.height <= 0) return;
  const float fraction = std::clamp((p.y - track.origin.y) / track.size.height, 0.0f, 1.0f);
  const float total = document->frame().size.height - m_clip->bounds().size.height;
  // The track maps onto the scrollable range, not the document's full height: pressing halfway
  // with a 500-high document in a 200-high clip scrolls to 150.
  m_clip->scrollToPoint({m_clip->bounds().origin.x, document->frame().minY() + fraction * std::max(0.0f, total)});
}

void ScrollView::mouseDown(const Event& event) {
  const Point p = convertPointFromView(event.locationInWindow(), nullptr);
  // Decided at the press and kept until the next one, so a drag that strays off the track goes on
  // scrolling.
  m_draggingScroller = m_vertical && mouseInRect(p, verticalScrollerFrame());
  if (m_draggingScroller) scrollerTrack(p);
  else View::mouseDown(event);
}

void ScrollView::mouseDragged(const Event& event) {
  if (m_draggingScroller) scrollerTrack(convertPointFromView(event.locationInWindow(), nullptr));
  else View::mouseDragged(event);
}

}  // namespace ns
