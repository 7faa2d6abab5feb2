#include "port/appkit/Control.h"

#include <algorithm>
#include <cmath>

#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {
constexpr float kTitlePadding = 6;
constexpr float kMarkGap = 2;

TextAttributes LabelAttributes(bool enabled) {
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(0);
  attributes.foregroundColor = enabled ? Color::textColor() : Color::disabledControlTextColor();
  return attributes;
}
}  // namespace

// ---- Cell

Size Cell::cellSizeForBounds(const Rect&) const { return Size{}; }
void Cell::drawWithFrame(const Rect&, View*) {}

// ---- ButtonCell

void ButtonCell::setTitle(const Ryx::String& title) { m_attributedTitle = AttributedString(title, LabelAttributes(true)); }

void ButtonCell::performClick(Object* sender) {
  if (!isEnabled()) return;
  if (m_type == ButtonType::Switch || m_type == ButtonType::PushOnPushOff || m_type == ButtonType::Toggle ||
      m_type == ButtonType::OnOff)
    setState(state() == OnState ? OffState : OnState);
  else if (m_type == ButtonType::Radio)
    setState(OnState);
  if (action()) {
    const Action call = action();  // the action may replace itself
    call(sender ? sender : this);
  }
}

Size ButtonCell::cellSizeForBounds(const Rect&) const {
  const Size title = m_attributedTitle.length() ? m_attributedTitle.size() : Size{};
  if (isMarkButton()) {
    const Size mark = m_image ? m_image.size() : Size{kMarkSize, kMarkSize};
    if (title.width <= 0) return mark;
    return {mark.width + kMarkGap + title.width, std::max(mark.height, title.height)};
  }
  Size size{title.width + 2 * kTitlePadding, std::max(title.height, 0.0f) + 2 * kMarkGap};
  if (m_image) {
    size.width += m_image.width();
    size.height = std::max(size.height, m_image.size().height);
  }
  return size;
}

void ButtonCell::drawMark(const Rect& r) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  const Rect box = InsetRect(r, 2.5f, 2.5f);
  c->setFillColor(Color::whiteColor());
  c->setStrokeColor(isEnabled() ? Color::darkGrayColor() : Color::lightGrayColor());
  c->setLineWidth(1);
  if (buttonType() == ButtonType::Radio) {
    cg::Path circle;
    circle.addArc({box.midX(), box.midY()}, box.width() / 2, 0, 6.2831853f, false);
    c->fillPath(circle);
    c->strokePath(circle);
    if (state() == OnState) {
      cg::Path dot;
      dot.addArc({box.midX(), box.midY()}, box.width() / 5, 0, 6.2831853f, false);
      c->setFillColor(Color::blackColor());
      c->fillPath(dot);
    }
  } else {
    c->fillRect(box);
    c->strokeRect(box);
    if (state() == OnState) {
      cg::Path tick;
      tick.moveToPoint({box.minX() + 3, box.midY()});
      tick.addLineToPoint({box.midX(), box.minY() + 3});
      tick.addLineToPoint({box.maxX() - 3, box.maxY() - 3});
      c->setLineWidth(2);
      c->setStrokeColor(Color::blackColor());
      c->strokePath(tick);
    }
  }
}

void ButtonCell::drawImage(const cg::Image& image, const Rect& frame, View*) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c || !image) return;
  cg::ImageDrawOptions options;
  options.upright = true;
  c->drawImage(frame, image, options);
}

Rect ButtonCell::drawTitle(const AttributedString& title, const Rect& frame, View*) {
  if (cg::Context* c = GraphicsContext::currentContext()) title.drawInRect(*c, frame);
  return frame;
}

void ButtonCell::drawWithFrame(const Rect& frame, View* controlView) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  if (isMarkButton()) {
    const Size mark = m_image ? m_image.size() : Size{kMarkSize, kMarkSize};
    const bool right = m_imagePosition == CellImagePosition::ImageRight;
    const float top = controlView && controlView->isFlipped() ? frame.minY() : frame.maxY() - mark.height;
    const Rect markFrame = MakeRect(right ? frame.maxX() - mark.width : frame.minX(), top, mark.width, mark.height);
    if (m_image) drawImage(m_image, markFrame, controlView);
    else drawMark(markFrame);
    if (m_attributedTitle.length()) {
      const Rect titleFrame = MakeRect(right ? frame.minX() : markFrame.maxX() + kMarkGap, frame.minY(),
                                       frame.width() - mark.width - kMarkGap, frame.height());
      drawTitle(m_attributedTitle, titleFrame, controlView);
    }
    return;
  }
  if (m_bordered) {
    const Rect box = InsetRect(frame, 0.5f, 0.5f);
    c->setFillColor(isHighlighted() ? Color::lightGrayColor() : Color::controlColor());
    c->fillRect(box);
    c->setStrokeColor(Color::grayColor());
    c->setLineWidth(1);
    c->strokeRect(box);
  } else if (isHighlighted() && m_type == ButtonType::MomentaryLight) {
    c->setFillColor(Color::lightGrayColor());
    c->fillRect(frame);
  }
  if (m_image) drawImage(m_image, frame, controlView);
  if (m_attributedTitle.length()) {
    const Size size = m_attributedTitle.size();
    const Rect titleFrame = MakeRect(frame.midX() - size.width / 2, frame.midY() - size.height / 2, size.width, size.height);
    drawTitle(m_attributedTitle, titleFrame, controlView);
  }
}

// ---- Control

Control::Control(const Rect& frame) : View(frame) {}

bool Control::sendAction() {
  const Action& a = action();
  if (!a) return false;
  const Action call = a;  // the action may replace itself
  Ref<Control> keep(this);
  call(this);
  return true;
}

void Control::setEnabled(bool enabled) {
  m_enabled = enabled;
  if (m_cell) m_cell->setEnabled(enabled);
  setNeedsDisplay(true);
}

void Control::setIntegerValue(int value) {
  m_value = value;
  if (m_cell) m_cell->setState(value);
  setNeedsDisplay(true);
}

Size Control::cellSizeForBounds(const Rect& bounds) const {
  return m_cell ? m_cell->cellSizeForBounds(bounds) : Size{};
}

void Control::sizeToFit() { setFrameSize(cellSizeForBounds(MakeRect(0, 0, 1e7f, 1e7f))); }

void Control::mouseDown(const Event& event) {
  if (!m_cell) {
    View::mouseDown(event);
    return;
  }
  if (!m_enabled) return;
  m_tracking = true;
  m_cell->setHighlighted(true);
  setNeedsDisplay(true);
}

void Control::mouseDragged(const Event& event) {
  if (!m_cell || !m_tracking) {
    View::mouseDragged(event);
    return;
  }
  const bool inside = mouseInRect(convertPointFromView(event.locationInWindow(), nullptr), bounds());
  if (inside != m_cell->isHighlighted()) {
    m_cell->setHighlighted(inside);
    setNeedsDisplay(true);
  }
}

void Control::mouseUp(const Event& event) {
  if (!m_cell || !m_tracking) {
    View::mouseUp(event);
    return;
  }
  m_tracking = false;
  m_cell->setHighlighted(false);
  setNeedsDisplay(true);
}

void Control::drawRect(const Rect&) {
  if (m_cell) m_cell->drawWithFrame(bounds(), this);
}

// ---- Button

Button::Button(const Rect& frame) : Control(frame) { setButtonCell(make<ButtonCell>()); }

void Button::setButtonCell(const Ref<ButtonCell>& cell) {
  if (!cell) return;
  cell->setEnabled(isEnabled());
  setCell(cell);
}

void Button::setTitle(const Ryx::String& title) {
  buttonCell()->setTitle(title);
  setNeedsDisplay(true);
}

void Button::setAttributedTitle(const AttributedString& title) {
  buttonCell()->setAttributedTitle(title);
  setNeedsDisplay(true);
}

void Button::setImage(const cg::Image& image) {
  buttonCell()->setImage(image);
  setNeedsDisplay(true);
}

void Button::setState(int state) {
  buttonCell()->setState(state);
  setNeedsDisplay(true);
}

void Button::performClick() {
  if (!isEnabled()) return;
  Ref<Button> keep(this);
  // The cell changes its state; the control sends the action.
  buttonCell()->performClick(this);
  setNeedsDisplay(true);
  sendAction();
}

void Button::keyDown(const Event& event) {
  const Ryx::String& chars = event.characters();
  if (isEnabled() && hasAction() && chars == Ryx::String(" ") && window() && window()->firstResponder() == this) {
    performClick();
    return;
  }
  View::keyDown(event);
}

bool Button::performKeyEquivalent(const Event& event) {
  const Ryx::String& key = keyEquivalent();
  if (isEnabled() && !key.IsEmpty() && !event.isARepeat() && event.characters() == key && hasAction()) {
    performClick();
    return true;
  }
  return View::performKeyEquivalent(event);
}

void Button::mouseUp(const Event& event) {
  const bool wasTracking = m_tracking;
  Control::mouseUp(event);
  if (wasTracking && isEnabled() && mouseInRect(convertPointFromView(event.locationInWindow(), nullptr), bounds()))
    performClick();
}

// ---- Matrix

Matrix::Matrix(const Rect& frame, int rows, int columns)
    : Control(frame), m_rows(std::max(1, rows)), m_columns(std::max(1, columns)) {
  for (int i = 0; i < m_rows * m_columns; ++i) m_cells.push_back(make<ButtonCell>());
  setCell(m_cells.front());
}

ButtonCell* Matrix::cellAtRowColumn(int row, int column) const {
  if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) return nullptr;
  return m_cells[static_cast<size_t>(row * m_columns + column)].get();
}

Size Matrix::cellSizeForBounds(const Rect& bounds) const { return m_cells.front()->cellSizeForBounds(bounds); }

Rect Matrix::frameOfCell(int row, int column) const {
  const Size size = m_autosize ? Size{bounds().size.width / m_columns, bounds().size.height / m_rows}
                               : cellSizeForBounds(bounds());
  return MakeRect(column * size.width, bounds().size.height - (row + 1) * size.height, size.width, size.height);
}

void Matrix::keyDown(const Event& event) {
  if (isEnabled() && event.characters() == Ryx::String(" ") && window() && window()->firstResponder() == this) {
    Ref<Matrix> keep(this);
    selectedCell()->performClick(this);
    setNeedsDisplay(true);
    return;
  }
  View::keyDown(event);
}

void Matrix::mouseUp(const Event& event) {
  const bool wasTracking = m_tracking;
  Control::mouseUp(event);
  if (!wasTracking || !isEnabled()) return;
  const Point p = convertPointFromView(event.locationInWindow(), nullptr);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_columns; ++c)
      if (mouseInRect(p, frameOfCell(r, c))) {
        Ref<Matrix> keep(this);
        cellAtRowColumn(r, c)->performClick(this);
        setNeedsDisplay(true);
        return;
      }
}

void Matrix::drawRect(const Rect&) {
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_columns; ++c) cellAtRowColumn(r, c)->drawWithFrame(frameOfCell(r, c), this);
}

// ---- Label

Label::Label(const Rect& frame, const Ryx::String& text) : View(frame), m_text(text) {}

void Label::setStringValue(const Ryx::String& text) {
  m_text = text;
  setNeedsDisplay(true);
}

void Label::setAlignment(TextAlignment alignment) {
  m_alignment = alignment;
  setNeedsDisplay(true);
}

void Label::setBaseWritingDirection(WritingDirection direction) {
  m_direction = direction;
  setNeedsDisplay(true);
}

void Label::setFont(const Font& font) {
  if (font) m_font = font;
  setNeedsDisplay(true);
}

AttributedString Label::attributed() const {
  TextAttributes attributes;
  attributes.font = m_font;
  attributes.foregroundColor = Color::textColor();
  ParagraphStyle style;
  style.alignment = m_alignment;
  style.baseWritingDirection = m_direction;
  attributes.paragraphStyle = style;
  return AttributedString(m_text, attributes);
}

Size Label::textSizeForWidth(float width) {
  TextLayout layout;
  layout.setAttributedString(attributed());
  layout.setContainerSize({width, cg::kLargeContainerSide});
  return layout.usedRect().size;
}

void Label::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  TextLayout layout;
  layout.setAttributedString(attributed());
  layout.setContainerSize(bounds().size);
  layout.drawAtPoint(*c, bounds().origin);
}

}  // namespace ns
