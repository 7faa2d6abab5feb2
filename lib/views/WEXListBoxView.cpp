/*
 * Turns pointer and arrow key input into one selected row index and paints the row bands and
 * lines, all by arithmetic on a single row height. Mouse points are converted to view coordinates,
 * mapped to a row by itemUnderPoint and applied in continueTrackingAt, while the arrows go through
 * setSelectedIndex, which also scrolls. On both paths the index is stored before the action runs,
 * so the action can read the new selection. Focus changes are handed to the target when it is a
 * WEXBaseElement.
 */
#include "lib/views/WEXListBoxView.h"

#include <cmath>

#include "lib/elements/WEXBaseElement.h"
#include "port/appkit/ScrollView.h"
#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace wex {

WEXListBoxView::WEXListBoxView(const ns::Rect& frame) : ns::View(frame), m_helper(WEXViewHelper::helperForView(this)) {
  setFocusRingType(ns::FocusRingType::None);
}

// Null both without a target and for a target of another type; callers then fall back to plain
// view behaviour.
WEXBaseElement* WEXListBoxView::targetElement() const { return dynamic_cast<WEXBaseElement*>(m_target); }

// Sends no action; moveUp and moveDown do that themselves. An index of -1 clears the selection,
// and the scroll request then does nothing.
void WEXListBoxView::setSelectedIndex(int index) {
  if (index == m_selectedIndex) return;
  m_selectedIndex = index;
  scrollItemToVisible(index);
}

ns::Rect WEXListBoxView::itemFrame(int index) const {
  const ns::Rect b = bounds();
  return ns::MakeRect(b.origin.x, index * m_itemHeight, b.size.width, m_itemHeight);
}

int WEXListBoxView::itemUnderPoint(ns::Point point) const {
  // Written as a negation so that a NaN height is turned away along with zero and negative ones.
  if (!(m_itemHeight > 0)) return -1;
  // With rows 20 high, y 45 gives 2.25 and so row 2, and y -5 gives -1. The item count is not
  // consulted; continueTrackingAt does that.
  const float row = std::floor(point.y / m_itemHeight);
  if (row < 0) return -1;
  // Converting a float beyond the range of int is undefined, so a huge row is clamped before the
  // cast.
  return row >= 2147483647.0f ? 2147483647 : static_cast<int>(row);
}

void WEXListBoxView::scrollItemToVisible(int index) {
  if (index < 0 || index >= m_itemCount) return;
  if (ns::ScrollView* scroll = enclosingScrollView()) scroll->scrollRectToVisibleOfView(itemFrame(index), this);
}

void WEXListBoxView::scrollSelectedItemToVisible() {
  if (m_selectedIndex >= 0) scrollItemToVisible(m_selectedIndex);
}

bool WEXListBoxView::acceptsFirstResponder() {
  if (WEXBaseElement* element = targetElement()) return element->isFocusable();
  return true;
}

void WEXListBoxView::invalidateFocusRing() {
  // The scroll view's helper draws the ring for this list, so the scroll view has to redraw when
  // focus comes or goes.
  if (ns::ScrollView* scroll = enclosingScrollView()) scroll->setNeedsDisplay(true);
}

bool WEXListBoxView::becomeFirstResponder() {
  invalidateFocusRing();
  if (WEXBaseElement* element = targetElement()) return element->becomeFirstResponder();
  return ns::View::becomeFirstResponder();
}

bool WEXListBoxView::resignFirstResponder() {
  invalidateFocusRing();
  if (WEXBaseElement* element = targetElement()) return element->resignFirstResponder();
  return ns::View::resignFirstResponder();
}

void WEXListBoxView::sendAction() {
  if (!m_action) return;
  const ns::Action action = m_action;  // the action may replace itself
  // The action may drop the last other reference to this view; this one keeps it alive until the
  // call returns.
  const ns::Ref<WEXListBoxView> keep(this);
  action(this);
}

void WEXListBoxView::sendDoubleAction() {
  if (!m_doubleAction) return;
  const ns::Action action = m_doubleAction;
  const ns::Ref<WEXListBoxView> keep(this);
  action(this);
}

void WEXListBoxView::continueTrackingAt(ns::Point point) {
  const int row = itemUnderPoint(point);
  // Above the first row nothing changes and no action goes out. With 3 rows 20 high, y 70 gives
  // row 3, which passes here and becomes index -1 below.
  if (row < 0) return;
  // A row below the last item selects nothing (the action still goes).
  const int index = row < m_itemCount ? row : -1;
  if (!m_deselecting) {
    m_selectedIndex = index;
    sendAction();
  } else if (index >= 0 && index == m_selectedIndex) {
    // Once cleared, the index matches no row, so dragging on deselects nothing more unless the
    // action selects a row again.
    m_selectedIndex = -1;
    sendAction();
  }
  setNeedsDisplay(true);
}

void WEXListBoxView::finishedTrackingAt(ns::Point point) {
  continueTrackingAt(point);
  // Reports the release even when tracking sent nothing, as with a Command press on a row that was
  // not selected.
  sendAction();
}

void WEXListBoxView::mouseDown(const ns::Event& event) {
  if (m_disabled) return;
  const ns::Ref<WEXListBoxView> keep(this);
  if (ns::Window* w = window()) w->makeFirstResponder(this);
  // Fixed at the press, so letting go of Command during the drag does not switch from deselecting
  // to selecting.
  m_deselecting = (event.modifierFlags() & ns::CommandKeyMask) != 0;
  continueTrackingAt(convertPointFromView(event.locationInWindow(), nullptr));
}

void WEXListBoxView::mouseDragged(const ns::Event& event) {
  if (m_disabled) return;
  continueTrackingAt(convertPointFromView(event.locationInWindow(), nullptr));
}

void WEXListBoxView::mouseUp(const ns::Event& event) {
  if (m_disabled) return;
  // Spans both actions: the view is still needed for the double action after the first one has
  // run.
  const ns::Ref<WEXListBoxView> keep(this);
  finishedTrackingAt(convertPointFromView(event.locationInWindow(), nullptr));
  if (event.clickCount() == 2) sendDoubleAction();
}

void WEXListBoxView::keyDown(const ns::Event& event) {
  const Ryx::String& chars = event.characters();
  const bool arrow = chars.Length() == 1 && (chars.At(0) == ns::UpArrowFunctionKey || chars.At(0) == ns::DownArrowFunctionKey);
  if (arrow) interpretKeyEvents(event);
  else ns::View::keyDown(event);
}

void WEXListBoxView::moveDown() {
  if (m_disabled) return;
  // Without a selection, Down starts at the first row and Up at the last. At the end of the list
  // the index stays, yet the action is still sent.
  if (m_itemCount <= 0) setSelectedIndex(-1);
  else if (m_selectedIndex < 0) setSelectedIndex(0);
  else if (m_selectedIndex < m_itemCount - 1) setSelectedIndex(m_selectedIndex + 1);
  setNeedsDisplay(true);
  sendAction();
}

void WEXListBoxView::moveUp() {
  if (m_disabled) return;
  if (m_itemCount <= 0) setSelectedIndex(-1);
  else if (m_selectedIndex < 0) setSelectedIndex(m_itemCount - 1);
  else if (m_selectedIndex > 0) setSelectedIndex(m_selectedIndex - 1);
  setNeedsDisplay(true);
  sendAction();
}

void WEXListBoxView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  drawBackgroundInRect(dirtyRect);
  ns::View::drawRect(dirtyRect);
}

void WEXListBoxView::drawBackgroundInRect(const ns::Rect& rect) {
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context) return;
  if (m_backgroundColor) {
    context->setFillColor(*m_backgroundColor);
    context->fillRect(rect);
  }
  for (int i = 0; i < m_itemCount; ++i) {
    const ns::Rect row = itemFrame(i);
    if (!ns::IntersectsRect(row, rect)) continue;
    // The band is filled before the separator, which would otherwise be hidden under it.
    if (!m_disabled && m_highlightedBackgroundColor && i == m_selectedIndex) {
      context->setFillColor(*m_highlightedBackgroundColor);
      context->fillRect(row);
    }
    if (m_separatorColor && i > 0) {
      // Along the row's first line of pixels, 1 point wide.
      context->saveGState();
      context->setStrokeColor(*m_separatorColor);
      context->setLineWidth(1);
      // The half point centres the line on a pixel row: for row 2 at height 20 it runs at y 40.5
      // and covers 40 to 41.
      context->strokeLineSegment({row.minX(), row.minY() + 0.5f}, {row.maxX(), row.minY() + 0.5f});
      context->restoreGState();
    }
  }
}

void WEXListBoxView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::View::resetCursorRects();
}

WEXListBoxItemView::WEXListBoxItemView(const ns::Rect& frame)
    : ns::View(frame), m_helper(WEXViewHelper::helperForView(this)) {}

void WEXListBoxItemView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  ns::View::drawRect(dirtyRect);
}

void WEXListBoxItemView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::View::resetCursorRects();
}

}  // namespace wex
