/*
 * Turns mouse and key input into state changes and actions for buttons and matrices, and draws
 * these and labels. Control tracks a press and passes highlight, enabled flag and state on to its
 * cell; Button and Matrix extend mouseUp to decide whether the release counts as a click. The
 * cells do the measuring and drawing. A Button sends its own action after its cell has changed
 * state, while a Matrix leaves the action to the cell that was clicked. Label uses no cell and
 * keeps two cached text layouts, one for measuring and one for drawing.
 */
#include "port/appkit/Control.h"

#include <algorithm>
#include <cmath>

#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {
constexpr float kTitlePadding = 6;
constexpr float kMarkGap = 2;

TextAttributes LabelAttributes() {
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(0);
  attributes.foregroundColor = Color::textColor();
  return attributes;
}

// A disabled cell's title in the disabled text colour, whatever colours it had.
AttributedString Greyed(const AttributedString& title) {
  // Changed on a copy, so the cell's own title still has its colours when the cell is enabled
  // again.
  AttributedString greyed = title;
  TextAttributes grey;
  grey.foregroundColor = Color::disabledControlTextColor();
  greyed.addAttributes(grey, Range{0, greyed.length()});
  return greyed;
}

// Drawn over a focused control's bounds: our views clip their drawing to their
// bounds, so the ring (3 points wide) lies along the inside of the edge, as the
// markup framework's views draw theirs.
void DrawFocusRingIfFocused(View* view) {
  Window* window = view->window();
  if (!window || window->firstResponder() != view || view->focusRingType() == FocusRingType::None) return;
  DrawFocusRingAroundRect(InsetRect(view->bounds(), 3, 3));
}
}  // namespace

// ---- Cell

Size Cell::cellSizeForBounds(const Rect&) const { return Size{}; }
void Cell::drawWithFrame(const Rect&, View*) {}

// ---- ButtonCell

void ButtonCell::setTitle(const Ryx::String& title) { m_attributedTitle = AttributedString(title, LabelAttributes()); }

// The state changes before the action is called, so the action reads the new one. For the toggling
// types whatever is not OnState becomes OnState; a Radio cell is only ever turned on here, and a
// second click leaves it on. The remaining types keep their state.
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
    // An image takes the place of the drawn mark. With one of 16 x 16 and a title of 40 x 14 the
    // cell is 16 + 2 + 40 = 58 wide and 16 high; without a title it is just the mark.
    const Size mark = m_image ? m_image.size() : Size{kMarkSize, kMarkSize};
    if (title.width <= 0) return mark;
    return {mark.width + kMarkGap + title.width, std::max(mark.height, title.height)};
  }
  // A title of 40 x 14 alone gives 52 x 18. An image of 16 x 20 beside it makes that 68 x 20:
  // widths add up, heights take the larger.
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
  // The half point puts the one-point outline on pixel centres when the frame starts at whole
  // coordinates, which keeps it sharp.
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

// Answers the frame it was given, not the extent of the text drawn.
Rect ButtonCell::drawTitle(const AttributedString& title, const Rect& frame, View*) {
  if (cg::Context* c = GraphicsContext::currentContext()) title.drawInRect(*c, frame);
  return frame;
}

void ButtonCell::drawWithFrame(const Rect& frame, View* controlView) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  const AttributedString title = isEnabled() ? m_attributedTitle : Greyed(m_attributedTitle);
  if (isMarkButton()) {
    const Size mark = m_image ? m_image.size() : Size{kMarkSize, kMarkSize};
    const bool right = m_imagePosition == CellImagePosition::ImageRight;
    // The mark hangs from the top edge whichever way y runs. In a frame from 0 to 30 a mark 18
    // high gets y 0 in a flipped view and 12 otherwise; without a view the frame counts as
    // unflipped.
    const float top = controlView && controlView->isFlipped() ? frame.minY() : frame.maxY() - mark.height;
    const Rect markFrame = MakeRect(right ? frame.maxX() - mark.width : frame.minX(), top, mark.width, mark.height);
    if (m_image) drawImage(m_image, markFrame, controlView);
    else drawMark(markFrame);
    if (title.length()) {
      // In a frame 100 wide a mark of 16 leaves the title 82, starting at 18, or at 0 when the
      // mark is on the right.
      const Rect titleFrame = MakeRect(right ? frame.minX() : markFrame.maxX() + kMarkGap, frame.minY(),
                                       frame.width() - mark.width - kMarkGap, frame.height());
      drawTitle(title, titleFrame, controlView);
    }
    return;
  }
  if (m_bordered) {
    // A stroke lies half on each side of its path, so the inset keeps the whole line within the
    // frame.
    const Rect box = InsetRect(frame, 0.5f, 0.5f);
    c->setFillColor(isHighlighted() ? Color::lightGrayColor() : Color::controlColor());
    c->fillRect(box);
    c->setStrokeColor(isEnabled() ? Color::grayColor() : Color::lightGrayColor());
    c->setLineWidth(1);
    c->strokeRect(box);
  } else if (isHighlighted() && m_type == ButtonType::MomentaryLight) {
    // Without a border only a MomentaryLight cell gets a background while pressed.
    c->setFillColor(Color::lightGrayColor());
    c->fillRect(frame);
  }
  if (m_image) drawImage(m_image, frame, controlView);
  if (title.length()) {
    // Centred by its measured size; a title wider than the frame extends past both sides equally.
    const Size size = title.size();
    const Rect titleFrame = MakeRect(frame.midX() - size.width / 2, frame.midY() - size.height / 2, size.width, size.height);
    drawTitle(title, titleFrame, controlView);
  }
}

// ---- Control

Control::Control(const Rect& frame) : View(frame) {}

bool Control::sendAction() {
  const Action& a = action();
  if (!a) return false;
  const Action call = a;  // the action may replace itself
  // The action may drop the last other reference to this control, which must live until the call
  // returns.
  Ref<Control> keep(this);
  call(this);
  return true;
}

void Control::setEnabled(bool enabled) {
  // The flag is kept twice: mouse tracking reads the control's, while drawing and the cell's
  // performClick read the cell's. Both must agree.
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

// The bounds are so large that they set no limit on the cell's size.
void Control::sizeToFit() { setFrameSize(cellSizeForBounds(MakeRect(0, 0, 1e7f, 1e7f))); }

void Control::mouseDown(const Event& event) {
  if (!m_cell) {
    View::mouseDown(event);
    return;
  }
  // A disabled control swallows the press. Tracking stays off, so the drag and release that follow
  // go to View's handlers.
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
  // The highlight follows the pointer out of the control and back in while the button is held; a
  // redraw is asked for only when it changes.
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
  // Ends the tracking and nothing more; no action is sent from here.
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
  // Ignoring null keeps the button with a cell at all times, which the setters below rely on when
  // they use buttonCell() unchecked.
  if (!cell) return;
  // The new cell takes over the button's enabled flag before it is drawn or clicked.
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

bool Button::becomeFirstResponder() {
  setNeedsDisplay(true);  // the focus ring
  return true;
}

bool Button::resignFirstResponder() {
  setNeedsDisplay(true);
  return true;
}

void Button::drawRect(const Rect& dirtyRect) {
  Control::drawRect(dirtyRect);
  DrawFocusRingIfFocused(this);
}

void Button::performClick() {
  if (!isEnabled()) return;
  // The cell's own action may release the button, which is still used after it.
  Ref<Button> keep(this);
  // The cell changes its state; the control sends the action.
  buttonCell()->performClick(this);
  setNeedsDisplay(true);
  sendAction();
}

void Button::keyDown(const Event& event) {
  const Ryx::String& chars = event.characters();
  // Space clicks only the focused button, and only one with an action; other keys go on to View.
  if (isEnabled() && hasAction() && chars == Ryx::String(" ") && window() && window()->firstResponder() == this) {
    performClick();
    return;
  }
  View::keyDown(event);
}

bool Button::performKeyEquivalent(const Event& event) {
  const Ryx::String& key = keyEquivalent();
  // Repeats are left out so that holding the key down presses once. A button without an action
  // does not claim its key and lets View look further.
  if (isEnabled() && !key.IsEmpty() && !event.isARepeat() && event.characters() == key && hasAction()) {
    performClick();
    return true;
  }
  return View::performKeyEquivalent(event);
}

void Button::mouseUp(const Event& event) {
  // Read first, because Control::mouseUp clears m_tracking. A release outside the bounds cancels
  // the click.
  const bool wasTracking = m_tracking;
  Control::mouseUp(event);
  if (wasTracking && isEnabled() && mouseInRect(convertPointFromView(event.locationInWindow(), nullptr), bounds()))
    performClick();
}

// ---- Matrix

Matrix::Matrix(const Rect& frame, int rows, int columns)
    : Control(frame), m_rows(std::max(1, rows)), m_columns(std::max(1, columns)) {
  // Rows and columns are at least 1, so 0 rows and 3 columns make three cells. The list is thus
  // never empty, and m_cells.front() is valid wherever it is used.
  for (int i = 0; i < m_rows * m_columns; ++i) m_cells.push_back(make<ButtonCell>());
  // Control tracks the mouse only when it has a cell, so the first one serves for that.
  setCell(m_cells.front());
}

ButtonCell* Matrix::cellAtRowColumn(int row, int column) const {
  if (row < 0 || column < 0 || row >= m_rows || column >= m_columns) return nullptr;
  // Cells are stored row by row: row 1, column 2 of a matrix with 3 columns is index 5.
  return m_cells[static_cast<size_t>(row * m_columns + column)].get();
}

Size Matrix::cellSizeForBounds(const Rect& bounds) const { return m_cells.front()->cellSizeForBounds(bounds); }

Rect Matrix::frameOfCell(int row, int column) const {
  const Size size = m_autosize ? Size{bounds().size.width / m_columns, bounds().size.height / m_rows}
                               : cellSizeForBounds(bounds());
  // Row 0 is at the top while y grows upwards. Bounds of 90 x 40 shared by 2 rows and 3 columns
  // give cells of 30 x 20; row 0, column 1 sits at (30, 20) and row 1, column 1 at (30, 0).
  return MakeRect(column * size.width, bounds().size.height - (row + 1) * size.height, size.width, size.height);
}

void Matrix::keyDown(const Event& event) {
  if (isEnabled() && event.characters() == Ryx::String(" ") && window() && window()->firstResponder() == this) {
    // The cell's action may release the matrix, which still has to ask for its redraw.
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
  // The cell under the release gets the click, wherever in the matrix the press began. A point in
  // no cell clicks nothing.
  const Point p = convertPointFromView(event.locationInWindow(), nullptr);
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_columns; ++c)
      if (mouseInRect(p, frameOfCell(r, c))) {
        Ref<Matrix> keep(this);
        cellAtRowColumn(r, c)->performClick(this);
        setNeedsDisplay(true);
        // Leaves at the first hit, so one release clicks one cell even where frames share an edge.
        return;
      }
}

bool Matrix::becomeFirstResponder() {
  setNeedsDisplay(true);  // the focus ring
  return true;
}

bool Matrix::resignFirstResponder() {
  setNeedsDisplay(true);
  return true;
}

void Matrix::drawRect(const Rect&) {
  for (int r = 0; r < m_rows; ++r)
    for (int c = 0; c < m_columns; ++c) cellAtRowColumn(r, c)->drawWithFrame(frameOfCell(r, c), this);
  // Drawn last, so that the cells do not paint over the ring.
  DrawFocusRingIfFocused(this);
}

// ---- Label

Label::Label(const Rect& frame, const Ryx::String& text) : View(frame), m_text(text) {}

void Label::setStringValue(const Ryx::String& text) {
  // The same text keeps both layouts and costs no redraw.
  if (text == m_text) return;
  m_text = text;
  dropLayouts();
  setNeedsDisplay(true);
}

void Label::setAlignment(TextAlignment alignment) {
  m_alignment = alignment;
  dropLayouts();
  setNeedsDisplay(true);
}

void Label::setBaseWritingDirection(WritingDirection direction) {
  m_direction = direction;
  dropLayouts();
  setNeedsDisplay(true);
}

void Label::setFont(const Font& font) {
  // A null font leaves the current one in place.
  if (font) m_font = font;
  dropLayouts();
  setNeedsDisplay(true);
}

// Each layout holds the attributed text it was made with. A setter that changes the text, font or
// paragraph style must call this, or the old text goes on being drawn and measured.
void Label::dropLayouts() {
  m_drawn.reset();
  m_measured.reset();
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

TextLayout& Label::layoutFor(std::unique_ptr<TextLayout>& layout, Size container) {
  // Made on first use after a drop, from the values current at that moment.
  if (!layout) {
    layout = std::make_unique<TextLayout>();
    layout->setAttributedString(attributed());
  }
  layout->setContainerSize(container);  // lays out again only when the size changed
  return *layout;
}

Size Label::textSizeForWidth(float width) {
  // Measuring has its own layout, so asking for a size does not change the container of the drawn
  // one. The height is practically unlimited, so wrapped text reports its full height.
  return layoutFor(m_measured, {width, cg::kLargeContainerSide}).usedRect().size;
}

void Label::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  // The container is the current bounds, so after a resize the text wraps at the new width.
  layoutFor(m_drawn, bounds().size).drawAtPoint(*c, bounds().origin);
}

}  // namespace ns
