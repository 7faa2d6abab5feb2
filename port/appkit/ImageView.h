#pragma once
// Shows one picture, centred and scaled down proportionally to fit (never up).

#include "port/appkit/Control.h"

namespace ns {

class ImageView : public Control {
 public:
  using Control::Control;
  const cg::Image& image() const { return m_image; }
  void setImage(const cg::Image& image);
  bool acceptsFirstResponder() override { return false; }
  // Where the picture goes in the bounds.
  Rect imageRect() const;
  void drawRect(const Rect& dirtyRect) override;

 private:
  cg::Image m_image;
};

}  // namespace ns
