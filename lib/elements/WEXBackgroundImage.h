#pragma once
// An element that shows a picture handed to it by code (no property names
// it) and fills the room its parent offers; as large as its picture, nothing
// without one.

#include "lib/elements/WEXBaseElement.h"
#include "port/graphics/Image.h"

namespace wex {

class WEXBackgroundImage : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "BackgroundImage"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  WEXViewClass viewClass() const override;
  ns::Size desiredContentSizeWithMax(ns::Size) override;
  void initializeView(ns::View* view) override;
  // The same picture again changes nothing.
  void setImage(const cg::Image& image);
  const cg::Image& image() const { return m_bgImage; }
  // Drops the picture and asks the host for a layout pass.
  void releaseCachedObjects() override;

 private:
  cg::Image m_bgImage;
};

}  // namespace wex
