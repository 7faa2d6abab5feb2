#pragma once
// The view of a background image: a picture view that takes neither the focus
// nor clicks of its own, drawn over its helper's background.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/ImageView.h"

namespace wex {

class QVBackgroundImageView : public ns::ImageView, public WEXView {
 public:
  explicit QVBackgroundImageView(const ns::Rect& frame = ns::Rect{});

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool acceptsFirstResponder() override { return false; }
  // The picture view's own handling only.
  void mouseDown(const ns::Event& event) override { ns::ImageView::mouseDown(event); }
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
};

}  // namespace wex
