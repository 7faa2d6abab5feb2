#pragma once
// The fields inside an Edit: the plain one and the masked one. Both tell of
// gaining the keyboard focus through "WexFocusChangedNotification" (the field
// is the object), which their element observes; losing it comes through the
// field's end of editing.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/TextField.h"

namespace wex {

inline constexpr char WexFocusChangedNotification[] = "WexFocusChangedNotification";

template <class Field>
class QVTextFieldOf : public Field, public WEXView, public WEXInteractable {
 public:
  explicit QVTextFieldOf(const ns::Rect& frame = ns::Rect{})
      : Field(frame), m_helper(WEXViewHelper::helperForView(this)) {}

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool acceptsFirstResponder() override { return Field::acceptsFirstResponder(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override { return Field::resignFirstResponder(); }
  void drawRect(const ns::Rect& dirtyRect) override {
    m_helper->drawRect(dirtyRect);
    Field::drawRect(dirtyRect);
  }
  void resetCursorRects() override {
    m_helper->resetCursorRects();
    Field::resetCursorRects();
  }

 private:
  ns::Ref<WEXViewHelper> m_helper;
};

using QVTextField = QVTextFieldOf<ns::TextField>;
using QVSecureTextField = QVTextFieldOf<ns::SecureTextField>;

extern template class QVTextFieldOf<ns::TextField>;
extern template class QVTextFieldOf<ns::SecureTextField>;

}  // namespace wex
