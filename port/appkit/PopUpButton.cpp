/*
 * Implements a button whose menu is an overlay view placed over the window's content. The button
 * owns the items, selection and highlight; the overlay turns mouse positions into rows and calls
 * back through a plain pointer. Keyboard and mouse choices both end in chooseItemAtIndex(), which
 * closes, selects and then sends the action. Each way of closing goes through closeMenu(), except
 * destruction, which detaches the overlay itself. Drawing and hit testing share menuRect(),
 * computed afresh each time, so they follow changes to the items.
 */
#include "port/appkit/PopUpButton.h"

#include <algorithm>
#include <cmath>

#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {

// Used for measuring as well as drawing, so both see the same font and paragraph style.
TextAttributes ItemAttributes(bool enabled) {
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(0);
  attributes.foregroundColor = enabled ? Color::textColor() : Color::disabledControlTextColor();
  ParagraphStyle style;
  style.lineBreakMode = LineBreakMode::TruncatingTail;
  attributes.paragraphStyle = style;
  return attributes;
}

void DrawTitle(cg::Context& c, const Ryx::String& title, const Rect& row, bool enabled) {
  const AttributedString text(title, ItemAttributes(enabled));
  const Size size = text.size();
  TextLayout layout;
  layout.setAttributedString(text);
  // A button narrower than its inset and arrow gives a negative row width, hence the floor at
  // zero.
  layout.setContainerSize({std::max(0.0f, row.width()), size.height + 1});
  // Vertically centred in the row (the context is unflipped here).
  layout.drawAtPoint(c, {row.minX(), row.minY() + std::floor((row.height() - size.height) / 2)});
}

}  // namespace

// The usual ring is off because drawRect shows focus through the frame's colour.
PopUpButton::PopUpButton(const Rect& frame) : Control(frame), m_menu(make<Menu>()) {
  setFocusRingType(FocusRingType::None);
}

PopUpButton::~PopUpButton() {
  if (m_overlay) {
    // The content view or another Ref may keep the overlay alive a little longer; detaching stops
    // it from calling a destroyed button.
    m_overlay->detach();
    m_overlay->removeFromSuperview();
  }
}

void PopUpButton::addItemWithTitle(const Ryx::String& title) {
  m_menu->addItemWithTitle(title, Action{}, Ryx::String());
  setNeedsDisplay(true);
  if (m_overlay) m_overlay->setNeedsDisplay(true);
}

void PopUpButton::removeAllItems() {
  m_menu->removeAllItems();
  // The old index would otherwise point at whichever item is added in that place next.
  m_selected = -1;
  setNeedsDisplay(true);
  if (m_overlay) m_overlay->setNeedsDisplay(true);
}

Ryx::String PopUpButton::itemTitleAtIndex(int index) const {
  const MenuItem* item = index >= 0 ? m_menu->itemAtIndex(index) : nullptr;
  return item ? item->title() : Ryx::String();
}

void PopUpButton::selectItemAtIndex(int index) {
  // Sends no action, so code can set the selection without triggering the handler. An index
  // outside the items clears every item's state.
  m_selected = index >= 0 && index < numberOfItems() ? index : -1;
  for (int i = 0; i < numberOfItems(); ++i) itemAtIndex(i)->setState(i == m_selected ? OnState : OffState);
  setNeedsDisplay(true);
}

// ---- The menu

Rect PopUpButton::menuRect() const {
  View* content = window() ? window()->contentView() : nullptr;
  if (!content) return Rect{};
  const Rect button = convertRectToView(bounds(), content);
  float width = button.width();
  for (int i = 0; i < numberOfItems(); ++i)
    width = std::max(width, std::ceil(AttributedString(itemTitleAtIndex(i), ItemAttributes(true)).size().width) +
                                2 * kTitleInset);
  // An empty menu still gets one row, and the 2 is a one-point border at top and bottom. Three
  // items make 3 * 20 + 2 = 62.
  const float height = std::max(1, numberOfItems()) * kItemHeight + 2;
  // Below the button (y grows upward in the content view), else above it.
  float y = button.minY() - height;
  // With height 62, a button bottom at 100 puts the menu at y 38. A bottom at 40 would give -22,
  // so it moves above if it fits there; otherwise it is held at 0 and may cover the button.
  if (y < 0 && button.maxY() + height <= content->bounds().height()) y = button.maxY();
  return MakeRect(button.minX(), std::max(0.0f, y), width, height);
}

void PopUpButton::openMenu() {
  if (m_overlay || !isEnabled() || !window() || !window()->contentView()) return;
  View* content = window()->contentView();
  m_overlay = make<PopUpMenuOverlay>(content->bounds(), this);
  m_overlay->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
  content->addSubview(m_overlay);
  // Starts at the selected item, else the first, or at -1 when there are none.
  m_highlighted = m_selected >= 0 ? m_selected : (numberOfItems() > 0 ? 0 : -1);
  // Focus brings the arrow keys here, and losing it later closes the menu through
  // resignFirstResponder().
  if (window()->firstResponder() != this) window()->makeFirstResponder(this);
  setNeedsDisplay(true);
}

void PopUpButton::closeMenu() {
  if (!m_overlay) return;
  // Emptying the member first makes a nested closeMenu() return at once, while the local handle
  // keeps the overlay alive through its removal.
  Ref<PopUpMenuOverlay> overlay = std::move(m_overlay);
  overlay->detach();
  overlay->removeFromSuperview();
  m_highlighted = -1;
  setNeedsDisplay(true);
}

void PopUpButton::chooseItemAtIndex(int index) {
  // Also covers Return in an empty menu, where the highlight is -1: nothing is chosen and the menu
  // stays open.
  if (index < 0 || index >= numberOfItems()) return;
  closeMenu();
  selectItemAtIndex(index);
  // Sent last, so the handler sees the new selection and a closed menu.
  sendAction();
}

void PopUpButton::setHighlighted(int index) {
  if (numberOfItems() == 0) {
    m_highlighted = -1;
    return;
  }
  // The highlight stops at the ends instead of wrapping: with three items, Down from 2 asks for 3
  // and stays at 2.
  m_highlighted = std::clamp(index, 0, numberOfItems() - 1);
  if (m_overlay) m_overlay->setNeedsDisplay(true);
}

bool PopUpButton::resignFirstResponder() {
  closeMenu();
  return true;
}

void PopUpButton::viewDidMoveToWindow() {
  if (!window()) closeMenu();
}

void PopUpButton::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (!enabled) closeMenu();
}

Size PopUpButton::cellSizeForBounds(const Rect&) const {
  float width = 0;
  for (int i = 0; i < numberOfItems(); ++i)
    width = std::max(width, AttributedString(itemTitleAtIndex(i), ItemAttributes(true)).size().width);
  // A widest title of 50.2 gives 51 + 8 + 18 = 77.
  return {std::ceil(width) + kTitleInset + kArrowWidth, kHeight};
}

// ---- Events

void PopUpButton::keyDown(const Event& event) {
  const Ryx::String& chars = event.characters();
  // Only single-character events are handled here; the rest go to the base class.
  if (!isEnabled() || chars.Length() != 1) {
    Control::keyDown(event);
    return;
  }
  const char16_t c = static_cast<char16_t>(chars.At(0));
  if (!isMenuOpen()) {
    if (c == ' ' || c == DownArrowFunctionKey) openMenu();
    else Control::keyDown(event);
    return;
  }
  switch (c) {
    case UpArrowFunctionKey: setHighlighted(m_highlighted - 1); break;
    case DownArrowFunctionKey: setHighlighted(m_highlighted + 1); break;
    case ' ':
    case '\r':
    case EnterCharacter: chooseItemAtIndex(m_highlighted); break;
    case EscapeCharacter: closeMenu(); break;
    default: break;  // the open menu keeps the keys
  }
}

void PopUpButton::mouseDown(const Event&) {
  if (!isEnabled()) return;
  if (isMenuOpen()) closeMenu();
  else openMenu();
}

void PopUpButton::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  const Rect b = bounds();
  c->setFillColor(isEnabled() ? Color::controlColor() : Color::windowBackgroundColor());
  c->fillRect(b);
  const bool focused = window() && window()->firstResponder() == this;
  c->setFillColor(focused ? Color::keyboardFocusIndicatorColor() : Color::grayColor());
  FrameRect(b);
  const Rect title = MakeRect(b.minX() + kTitleInset, b.minY(), b.width() - kTitleInset - kArrowWidth, b.height());
  if (m_selected >= 0) DrawTitle(*c, titleOfSelectedItem(), title, isEnabled());
  // The arrow: a small triangle pointing down.
  const float cx = b.maxX() - kArrowWidth / 2, cy = b.midY();
  cg::Path arrow;
  // With y growing upward, the two points at +2 form the flat top and the one at -3 the tip.
  arrow.moveToPoint({cx - 4, cy + 2});
  arrow.addLineToPoint({cx + 4, cy + 2});
  arrow.addLineToPoint({cx, cy - 3});
  arrow.closeSubpath();
  c->setFillColor(isEnabled() ? Color::darkGrayColor() : Color::lightGrayColor());
  c->fillPath(arrow);
}

// ---- Overlay

int PopUpMenuOverlay::itemAtPoint(Point point) const {
  if (!m_button) return -1;
  const Rect menu = m_button->menuRect();
  if (!PointInRect(point, menu)) return -1;
  // Rows count down from just under the top border. With the top at 162, y 150 gives 11 / 20, row
  // 0, and y 141 gives 20 / 20, row 1. A point on the bottom border lands past the last row and
  // yields -1.
  const int row = static_cast<int>((menu.maxY() - 1 - point.y) / PopUpButton::kItemHeight);
  return row >= 0 && row < m_button->numberOfItems() ? row : -1;
}

void PopUpMenuOverlay::mouseDown(const Event& event) {
  if (!m_button) return;
  const Point p = convertPointFromView(event.locationInWindow(), nullptr);
  // Remembered for mouseUp, which ignores a release whose press did not begin in the menu.
  m_pressedInside = PointInRect(p, m_button->menuRect());
  if (!m_pressedInside) {
    m_button->closeMenu();  // a click outside: no choice
    return;
  }
  const int item = itemAtPoint(p);
  if (item >= 0) m_button->setHighlighted(item);
}

void PopUpMenuOverlay::mouseDragged(const Event& event) {
  if (!m_button) return;
  const int item = itemAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
  // Dragging off the rows keeps the last highlight, but releasing there chooses nothing, since
  // mouseUp looks up the row again.
  if (item >= 0) m_button->setHighlighted(item);
}

void PopUpMenuOverlay::mouseUp(const Event& event) {
  if (!m_button || !m_pressedInside) return;
  m_pressedInside = false;
  const int item = itemAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
  // Must stay the last step: choosing closes the menu, which detaches this overlay and may free
  // it.
  if (item >= 0) m_button->chooseItemAtIndex(item);
}

void PopUpMenuOverlay::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c || !m_button) return;
  const Rect menu = m_button->menuRect();
  c->setFillColor(Color::whiteColor());
  c->fillRect(menu);
  c->setFillColor(Color::grayColor());
  FrameRect(menu);
  for (int i = 0; i < m_button->numberOfItems(); ++i) {
    // Row 0 lies directly under the top border, matching the arithmetic in itemAtPoint().
    const Rect row = MakeRect(menu.minX() + 1, menu.maxY() - 1 - (i + 1) * PopUpButton::kItemHeight, menu.width() - 2,
                              PopUpButton::kItemHeight);
    if (i == m_button->highlightedIndex()) {
      c->setFillColor(Color::selectedControlColor());
      c->fillRect(row);
    }
    DrawTitle(*c, m_button->itemTitleAtIndex(i),
              MakeRect(row.minX() + PopUpButton::kTitleInset - 1, row.minY(), row.width() - 2 * PopUpButton::kTitleInset,
                       row.height()),
              true);
  }
}

}  // namespace ns
