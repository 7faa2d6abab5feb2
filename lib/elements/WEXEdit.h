#pragma once
// The one-line text entry of the markup and its masked form. The element owns
// a plain and a secure field and shows the one MaskCharacters asks for,
// carrying text, selection and focus across a swap. Every change the user
// makes passes the filters (the host's key hook, MaxCharacters,
// AllowedCharacters, the printable-ASCII rule, the host's veto) before it
// becomes Text; a refused change is put back in the field.
//
// Focus is reported to the host once per change: gained when either field
// becomes first responder, lost when it ends editing; a swap reports nothing.

#include "lib/elements/WEXBaseElement.h"
#include "lib/views/QVTextField.h"
#include "port/appkit/NotificationCenter.h"

namespace wex {

class WEXEdit : public WEXBaseElement, public ns::TextFieldDelegate {
 public:
  static ns::Ref<WEXBaseElement> create();
  ~WEXEdit() override;
  Ryx::String elementName() const override { return "Edit"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;

  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  ns::View* innerContentView() override { return m_currentField; }
  bool isFocusable() override { return !isDisabled(); }
  ns::View* focusProxy() override { return m_currentField; }
  // Text is stored as given: a leading "~" makes no binding.
  void setValueForPropertyTreatingLeadingTildeAsBindingIndicator(const Value& value, const Ryx::String& property,
                                                                 bool tildeBinds) override;
  // CaretPosition answers the live caret.
  Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) override;

  // The start of the selection while the field edits, else 0.
  unsigned caretPosition() const;
  // False while the field does not edit; a position past the text goes to its end.
  bool setCaretPosition(unsigned position);
  // Return in the field: the window's default button.
  void controlAction(ns::Object* sender);

  ns::TextField* currentField() const { return m_currentField; }
  QVTextField* textField() const { return m_textField.get(); }
  QVSecureTextField* secureTextField() const { return m_secureTextField.get(); }

  void controlTextDidChange(ns::TextField* field) override;
  void controlTextDidEndEditing(ns::TextField* field) override;

 private:
  void initTextField(ns::TextField* field);
  void ensureAppropriateTextFieldInView(ns::View* view);
  bool rejectPossibleKeyboardChange(const Ryx::String& from, const Ryx::String& to);
  bool rejectByAllowedCharacters(const Ryx::String& text);
  bool rejectByUnicode(const Ryx::String& text);
  void outerViewFrameDidChange();
  void handleFocusChanged(bool focused);
  void onChangedLayoutDirectionOrHorizontalAlignment();

  ns::Ref<QVTextField> m_textField;
  ns::Ref<QVSecureTextField> m_secureTextField;
  ns::TextField* m_currentField = nullptr;  // not owned: one of the two
  bool m_isFocused = false;
  bool m_swapping = false;
  ns::Size m_desiredSize;
  ns::ObserverToken m_frameObserver;
  ns::ObserverToken m_focusObserver;
};

class WEXPasswordEdit : public WEXEdit {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "PasswordEdit"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  // MaskCharacters swaps the field at once.
  bool handlePropertyChanged(const Ryx::String& property) override;
};

}  // namespace wex
