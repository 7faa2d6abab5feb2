/*
 * Keeps the Text property and a native text field in step in both directions. Property changes
 * reach the field through updateView and handlePropertyChanged; typing comes back through
 * controlTextDidChange, which filters it and stores the outcome as Text. Both fields are made
 * together on the first update with a view, but only m_currentField sits in that view, and
 * ensureAppropriateTextFieldInView is where it changes. Focus gains arrive by notification and
 * losses by delegate call; both meet in handleFocusChanged, where m_swapping and m_isFocused hold
 * back what the host should not hear.
 */
#include "lib/elements/WEXEdit.h"

namespace wex {
namespace {

// Sixteen "m": the width an edit asks for.
constexpr char kMeasureText[] = "mmmmmmmmmmmmmmmm";

bool Is(const Ryx::String& a, const char* b) { return a == Ryx::String(b); }

}  // namespace

ns::Ref<WEXBaseElement> WEXEdit::create() { return ns::make<WEXEdit>(); }
ns::Ref<WEXBaseElement> WEXPasswordEdit::create() { return ns::make<WEXPasswordEdit>(); }

WEXEdit::~WEXEdit() {
  for (ns::TextField* field : {static_cast<ns::TextField*>(m_textField.get()),
                               static_cast<ns::TextField*>(m_secureTextField.get())}) {
    if (!field) continue;
    // The fields are reference counted and can outlive the element, so each pointer back to it is
    // cut, including the action that captures this. The delegate goes before removeFromSuperview,
    // so that an end of editing caused by the removal does not call into an element being
    // destroyed.
    field->setDelegate(nullptr);
    field->setAction(nullptr);
    field->setTarget(nullptr);
    field->removeFromSuperview();
  }
  if (m_textField) m_textField->setEventTarget(nullptr);
  if (m_secureTextField) m_secureTextField->setEventTarget(nullptr);
}

ns::Ref<WEXDefaults> WEXEdit::elementDefaults() const {
  // Built once and shared by all edits; the element's own values are layered over the base
  // defaults.
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"IsTabStop", "true"}}), WEXBaseElement::elementDefaults());
  return defaults;
}

ns::Ref<WEXDefaults> WEXPasswordEdit::elementDefaults() const {
  // Layered over the defaults of WEXEdit, so IsTabStop carries over to the masked kind as well.
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"MaskCharacters", "true"}}), WEXEdit::elementDefaults());
  return defaults;
}

void WEXEdit::setValueForPropertyTreatingLeadingTildeAsBindingIndicator(const Value& value,
                                                                       const Ryx::String& property, bool tildeBinds) {
  WEXBaseElement::setValueForPropertyTreatingLeadingTildeAsBindingIndicator(value, property,
                                                                            Is(property, "Text") ? false : tildeBinds);
}

Value WEXEdit::valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) {
  // The stored value may be stale once the user has moved the caret, so reads bypass it. Code that
  // needs the stored value must call the base class version, as handlePropertyChanged does.
  if (Is(property, "CaretPosition")) return Value::integer(static_cast<int>(caretPosition()));
  return WEXBaseElement::valueForPropertyUseGlobalDefault(property, useGlobalDefault);
}

unsigned WEXEdit::caretPosition() const {
  if (!m_currentField || !m_currentField->isEditing()) return 0;
  return static_cast<unsigned>(m_currentField->selectedRange().location);
}

bool WEXEdit::setCaretPosition(unsigned position) {
  if (!m_currentField || !m_currentField->isEditing()) return false;
  const int length = m_currentField->stringValue().Length();
  // Compared as unsigned, so a huge position is clamped before it could turn negative as an int.
  // With five characters, position 9 becomes 5.
  const int at = position > static_cast<unsigned>(length) ? length : static_cast<int>(position);
  m_currentField->setSelectedRange({at, 0});
  return true;
}

// ---- Views

void WEXEdit::initTextField(ns::TextField* field) {
  field->setEditable(true);
  field->setSelectable(true);
  field->setDelegate(this);
  field->setTarget(this);
  field->setAction([this](ns::Object* sender) { controlAction(sender); });
  field->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewHeightSizable);
}

void WEXEdit::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  if (view) {
    view->setAutoresizesSubviews(true);
    view->setPostsFrameChangedNotifications(true);
    m_frameObserver = ns::NotificationCenter::defaultCenter().observe(
        ns::ViewFrameDidChangeNotification, view, [this](const ns::Notification&) { outerViewFrameDidChange(); });
  }
  // Observed with no particular sender, so focus changes of other views arrive here too and are
  // filtered by address. The fields are cast to ns::View* so that the addresses compared are those
  // of the view base.
  m_focusObserver = ns::NotificationCenter::defaultCenter().observe(
      WexFocusChangedNotification, nullptr, [this](const ns::Notification& note) {
        const void* field = note.object;
        if (field == static_cast<ns::View*>(m_textField.get()) ||
            field == static_cast<ns::View*>(m_secureTextField.get()))
          handleFocusChanged(true);
      });
  // Must come before the alignment call: the fields are created in here, and the alignment loop
  // skips those that do not exist yet.
  updateView(view);
  onChangedLayoutDirectionOrHorizontalAlignment();
}

void WEXEdit::outerViewFrameDidChange() {
  if (m_currentField && m_currentField->superview()) m_currentField->setFrame(m_currentField->superview()->bounds());
}

void WEXEdit::ensureAppropriateTextFieldInView(ns::View* view) {
  // Both fields are made whichever is wanted, so settings applied to the pair, such as alignment,
  // already hold when a swap happens. The 100 by 100 frame is temporary; the view's bounds replace
  // it when a field is added.
  if (!m_textField) {
    m_textField = ns::make<QVTextField>(ns::MakeRect(0, 0, 100, 100));
    m_textField->setEventTarget(this);
    initTextField(m_textField.get());
  }
  if (!m_secureTextField) {
    m_secureTextField = ns::make<QVSecureTextField>(ns::MakeRect(0, 0, 100, 100));
    m_secureTextField->setEventTarget(this);
    initTextField(m_secureTextField.get());
  }
  ns::TextField* wanted = boolValueForProperty("MaskCharacters") ? static_cast<ns::TextField*>(m_secureTextField.get())
                                                                 : static_cast<ns::TextField*>(m_textField.get());
  // The right field is already current: at most it moves to another view, and its text and
  // selection are left alone.
  if (wanted == m_currentField) {
    if (view && wanted->superview() != view) {
      wanted->setFrame(view->bounds());
      view->addSubview(ns::Ref<ns::View>(wanted));
    }
    return;
  }
  // Focus and selection are read before the old field is removed, because removal can end its
  // editing and lose both. The text comes from the property, not from the old field.
  const Ryx::String value = text();
  const bool hadFocus = m_currentField && m_currentField->isEditing();
  const ns::Range selection =
      hadFocus ? m_currentField->selectedRange() : ns::Range{value.Length(), 0};
  // Stays set from the removal until the new field is first responder. Both steps can raise focus
  // events, and handleFocusChanged drops them meanwhile, so m_isFocused keeps its value across the
  // swap.
  m_swapping = true;
  if (m_currentField) m_currentField->removeFromSuperview();
  m_currentField = wanted;
  if (view) {
    wanted->setFrame(view->bounds());
    view->addSubview(ns::Ref<ns::View>(wanted));
  }
  wanted->setStringValue(value);
  if (hadFocus && wanted->window()) {
    wanted->window()->makeFirstResponder(wanted);
    // Set after the field becomes first responder, since taking focus can itself change the
    // selection.
    wanted->setSelectedRange(selection);
    wanted->window()->recalculateKeyViewLoop();
  }
  m_swapping = false;
}

void WEXEdit::updateView(ns::View* view) {
  // The field first: a deferred initial focus goes to it.
  if (view) ensureAppropriateTextFieldInView(view);
  WEXBaseElement::updateView(view);
  if (!m_currentField) return;
  const Ryx::String value = text();
  // An equal value is not written again, which leaves the caret alone while the user is typing.
  if (m_currentField->stringValue() != value) m_currentField->setStringValue(value);
  m_currentField->setEnabled(!isDisabled());
}

void WEXEdit::onChangedLayoutDirectionOrHorizontalAlignment() {
  const bool rtl = isRightToLeft();
  const bool left = intValueForProperty("HorizontalAlignment") == 0;
  // HorizontalAlignment 0 means the leading side, and every other value the opposite one. So 0
  // gives Left in left-to-right layout and Right in right-to-left layout; a nonzero value gives
  // the reverse.
  const ns::TextAlignment alignment = left != rtl ? ns::TextAlignment::Left : ns::TextAlignment::Right;
  const ns::WritingDirection direction = rtl ? ns::WritingDirection::RightToLeft : ns::WritingDirection::LeftToRight;
  for (ns::TextField* field : {static_cast<ns::TextField*>(m_textField.get()),
                               static_cast<ns::TextField*>(m_secureTextField.get())}) {
    if (!field) continue;
    field->setAlignment(alignment);
    field->setBaseWritingDirection(direction);
  }
}

ns::Size WEXEdit::desiredContentSizeWithMax(ns::Size) {
  // Measured once and then cached, with 0 by 0 standing for "not measured yet". The live field is
  // borrowed for this: a fixed text makes the result independent of the content, and the text,
  // frame and selection are put back afterwards. The selection comes last because setting the text
  // can move it.
  if (m_desiredSize.width == 0 && m_desiredSize.height == 0 && m_currentField) {
    ns::TextField* field = m_currentField;
    const Ryx::String value = field->stringValue();
    const ns::Rect frame = field->frame();
    const ns::Range selection = field->selectedRange();
    field->setStringValue(kMeasureText);
    field->sizeToFit();
    m_desiredSize = field->frame().size;
    field->setStringValue(value);
    field->setFrame(frame);
    field->setSelectedRange(selection);
  }
  return m_desiredSize;
}

// ---- Properties

bool WEXEdit::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXBaseElement::handlePropertyChanged(property);
  if (Is(property, "Text")) {
    const Ryx::String value = text();
    // When the change came from typing the field already holds this value, so the comparison keeps
    // it from being written back.
    if (m_currentField && m_currentField->stringValue() != value) m_currentField->setStringValue(value);
    // A host without the observer interface, or no host at all, yields null from the cast and is
    // skipped.
    if (auto* observer = dynamic_cast<WEXHostTextObserver*>(host())) observer->elementTextPropertyChanged(this);
  } else if (Is(property, "CaretPosition")) {
    // Read through the base class because this class's own getter would answer the live caret
    // instead of the requested position. Negative values become 0; cast directly to unsigned, -1
    // would be clamped to the end of the text.
    const int position = WEXBaseElement::valueForPropertyUseGlobalDefault(property, true).intValue();
    setCaretPosition(position < 0 ? 0u : static_cast<unsigned>(position));
  } else if (Is(property, "LayoutDirection") || Is(property, "HorizontalAlignment")) {
    onChangedLayoutDirectionOrHorizontalAlignment();
  }
  return handled;
}

bool WEXPasswordEdit::handlePropertyChanged(const Ryx::String& property) {
  if (!Is(property, "MaskCharacters")) return WEXEdit::handlePropertyChanged(property);
  // updateView picks the field by MaskCharacters and performs the swap. Without a content view no
  // field is chosen.
  updateView(outerContentView());
  return true;
}

// ---- Typing

bool WEXEdit::rejectPossibleKeyboardChange(const Ryx::String& from, const Ryx::String& to) {
  // Returns true to refuse. The host is asked only about one character added at the end: "cat" to
  // "cats" shares a prefix of 3 and offers "s". Deletions and longer pastes return false here and
  // go on to the other filters.
  if (to.Length() != from.Length() + 1 || !host()) return false;
  int prefix = 0;
  while (prefix < from.Length() && to.At(prefix) == from.At(prefix)) ++prefix;
  if (to.Length() - prefix != 1) return false;
  return host()->handleKeystrokeInElement(to.Substring(prefix), this);
}

bool WEXEdit::rejectByAllowedCharacters(const Ryx::String& text) {
  const Value allowed = valueForProperty("AllowedCharacters");
  if (!allowed.isCharacterSet()) return false;
  const CharacterSet set = allowed.characterSet();
  for (int i = 0; i < text.Length(); ++i) {
    const char32_t c = text.CodePointAt(i);
    // A code point from 0x10000 up takes two UTF-16 units, so the second is skipped rather than
    // tested as a character of its own.
    if (c >= 0x10000) ++i;
    if (!set.contains(c)) return true;
  }
  return false;
}

bool WEXEdit::rejectByUnicode(const Ryx::String& text) {
  if (boolValueForProperty("AllowUnicodeCharacters")) return false;
  // Every character, the first and last included.
  for (int i = 0; i < text.Length(); ++i)
    if (!Ryx::String::IsPrintableAsciiChar(static_cast<char32_t>(text.At(i)))) return true;
  return false;
}

void WEXEdit::controlTextDidChange(ns::TextField* field) {
  const Ryx::String typed = field->stringValue();
  const Ryx::String old = text();
  const int maxCharacters = intValueForProperty("MaxCharacters");
  // The tests stop at the first refusal, so the host's veto is asked last and only about text that
  // passed the rest. A MaxCharacters of 0 means no limit. Refusal concerns the whole change,
  // without trimming: with a limit of 4, "abcd" typed on to "abcde" goes back to "abcd".
  const bool rejected = rejectPossibleKeyboardChange(old, typed) ||
                        (maxCharacters != 0 && typed.Length() > maxCharacters) || rejectByAllowedCharacters(typed) ||
                        rejectByUnicode(typed) || (host() && !host()->canElementChangeTextTo(this, typed));
  const Ryx::String accepted = rejected ? old : typed;
  // The field is corrected before Text is set, so handlePropertyChanged then finds both equal.
  if (accepted != field->stringValue()) field->setStringValue(accepted);
  setValueForProperty(accepted, "Text");
}

void WEXEdit::controlTextDidEndEditing(ns::TextField*) { handleFocusChanged(false); }

void WEXEdit::handleFocusChanged(bool focused) {
  // A loss can follow a loss, and a gain can be announced more than once; only a real change of
  // state reaches the host.
  if (m_swapping || focused == m_isFocused) return;
  m_isFocused = focused;
  if (host()) host()->handleFocusChangedWithFocus(this, focused);
}

void WEXEdit::controlAction(ns::Object*) { forceDefaultButton(); }

}  // namespace wex
