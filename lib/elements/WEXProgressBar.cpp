/*
 * Shows progress by setting the width of a fill image that shares an overlap panel with a track
 * image. View updates, a new image id and timer frames all lead to redraw, which loads the images
 * on demand and writes the fill's width. A ProgressRange of 0 runs a repeating timer that advances
 * m_animationFrame for the sweep; any other range stops it. The two source images double as the
 * loaded mark: while either is null, the next redraw cuts the strip again.
 */
#include "lib/elements/WEXProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib/elements/WEXHostImage.h"
#include "lib/elements/WEXImage.h"
#include "lib/public/WEXParser.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXProgressBar::create() { return ns::make<WEXProgressBar>(); }

// The run loop can still hold the timer, so the way back to the bar is cut before the bar goes.
WEXProgressBar::~WEXProgressBar() { stopAnimationTimer(); }

void WEXProgressBar::setIfChanged(WEXBaseElement* element, const char* property, int value) {
  const Value stored = element->valueForPropertyUseGlobalDefault(property, false);
  // A property with no stored value is written even when the new value is 0.
  if (!stored.isNothing() && stored.intValue() == value) return;
  element->setValueForProperty(Ryx::String::FromInt(value), property);
}

bool WEXProgressBar::ensureImageLoaded() {
  if (m_backgroundSourceImage && m_progressSourceImage) return true;
  const cg::Image strip = WEXImageFromHost(*this, stringValueForProperty("ProgressImageId"));
  if (!strip) return false;
  if (strip.width() % 2 != 0) {
    std::fputs("ProgressBar image is not divisible by 2!\n", stderr);
    return false;
  }
  // releaseCachedObjects drops the source images but leaves the two elements as children, so a
  // reload has to clear them or the bar would hold four. This comes after the strip is checked, so
  // a failed load keeps the old children.
  removeAllChildren();
  const float half = static_cast<float>(strip.width() / 2);
  const float height = static_cast<float>(strip.height());
  m_backgroundSourceImage =
      WEXAnimatedImage::animatedImageWithImageFrameCount(strip.subImage(ns::MakeRect(0, 0, half, height)), 1);
  m_progressSourceImage =
      WEXAnimatedImage::animatedImageWithImageFrameCount(strip.subImage(ns::MakeRect(half, 0, half, height)), 1);
  const ns::Ref<WEXParser> parser = WEXParser::parserWithHost(host());
  m_backgroundImage = ns::Ref<WEXImage>(dynamic_cast<WEXImage*>(parser->createElement("Image").get()));
  m_progressImage = ns::Ref<WEXImage>(dynamic_cast<WEXImage*>(parser->createElement("Image").get()));
  // All or nothing: if one piece is missing, all four are dropped, so the test at the top cannot
  // pass with half a bar.
  if (!m_backgroundImage || !m_progressImage || !m_backgroundSourceImage || !m_progressSourceImage) {
    m_backgroundSourceImage = m_progressSourceImage = nullptr;
    m_backgroundImage = m_progressImage = nullptr;
    return false;
  }
  const auto decimal = [this](const char* property) { return Ryx::String::FromInt(intValueForProperty(property)); };
  for (WEXImage* image : {m_backgroundImage.get(), m_progressImage.get()}) {
    image->setAnimatedImage(image == m_backgroundImage.get() ? m_backgroundSourceImage : m_progressSourceImage);
    image->setValueForProperty("NineGrid", "HorizontalStretchMode");
    image->setValueForProperty("NineGrid", "VerticalStretchMode");
    image->setValueForProperty(decimal("MinHeight"), "MinHeight");
    image->setValueForProperty(decimal("MaxHeight"), "MaxHeight");
  }
  m_backgroundImage->setValueForProperty(decimal("MinWidth"), "MinWidth");
  m_backgroundImage->setValueForProperty(decimal("MaxWidth"), "MaxWidth");
  // Equal minimum and maximum fix the width. The fill starts at 0, and redraw moves both together.
  m_progressImage->setValueForProperty("0", "MinWidth");
  m_progressImage->setValueForProperty("0", "MaxWidth");
  addChild(m_backgroundImage.get());
  addChild(m_progressImage.get());
  // A range that is already 0 brings no property change, so the sweep has to be started from here.
  progressRangeUpdated();
  return true;
}

void WEXProgressBar::redraw() {
  if (!ensureImageLoaded() || !isVisible()) return;
  // Holds the bar until the end of the method, in case a property write below leads to its
  // release.
  const ns::Ref<WEXProgressBar> keep(this);
  const float bar = layoutRect().size.width;
  const int range = intValueForProperty("ProgressRange");
  if (range == 0) {
    // The segment grows in at the start, travels and is cut off at the end. On a bar of 200, frame
    // 10 gives offset 0 and width 50, frame 20 gives 20 and 80, and frame 50 gives 170 and 30.
    const int sweep = m_animationFrame * kFrameStep;
    const int offset = sweep - kSegment > 0 ? sweep - kSegment : 0;
    const int width = std::max(0, static_cast<int>(std::floor(std::min(bar, static_cast<float>(sweep)))) - offset);
    setIfChanged(m_progressImage.get(), "MinWidth", width);
    setIfChanged(m_progressImage.get(), "MaxWidth", width);
    setIfChanged(m_progressImage.get(), "PaddingLeft", offset);
  } else {
    // Above the range the fill grows past the bar (the panel bounds it); below
    // zero it is empty.
    const double share = static_cast<double>(bar) * intValueForProperty("Progress") / range;
    // Rounds down: a bar of 200 at 1 of 3 gives 66.67 and so a fill of 66.
    const int width = std::max(0, static_cast<int>(std::floor(share)));
    setIfChanged(m_progressImage.get(), "MinWidth", width);
    setIfChanged(m_progressImage.get(), "MaxWidth", width);
    if (!m_progressImage->boolValueForProperty("Visible")) m_progressImage->setValueForProperty("true", "Visible");
  }
}

void WEXProgressBar::updateView(ns::View* view) {
  WEXOverlapPanel::updateView(view);
  redraw();
}

bool WEXProgressBar::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXOverlapPanel::handlePropertyChanged(property);
  if (property == Ryx::String("ProgressRange")) {
    progressRangeUpdated();
  } else if (property == Ryx::String("ProgressImageId")) {
    // The old images must go before redraw, or ensureImageLoaded would find them and never read
    // the new id.
    progressImageIdUpdated();
    redraw();
  }
  return handled;
}

void WEXProgressBar::releaseCachedObjects() {
  m_backgroundSourceImage = nullptr;
  m_progressSourceImage = nullptr;
}

void WEXProgressBar::progressImageIdUpdated() {
  m_backgroundSourceImage = m_progressSourceImage = nullptr;
  if (m_backgroundImage) removeChild(m_backgroundImage.get());
  if (m_progressImage) removeChild(m_progressImage.get());
  m_backgroundImage = m_progressImage = nullptr;
}

void WEXProgressBar::progressRangeUpdated() {
  if (intValueForProperty("ProgressRange") == 0) startAnimationTimer();
  else stopAnimationTimer();
}

void WEXProgressBar::startAnimationTimer() {
  // Stopping first keeps at most one timer running and sets the frame count back to 0.
  stopAnimationTimer();
  // The timer reaches the bar through a cell the bar clears: the run loop
  // never keeps the bar.
  m_timerCell = std::make_shared<WEXProgressBar*>(this);
  m_animationTimer = ns::Timer::timerWithTimeInterval(
      kFrameInterval,
      [cell = m_timerCell](ns::Timer* timer) {
        if (WEXProgressBar* bar = *cell) bar->advanceFrame(timer);
      },
      true);
  // The common modes keep the sweep moving while the run loop tracks the mouse, as during a drag.
  ns::RunLoop::currentRunLoop().addTimer(m_animationTimer.get(), ns::RunLoopCommonModes);
}

void WEXProgressBar::stopAnimationTimer() {
  // The timer's callback shares this cell, so the pointer inside is cleared before the bar lets go
  // of its own share.
  if (m_timerCell) *m_timerCell = nullptr;
  m_timerCell.reset();
  if (m_animationTimer) m_animationTimer->invalidate();
  m_animationTimer = nullptr;
  m_animationFrame = 0;
}

void WEXProgressBar::advanceFrame(ns::Timer*) {
  if (intValueForProperty("ProgressRange") != 0) return;
  ++m_animationFrame;
  // The sweep restarts once the tail of the segment reaches the end: on a bar of 200 that is frame
  // 56, where 280 - 80 is 200.
  if (static_cast<float>(m_animationFrame * kFrameStep - kSegment) >= layoutRect().size.width) m_animationFrame = 0;
  // The new frame shows now, not at some later update.
  redraw();
}

void WEXProgressBar::setAnimationRunning(bool running) {
  if (!running) {
    // Stopping also resets the frame, so a later start begins the sweep anew.
    if (animating()) stopAnimationTimer();
  } else if (!animating() && m_progressSourceImage && intValueForProperty("ProgressRange") == 0) {
    // Before the images are loaded nothing starts here; ensureImageLoaded starts the timer itself.
    startAnimationTimer();
  }
}

}  // namespace wex
