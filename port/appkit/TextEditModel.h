#pragma once
// The editing state of a one-line text field, with no drawing and no events:
// the text, an anchor and a caret (the selection lies between them), and the
// edits and moves of the usual keys. Positions count UTF-16 units, as
// Ryx::String does; no position ever falls inside a surrogate pair.

#include "platform/core/String.h"
#include "port/appkit/Geometry.h"

namespace ns {

class TextEditModel {
 public:
  const Ryx::String& text() const { return m_text; }
  // New text; the selection is kept where it still fits, else cut to the end.
  void setText(const Ryx::String& text);

  // The selection from its lower end; a caret is an empty one.
  Range selectedRange() const;
  // Clamped to the text (a position past it goes to its end); the caret ends
  // at the range's end.
  void setSelectedRange(Range range);
  int caret() const { return m_caret; }
  int anchor() const { return m_anchor; }
  // The caret moves to `position`, extending the selection or collapsing it.
  void moveCaretTo(int position, bool extend);
  bool hasSelection() const { return m_caret != m_anchor; }
  Ryx::String selectedText() const;

  // ---- Edits (each replaces the selection; false when nothing changed)
  bool insertText(const Ryx::String& text);
  // What a paste inserts: the text up to its first line break.
  static Ryx::String firstLineOf(const Ryx::String& text);
  bool deleteBackward();
  bool deleteForward();
  bool deleteWordBackward();
  bool deleteSelection();

  // ---- Moves (Shift extends): one character, one word, to either end
  void moveLeft(bool extend);
  void moveRight(bool extend);
  void moveWordLeft(bool extend);
  void moveWordRight(bool extend);
  void moveToStart(bool extend) { moveCaretTo(0, extend); }
  void moveToEnd(bool extend) { moveCaretTo(m_text.Length(), extend); }
  void selectAll();
  // The word (or run of separators) around a position, for a double click.
  Range wordRangeAt(int position) const;

  // The position one character before or after, never inside a pair.
  int previousPosition(int position) const;
  int nextPosition(int position) const;
  int previousWordStart(int position) const;
  int nextWordEnd(int position) const;

 private:
  int clamp(int position) const;
  bool isWordUnit(int index) const;
  Ryx::String m_text;
  int m_anchor = 0;
  int m_caret = 0;
};

}  // namespace ns
