#pragma once
// The view of the Image element: the current frame of an animated image at an
// opacity, placed per axis by a stretch mode (Center, Stretch, Tile, or
// NineGrid, which stretches only the middle row and column of the picture so
// its corners keep their size). A timer on the main run loop steps the
// animation, each step waiting as long as the image says, but never less than
// MinimumStepMs. Not flipped: y grows upward.

#include "lib/public/WEXView.h"
#include "lib/util/WEXAnimatedImage.h"
#include "lib/views/NSTileEnumerator.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/View.h"

namespace wex {

class WEXImageView : public ns::View, public WEXView {
 public:
  // Steps without a duration would otherwise redraw without pause.
  static constexpr int MinimumStepMs = 16;

  explicit WEXImageView(const ns::Rect& frame = ns::Rect{});
  ~WEXImageView() override;

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isOpaque() const override { return m_helper->isOpaque(); }
  void resetCursorRects() override;

  // The same image again changes nothing; another one starts from step 0.
  void setAnimatedImage(const ns::Ref<WEXAnimatedImage>& image);
  const ns::Ref<WEXAnimatedImage>& animatedImage() const { return m_animatedImage; }
  // Neither marks the view for display.
  void setOpacity(float opacity) { m_opacity = opacity; }
  float opacity() const { return m_opacity; }
  void setStretchModeHorizontalVertical(int horizontal, int vertical) {
    m_horizontalStretchMode = horizontal;
    m_verticalStretchMode = vertical;
  }
  int horizontalStretchMode() const { return m_horizontalStretchMode; }
  int verticalStretchMode() const { return m_verticalStretchMode; }

  // Runs the timer for an image of more than one step, else stops it. Asked
  // to run again while running the same image, it keeps its step.
  void setAnimationRunning(bool running);
  bool isAnimating() const { return m_animationTimer != nullptr; }
  int currentAnimationStep() const { return m_currentAnimationStep; }
  void startAnimationTimer();
  void stopAnimationTimer();
  void advanceFrame(ns::Timer* timer);
  void resetAnimationTimer(ns::Timer* timer);

  void drawRect(const ns::Rect& dirtyRect) override;
  NSTileEnumerator tileEnumerator() const;
  void drawLayerInContextWithRectWithLayer(cg::Context& context, const ns::Rect& tile, const cg::Layer& layer);

  // Out of its window the animation stops.
  void viewDidMoveToWindow() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
  ns::Ref<WEXAnimatedImage> m_animatedImage;
  float m_opacity = 1;
  int m_horizontalStretchMode = WEXStretchCenter;
  int m_verticalStretchMode = WEXStretchCenter;
  int m_currentAnimationStep = 0;
  ns::Ref<ns::Timer> m_animationTimer;
};

}  // namespace wex
