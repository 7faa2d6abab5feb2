#pragma once
// One-line text fields drawn by us: a bezel, one line scrolled to keep the
// caret in sight, a steady caret, the usual keys (arrows, Ctrl+arrows by word,
// Shift to extend, Home and End, Backspace and Delete, Ctrl+A, C, X and V
// through the pasteboard) and mouse selection. Return sends the action;
// Tab, Escape and other Ctrl keys go on to the window. An input method's
// composition (the marked text) shows underlined and is no part of the value
// until it is committed.
//
// Metrics: the text sits kTextInset points inside the bounds on every side;
// the bezel is a one-point frame; sizeToFit gives the text's width and one
// line's height plus the insets.

#include "port/appkit/Control.h"
#include "port/appkit/TextEditModel.h"

namespace ns {

class TextField;

// What a field tells the object that edits through it.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  // The user changed the text (typing, deleting, cutting, pasting, an input method).
  virtual void controlTextDidChange(TextField*) {}
  // The field lost the keyboard focus after taking it.
  virtual void controlTextDidEndEditing(TextField*) {}
};

class TextField : public Control, public TextInputClient {
 public:
  static constexpr float kTextInset = 3;

  explicit TextField(const Rect& frame = Rect{});

  const Ryx::String& stringValue() const { return m_model.text(); }
  // Not a user change: the delegate hears nothing. Setting back the text a
  // change came from (a refused change) also puts back its selection.
  void setStringValue(const Ryx::String& text);
  bool isEditable() const { return m_editable; }
  void setEditable(bool flag) { m_editable = flag; }
  bool isSelectable() const { return m_selectable; }
  void setSelectable(bool flag) { m_selectable = flag; }
  bool isBezeled() const { return m_bezeled; }
  void setBezeled(bool flag);
  TextAlignment alignment() const { return m_alignment; }
  void setAlignment(TextAlignment alignment);
  WritingDirection baseWritingDirection() const { return m_direction; }
  void setBaseWritingDirection(WritingDirection direction);
  const Font& font() const { return m_font; }
  void setFont(const Font& font);
  TextFieldDelegate* delegate() const { return m_delegate; }
  void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }  // not owned

  // ---- Editing (while the field is its window's first responder)
  bool isEditing() const;
  Responder* currentEditor() const override;
  Range selectedRange() const { return m_model.selectedRange(); }
  void setSelectedRange(Range range);
  const TextEditModel& model() const { return m_model; }
  void selectAll();
  void copy();
  void cut();
  void paste();

  // ---- Input method composition
  void setMarkedText(const Ryx::String& text) override;
  const Ryx::String& markedText() const { return m_marked; }
  void unmarkText() { setMarkedText(Ryx::String()); }
  // Committed text: inserted as if typed.
  void insertText(const Ryx::String& text) override;
  // Whether an input method should treat the text as a password.
  bool isSecure() const override { return false; }

  // ---- What is drawn and measured (a secure field masks it)
  virtual Ryx::String displayStringFor(const Ryx::String& text) const { return text; }
  // Where the caret is drawn, in the field's coordinates (for the input method's window).
  Rect caretRect();

  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void viewDidMoveToWindow() override;
  Size cellSizeForBounds(const Rect& bounds) const override;
  void sizeToFit() override;
  void setEnabled(bool enabled) override;
  void keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;

 protected:
  // Copy and cut put the selection on the pasteboard; a secure field says no.
  virtual bool allowsCopy() const { return true; }

 private:
  // A user edit: applied to the model, then the delegate hears of it.
  void userEdit(const std::function<bool()>& edit);
  AttributedString displayed(bool withMarked) const;
  Rect textRect() const;
  float offsetOfIndex(int index);
  int indexAtPoint(Point point);
  void scrollToCaret();
  bool handleCommandKey(const Event& event);
  bool handleMoveOrDelete(char16_t c, unsigned flags);

  TextEditModel m_model;
  Ryx::String m_marked;
  // The text and selection before the change the delegate hears of.
  Ryx::String m_beforeChange;
  Range m_selectionBeforeChange;
  bool m_inChange = false;
  bool m_editable = true;
  bool m_selectable = true;
  bool m_bezeled = true;
  bool m_editing = false;
  bool m_mouseSelecting = false;
  TextAlignment m_alignment = TextAlignment::Natural;
  WritingDirection m_direction = WritingDirection::Natural;
  Font m_font = Font::systemFontOfSize(0);
  TextFieldDelegate* m_delegate = nullptr;  // not owned
  float m_scroll = 0;
};

// The field for passwords: one bullet (U+2022) per character; copy and cut do
// nothing, paste works; the tool tip never holds the text.
class SecureTextField : public TextField {
 public:
  using TextField::TextField;
  static constexpr char16_t kBullet = 0x2022;
  Ryx::String displayStringFor(const Ryx::String& text) const override;
  bool isSecure() const override { return true; }

 protected:
  bool allowsCopy() const override { return false; }
};

}  // namespace ns
