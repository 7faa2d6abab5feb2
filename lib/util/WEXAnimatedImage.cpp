/*
 * Plays a horizontal strip of equally wide frames. A step is wrapped into the script's range, the
 * script turns it into a frame number, and that frame is cut from the strip, tinted if asked, and
 * drawn into a layer that is kept for later steps.
 */
#include "lib/util/WEXAnimatedImage.h"

#include <algorithm>

#include "lib/public/WEXAssertion.h"

namespace wex {

ns::Ref<WEXAnimatedImage> WEXAnimatedImage::animatedImageWithImageFrameCount(const cg::Image& image, int frameCount) {
  return ns::make<WEXAnimatedImage>(image, frameCount);
}

// A count below 1 becomes 1, which keeps the divisions below from dividing by zero. A strip 100
// wide with 4 frames gives frames 25 wide and the script "0-3".
WEXAnimatedImage::WEXAnimatedImage(const cg::Image& image, int frameCount)
    : m_image(image), m_frameCount(std::max(1, frameCount)) {
  m_frameLayers.resize(static_cast<size_t>(m_frameCount));
  if (m_image) {
    if (m_image.width() % m_frameCount != 0)
      WEX_REPORT("lib/util/WEXAnimatedImage", "Image width is not an integral multiple of frame count");
    m_frameSize = cg::MakeSize(static_cast<float>(m_image.width()) / static_cast<float>(m_frameCount),
                               static_cast<float>(m_image.height()));
  }
  m_script = WEXAnimationScript::animationScriptWithScript(
      Ryx::String::Format("0-%1", Ryx::String::FromInt(m_frameCount - 1)));
}

// Negative steps become 0 and large ones wrap: with 4 steps, step 5 is step 1. Without a script or
// steps the answer is 0.
int WEXAnimatedImage::canonicalStep(int step) const {
  const int count = m_script ? m_script->numberOfSteps() : 0;
  if (count <= 0) return 0;
  return std::max(0, step) % count;
}

int WEXAnimatedImage::frameAtStep(int step) const { return m_script ? m_script->frameAtStep(canonicalStep(step)) : -1; }

int WEXAnimatedImage::msAtStep(int step) const {
  const int c = canonicalStep(step);
  if (c == steps() - 1) return StillDuration;
  // A positive time from the script wins over the defaults below.
  const int own = m_script ? m_script->msAtStep(c) : -1;
  if (own > 0) return own;
  if (m_script && c == m_script->numberOfSteps() - 1) return m_msBeforeRepeat;
  return m_msPerFrame;
}

cg::Image WEXAnimatedImage::createFrame(int frame) const {
  if (!m_image) return cg::Image();
  const int f = std::clamp(frame, 0, m_frameCount);
  // Frame 2 of a strip with frames 25 wide starts at x = 50.
  return m_image.subImage(
      cg::MakeRect(static_cast<float>(f) * m_frameSize.width, 0, m_frameSize.width, m_frameSize.height));
}

cg::Image WEXAnimatedImage::tintedImage(const cg::Image& frame, const cg::Color& tint) {
  if (!frame) return cg::Image();
  const int w = frame.width(), h = frame.height();
  cg::Context context = cg::Context::CreateBitmap(w, h);
  if (!context.isValid()) return cg::Image();
  const cg::Rect all = cg::MakeRect(0, 0, static_cast<float>(w), static_cast<float>(h));
  context.drawImage(all, frame);
  // Set after the frame is drawn, so that only the fill is blended: it brings the tint's hue and
  // saturation and keeps the frame's light and dark.
  context.setBlendMode(cg::BlendMode::Color);
  context.setFillColor(tint);
  context.fillRect(all);
  // The fill covered the transparent pixels too: the frame's own alpha cuts
  // its outline out again.
  return context.makeImage().withMask(frame.alphaMask());
}

cg::Layer WEXAnimatedImage::getFrameLayerAtStep(int step) {
  const int f = frameAtStep(step);
  // Covers the -1 of a missing script and keeps the index inside m_frameLayers.
  if (f < 0 || f >= m_frameCount) return cg::Layer();
  // The cache goes by frame, not step, so steps that show the same frame share a layer.
  cg::Layer& cached = m_frameLayers[static_cast<size_t>(f)];
  if (cached) return cached;
  cg::Image frame = createFrame(f);
  // The tint is baked into the cached layer, so a new tint shows only once the cached layers are
  // dropped.
  if (frame && m_tint) frame = tintedImage(frame, *m_tint);
  if (!frame) return cg::Layer();
  // The tiny bitmap only serves as a model for the layer's creation.
  const cg::Context like = cg::Context::CreateBitmap(1, 1);
  cg::Layer layer = cg::Layer::Create(like, frame.size());
  if (!layer || !layer.context()) return cg::Layer();  // tried again next time
  layer.context()->drawImage(cg::MakeRect(0, 0, frame.size().width, frame.size().height), frame);
  cached = layer;
  return layer;
}

}  // namespace wex
