/*
 * Holds a picture for an element and passes it on to the element's view. The picture may arrive
 * before or after the view: setImage stores it and updates a view that exists, and initializeView
 * hands over what was stored. The desired size is the picture's own size, whatever maximum is
 * offered.
 */
#include "lib/elements/WEXBackgroundImage.h"

#include "lib/views/QVBackgroundImageView.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXBackgroundImage::create() { return ns::make<WEXBackgroundImage>(); }

ns::Ref<WEXDefaults> WEXBackgroundImage::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"FillHorizontal", "true"}, {"FillVertical", "true"}}),
                   WEXBaseElement::elementDefaults());
  return defaults;
}

WEXViewClass WEXBackgroundImage::viewClass() const {
  return WEXViewClass::of<QVBackgroundImageView>("QVBackgroundImageView");
}

ns::Size WEXBackgroundImage::desiredContentSizeWithMax(ns::Size) { return m_bgImage.size(); }

void WEXBackgroundImage::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  // A picture handed over before the view existed.
  if (auto* imageView = dynamic_cast<QVBackgroundImageView*>(view)) imageView->setImage(m_bgImage);
}

void WEXBackgroundImage::setImage(const cg::Image& image) {
  if (image.surface() == m_bgImage.surface()) return;
  m_bgImage = image;
  if (auto* imageView = dynamic_cast<QVBackgroundImageView*>(outerContentView())) imageView->setImage(m_bgImage);
}

void WEXBackgroundImage::releaseCachedObjects() {
  // Going through setImage clears the view's picture too. The desired size changes with it, and
  // setImage schedules no layout itself, hence the request to the host.
  setImage(cg::Image());
  if (host()) host()->scheduleUpdate();
}

}  // namespace wex
