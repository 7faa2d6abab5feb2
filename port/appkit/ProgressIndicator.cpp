/*
 * Draws a progress bar as a framed track with a filled part, either a share of the range or a
 * block that sweeps across. Setters and timer ticks change state and request a redraw;
 * filledRect() then derives the geometry from that state. Starting creates a repeating timer and
 * stopping discards it, while the sweep position is kept, so a restart continues from there.
 */
#include "port/appkit/ProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "port/graphics/Context.h"

namespace ns {

namespace {
constexpr float kBezel = 1;
}  // namespace

ProgressIndicator::ProgressIndicator(const Rect& frame) : View(frame) {}

ProgressIndicator::~ProgressIndicator() {
  if (m_timer) m_timer->invalidate();
}

void ProgressIndicator::setMinValue(double value) {
  m_min = value;
  setNeedsDisplay(true);
}

void ProgressIndicator::setMaxValue(double value) {
  m_max = value;
  setNeedsDisplay(true);
}

void ProgressIndicator::setDoubleValue(double value) {
  // Reporting the same value repeatedly costs no redraw.
  if (value == m_value) return;
  m_value = value;
  setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool flag) {
  if (flag == m_indeterminate) return;
  m_indeterminate = flag;
  setNeedsDisplay(true);
}

void ProgressIndicator::setDisplayedWhenStopped(bool flag) {
  m_displayedWhenStopped = flag;
  setNeedsDisplay(true);
}

void ProgressIndicator::startAnimation(Object*) {
  // A second start keeps the running timer, so the sweep does not speed up.
  if (m_timer) return;
  // The timer reaches the view through a weak cell: the run loop holds the
  // timer, never the view.
  auto self = std::make_shared<ProgressIndicator*>(this);
  m_timer = Timer::timerWithTimeInterval(
      kAnimationInterval, [self](Timer*) {
        if (*self) (*self)->animate();
      },
      true);
  m_cell = self;
  RunLoop::currentRunLoop().addTimer(m_timer.get(), RunLoopCommonModes);
  setNeedsDisplay(true);
}

void ProgressIndicator::stopAnimation(Object*) {
  if (!m_timer) return;
  m_timer->invalidate();
  m_timer = nullptr;
  // The timer's closure shares this cell, so a late call after stopping finds null and does
  // nothing.
  if (m_cell) *m_cell = nullptr;
  m_cell.reset();
  setNeedsDisplay(true);
}

void ProgressIndicator::animate(Object*) {
  // A timer may run in determinate mode too; its ticks then change nothing.
  if (!m_indeterminate) return;
  m_phase += kSweepStep;
  // Wraps within half a step of 1, so rounding built up by repeated addition cannot add an extra
  // step at the end.
  if (m_phase >= 1 - kSweepStep / 2) m_phase = 0;
  setNeedsDisplay(true);
}

Rect ProgressIndicator::filledRect() const {
  const Rect track = InsetRect(bounds(), kBezel, kBezel);
  if (track.size.width <= 0 || track.size.height <= 0) return Rect{};
  if (m_indeterminate) {
    if (!isAnimating()) return Rect{};
    // The block enters from the left and leaves at the right.
    const float block = track.size.width * kSweepFraction;
    const float travel = track.size.width + block;
    // At phase 0 the block lies wholly left of the track and at 1 it would lie wholly right, so
    // clipping yields an empty rectangle at either end.
    const float left = track.minX() - block + travel * m_phase;
    const float x0 = std::max(left, track.minX());
    const float x1 = std::min(left + block, track.maxX());
    if (x1 <= x0) return Rect{};
    return MakeRect(x0, track.minY(), x1 - x0, track.size.height);
  }
  const double span = m_max - m_min;
  // Written this way round so that a NaN span is rejected along with zero and negative ones.
  if (!(span > 0)) return Rect{};
  // Values outside the range show as empty or full. For a track of 100, range 0 to 200 and value
  // 50, the share is 0.25 and the width 25.
  const double share = std::clamp((m_value - m_min) / span, 0.0, 1.0);
  const float width = std::floor(static_cast<float>(track.size.width * share));
  if (width <= 0) return Rect{};
  return MakeRect(track.minX(), track.minY(), width, track.size.height);
}

void ProgressIndicator::drawRect(const Rect&) {
  if (m_indeterminate && !isAnimating() && !m_displayedWhenStopped) return;
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  const Rect box = bounds();
  if (box.size.width <= 0 || box.size.height <= 0) return;
  c->setFillColor(Color::grayColor());
  c->fillRect(box);
  c->setFillColor(Color::whiteColor());
  // Painting white inside the gray box leaves a one-point frame.
  c->fillRect(InsetRect(box, kBezel, kBezel));
  const Rect filled = filledRect();
  if (filled.size.width > 0) {
    c->setFillColor(Color::keyboardFocusIndicatorColor());
    c->fillRect(filled);
  }
}

}  // namespace ns
