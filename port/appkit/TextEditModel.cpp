/*
 * Edits a line of text by reducing each deletion to a replaced selection: the anchor is stretched
 * over the units to remove, then insertText puts an empty string in their place. Moves go through
 * moveCaretTo, which takes the anchor along unless the selection is being extended. Positions from
 * callers pass through clamp before they are stored, so the edits can cut the text at the
 * selection's ends without checking again. The word searches serve both the moves and the word
 * deletion.
 */
#include "port/appkit/TextEditModel.h"

#include <algorithm>

namespace ns {

// Cuts a position to the text, then steps back out of a surrogate pair. With "a" and one pair,
// three units in all, position 2 becomes 1 and position 9 becomes 3.
int TextEditModel::clamp(int position) const {
  const int length = m_text.Length();
  position = std::clamp(position, 0, length);
  // Never between the halves of a pair.
  if (position > 0 && position < length && Ryx::String::IsLowSurrogate(m_text.At(position)) &&
      Ryx::String::IsHighSurrogate(m_text.At(position - 1)))
    --position;
  return position;
}

void TextEditModel::setText(const Ryx::String& text) {
  // The text is replaced first because clamp measures m_text.
  m_text = text;
  m_anchor = clamp(m_anchor);
  m_caret = clamp(m_caret);
}

Range TextEditModel::selectedRange() const {
  const int low = std::min(m_anchor, m_caret);
  return {low, std::max(m_anchor, m_caret) - low};
}

void TextEditModel::setSelectedRange(Range range) {
  // The end is counted from the uncut location, so {-2, 5} selects units 0 to 3.
  const int start = clamp(range.location);
  // A negative or overflowing length ends at the text's end.
  const long long end = static_cast<long long>(range.location) + std::max(range.length, 0);
  m_anchor = start;
  m_caret = std::max(start, clamp(static_cast<int>(std::min<long long>(end, m_text.Length()))));
}

void TextEditModel::moveCaretTo(int position, bool extend) {
  m_caret = clamp(position);
  if (!extend) m_anchor = m_caret;
}

Ryx::String TextEditModel::selectedText() const {
  const Range r = selectedRange();
  return r.length ? m_text.Substring(r.location, r.length) : Ryx::String();
}

bool TextEditModel::insertText(const Ryx::String& text) {
  const Range r = selectedRange();
  // False means nothing went in and nothing came out; replacing a selection with the same text
  // still counts as a change.
  if (text.IsEmpty() && r.length == 0) return false;
  Ryx::String next = m_text.Substring(0, r.location);
  next = next + text + m_text.Substring(r.end());
  m_text = next;
  // The caret lands behind the new text: "xy" typed over the "bc" of "abcd" gives "axyd" with the
  // caret at 1 + 2 = 3.
  m_caret = m_anchor = r.location + text.Length();
  return true;
}

Ryx::String TextEditModel::firstLineOf(const Ryx::String& text) {
  const int lineBreak = text.IndexOfLineBreak();
  return lineBreak < 0 ? text : text.Substring(0, lineBreak);
}

bool TextEditModel::deleteSelection() { return hasSelection() && insertText(Ryx::String()); }

bool TextEditModel::deleteBackward() {
  if (hasSelection()) return deleteSelection();
  if (m_caret == 0) return false;
  m_anchor = previousPosition(m_caret);
  return deleteSelection();
}

bool TextEditModel::deleteForward() {
  if (hasSelection()) return deleteSelection();
  if (m_caret == m_text.Length()) return false;
  m_anchor = nextPosition(m_caret);
  return deleteSelection();
}

bool TextEditModel::deleteWordBackward() {
  if (hasSelection()) return deleteSelection();
  if (m_caret == 0) return false;
  m_anchor = previousWordStart(m_caret);
  return deleteSelection();
}

void TextEditModel::moveLeft(bool extend) {
  // A selection collapses to its lower end, with no further step to the left.
  if (!extend && hasSelection()) moveCaretTo(selectedRange().location, false);
  else moveCaretTo(previousPosition(m_caret), extend);
}

void TextEditModel::moveRight(bool extend) {
  if (!extend && hasSelection()) moveCaretTo(selectedRange().end(), false);
  else moveCaretTo(nextPosition(m_caret), extend);
}

void TextEditModel::moveWordLeft(bool extend) { moveCaretTo(previousWordStart(m_caret), extend); }
void TextEditModel::moveWordRight(bool extend) { moveCaretTo(nextWordEnd(m_caret), extend); }

void TextEditModel::selectAll() {
  m_anchor = 0;
  m_caret = m_text.Length();
}

int TextEditModel::previousPosition(int position) const { return position <= 0 ? 0 : clamp(position - 1); }

int TextEditModel::nextPosition(int position) const {
  const int length = m_text.Length();
  if (position >= length) return length;
  // A pair is passed in one step. Clamping position + 1 instead would fall back to position, and
  // the caret would stick in front of the pair.
  if (Ryx::String::IsHighSurrogate(m_text.At(position)) && position + 1 < length &&
      Ryx::String::IsLowSurrogate(m_text.At(position + 1)))
    return position + 2;
  return position + 1;
}

bool TextEditModel::isWordUnit(int index) const {
  const char32_t c = static_cast<char32_t>(m_text.At(index));
  if (Ryx::String::IsSurrogate(c)) return true;  // letters beyond the first plane
  // Tested before the 0x80 rule below, so that white space beyond ASCII separates words too.
  if (Ryx::String::IsWhiteSpace(c)) return false;
  // ASCII punctuation separates words; other characters belong to them.
  return c >= 0x80 || Ryx::String::IsAsciiLetter(c) || Ryx::String::DecimalDigitValue(c) >= 0 || c == '_';
}

// Skips separators to the left, then the word before them: in "foo, bar" position 8 gives 5, and
// position 5 gives 0.
int TextEditModel::previousWordStart(int position) const {
  int p = clamp(position);
  while (p > 0 && !isWordUnit(p - 1)) --p;
  while (p > 0 && isWordUnit(p - 1)) --p;
  return p;
}

int TextEditModel::nextWordEnd(int position) const {
  const int length = m_text.Length();
  int p = clamp(position);
  while (p < length && !isWordUnit(p)) ++p;
  while (p < length && isWordUnit(p)) ++p;
  return p;
}

Range TextEditModel::wordRangeAt(int position) const {
  const int length = m_text.Length();
  if (length == 0) return {};
  // No unit stands at the text's end, so there the last one decides.
  int p = std::min(clamp(position), length - 1);
  const bool word = isWordUnit(p);
  int start = p, end = p;
  while (start > 0 && isWordUnit(start - 1) == word) --start;
  while (end < length && isWordUnit(end) == word) ++end;
  return {start, end - start};
}

}  // namespace ns
