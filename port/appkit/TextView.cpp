/*
 * Shows attributed text as a scrolling document and keeps one selection over it, which can be
 * copied to the pasteboard. New text or a resized superview leads to layOut, which sets the view's
 * height from the text layout; drawing and mouse hits read that same cached layout through
 * layout(). The selection is two character indices, a fixed end and a moving end, which
 * selectedRange puts in order for copying and drawing.
 */
#include "port/appkit/TextView.h"

#include <algorithm>
#include <cmath>

#include "port/appkit/ScrollView.h"
#include "port/appkit/Window.h"
#include "port/appkit/Workspace.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {
constexpr char16_t kPageUpFunctionKey = 0xF72C;
constexpr char16_t kPageDownFunctionKey = 0xF72D;
constexpr char16_t kHomeFunctionKey = 0xF729;
constexpr char16_t kEndFunctionKey = 0xF72B;
}  // namespace

TextView::TextView(const Rect& frame) : View(frame) {}
TextView::~TextView() = default;

void TextView::setAttributedString(const AttributedString& text) {
  m_text = text;
  // No computed width is below 0, so -1 forces layout() to rebuild; otherwise an unchanged width
  // would keep the old text's layout.
  m_layoutWidth = -1;
  m_anchor = m_caret = 0;
  layOut();
  setNeedsDisplay(true);
}

TextLayout& TextView::layout() {
  const float width = std::max(0.0f, bounds().size.width - 2 * kTextInset);
  if (!m_layout || width != m_layoutWidth) {
    m_layout = std::make_unique<TextLayout>();
    m_layout->setAttributedString(m_text);
    m_layout->setContainerSize({width, cg::kLargeContainerSide});
    m_layoutWidth = width;
  }
  return *m_layout;
}

// A used height of 30.2 gives 31 + 2 * 4 = 39; empty text gives 0 without building a layout.
float TextView::textHeight() { return m_text.length() ? std::ceil(layout().usedRect().maxY()) + 2 * kTextInset : 0; }

void TextView::layOut() {
  // At least as high as the scroll view's visible part, else the text's height.
  float minimum = 0;
  if (ScrollView* scroll = enclosingScrollView()) minimum = scroll->contentSize().height;
  const float height = std::max(minimum, textHeight());
  if (height != frame().size.height) setFrameSize({frame().size.width, height});
}

void TextView::resizeWithOldSuperviewSize(Size oldSize) {
  // The base class may change the width, and the height layOut computes depends on the width, so
  // it goes first.
  View::resizeWithOldSuperviewSize(oldSize);
  layOut();
}

Range TextView::selectedRange() const {
  const int low = std::min(m_anchor, m_caret);
  return {low, std::max(m_anchor, m_caret) - low};
}

void TextView::setSelectedRange(Range range) {
  const int length = m_text.length();
  m_anchor = std::clamp(range.location, 0, length);
  // With 10 characters, {8, 5} gives anchor 8 and caret 10; a negative length counts as 0.
  m_caret = std::clamp(m_anchor + std::max(0, range.length), m_anchor, length);
  setNeedsDisplay(true);
}

void TextView::selectAll() { setSelectedRange({0, m_text.length()}); }

void TextView::copy() {
  const Range r = selectedRange();
  if (!m_selectable || r.length == 0) return;
  Pasteboard& board = Pasteboard::generalPasteboard();
  board.declareTypes({StringPboardType}, this);
  board.setString(m_text.string().Substring(r.location, r.length), StringPboardType);
}

void TextView::scrollBy(float dy) {
  ScrollView* scroll = enclosingScrollView();
  if (!scroll) return;
  const Point origin = scroll->contentView()->bounds().origin;
  scroll->contentView()->scrollToPoint({origin.x, origin.y + dy});
  scroll->setNeedsDisplay(true);
}

void TextView::keyDown(const Event& event) {
  const Ryx::String& chars = event.characters();
  if (chars.Length() != 1) {
    View::keyDown(event);
    return;
  }
  const char16_t c = static_cast<char16_t>(chars.At(0));
  const float page = enclosingScrollView() ? enclosingScrollView()->contentSize().height : bounds().size.height;
  // Tested before the switch, so Command with an arrow or page key goes to the base class and does
  // not scroll.
  if (event.modifierFlags() & CommandKeyMask) {
    const Ryx::String& key = event.charactersIgnoringModifiers();
    const char32_t k = key.Length() == 1 ? Ryx::String::ToLowerAsciiChar(static_cast<char32_t>(key.At(0))) : 0;
    if (k == 'a' && m_selectable) selectAll();
    else if (k == 'c') copy();
    else View::keyDown(event);
    return;
  }
  switch (c) {
    case UpArrowFunctionKey: scrollBy(-kLineScroll); break;
    case DownArrowFunctionKey: scrollBy(kLineScroll); break;
    case kPageUpFunctionKey: scrollBy(-page); break;
    case kPageDownFunctionKey: scrollBy(page); break;
    // The whole height covers the distance to either end from any position; no limit is applied
    // here, only in what scrollToPoint does.
    case kHomeFunctionKey: scrollBy(-frame().size.height); break;
    case kEndFunctionKey: scrollBy(frame().size.height); break;
    default: View::keyDown(event); break;  // Tab and the rest: the window's
  }
}

int TextView::indexAtPoint(Point point) {
  if (m_text.length() == 0) return 0;
  TextLayout& l = layout();
  const Point local{point.x - kTextInset, point.y - kTextInset};
  int index = l.characterIndexForPoint(local);
  if (index < m_text.length()) {
    const std::vector<Rect> rects = l.rectsForCharacterRange({index, 1});
    // Gives a position between characters: for a box from x 20 to 30, a click at 27 is past the
    // middle and yields the next index.
    if (!rects.empty() && local.x > rects.front().midX()) ++index;
  }
  return std::min(index, m_text.length());
}

void TextView::mouseDown(const Event& event) {
  if (!m_selectable) {
    View::mouseDown(event);
    return;
  }
  if (window() && window()->firstResponder() != this) window()->makeFirstResponder(this);
  const int index = indexAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
  // Shift keeps the anchor: with it at 3, a Shift-click at 8 selects {3, 5}. A plain click sets
  // both ends alike, which empties the selection.
  if (!(event.modifierFlags() & ShiftKeyMask)) m_anchor = index;
  m_caret = index;
  setNeedsDisplay(true);
}

void TextView::mouseDragged(const Event& event) {
  if (!m_selectable) return;
  m_caret = indexAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
  setNeedsDisplay(true);
}

void TextView::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  c->setFillColor(Color::whiteColor());
  c->fillRect(bounds());
  if (m_text.length() == 0) return;
  TextLayout& l = layout();
  const Range selection = selectedRange();
  if (selection.length > 0) {
    // Painted before the text, which would otherwise be covered. The layout's rectangles start at
    // the text's corner, hence the same inset as in drawAtPoint.
    c->setFillColor(Color::selectedControlColor());
    for (const Rect& r : l.rectsForCharacterRange(selection)) c->fillRect(OffsetRect(r, kTextInset, kTextInset));
  }
  l.drawAtPoint(*c, {kTextInset, kTextInset});
}

}  // namespace ns
