#pragma once
// The plain element view: the border view of every element, and the content
// view of the kinds without a control of their own. Its helper draws it.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/View.h"

namespace wex {

class QVView : public ns::View, public WEXView {
 public:
  explicit QVView(const ns::Rect& frame = ns::Rect{});

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isOpaque() const override { return m_helper->isOpaque(); }
  // The helper's drawing, then the view's own.
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 protected:
  ns::Ref<WEXViewHelper> m_helper;
};

}  // namespace wex
