#pragma once
// The view of an RtfViewer: a scroll view with a vertical scroller and the
// bezel border, whose document is a read-only text view as wide as the scroll
// view's content.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/ScrollView.h"
#include "port/appkit/TextView.h"

namespace wex {

class WEXScrollingTextView : public ns::ScrollView, public WEXView {
 public:
  explicit WEXScrollingTextView(const ns::Rect& frame = ns::Rect{});
  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  ns::TextView* textView() const { return m_textView.get(); }
  // Replaces the whole text.
  void setAttributedString(const ns::AttributedString& text);
  void drawRect(const ns::Rect& dirtyRect) override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
  ns::Ref<ns::TextView> m_textView;
};

}  // namespace wex
