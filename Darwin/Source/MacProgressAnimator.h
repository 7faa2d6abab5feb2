#pragma once
// The progress bar's animation on the main thread: each stretch of work the
// setup thread announces (a range of the overall progress and its expected
// length) is walked towards its end by a repeating timer, six times slower
// at the end of the range than at its start. Positions are in tenths of a
// percent; the state is published as four bindings.

#include <cstdint>
#include <functional>

#include "platform/core/String.h"
#include "port/appkit/RunLoop.h"
#include "setup/ProgressAnimator.h"

class MacProgressAnimator : public ProgressAnimator {
 public:
  // Where the bindings go (the application object's binding setters).
  struct Bindings {
    std::function<void(const Ryx::String& name, const Ryx::String& value)> setString;
    std::function<void(const Ryx::String& name, int value)> setInt;
  };

  explicit MacProgressAnimator(Bindings bindings);
  ~MacProgressAnimator() override;

  // Once, at launch: the timer's action and interval. Clears the bindings.
  void Configure(std::function<void()> action, uint32_t tickMilliseconds);
  void Animate(uint16_t fromPercent, uint16_t toPercent, uint16_t seconds, const Ryx::String& title);
  void AnimateFromMessage(const StartProgressRecord& record) override;
  // One tick of the timer; the action calls it while the setup works.
  void OnTimer();
  void Publish();
  // Ends the stretch and its timer. The configuration stays, so a later
  // stretch animates again.
  void Stop() override;

  bool IsConfigured() const { return m_configured; }
  bool IsTimerRunning() const { return m_timerRunning; }
  bool IsFinished() const { return m_finished; }
  uint16_t Position() const { return m_position; }
  uint32_t Step() const { return m_step; }
  uint32_t BaseStep() const { return m_baseStep; }
  uint32_t Accumulated() const { return m_accumulated; }
  // Tests start from a position of their choice.
  void SetPosition(uint16_t position) { m_position = position; }

 private:
  void Reset();
  void StopTimer();

  Bindings m_bindings;
  std::function<void()> m_action;
  ns::Ref<ns::Timer> m_timer;
  bool m_configured = false;
  bool m_timerRunning = false;
  bool m_finished = false;
  uint16_t m_from = 0;
  uint16_t m_to = 0;
  uint16_t m_position = 0;
  uint16_t m_seconds = 0;
  Ryx::String m_title;
  uint32_t m_baseStep = 0;
  uint32_t m_step = 0;
  uint32_t m_accumulated = 0;
  uint32_t m_tick = 0;
};
