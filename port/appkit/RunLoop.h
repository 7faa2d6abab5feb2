#pragma once
// Run-loop modes, delayed performs, timers and perform-on-main-thread, on the
// one per-thread run loop of port/cf (so on the host clock: a virtual clock
// drives them in tests). A source runs only in the modes it was added for.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/appkit/Object.h"
#include "port/cf/CFRunLoop.h"
#include "port/clock/Clock.h"

namespace ns {

using RunLoopMode = const char*;
extern const RunLoopMode DefaultRunLoopMode;
extern const RunLoopMode ModalPanelRunLoopMode;
extern const RunLoopMode EventTrackingRunLoopMode;
extern const RunLoopMode ConnectionReplyMode;
extern const RunLoopMode RunLoopCommonModes;  // default, modal panel and event tracking

class Timer;

namespace detail {
// The mode's name as the cf run loop takes it; the caller releases it.
cf::CFStringRef CreateModeString(RunLoopMode mode);
}  // namespace detail

class RunLoop {
 public:
  static RunLoop currentRunLoop();
  static RunLoop mainRunLoop();

  cf::CFRunLoopRef getCFRunLoop() const { return m_loop; }
  bool operator==(const RunLoop& other) const { return m_loop == other.m_loop; }

  // Calls `function` once after `delay` seconds, in the first run of one of
  // `modes`. The number cancels it (cancelPerform) until it ran.
  uint64_t perform(std::function<void()> function, double delay, const std::vector<RunLoopMode>& modes = {DefaultRunLoopMode});
  static void cancelPerform(uint64_t number);
  void addTimer(Timer* timer, RunLoopMode mode);
  // Runs once in the mode until a source was handled or `limitDate` (absolute
  // time) came; false when the mode had nothing to wait for.
  bool runModeBeforeDate(RunLoopMode mode, double limitDate);
  // The fire date of the mode's next timer; a huge value when there is none.
  double nextTimerFireDate(RunLoopMode mode) const;

 private:
  explicit RunLoop(cf::CFRunLoopRef loop) : m_loop(loop) {}
  cf::CFRunLoopRef m_loop;
};

// Calls `function` on the main thread in every common mode, soon; any thread.
// With `waitUntilDone` the caller waits for it (at once on the main thread).
void performOnMainThread(std::function<void()> function, bool waitUntilDone = false);

class Timer : public Object {
 public:
  // Not scheduled yet: add it to a run loop.
  static Ref<Timer> timerWithTimeInterval(double seconds, std::function<void(Timer*)> handler, bool repeats);
  // Scheduled on the current run loop in the default mode.
  static Ref<Timer> scheduledTimerWithTimeInterval(double seconds, std::function<void(Timer*)> handler,
                                                   bool repeats);
  ~Timer() override;

  // Absolute time (seconds since 2001, the host clock's).
  double fireDate() const;
  void setFireDate(double date);
  double timeInterval() const { return m_interval; }
  bool isValid() const;
  // Calls the handler now; a one-shot timer is then invalidated.
  void fire();
  // Stops it for good; a scheduled timer leaves its run loop.
  void invalidate();

 private:
  friend class RunLoop;
  Timer(double seconds, std::function<void(Timer*)> handler, bool repeats);
  void scheduled();
  void fired();
  cf::CFRunLoopTimerRef m_timer = nullptr;
  std::shared_ptr<Timer*> m_cell;  // what the run loop's handler reaches the timer through
  std::function<void(Timer*)> m_handler;
  double m_interval;
  bool m_repeats;
  bool m_scheduled = false;  // the run loop holds a reference while scheduled
};

// Time for tests: a virtual clock installed for the object's life, and the
// main run loop driven on it.
class VirtualTime {
 public:
  explicit VirtualTime(double now = 0.0);
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;

  host::VirtualClock& clock() { return m_clock; }
  // Runs what is due in the mode (blocks, timers, and what they queue) until
  // nothing due is left.
  void runUntilIdle(RunLoopMode mode = DefaultRunLoopMode);
  // Moves the clock forward, stopping at each timer of the mode that falls due
  // on the way to run it.
  void advance(int64_t milliseconds, RunLoopMode mode = DefaultRunLoopMode);

 private:
  host::VirtualClock m_clock;
  host::ScopedClock m_scope;
};

}  // namespace ns
