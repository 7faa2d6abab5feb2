/*
 * Loads a picture on demand and keeps it in m_animatedImage, which both the layout size and the
 * view update rely on. Loading takes the name from ImageId, applies its query to the element's
 * properties, has the host resolve the path, decodes and flips the PNG, and wraps it with frames,
 * tint, script and timing. Changing a property that goes into this work drops the kept picture,
 * and the next size request or update builds it again. While the query is applied,
 * m_parsingImageId holds back the reactions to those property changes.
 */
#include "lib/elements/WEXImage.h"

#include "lib/views/WEXImageView.h"
#include "port/graphics/Context.h"

namespace wex {
namespace {

// A change of one of these makes the picture again.
bool dropsTheImage(const Ryx::String& property) {
  // These are the properties read while the picture is built, so one newly read there belongs in
  // this list too. Opacity and the stretch modes are left out because updateView passes them on
  // every time.
  static const char* const names[] = {
      "ImageId",         "TintColor",       "FlipHorizontal",       "FlipVertical",
      "AnimationFrames", "AnimationScript", "MillisecondsPerFrame", "MillisecondsBeforeRepeat"};
  for (const char* name : names)
    if (property == Ryx::String(name)) return true;
  return false;
}

}  // namespace

ns::Ref<WEXBaseElement> WEXImage::create() { return ns::make<WEXImage>(); }

ns::Ref<WEXDefaults> WEXImage::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(
      WEXDefaults::defaultsWithValuesAndKeys({{"DisabledOpacity", "128"}}), WEXBaseElement::elementDefaults());
  return defaults;
}

WEXViewClass WEXImage::viewClass() const { return WEXViewClass::of<WEXImageView>("WEXImageView"); }

void WEXImage::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  auto* imageView = dynamic_cast<WEXImageView*>(view);
  // Without a picture nothing further is passed to the view.
  if (!imageView || !ensureImageLoaded()) return;
  imageView->setAnimatedImage(m_animatedImage);
  imageView->setOpacity(opacity());
  imageView->setStretchModeHorizontalVertical(intValueForProperty("HorizontalStretchMode"),
                                              intValueForProperty("VerticalStretchMode"));
  imageView->setAnimationRunning(m_animating);
}

// Layout may ask before there is a view, so this can be the call that loads the picture. The size
// limit is not used.
ns::Size WEXImage::desiredContentSizeWithMax(ns::Size) {
  return ensureImageLoaded() ? m_animatedImage->frameSize() : ns::Size{};
}

bool WEXImage::handlePropertyChanged(const Ryx::String& property) {
  // What the query sets belongs to the picture being loaded.
  if (m_parsingImageId) return true;
  const bool handled = WEXBaseElement::handlePropertyChanged(property);
  // Only the element's reference goes here; the view keeps its picture until updateView hands it
  // the new one.
  if (dropsTheImage(property)) m_animatedImage = nullptr;
  return handled;
}

// The view holds the picture as well, so it has to let go too for the memory to be freed. The next
// updateView loads the picture again.
void WEXImage::releaseCachedObjects() {
  m_animatedImage = nullptr;
  if (auto* imageView = dynamic_cast<WEXImageView*>(outerContentView())) imageView->setAnimatedImage(nullptr);
  if (host()) host()->scheduleUpdate();
}

// Works without a view: the picture is stored, and updateView hands it over later.
void WEXImage::setAnimatedImage(const ns::Ref<WEXAnimatedImage>& image) {
  m_animatedImage = image;
  if (auto* imageView = dynamic_cast<WEXImageView*>(outerContentView())) imageView->setAnimatedImage(image);
}

// A picture set this way counts as loaded, so ImageId is not consulted until the kept picture is
// dropped.
void WEXImage::setNSImage(const cg::Image& image) {
  setAnimatedImage(WEXAnimatedImage::animatedImageWithImageFrameCount(convertToCGImageRefFromNSImage(image), 1));
}

void WEXImage::setAnimationRunning(bool running) {
  m_animating = running;
  if (auto* imageView = dynamic_cast<WEXImageView*>(outerContentView())) imageView->setAnimationRunning(running);
}

float WEXImage::opacity() {
  const int value = isTrueDisabled() ? intValueForProperty("DisabledOpacity") : intValueForProperty("Opacity");
  // Maps 0 to 255 onto 0 to 1: the default DisabledOpacity of 128 gives about 0.5.
  return static_cast<float>(value) / 255.0f;
}

bool WEXImage::ensureImageLoaded() {
  if (m_animatedImage) return true;
  // Has to come before the reads below: the query in ImageId may set AnimationFrames, TintColor
  // and the others, and values read earlier would miss it.
  const cg::Image picture = createBaseImage();
  const int frames = intValueForProperty("AnimationFrames");
  const Value tint = valueForPropertyUseGlobalDefault("TintColor", false);
  const Value script = valueForPropertyUseGlobalDefault("AnimationScript", false);
  const int msPerFrame = intValueForProperty("MillisecondsPerFrame");
  const int msBeforeRepeat = intValueForProperty("MillisecondsBeforeRepeat");
  if (!picture) return false;
  auto image = WEXAnimatedImage::animatedImageWithImageFrameCount(picture, frames);
  if (tint.isColor()) image->setTintColor(tint.color());
  if (script.isAnimationScript() && script.animationScript()->numberOfSteps() >= 1)
    image->setScript(ns::Ref<WEXAnimationScript>(script.animationScript()));
  // A pause of zero or less falls back to the frame time: with 100 per frame and 0 before the
  // repeat, the last argument is 100.
  image->setDefaultMsPerFrameBeforeRepeat(msPerFrame, msBeforeRepeat > 0 ? msBeforeRepeat : msPerFrame);
  m_animatedImage = image;
  return true;
}

cg::Image WEXImage::createBaseImage() {
  // The query is split off, and its properties set, before the prefix is looked at and even when
  // there is no host. "file:/art/a.png?FlipVertical=true" leaves the path "/art/a.png" with isFile
  // set.
  Ryx::String name = parseImageId();
  bool isFile = false;
  if (name.StartsWith(Ryx::String("file:"))) {
    name = name.Substring(5);
    isFile = true;
  }
  if (name.IsEmpty() || !host()) return cg::Image();
  const Ryx::String path = host()->imageByNameIsFile(name, isFile);
  // PNG only, by its exact-case suffix.
  if (path.IsEmpty() || !path.EndsWith(Ryx::String(".png"))) return cg::Image();
  const cg::Image picture = cg::Image::FromPNGFile(path.ToUtf8String());
  if (!picture) return cg::Image();
  return copyTransformedImage(picture);
}

Ryx::String WEXImage::parseImageId() {
  m_parsingImageId = true;
  const Value id = valueForPropertyUseGlobalDefault("ImageId", false);
  if (id.isNothing()) {
    // Each way out has to clear the flag; left set, it would make handlePropertyChanged ignore
    // later changes.
    m_parsingImageId = false;
    return {};
  }
  const Ryx::String text = id.stringValue();
  const int length = text.Length();
  const int mark = text.IndexOf(U'?');
  // No "?", or one at the start: the whole text names the picture.
  const Ryx::String name = mark > 0 ? text.Substring(0, mark) : text;
  // Starts after the "?", or at the end when there is none, so the loop is skipped. A "?" at the
  // start still has its query applied, although the whole text is the name.
  int at = mark >= 0 ? mark + 1 : length;
  // Takes the text up to the stop character and leaves at on that character, or at the end. For
  // "logo?TintColor=Accent,AnimationFrames=4", at starts at 5; the calls yield "TintColor",
  // "Accent", "AnimationFrames" and "4", and the tint is stored as "~Accent".
  auto upTo = [&](char32_t stop) {
    const int start = at;
    while (at < length && text.At(at) != static_cast<int>(stop)) ++at;
    return text.Substring(start, at - start);
  };
  while (at < length) {
    const Ryx::String property = upTo(U'=');
    if (property.IsEmpty()) {
      // "=" with no name before it: on to the next item, so the scan always ends.
      upTo(U',');
      if (at < length) ++at;
      continue;
    }
    Ryx::String value;
    if (at < length) {
      ++at;  // the "="
      value = upTo(U',');
    }
    if (at < length) ++at;  // the ","
    // An item with no "=" or nothing after it sets nothing.
    if (value.IsEmpty()) continue;
    if (!valueForPropertyUseGlobalDefault(property, false).isNothing()) continue;  // explicit values win
    if (property == Ryx::String("TintColor"))
      setValueForProperty(Ryx::String::Format("~%1", value), property);
    else
      setValueForProperty(value, property);
  }
  m_parsingImageId = false;
  return name;
}

cg::Image WEXImage::copyTransformedImage(const cg::Image& image) {
  const bool horizontal = boolValueForProperty("FlipHorizontal");
  const bool vertical = boolValueForProperty("FlipVertical");
  if (!horizontal && !vertical) return image;
  const float w = static_cast<float>(image.width()), h = static_cast<float>(image.height());
  cg::AffineTransform transform;
  // Mirroring alone would move the picture to negative coordinates; adding the width brings it
  // back. At width 100, x = 30 lands on 70. The vertical flip does the same with the height, and
  // as the axes are independent the order of the two does not matter.
  if (horizontal) transform = transform.concat(cg::AffineTransform{-1, 0, 0, 1, w, 0});
  if (vertical) transform = transform.concat(cg::AffineTransform{1, 0, 0, -1, 0, h});
  cg::Context context = cg::Context::CreateBitmap(image.width(), image.height());
  // When no bitmap can be made the picture is shown unflipped rather than not at all; the last
  // line does the same for a failed copy.
  if (!context.isValid()) return image;
  context.concatCTM(transform);
  context.drawImage(cg::MakeRect(0, 0, w, h), image);
  const cg::Image flipped = context.makeImage();
  return flipped ? flipped : image;
}

}  // namespace wex
