#pragma once
// Every picture the markup UI shows: a horizontal strip of equally wide frames
// cut from one picture, an optional tint, and a script of which frame each
// animation step shows and for how long. Each frame is cut, tinted and drawn
// into a cached layer once, at its first drawing. A still picture is a strip
// of one frame.

#include <optional>
#include <vector>

#include "lib/util/WEXAnimationScript.h"
#include "port/appkit/Object.h"
#include "port/graphics/Context.h"
#include "port/graphics/Image.h"

namespace ns {
class Window;
}

namespace wex {

class WEXAnimatedImage : public ns::Object {
 public:
  // What a still picture answers for its one step: it never advances.
  static constexpr int StillDuration = 2147483647;

  static ns::Ref<WEXAnimatedImage> animatedImageWithImageFrameCount(const cg::Image& image, int frameCount);
  // A count below 1 is 1. A width that the count does not divide is reported
  // and gives frames of fractional width.
  WEXAnimatedImage(const cg::Image& image, int frameCount);

  // None of these discards layers already made.
  void setTintColor(const std::optional<cg::Color>& tint) { m_tint = tint; }
  void setScript(const ns::Ref<WEXAnimationScript>& script) { m_script = script; }
  // Kept for the callers; layers need no window here.
  void setWindow(ns::Window* window) { m_window = window; }
  void setDefaultMsPerFrameBeforeRepeat(int msPerFrame, int msBeforeRepeat) {
    m_msPerFrame = msPerFrame;
    m_msBeforeRepeat = msBeforeRepeat;
  }

  const cg::Image& image() const { return m_image; }
  cg::Size frameSize() const { return m_frameSize; }
  int frameCount() const { return m_frameCount; }
  const std::optional<cg::Color>& tintColor() const { return m_tint; }
  const ns::Ref<WEXAnimationScript>& script() const { return m_script; }
  ns::Window* window() const { return m_window; }

  // 1 for a one-frame picture, else without end (steps wrap by the script).
  int steps() const { return m_frameCount == 1 ? 1 : 2147483647; }
  // -1 where the script has no frame.
  int frameAtStep(int step) const;
  int msAtStep(int step) const;
  // The layer of that step's frame; null when the script names a frame outside
  // the strip, or there is no strip.
  cg::Layer getFrameLayerAtStep(int step);

  // The frame recoloured: hue and saturation of the tint, lightness and alpha
  // of the frame. Null without a frame.
  static cg::Image tintedImage(const cg::Image& frame, const cg::Color& tint);

 private:
  int canonicalStep(int step) const;
  cg::Image createFrame(int frame) const;

  cg::Image m_image;
  int m_frameCount = 1;
  cg::Size m_frameSize;
  std::optional<cg::Color> m_tint;
  ns::Ref<WEXAnimationScript> m_script;
  int m_msPerFrame = 0;
  int m_msBeforeRepeat = 0;
  ns::Window* m_window = nullptr;        // not owned; unused
  std::vector<cg::Layer> m_frameLayers;  // a null layer until the frame is made
};

}  // namespace wex
