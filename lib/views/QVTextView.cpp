/*
 * One calculation, placeText, serves drawing, link rectangles and character lookup, so all three
 * agree on where the text lies. It sizes the shared layout's container anew on each call, so a
 * measurement by textSizeForWidth does not disturb a later draw. Tracked ranges become tracking
 * and cursor rectangles together, and resetCursorRects registers the cursors later. Mouse events
 * reach a QVTextViewTarget with the character index where it needs one.
 */
#include "lib/views/QVTextView.h"

#include <cmath>
#include <limits>

#include "lib/elements/WEXBaseElement.h"
#include "port/appkit/Window.h"

namespace wex {

QVTextView::QVTextView(const ns::Rect& frame)
    : ns::View(frame), m_helper(WEXViewHelper::helperForView(this)), m_layout(WEXTextLayout::make()) {
  // The observer below depends on these notifications.
  setPostsFrameChangedNotifications(true);
  m_helper->setInterceptFocusOfView(this);
  // Link rectangles follow the layout of the new size.
  m_frameObserver = ns::NotificationCenter::defaultCenter().observe(
      ns::ViewFrameDidChangeNotification, this, [this](const ns::Notification&) {
        // The rectangles are in the view's own coordinates, so a mere move leaves them right and
        // only a new size rebuilds them.
        if (!m_trackRanges.empty() && !(m_trackedSize == bounds().size)) updateTrackingRects();
      });
}

QVTextView::~QVTextView() = default;

// Tracking rectangles are not rebuilt here; setTrackRanges has to follow when the text has links.
void QVTextView::setAttributedString(const cg::AttributedString& text) {
  m_text = text;
  m_layout->setAttributedString(text);
}

cg::Size QVTextView::textSizeForWidth(float width) {
  // The container keeps this size until the next measurement or placeText, so the lines can be
  // read from textLayout meanwhile.
  m_layout->setContainerSize(cg::MakeSize(width, 2147483648.0f));
  return m_layout->usedRect().size;
}

unsigned QVTextView::calculateNumberOfLinesForWordWrap(WEXTextLayout& layout) {
  return static_cast<unsigned>(std::max(0, layout.numberOfLines()));
}

// Example: three lines with a used height of 50 give a line height of 16. A least of 5 makes the
// height 80; a most of 2 makes it 32, and the container ends at the second line's bottom if that
// is lower.
QVTextView::Placement QVTextView::placeText() {
  const ns::Rect b = bounds();
  m_layout->setContainerSize(b.size);
  const cg::Rect used = m_layout->usedRect();
  Placement placement;
  float height = used.size.height;
  const unsigned lines = calculateNumberOfLinesForWordWrap(*m_layout);
  // No glyphs: no line height, and nothing to divide by.
  const float lineHeight = lines > 0 ? std::floor(height / static_cast<float>(lines)) : 0;
  const float most =
      m_maxLines && *m_maxLines > 0 ? static_cast<float>(*m_maxLines) : std::numeric_limits<float>::max();
  const float least = m_minLines ? static_cast<float>(*m_minLines) : 0;
  // The least is tested first and wins over a smaller most: with 4 lines, a least of 5 and a most
  // of 3, the height is that of 5 lines and none is cut.
  if (least > static_cast<float>(lines)) {
    height = lineHeight * least;
  } else if (static_cast<float>(lines) > most) {
    height = lineHeight * most;
    // Keep exactly the first lines: a line's real height may exceed the
    // rounded-down average. The width stays the view's, so right-to-left
    // lines keep their side.
    const int kept = static_cast<int>(most);
    m_layout->setContainerSize(
        cg::MakeSize(b.size.width, std::max(height, m_layout->lineFragmentRect(kept - 1).maxY())));
  }
  // 1 centres and 2 goes to the bottom; other values stay at the top. A height of 32 in a view of
  // 100 gives 34 or 68, and text taller than the view gets a y above it.
  float y = b.origin.y;
  if (m_verticalAlignment == 1)
    y = b.origin.y + b.size.height * 0.5f - height * 0.5f;
  else if (m_verticalAlignment == 2)
    y = b.origin.y + b.size.height - height;
  // The width used is that of all lines, measured before the line limit. A width of 61 in 200
  // gives 69.5 for the centre and 139 for the right.
  float x = 0;
  if (m_horizontalAlignment == 1)
    x = std::floor(b.origin.x + b.size.width * 0.5f) - used.size.width * 0.5f;
  else if (m_horizontalAlignment == 2)
    x = std::floor(b.size.width + b.origin.x - used.size.width);
  // Text laid out against the container's right edge has to move left instead: 61 wide in 200 it
  // spans 139 to 200, and -69.5 brings it to 69.5 to 130.5, the centre.
  if (m_layoutDirection == 1) x = -x;
  placement.origin = cg::MakePoint(x, y);
  placement.textHeight = height;
  placement.lines = static_cast<int>(lines);
  placement.lineHeight = lineHeight;
  return placement;
}

void QVTextView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::View::drawRect(dirtyRect);
  drawTextInRect(dirtyRect);
}

// The dirty rectangle is not used, as the placement depends on the whole bounds.
void QVTextView::drawTextInRect(const ns::Rect&) {
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context) return;
  const Placement placement = placeText();
  if (placement.lines == 0) return;
  m_layout->drawAtPoint(*context, placement.origin);
}

void QVTextView::setTrackRanges(const std::vector<TrackRange>& ranges) {
  m_trackRanges = ranges;
  updateTrackingRects();
}

void QVTextView::updateTrackingRects() {
  // The tags must be removed from the view before the list forgets them.
  for (ns::TrackingRectTag tag : m_trackingRects) removeTrackingRect(tag);
  m_trackingRects.clear();
  m_cursorRects.clear();
  m_trackedSize = bounds().size;
  std::optional<ns::Point> mouse;
  // Tells each new rectangle whether the pointer is already inside. Without a window there is no
  // pointer position and the answer is no.
  if (ns::Window* w = window()) mouse = convertPointFromView(w->mouseLocationOutsideOfEventStream(), nullptr);
  const Placement placement = placeText();
  for (const TrackRange& entry : m_trackRanges) {
    // A range that wraps can give several rectangles, each with its own tag and cursor.
    for (const cg::Rect& inContainer : m_layout->rectsForCharacterRange(entry.range)) {
      // Where the text is drawn, not where the container's corner is.
      const ns::Rect rect = ns::OffsetRect(inContainer, placement.origin.x, placement.origin.y);
      const bool inside = mouse && mouseInRect(*mouse, rect);
      m_trackingRects.push_back(addTrackingRect(rect, this, nullptr, inside));
      m_cursorRects.emplace_back(rect, entry.cursor);
    }
  }
  // The cursors were only collected above; this makes the window ask for them through
  // resetCursorRects.
  if (ns::Window* w = window()) w->invalidateCursorRectsForView(this);
}

void QVTextView::resetCursorRects() {
  m_helper->resetCursorRects();
  for (const auto& [rect, cursor] : m_cursorRects) addCursorRect(rect, cursor);
  ns::View::resetCursorRects();
}

// Undoes the offset that drawing adds: with the origin at (69.5, 34), the point (80, 40) becomes
// (10.5, 6) in the container.
int QVTextView::characterIndexAtPoint(ns::Point point) {
  const Placement placement = placeText();
  return m_layout->characterIndexForPoint(cg::MakePoint(point.x - placement.origin.x, point.y - placement.origin.y));
}

void QVTextView::mouseUp(const ns::Event& event) {
  const ns::Ref<QVTextView> keep(this);  // a click may rebuild the page
  if (auto* target = dynamic_cast<QVTextViewTarget*>(eventTarget()))
    target->mouseUpWithCharacterIndex(event,
                                      characterIndexAtPoint(convertPointFromView(event.locationInWindow(), nullptr)));
  ns::View::mouseUp(event);
}

void QVTextView::mouseEntered(const ns::Event& event) {
  if (auto* target = dynamic_cast<QVTextViewTarget*>(eventTarget()))
    target->mouseEnteredWithCharacterIndex(
        event, characterIndexAtPoint(convertPointFromView(event.locationInWindow(), nullptr)));
  ns::View::mouseEntered(event);
}

void QVTextView::mouseExited(const ns::Event& event) {
  if (auto* target = dynamic_cast<QVTextViewTarget*>(eventTarget())) target->mouseExitedText(event);
  ns::View::mouseExited(event);
}

}  // namespace wex

namespace wex {

// Plain text without a QVTextViewTarget never takes the focus, even if its element is focusable.
bool QVTextView::acceptsFirstResponder() {
  WEXBaseElement* target = eventTarget();
  return target && dynamic_cast<QVTextViewTarget*>(target) && target->isFocusable();
}

// The focus is always given up; the target is told before the redraw.
bool QVTextView::resignFirstResponder() {
  if (auto* target = dynamic_cast<QVTextViewTarget*>(eventTarget())) target->textFocusEnded();
  setNeedsDisplay(true);
  return true;
}

void QVTextView::keyDown(const ns::Event& event) {
  // The target may release this view while handling the key, and the base call still follows when
  // the key was not taken.
  const ns::Ref<QVTextView> keep(this);
  if (auto* target = dynamic_cast<QVTextViewTarget*>(eventTarget()); target && target->keyDownInText(event)) return;
  ns::View::keyDown(event);
}

}  // namespace wex
