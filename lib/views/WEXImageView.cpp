/*
 * Shows one frame of an animated image and steps through the frames with a timer the view holds.
 * Each tick runs advanceFrame, which raises m_currentAnimationStep, sets the next fire date from
 * the new step's duration and marks the view for display; drawRect then fetches that step's layer
 * and draws it once per tile. Stopping the timer also resets the step to 0, so stopping and
 * starting never resumes in mid-animation.
 */
#include "lib/views/WEXImageView.h"

#include <algorithm>
#include <limits>

#include "port/cf/CFDate.h"

namespace wex {

WEXImageView::WEXImageView(const ns::Rect& frame) : ns::View(frame), m_helper(WEXViewHelper::helperForView(this)) {}

WEXImageView::~WEXImageView() { stopAnimationTimer(); }

void WEXImageView::resetCursorRects() {
  m_helper->resetCursorRects();
  ns::View::resetCursorRects();
}

void WEXImageView::setAnimatedImage(const ns::Ref<WEXAnimatedImage>& image) {
  if (image.get() == m_animatedImage.get()) return;
  // Read before the stop, which clears the timer that isAnimating tests. The restart goes through
  // setAnimationRunning, so null or an image of one step stays still.
  const bool running = isAnimating();
  stopAnimationTimer();
  m_animatedImage = image;
  if (m_animatedImage) m_animatedImage->setWindow(window());
  if (running) setAnimationRunning(true);
  setNeedsDisplay(true);
}

void WEXImageView::setAnimationRunning(bool running) {
  if (running && m_animatedImage && m_animatedImage->steps() > 1) {
    if (!isAnimating()) startAnimationTimer();
  } else {
    stopAnimationTimer();
  }
}

void WEXImageView::startAnimationTimer() {
  stopAnimationTimer();
  // The handler does not own the view: the view invalidates the timer when it goes.
  m_animationTimer = ns::Timer::timerWithTimeInterval(
      10.0, [this](ns::Timer* timer) { advanceFrame(timer); }, true);
  // Also during a sheet's modal run and mouse tracking.
  ns::RunLoop::mainRunLoop().addTimer(m_animationTimer.get(), ns::RunLoopCommonModes);
  // Replaces the ten-second interval with the duration of step 0 for the first tick; later ticks
  // set their own date in advanceFrame.
  resetAnimationTimer(m_animationTimer.get());
}

void WEXImageView::stopAnimationTimer() {
  if (m_animationTimer) m_animationTimer->invalidate();
  m_animationTimer = nullptr;
  m_currentAnimationStep = 0;
}

void WEXImageView::advanceFrame(ns::Timer* timer) {
  // The step counts on past steps() and is passed to the image as it is. Only at the largest int
  // does it return to 0, since adding 1 there would overflow.
  m_currentAnimationStep = m_currentAnimationStep == std::numeric_limits<int>::max() ? 0 : m_currentAnimationStep + 1;
  resetAnimationTimer(timer);
  setNeedsDisplay(true);
}

void WEXImageView::resetAnimationTimer(ns::Timer* timer) {
  if (!timer || !m_animatedImage) return;
  // A step of 5 ms is raised to 16 and fires 0.016 seconds from now; one of 250 ms fires after
  // 0.25.
  const int ms = std::max(MinimumStepMs, m_animatedImage->msAtStep(m_currentAnimationStep));
  timer->setFireDate(cf::CFAbsoluteTimeGetCurrent() + ms / 1000.0);
}

void WEXImageView::viewDidMoveToWindow() {
  if (!window()) stopAnimationTimer();
  if (m_animatedImage) m_animatedImage->setWindow(window());
}

NSTileEnumerator WEXImageView::tileEnumerator() const {
  const ns::Size frame = m_animatedImage ? m_animatedImage->frameSize() : ns::Size{};
  return NSTileEnumerator(frame, bounds().size, m_horizontalStretchMode, m_verticalStretchMode);
}

void WEXImageView::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context || !m_animatedImage) return;
  const cg::Layer layer = m_animatedImage->getFrameLayerAtStep(m_currentAnimationStep);
  if (!layer) return;
  context->saveGState();
  context->setAlpha(m_opacity);
  NSTileEnumerator tiles = tileEnumerator();
  while (const std::optional<ns::Rect> tile = tiles.nextObject())
    drawLayerInContextWithRectWithLayer(*context, *tile, layer);
  context->restoreGState();
}

void WEXImageView::drawLayerInContextWithRectWithLayer(cg::Context& context, const ns::Rect& tile,
                                                       const cg::Layer& layer) {
  // The current frame as drawn (tinted when a tint is set) is what the grid cuts.
  const cg::Image picture = layer.image();
  const int W = picture.width(), H = picture.height();
  const int RW = static_cast<int>(tile.size.width), RH = static_cast<int>(tile.size.height);
  const bool nineGrid = m_horizontalStretchMode == WEXStretchNineGrid || m_verticalStretchMode == WEXStretchNineGrid;
  // Past this test 2 * h <= W <= RW, and likewise for the height, so the stretched middle pieces
  // can't get a negative size.
  if (!nineGrid || W > RW || H > RH) {
    context.drawLayerInRect(tile, layer);
    return;
  }
  // A 9 by 9 picture in a 20 by 20 tile gives h = l = 4: columns 0-3, 4 and 5-8 are drawn 4, 12
  // and 4 wide. Source rows count from the top but tile rows from the bottom, so the top row lands
  // at Y + 16.
  const int h = W / 2, l = H / 2;
  const float X = tile.origin.x, Y = tile.origin.y;
  struct Piece {
    int sx, sy, sw, sh;  // in the picture, from its top-left
    float dx, dy;
    int dw, dh;  // in the tile, y upward
  };
  // In the order of their names: e, fill, n, ne, nw, s, se, sw, w.
  const Piece pieces[] = {
      {h + 1, l, W - h - 1, 1, X + RW - h, Y + l, h, RH - 2 * l},  // e
      {h, l, 1, 1, X + h, Y + l, RW - 2 * h, RH - 2 * l},          // fill
      {h, 0, 1, l, X + h, Y + RH - l, RW - 2 * h, l},              // n
      {h + 1, 0, W - h - 1, l, X + RW - h, Y + RH - l, h, l},      // ne
      {0, 0, h, l, X, Y + RH - l, h, l},                           // nw
      {h, l + 1, 1, H - l - 1, X + h, Y, RW - 2 * h, l},           // s
      {h + 1, l + 1, W - h - 1, H - l - 1, X + RW - h, Y, h, l},   // se
      {0, l + 1, h, H - l - 1, X, Y, h, l},                        // sw
      {0, l, h, 1, X, Y + l, h, RH - 2 * l},                       // w
  };
  context.saveGState();
  // Neighbouring pieces share edges; smoothing those edges could show as seams.
  context.setShouldAntialias(false);
  for (const Piece& p : pieces) {
    // A picture one pixel wide has h = 0, so its side pieces are empty and only the middle column
    // is drawn.
    if (p.sw <= 0 || p.sh <= 0 || p.dw <= 0 || p.dh <= 0) continue;
    cg::ImageDrawOptions options;
    options.source = cg::MakeRect(static_cast<float>(p.sx), static_cast<float>(p.sy), static_cast<float>(p.sw),
                                  static_cast<float>(p.sh));
    options.extend = cg::Extend::Pad;
    context.drawImage(cg::MakeRect(p.dx, p.dy, static_cast<float>(p.dw), static_cast<float>(p.dh)), picture, options);
  }
  context.restoreGState();
}

}  // namespace wex
