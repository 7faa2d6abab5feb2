#pragma once
// The Image element: a PNG picture named by ImageId through the host, mirrored
// when asked, cut into animation frames, tinted, and handed as an animated
// image to its image view with opacity, stretch modes and whether it runs.
// ImageId may carry a query, "name?Property=value,...", that sets properties
// the element has no value for; a TintColor there names a binding.

#include "lib/elements/WEXBaseElement.h"
#include "lib/util/WEXAnimatedImage.h"

namespace wex {

class WEXImage : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Image"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  WEXViewClass viewClass() const override;

  // Pictures are cg::Image already: the same picture.
  static cg::Image convertToCGImageRefFromNSImage(const cg::Image& image) { return image; }

  void updateView(ns::View* view) override;
  // The frame size of the picture, (0, 0) without one.
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  void releaseCachedObjects() override;

  void setAnimatedImage(const ns::Ref<WEXAnimatedImage>& image);
  const ns::Ref<WEXAnimatedImage>& animatedImage() const { return m_animatedImage; }
  // A one-frame animated image of the picture.
  void setNSImage(const cg::Image& image);
  void setAnimationRunning(bool running) override;
  bool animating() const { return m_animating; }
  // DisabledOpacity while disabled in effect, else Opacity; 0..1.
  float opacity();

  // Loads the picture unless one is loaded; answers whether one is.
  bool ensureImageLoaded();
  // The picture name of ImageId, its query applied; empty without ImageId.
  Ryx::String parseImageId();
  // The picture flipped as FlipHorizontal and FlipVertical ask.
  cg::Image copyTransformedImage(const cg::Image& image);

 private:
  cg::Image createBaseImage();

  ns::Ref<WEXAnimatedImage> m_animatedImage;
  bool m_animating = false;
  bool m_parsingImageId = false;
};

}  // namespace wex
