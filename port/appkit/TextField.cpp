/*
 * Turns key, mouse and input method events into edits of a text model and draws the result.
 * Typing, deleting, cutting and pasting run through userEdit, which snapshots the text and
 * selection, applies the edit, scrolls to the caret and then tells the delegate, who may set the
 * old text back during that call. Moves and mouse selection change the model directly and report
 * nothing. Drawing and hit testing each lay out the displayed text and work out its left edge by
 * the same rule, so the two must change together. Whether the field is editing is asked of the
 * window, while m_editing remembers that focus was taken, so that its end is reported once.
 */
#include "port/appkit/TextField.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "port/appkit/Window.h"
#include "port/appkit/Workspace.h"
#include "port/graphics/Context.h"

namespace ns {

namespace {
constexpr char16_t kHomeFunctionKey = 0xF729;
constexpr char16_t kEndFunctionKey = 0xF72B;
constexpr char16_t kDeleteFunctionKey = 0xF728;

// These units lie in Unicode's private use area, where AppKit puts its function keys; they stand
// for keys and not for text.
bool IsFunctionKey(char16_t c) { return c >= 0xF700 && c <= 0xF8FF; }
}  // namespace

TextField::TextField(const Rect& frame) : Control(frame) { setFocusRingType(FocusRingType::None); }

void TextField::setStringValue(const Ryx::String& text) {
  // Only a delegate setting the old text back from inside controlTextDidChange gets here. Typing
  // "x" at 1 in "12" gives "1x2" with the caret at 2; clamping alone would leave it at 2 in the
  // restored "12", so the saved selection moves it back to 1.
  if (m_inChange && text == m_beforeChange) {
    m_model.setText(text);
    m_model.setSelectedRange(m_selectionBeforeChange);
  } else {
    m_model.setText(text);
  }
  scrollToCaret();
  setNeedsDisplay(true);
}

void TextField::setBezeled(bool flag) {
  m_bezeled = flag;
  setNeedsDisplay(true);
}

void TextField::setAlignment(TextAlignment alignment) {
  m_alignment = alignment;
  setNeedsDisplay(true);
}

void TextField::setBaseWritingDirection(WritingDirection direction) {
  m_direction = direction;
  setNeedsDisplay(true);
}

void TextField::setFont(const Font& font) {
  // An empty font is ignored and the former one stays.
  if (font) m_font = font;
  setNeedsDisplay(true);
}

bool TextField::isEditing() const { return window() && window()->firstResponder() == this; }

Responder* TextField::currentEditor() const {
  // The field edits its own text, so it is its own editor; the cast is needed because this method
  // is const.
  return isEditing() ? const_cast<TextField*>(this) : nullptr;
}

void TextField::setSelectedRange(Range range) {
  m_model.setSelectedRange(range);
  scrollToCaret();
  setNeedsDisplay(true);
}

void TextField::selectAll() {
  m_model.selectAll();
  setNeedsDisplay(true);
}

void TextField::copy() {
  // Checked before the pasteboard is touched, so copying with nothing selected keeps what it held.
  if (!allowsCopy() || !m_model.hasSelection()) return;
  Pasteboard& board = Pasteboard::generalPasteboard();
  board.declareTypes({StringPboardType}, this);
  board.setString(m_model.selectedText(), StringPboardType);
}

void TextField::cut() {
  // Repeats the checks of copy, which returns silently: without them a field that refuses copying
  // would still lose its selection.
  if (!allowsCopy() || !m_editable || !m_model.hasSelection()) return;
  copy();
  userEdit([&] { return m_model.deleteSelection(); });
}

void TextField::paste() {
  if (!m_editable) return;
  const Ryx::String text = TextEditModel::firstLineOf(Pasteboard::generalPasteboard().stringForType(StringPboardType));
  // An empty insertion would delete the selection, so an empty paste stops here.
  if (text.IsEmpty()) return;
  userEdit([&] { return m_model.insertText(text); });
}

void TextField::setMarkedText(const Ryx::String& text) {
  m_marked = text;
  setNeedsDisplay(true);
}

void TextField::insertText(const Ryx::String& text) {
  // Committed text takes the place of the composition, which is dropped even if the field then
  // refuses the text.
  m_marked = Ryx::String();
  if (!m_editable || !isEnabled()) return;
  // Control characters never enter a one-line field.
  std::u16string units;
  for (int i = 0; i < text.Length(); ++i) {
    const char16_t c = static_cast<char16_t>(text.At(i));
    if (c >= 0x20 && c != 0x7F && !IsFunctionKey(c)) units.push_back(c);
  }
  const Ryx::String clean = Ryx::String::FromUtf16(units.data(), static_cast<int>(units.size()));
  // Nothing printable was left, so the selection is kept; the redraw removes the composition
  // cleared above.
  if (clean.IsEmpty()) {
    setNeedsDisplay(true);
    return;
  }
  userEdit([&] { return m_model.insertText(clean); });
}

// The edit returns whether it changed the text. The caret is scrolled into view either way, but
// the delegate hears only of a real change.
void TextField::userEdit(const std::function<bool()>& edit) {
  const Ryx::String before = m_model.text();
  const Range selection = m_model.selectedRange();
  const bool changed = edit();
  scrollToCaret();
  setNeedsDisplay(true);
  if (!changed || !m_delegate) return;
  // Saved before the call, because setStringValue compares against them while m_inChange is set.
  m_beforeChange = before;
  m_selectionBeforeChange = selection;
  m_inChange = true;
  m_delegate->controlTextDidChange(this);
  m_inChange = false;
}

// ---- Focus

bool TextField::acceptsFirstResponder() { return isEnabled() && (m_editable || m_selectable); }

bool TextField::becomeFirstResponder() {
  if (!acceptsFirstResponder()) return false;
  m_editing = true;
  // Focus taken without the mouse selects the whole text, so typing replaces it; a click places
  // its own caret.
  if (!m_mouseSelecting) m_model.selectAll();
  setNeedsDisplay(true);
  return true;
}

bool TextField::resignFirstResponder() {
  m_marked = Ryx::String();
  // The flag is cleared before the delegate is called, so a delegate that takes the field out of
  // its window, or a second resign, sets off no further report.
  const bool wasEditing = m_editing;
  m_editing = false;
  setNeedsDisplay(true);
  if (wasEditing && m_delegate) m_delegate->controlTextDidEndEditing(this);
  return true;
}

void TextField::viewDidMoveToWindow() {
  // Taken out of its window while focused (a swap of fields): editing stops
  // without a report, the window having dropped the field already.
  if (m_editing && !isEditing()) {
    m_editing = false;
    m_marked = Ryx::String();
  }
}

void TextField::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  // The window itself becomes first responder, so a disabled field does not hold on to the
  // keyboard.
  if (!enabled && isEditing()) window()->makeFirstResponder(window());
}

// ---- Keys

bool TextField::handleCommandKey(const Event& event) {
  // With a command key held, the plain characters name the key; lowering the case lets the
  // shortcuts work with Shift or Caps Lock as well.
  const Ryx::String& key = event.charactersIgnoringModifiers();
  if (key.Length() != 1) return false;
  switch (Ryx::String::ToLowerAsciiChar(static_cast<char32_t>(key.At(0)))) {
    case 'a': selectAll(); return true;
    case 'c': copy(); return true;
    case 'x': cut(); return true;
    case 'v': paste(); return true;
    default: return false;
  }
}

// Returns true when the key was used up. A field that is not editable also uses up the delete
// keys, so they do not travel on to the window, and its arrows still move the caret.
bool TextField::handleMoveOrDelete(char16_t c, unsigned flags) {
  const bool extend = flags & ShiftKeyMask;
  // Either modifier turns the left and right arrows and Backspace into word steps; forward delete
  // takes one character regardless.
  const bool word = flags & (CommandKeyMask | AlternateKeyMask);
  switch (c) {
    case LeftArrowFunctionKey: word ? m_model.moveWordLeft(extend) : m_model.moveLeft(extend); break;
    case RightArrowFunctionKey: word ? m_model.moveWordRight(extend) : m_model.moveRight(extend); break;
    case UpArrowFunctionKey:
    case kHomeFunctionKey: m_model.moveToStart(extend); break;
    case DownArrowFunctionKey:
    case kEndFunctionKey: m_model.moveToEnd(extend); break;
    case 0x7F:
    case 0x08:
      if (!m_editable) return true;
      userEdit([&] { return word ? m_model.deleteWordBackward() : m_model.deleteBackward(); });
      // Returns at once because userEdit has already scrolled and asked for a redraw.
      return true;
    case kDeleteFunctionKey:
      if (!m_editable) return true;
      userEdit([&] { return m_model.deleteForward(); });
      return true;
    default: return false;
  }
  scrollToCaret();
  setNeedsDisplay(true);
  return true;
}

void TextField::keyDown(const Event& event) {
  const Ryx::String& chars = event.characters();
  if (!isEnabled() || chars.Length() != 1) {
    // Several characters in one event are inserted together as text, unless a command key is held.
    if (isEnabled() && chars.Length() > 1 && !(event.modifierFlags() & CommandKeyMask)) insertText(chars);
    else Control::keyDown(event);
    return;
  }
  const char16_t c = static_cast<char16_t>(chars.At(0));
  const unsigned flags = event.modifierFlags();
  if (c == '\r' || c == '\n' || c == EnterCharacter) {
    if (!sendAction()) Control::keyDown(event);  // the window's default button
    return;
  }
  // Must come before the filter below: the arrows are function keys and Backspace may arrive as
  // 0x08, so both would be passed on as unhandled. It also precedes the shortcuts, so a command
  // key with an arrow moves by word.
  if (handleMoveOrDelete(c, flags)) return;
  if ((flags & CommandKeyMask) && handleCommandKey(event)) return;
  if (c < 0x20 || IsFunctionKey(c) || (flags & CommandKeyMask)) {
    Control::keyDown(event);  // Tab, Escape, other commands: the window's
    return;
  }
  insertText(chars);
}

// ---- Mouse

void TextField::mouseDown(const Event& event) {
  if (!isEnabled() || !acceptsFirstResponder()) {
    Control::mouseDown(event);
    return;
  }
  const Point p = convertPointFromView(event.locationInWindow(), nullptr);
  const int index = indexAtPoint(p);
  // Set before focus is taken, since becomeFirstResponder would otherwise select the whole text
  // and a Shift click would extend from that.
  m_mouseSelecting = true;
  if (window() && window()->firstResponder() != this) window()->makeFirstResponder(this);
  if (event.clickCount() >= 3) m_model.selectAll();
  else if (event.clickCount() == 2) m_model.setSelectedRange(m_model.wordRangeAt(index));
  else m_model.moveCaretTo(index, (event.modifierFlags() & ShiftKeyMask) != 0);
  setNeedsDisplay(true);
}

void TextField::mouseDragged(const Event& event) {
  if (!m_mouseSelecting) return;
  // Extending keeps the anchor where the press left it, so the drag can cross to either side of
  // it.
  m_model.moveCaretTo(indexAtPoint(convertPointFromView(event.locationInWindow(), nullptr)), true);
  scrollToCaret();
  setNeedsDisplay(true);
}

void TextField::mouseUp(const Event&) { m_mouseSelecting = false; }

// ---- Layout and drawing

AttributedString TextField::displayed(bool withMarked) const {
  TextAttributes attributes;
  attributes.font = m_font;
  attributes.foregroundColor = isEnabled() ? Color::textColor() : Color::disabledControlTextColor();
  ParagraphStyle style;
  style.alignment = TextAlignment::Left;  // placed by the field itself
  style.baseWritingDirection = m_direction;
  style.lineBreakMode = LineBreakMode::Clipping;
  attributes.paragraphStyle = style;
  const Ryx::String text = m_model.text();
  if (!withMarked || m_marked.IsEmpty()) return AttributedString(displayStringFor(text), attributes);
  // The composition is shown at the selection's lower end, between the two parts of the text. The
  // parts are masked separately, so a secure field hides the composition too.
  const int at = m_model.selectedRange().location;
  AttributedString result(displayStringFor(text.Substring(0, at)), attributes);
  TextAttributes marked = attributes;
  marked.underlineStyle = cg::UnderlineStyleSingle;
  result.appendAttributedString(AttributedString(displayStringFor(m_marked), marked));
  result.appendAttributedString(AttributedString(displayStringFor(text.Substring(at)), attributes));
  return result;
}

Rect TextField::textRect() const { return InsetRect(bounds(), kTextInset, kTextInset); }

// Distance from the text's left edge to a position, measured without the composition. A position
// at the end has no character of its own, so the right edge of the last one is taken.
float TextField::offsetOfIndex(int index) {
  const AttributedString text = displayed(false);
  const int length = text.length();
  if (length == 0 || index <= 0) return 0;
  TextLayout layout;
  layout.setAttributedString(text);
  if (index >= length) {
    const std::vector<Rect> rects = layout.rectsForCharacterRange({length - 1, 1});
    return rects.empty() ? 0 : rects.front().maxX();
  }
  const std::vector<Rect> rects = layout.rectsForCharacterRange({index, 1});
  return rects.empty() ? 0 : rects.front().minX();
}

int TextField::indexAtPoint(Point point) {
  const AttributedString text = displayed(false);
  if (text.length() == 0) return 0;
  TextLayout layout;
  layout.setAttributedString(text);
  const float width = layout.usedRect().size.width;
  const Rect area = textRect();
  // The text's left edge, found as in drawRect. Alignment matters only while the text is narrower
  // than the area: 40 points centred in an area of 100 that begins at 3 start at 3 + 30 = 33.
  float x0 = area.minX() - m_scroll;
  if (width < area.width()) {
    const bool right = m_alignment == TextAlignment::Right ||
                       (m_alignment == TextAlignment::Natural && m_direction == WritingDirection::RightToLeft);
    if (right) x0 = area.maxX() - width;
    else if (m_alignment == TextAlignment::Center) x0 = area.minX() + (area.width() - width) / 2;
  }
  // The height is fixed at the middle of the line, so a click or drag above or below the text
  // still finds the nearest place along it.
  const Point local{point.x - x0, layout.firstLineHeight() / 2};
  int index = layout.characterIndexForPoint(local);
  if (index < text.length()) {
    const std::vector<Rect> rects = layout.rectsForCharacterRange({index, 1});
    // Past the middle of a character the caret goes behind it: for one reaching from 10 to 18, a
    // click at 15 lies beyond 14 and gives the next position.
    if (!rects.empty() && local.x > rects.front().midX()) index = m_model.nextPosition(index);
  }
  return index;
}

void TextField::scrollToCaret() {
  const float width = textRect().width();
  // A field with no room for text keeps its scroll until it has a width.
  if (width <= 0) return;
  const float caret = offsetOfIndex(m_model.caret());
  if (caret - m_scroll > width) m_scroll = caret - width;
  if (caret < m_scroll) m_scroll = caret;
  const float end = offsetOfIndex(m_model.text().Length());
  // Pulls the text back after it shrinks: scrolled by 100 in an area of 100, a text cut to 120
  // points allows at most 120 - 100 + 1 = 21.
  m_scroll = std::clamp(m_scroll, 0.0f, std::max(0.0f, end - width + 1));
}

Rect TextField::caretRect() {
  const Rect area = textRect();
  return MakeRect(area.minX() + offsetOfIndex(m_model.caret()) - m_scroll, area.minY(), 1, m_font.defaultLineHeight());
}

// Ignores the bounds and measures the text with its composition. A width of 39.2 and a line of
// 14.5 give 40 + 6 + 1 = 47 by 15 + 6 = 21; empty text still gets a full line's height.
Size TextField::cellSizeForBounds(const Rect&) const {
  const AttributedString text = displayed(true);
  const float line = std::ceil(m_font.defaultLineHeight());
  const float width = text.length() ? std::ceil(text.size().width) : 0;
  return {width + 2 * kTextInset + 1, line + 2 * kTextInset};
}

void TextField::sizeToFit() { setFrameSize(cellSizeForBounds(bounds())); }

void TextField::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  const Rect b = bounds();
  if (m_bezeled) {
    c->setFillColor(isEnabled() ? Color::controlColor() : Color::windowBackgroundColor());
    c->fillRect(b);
    c->setFillColor(isEditing() ? Color::keyboardFocusIndicatorColor() : Color::grayColor());
    FrameRect(b);
  }
  const Rect area = textRect();
  if (area.width() <= 0 || area.height() <= 0) return;
  const AttributedString text = displayed(true);
  TextLayout layout;
  layout.setAttributedString(text);
  const float width = layout.usedRect().size.width;
  // Must match the left edge in indexAtPoint, or clicks would land beside the characters drawn.
  float x = area.minX() - m_scroll;
  if (width < area.width()) {
    const bool right = m_alignment == TextAlignment::Right ||
                       (m_alignment == TextAlignment::Natural && m_direction == WritingDirection::RightToLeft);
    if (right) x = area.maxX() - width;
    else if (m_alignment == TextAlignment::Center) x = area.minX() + (area.width() - width) / 2;
  }
  c->saveGState();
  // The clip keeps scrolled text off the bezel; it holds until the state is restored at the end,
  // so no return may be added in between.
  c->clipToRect(area);
  const Range selection = m_model.selectedRange();
  const bool editing = isEditing();
  // The selection counts positions in the text without the composition, which would not fit this
  // layout while one is shown. The highlight is filled before the text so the characters stay on
  // top.
  if (editing && selection.length > 0 && m_marked.IsEmpty()) {
    c->setFillColor(Color::selectedControlColor());
    for (const Rect& r : layout.rectsForCharacterRange(selection))
      c->fillRect(MakeRect(x + r.minX(), area.minY() + r.minY(), r.width(), r.height()));
  }
  layout.drawAtPoint(*c, {x, area.minY()});
  if (editing && selection.length == 0) {
    // During a composition the caret stands behind the marked text.
    const int caretIndex = selection.location + m_marked.Length();
    float offset = 0;
    if (caretIndex > 0 && text.length() > 0) {
      // The caret sits at the right edge of the character before it. The index is capped because
      // the displayed text can be shorter than the model's: a pair in a secure field is two units
      // but one bullet, so caret 2 reads character 0.
      const std::vector<Rect> rects = layout.rectsForCharacterRange({std::min(caretIndex, text.length()) - 1, 1});
      if (!rects.empty()) offset = rects.front().maxX();
    }
    c->setFillColor(Color::textColor());
    // Rounded down to a whole point.
    c->fillRect(MakeRect(std::floor(x + offset), area.minY(), 1, m_font.defaultLineHeight()));
  }
  c->restoreGState();
}

// ---- SecureTextField

Ryx::String SecureTextField::displayStringFor(const Ryx::String& text) const {
  // One bullet per character: a pair is one character.
  int count = 0;
  // A low half is passed over only when its high half stands before it, so a stray half still gets
  // a bullet; "a" and one pair make three units and two bullets.
  for (int i = 0; i < text.Length(); ++i)
    if (!Ryx::String::IsLowSurrogate(text.At(i)) || i == 0 || !Ryx::String::IsHighSurrogate(text.At(i - 1))) ++count;
  std::u16string bullets(static_cast<size_t>(count), kBullet);
  return Ryx::String::FromUtf16(bullets.data(), count);
}

}  // namespace ns
