#pragma once
// Helpers for tests that run a run loop.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "port/cf/CFRunLoop.h"
#include "port/clock/Clock.h"

namespace test {

// Runs body on a thread of its own, which has a fresh run loop.
inline void OnFreshThread(const std::function<void()>& body) { std::thread(body).join(); }

inline int64_t RealMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A timer that never fires, added for the scope: it keeps a mode from being
// empty, so runs wait instead of finishing at once.
class IdleTimer {
 public:
  explicit IdleTimer(cf::CFRunLoopRef loop = cf::CFRunLoopGetCurrent(),
                     cf::CFRunLoopMode mode = cf::kCFRunLoopDefaultMode)
      : m_timer(cf::CFRunLoopTimerCreateWithHandler(
            nullptr, cf::CFAbsoluteTimeGetCurrent() + 1e9, 0, 0, 0, [](cf::CFRunLoopTimerRef) {})) {
    cf::CFRunLoopAddTimer(loop, m_timer, mode);
  }
  IdleTimer(const IdleTimer&) = delete;
  IdleTimer& operator=(const IdleTimer&) = delete;
  ~IdleTimer() {
    cf::CFRunLoopTimerInvalidate(m_timer);
    cf::CFRelease(m_timer);
  }
  cf::CFRunLoopTimerRef Get() const { return m_timer; }

 private:
  cf::CFRunLoopTimerRef m_timer;
};

// Moves a virtual clock forward while a run loop waits, so a loop's timers and
// time-outs run deterministically in fast real time. The clock moves only
// while the loop is blocked, so the loop sees nearly every step.
class LoopClockDriver {
 public:
  LoopClockDriver(host::VirtualClock& clock, cf::CFRunLoopRef loop, int64_t stepMilliseconds)
      : m_thread([this, &clock, loop, stepMilliseconds] {
          while (!m_done) {
            if (cf::CFRunLoopIsWaiting(loop)) {
              clock.Advance(stepMilliseconds);
              cf::CFRunLoopWakeUp(loop);
              // Give the loop a moment to see this step before the next one,
              // so a busy machine does not let virtual time run ahead of it.
              const int64_t until = RealMilliseconds() + 5;
              while (!m_done && cf::CFRunLoopIsWaiting(loop) && RealMilliseconds() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        }) {}
  LoopClockDriver(const LoopClockDriver&) = delete;
  LoopClockDriver& operator=(const LoopClockDriver&) = delete;
  ~LoopClockDriver() {
    m_done = true;
    m_thread.join();
  }

 private:
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

}  // namespace test
