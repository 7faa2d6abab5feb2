#pragma once
// The pop-up button of a DropDown: the toolkit's pop-up, with the helper's
// drawing under it (its own focus ring is off; the helper's is the only one).

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/PopUpButton.h"

namespace wex {

class QVPopUpButton : public ns::PopUpButton, public WEXView {
 public:
  explicit QVPopUpButton(const ns::Rect& frame = ns::Rect{});
  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
};

}  // namespace wex
