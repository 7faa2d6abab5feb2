/*
 * Moves a progress position towards a target by counting elapsed milliseconds against the current
 * cost of one tenth of a percent. Configure must come first, since Animate does nothing without
 * it; Animate sets the range and starts the repeating timer, whose action is expected to lead to
 * OnTimer. OnTimer advances the position, raises the cost of the next tenth and publishes the
 * result through the bindings.
 */
#include "Darwin/Source/MacProgressAnimator.h"

#include <cmath>

using Ryx::String;

MacProgressAnimator::MacProgressAnimator(Bindings bindings) : m_bindings(std::move(bindings)) { Reset(); }

MacProgressAnimator::~MacProgressAnimator() { StopTimer(); }

void MacProgressAnimator::Reset() {
  m_configured = false;
  m_finished = false;
  m_from = m_to = m_position = m_seconds = 0;
  m_title = String();
  m_baseStep = m_step = m_accumulated = m_tick = 0;
}

void MacProgressAnimator::StopTimer() {
  if (m_timer) {
    m_timer->invalidate();
    m_timer = ns::Ref<ns::Timer>();
  }
  m_timerRunning = false;
}

void MacProgressAnimator::Stop() {
  // Reset clears these two as well, so they are carried across it; without them the next Animate
  // would return at once.
  const bool configured = m_configured;
  const uint32_t tick = m_tick;
  StopTimer();
  Reset();
  m_configured = configured;
  m_tick = tick;
}

void MacProgressAnimator::Configure(std::function<void()> action, uint32_t tickMilliseconds) {
  StopTimer();
  Reset();
  m_configured = true;
  m_action = std::move(action);
  m_tick = tickMilliseconds;
  m_bindings.setString("ProgressBarTextVisible", "false");
  m_bindings.setInt("ProgressBarProgress", 0);
  m_bindings.setString("ProgressBarPercentageText", "");
  m_bindings.setString("ProgressBarTitleText", "");
}

void MacProgressAnimator::Animate(uint16_t fromPercent, uint16_t toPercent, uint16_t seconds, const String& title) {
  if (!m_configured) return;
  if (fromPercent >= toPercent) {
    m_finished = true;
    return;
  }
  m_from = static_cast<uint16_t>(fromPercent * 10);
  m_to = static_cast<uint16_t>(toPercent * 10);
  m_accumulated = 0;
  m_title = title;
  // A bar ahead of the new range is pulled back to its start. One that is behind stays put, and
  // the time is spread over the longer way: from position 0 to 50 percent in 10 seconds is 10000 /
  // 500 = 20 milliseconds per tenth.
  if (m_position > m_from) m_position = m_from;
  m_seconds = seconds;
  // In 32 bits: 65535 seconds are 65 million milliseconds.
  m_baseStep = static_cast<uint32_t>(seconds) * 1000u / static_cast<uint32_t>(m_to - m_position);
  // OnTimer ignores ticks while the step is 0, so a stretch of 0 seconds gets the smallest step
  // instead.
  m_step = m_baseStep == 0 ? 1 : m_baseStep;
  if (!m_timerRunning) {
    // The default mode only: no ticks while a sheet runs its modal loop.
    m_timer = ns::Timer::timerWithTimeInterval(
        m_tick / 1000.0, [this](ns::Timer*) {
          if (m_action) m_action();
        },
        true);
    ns::RunLoop::currentRunLoop().addTimer(m_timer.get(), ns::DefaultRunLoopMode);
    m_timerRunning = true;
  }
  m_bindings.setString("ProgressBarTextVisible", "true");
  m_bindings.setString("ProgressBarTitleText", m_title);
  m_finished = false;
  Publish();
}

void MacProgressAnimator::AnimateFromMessage(const StartProgressRecord& record) {
  Animate(record.fromPercent, record.toPercent, record.seconds, record.text);
}

void MacProgressAnimator::OnTimer() {
  if (m_finished || !m_configured || m_step == 0) return;
  if (m_position >= m_to) {
    m_finished = true;
    return;
  }
  m_accumulated += m_tick;
  uint32_t advance = 0;
  // The comparison is strict: 100 accumulated milliseconds at a step of 20 advance four tenths and
  // leave 20 for the next tick.
  while (m_accumulated > m_step) {
    m_accumulated -= m_step;
    ++advance;
  }
  const uint32_t room = static_cast<uint32_t>(m_to - m_position);
  if (advance > room) advance = room;
  if (advance == 0) return;
  m_position = static_cast<uint16_t>(m_position + advance);
  if (m_position > m_from) {
    // The factor grows from 1 to 6 over the range. With a base step of 20 in a range of 0 to 500,
    // position 250 gives 3.5 and a step of 70 milliseconds.
    const float factor = 1.0f + 5.0f * static_cast<float>(m_position - m_from) / static_cast<float>(m_to - m_from);
    const float step = static_cast<float>(m_baseStep) * factor;
    // The limits are tested before the cast, because converting a float that does not fit into
    // uint32_t is undefined.
    if (!(step > 0.0f))
      m_step = 0;
    else if (step >= 4294967296.0f)
      m_step = 0xFFFFFFFFu;
    else
      m_step = static_cast<uint32_t>(step);
    // A base step of 0 would stop the bar for the rest of the stretch.
    if (m_step == 0) m_step = 1;
  }
  Publish();
}

void MacProgressAnimator::Publish() {
  m_bindings.setInt("ProgressBarProgress", m_position);
  m_bindings.setString("ProgressBarPercentageText", String::FromInt(m_position / 10));
}
