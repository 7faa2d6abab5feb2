#pragma once
// The progress bar: an overlap panel whose two children are Images cut from
// one strip, the track (left half) and the fill (right half), both stretched
// as nine-grids. With a ProgressRange the fill is Progress out of it; with a
// range of 0 an 80-point segment sweeps along the bar, 5 points a frame on a
// 0.05-second timer in the common modes. Only changed values are written to
// the fill, so a bar that shows the same asks for no layout.

#include <memory>

#include "lib/elements/WEXPanels.h"
#include "lib/util/WEXAnimatedImage.h"
#include "port/appkit/RunLoop.h"

namespace wex {

class WEXImage;

class WEXProgressBar : public WEXOverlapPanel {
 public:
  static constexpr double kFrameInterval = 0.05;
  static constexpr int kFrameStep = 5;
  static constexpr int kSegment = 80;

  static ns::Ref<WEXBaseElement> create();
  ~WEXProgressBar() override;
  Ryx::String elementName() const override { return "ProgressBar"; }

  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  void releaseCachedObjects() override;
  void setAnimationRunning(bool running) override;

  bool ensureImageLoaded();
  void redraw();
  void startAnimationTimer();
  void stopAnimationTimer();
  void advanceFrame(ns::Timer* timer);
  void progressRangeUpdated();
  void progressImageIdUpdated();

  int animationFrame() const { return m_animationFrame; }
  bool animating() const { return m_animationTimer != nullptr; }
  WEXImage* track() const { return m_backgroundImage.get(); }
  WEXImage* fill() const { return m_progressImage.get(); }

 private:
  void setIfChanged(WEXBaseElement* element, const char* property, int value);

  ns::Ref<WEXAnimatedImage> m_backgroundSourceImage;
  ns::Ref<WEXImage> m_backgroundImage;
  ns::Ref<WEXAnimatedImage> m_progressSourceImage;
  ns::Ref<WEXImage> m_progressImage;
  int m_animationFrame = 0;
  ns::Ref<ns::Timer> m_animationTimer;
  std::shared_ptr<WEXProgressBar*> m_timerCell;  // the timer's way back, cleared when the bar goes
};

}  // namespace wex
