#pragma once
// The element view over the toolkit's progress bar (no element shows one).

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/ProgressIndicator.h"

namespace wex {

class QVProgressIndicator : public ns::ProgressIndicator, public WEXView {
 public:
  explicit QVProgressIndicator(const ns::Rect& frame = ns::Rect{});

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
};

}  // namespace wex
