#pragma once
// A progress bar drawn by us: a bezelled track with the filled part of the
// value between the minimum and the maximum, or, while indeterminate, a block
// that sweeps along the track while the animation runs (a 0.05-second timer
// in the common modes, so it keeps moving while a sheet or a drag runs).

#include <memory>

#include "port/appkit/RunLoop.h"
#include "port/appkit/View.h"

namespace ns {

class ProgressIndicator : public View {
 public:
  // The sweeping block's width as a part of the track, and its step per frame.
  static constexpr float kSweepFraction = 0.25f;
  static constexpr float kSweepStep = 0.05f;
  static constexpr double kAnimationInterval = 0.05;

  explicit ProgressIndicator(const Rect& frame = Rect{});
  ~ProgressIndicator() override;

  double minValue() const { return m_min; }
  void setMinValue(double value);
  double maxValue() const { return m_max; }
  void setMaxValue(double value);
  double doubleValue() const { return m_value; }
  void setDoubleValue(double value);
  void incrementBy(double delta) { setDoubleValue(m_value + delta); }
  bool isIndeterminate() const { return m_indeterminate; }
  void setIndeterminate(bool flag);
  bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
  void setDisplayedWhenStopped(bool flag);

  void startAnimation(Object* sender = nullptr);
  void stopAnimation(Object* sender = nullptr);
  bool isAnimating() const { return m_timer != nullptr; }
  // Where the sweep stands, 0 up to (not including) 1; moves a step per frame.
  float animationPhase() const { return m_phase; }
  void animate(Object* sender = nullptr);

  // The filled part of the bounds (determinate: the value's share, from the
  // left; indeterminate: the sweeping block); empty when nothing is filled.
  Rect filledRect() const;
  void drawRect(const Rect& dirtyRect) override;

 private:
  double m_min = 0;
  double m_max = 100;
  double m_value = 0;
  bool m_indeterminate = true;
  bool m_displayedWhenStopped = true;
  float m_phase = 0;
  Ref<Timer> m_timer;
  std::shared_ptr<ProgressIndicator*> m_cell;  // the timer's way back to this view
};

}  // namespace ns
