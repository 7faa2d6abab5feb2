#pragma once
// The scroll view of a list box, with the legacy scrollers that stay shown;
// the list box sets up the rest and has its helper draw the focus ring for
// the list inside.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/ScrollView.h"

namespace wex {

class WEXScrollView : public ns::ScrollView, public WEXView {
 public:
  explicit WEXScrollView(const ns::Rect& frame = ns::Rect{});

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
};

}  // namespace wex
