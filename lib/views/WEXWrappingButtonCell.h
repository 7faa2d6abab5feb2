#pragma once
// The cell of QVButton: its image stands at the top of the control whatever
// the control's orientation, and a long title wraps onto more lines instead of
// being cut.

#include "port/appkit/Control.h"

namespace wex {

class WEXWrappingButtonCell : public ns::ButtonCell {
 public:
  // Where drawImage puts a picture for `frame` in `controlView`.
  static ns::Rect imageFrameInView(const ns::Rect& frame, const ns::View* controlView);
  void drawImage(const cg::Image& image, const ns::Rect& frame, ns::View* controlView) override;
  ns::Rect drawTitle(const ns::AttributedString& title, const ns::Rect& frame, ns::View* controlView) override;
};

}  // namespace wex
