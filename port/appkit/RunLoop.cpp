/*
 * Wraps the per-thread run loop of port/cf: delayed calls, reference-counted timers, calls onto
 * the main thread, and a virtual clock that drives them in tests. Mode names travel as C strings
 * and become a temporary CFString for each call into cf. A delayed call lives in a locked table
 * from perform until its timer fires or cancelPerform removes it, and whichever takes the entry
 * out releases the timer. A Timer holds a reference to itself from its first addTimer until
 * invalidate, so a scheduled one outlives the caller's Ref.
 */
#include "port/appkit/RunLoop.h"

#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "port/cf/CFDate.h"

namespace ns {

const RunLoopMode DefaultRunLoopMode = "kCFRunLoopDefaultMode";
const RunLoopMode ModalPanelRunLoopMode = "NSModalPanelRunLoopMode";
const RunLoopMode EventTrackingRunLoopMode = "NSEventTrackingRunLoopMode";
const RunLoopMode ConnectionReplyMode = "NSConnectionReplyMode";
const RunLoopMode RunLoopCommonModes = "kCFRunLoopCommonModes";

namespace detail {
cf::CFStringRef CreateModeString(RunLoopMode mode) {
  std::u16string units;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
  // signed: 0xE9 becomes U+00E9, not U+FFE9.
  for (const char* p = mode; *p; ++p) units += static_cast<char16_t>(static_cast<unsigned char>(*p));
  return cf::CFStringCreateWithCharacters(nullptr, units.data(), static_cast<cf::CFIndex>(units.size()));
}
}  // namespace detail

namespace {

// The modes the toolkit adds to the main loop's common modes, once.
void EnsureCommonModes(cf::CFRunLoopRef loop) {
  if (loop != cf::CFRunLoopGetMain()) return;
  // The initializer of a function-local static runs once even when several threads arrive
  // together; the later ones wait until the modes are added.
  static const bool done = [loop] {
    for (RunLoopMode mode : {ModalPanelRunLoopMode, EventTrackingRunLoopMode}) {
      cf::CFStringRef name = detail::CreateModeString(mode);
      cf::CFRunLoopAddCommonMode(loop, name);
      cf::CFRelease(name);
    }
    return true;
  }();
  (void)done;
}

// Delayed performs not run yet, by number (main-thread bookkeeping).
std::mutex g_performLock;
// An entry owns the reference its timer was created with, so the code that erases it must also
// release the timer.
std::map<uint64_t, cf::CFRunLoopTimerRef> g_performs;
uint64_t g_lastPerform = 0;

}  // namespace

RunLoop RunLoop::currentRunLoop() {
  cf::CFRunLoopRef loop = cf::CFRunLoopGetCurrent();
  EnsureCommonModes(loop);
  return RunLoop(loop);
}

RunLoop RunLoop::mainRunLoop() {
  cf::CFRunLoopRef loop = cf::CFRunLoopGetMain();
  EnsureCommonModes(loop);
  return RunLoop(loop);
}

uint64_t RunLoop::perform(std::function<void()> function, double delay, const std::vector<RunLoopMode>& modes) {
  // Zero means nothing was scheduled. Real numbers start at 1, so passing that zero to
  // cancelPerform finds no entry and does nothing.
  if (!function || modes.empty()) return 0;
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(g_performLock);
    number = ++g_lastPerform;
  }
  auto shared = std::make_shared<std::function<void()>>(std::move(function));
  cf::CFRunLoopTimerRef timer = cf::CFRunLoopTimerCreateWithHandler(
      nullptr, cf::CFAbsoluteTimeGetCurrent() + std::max(0.0, delay), 0, 0, 0,
      [shared, number](cf::CFRunLoopTimerRef) {
        cf::CFRunLoopTimerRef self = nullptr;
        {
          std::lock_guard<std::mutex> lock(g_performLock);
          auto it = g_performs.find(number);
          // No entry means cancelPerform got here first and has taken over the release, so the
          // function must not run.
          if (it == g_performs.end()) return;
          self = it->second;
          g_performs.erase(it);
        }
        // The entry is gone and the lock released before the call, so the function may schedule or
        // cancel other performs without deadlocking on g_performLock. Cancelling its own number
        // from inside has no effect.
        std::function<void()> call = std::move(*shared);
        cf::CFRelease(self);  // still held by the loop until this firing ends
        call();
      });
  {
    std::lock_guard<std::mutex> lock(g_performLock);
    // The entry must exist before the timer joins a loop. That loop may belong to another thread
    // and fire at once, and a handler that finds no entry returns without calling the function.
    g_performs[number] = timer;
  }
  for (RunLoopMode mode : modes) {
    cf::CFStringRef name = detail::CreateModeString(mode);
    // One one-shot timer is added under each mode, so the first of them to run it uses it up for
    // the others too.
    cf::CFRunLoopAddTimer(m_loop, timer, name);
    cf::CFRelease(name);
  }
  return number;
}

void RunLoop::cancelPerform(uint64_t number) {
  cf::CFRunLoopTimerRef timer = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_performLock);
    auto it = g_performs.find(number);
    if (it == g_performs.end()) return;
    timer = it->second;
    g_performs.erase(it);
  }
  cf::CFRunLoopTimerInvalidate(timer);
  cf::CFRelease(timer);
}

void RunLoop::addTimer(Timer* timer, RunLoopMode mode) {
  if (!timer || !timer->isValid()) return;
  cf::CFStringRef name = detail::CreateModeString(mode);
  cf::CFRunLoopAddTimer(m_loop, timer->m_timer, name);
  cf::CFRelease(name);
  // Takes the loop's reference. Adding the same timer for a second mode takes no further one, see
  // scheduled().
  timer->scheduled();
}

bool RunLoop::runModeBeforeDate(RunLoopMode mode, double limitDate) {
  cf::CFStringRef name = detail::CreateModeString(mode);
  const int32_t result = cf::CFRunLoopRunInMode(name, limitDate - cf::CFAbsoluteTimeGetCurrent(), true);
  cf::CFRelease(name);
  // Only a Finished result gives false, so the caller cannot tell a handled source from a limit
  // that passed.
  return result != cf::kCFRunLoopRunFinished;
}

double RunLoop::nextTimerFireDate(RunLoopMode mode) const {
  cf::CFStringRef name = detail::CreateModeString(mode);
  const double date = cf::CFRunLoopGetNextTimerFireDate(m_loop, name);
  cf::CFRelease(name);
  return date;
}

void performOnMainThread(std::function<void()> function, bool waitUntilDone) {
  if (!function) return;
  cf::CFRunLoopRef main = cf::CFRunLoopGetMain();
  // On Linux the main thread's thread id equals the process id.
  const bool onMain = gettid() == getpid();
  if (waitUntilDone && onMain) {
    function();
    return;
  }
  if (!waitUntilDone) {
    // Without waiting, the call is queued even when made on the main thread, so the function has
    // not run yet when this returns.
    cf::CFRunLoopPerformBlock(main, cf::kCFRunLoopCommonModes, std::move(function));
    return;
  }
  struct Wait {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
  };
  auto wait = std::make_shared<Wait>();
  cf::CFRunLoopPerformBlock(main, cf::kCFRunLoopCommonModes, [wait, function = std::move(function)] {
    function();
    std::lock_guard<std::mutex> lock(wait->lock);
    // Set under the lock, so the waiting thread cannot check the flag, miss the notification and
    // then sleep on.
    wait->finished = true;
    wait->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(wait->lock);
  host::WaitUntil(lock, wait->done, host::kNoDeadline, [&] { return wait->finished; });
}

// ---- Timer

Timer::Timer(double seconds, std::function<void(Timer*)> handler, bool repeats)
    : m_handler(std::move(handler)), m_interval(seconds > 0 ? seconds : 0.0001), m_repeats(repeats) {
  // The handler reaches the timer through a cell cleared when the timer goes.
  auto cell = std::make_shared<Timer*>(this);
  // A one-shot gets a repeat interval of 0. Zero or negative seconds were raised to 0.0001 above,
  // so a repeating timer does not turn into a one-shot by accident.
  m_timer = cf::CFRunLoopTimerCreateWithHandler(nullptr, cf::CFAbsoluteTimeGetCurrent() + m_interval,
                                                repeats ? m_interval : 0, 0, 0,
                                                [cell](cf::CFRunLoopTimerRef) {
                                                  if (*cell) (*cell)->fired();
                                                });
  m_cell = cell;
}

Ref<Timer> Timer::timerWithTimeInterval(double seconds, std::function<void(Timer*)> handler, bool repeats) {
  return Ref<Timer>(new Timer(seconds, std::move(handler), repeats));
}

Ref<Timer> Timer::scheduledTimerWithTimeInterval(double seconds, std::function<void(Timer*)> handler, bool repeats) {
  Ref<Timer> timer = timerWithTimeInterval(seconds, std::move(handler), repeats);
  RunLoop::currentRunLoop().addTimer(timer.get(), DefaultRunLoopMode);
  return timer;
}

Timer::~Timer() {
  *m_cell = nullptr;
  cf::CFRunLoopTimerInvalidate(m_timer);
  cf::CFRelease(m_timer);
}

double Timer::fireDate() const { return cf::CFRunLoopTimerGetNextFireDate(m_timer); }
void Timer::setFireDate(double date) { cf::CFRunLoopTimerSetNextFireDate(m_timer, date); }
bool Timer::isValid() const { return cf::CFRunLoopTimerIsValid(m_timer); }

void Timer::scheduled() {
  // One reference covers any number of modes, matching the single release in invalidate. A
  // repeating timer therefore stays alive until someone calls invalidate.
  if (m_scheduled) return;
  m_scheduled = true;
  retain();  // the run loop keeps a scheduled timer, as Cocoa's does
}

void Timer::fired() {
  // The handler may invalidate the timer and drop the last outside reference; this one keeps the
  // object alive until m_repeats has been read.
  Ref<Timer> keep(this);
  if (m_handler) m_handler(this);
  if (!m_repeats) invalidate();
}

void Timer::fire() {
  if (!isValid()) return;
  fired();
}

void Timer::invalidate() {
  cf::CFRunLoopTimerInvalidate(m_timer);
  if (m_scheduled) {
    // Cleared before the release, because the object may be gone afterwards. It also makes a
    // second invalidate release nothing.
    m_scheduled = false;
    release();  // may delete this timer
  }
}

// ---- VirtualTime

VirtualTime::VirtualTime(double now) : m_clock(now), m_scope(m_clock) {}

void VirtualTime::runUntilIdle(RunLoopMode mode) {
  RunLoop loop = RunLoop::currentRunLoop();
  cf::CFStringRef name = detail::CreateModeString(mode);
  // Work that keeps queueing more due work would never go idle, so the passes are bounded.
  for (int guard = 0; guard < 100000; ++guard) {
    const int32_t result = cf::CFRunLoopRunInMode(name, 0, true);
    if (result == cf::kCFRunLoopRunHandledSource) continue;
    // A fired timer does not count as a handled source, so a timer that is still due has to be
    // looked for separately.
    if (loop.nextTimerFireDate(mode) <= cf::CFAbsoluteTimeGetCurrent()) continue;
    break;
  }
  cf::CFRelease(name);
}

void VirtualTime::advance(int64_t milliseconds, RunLoopMode mode) {
  RunLoop loop = RunLoop::currentRunLoop();
  const int64_t end = m_clock.MonotonicMilliseconds() + std::max<int64_t>(0, milliseconds);
  runUntilIdle(mode);
  for (;;) {
    const double next = loop.nextTimerFireDate(mode);
    const double wait = (next - cf::CFAbsoluteTimeGetCurrent()) * 1000.0;
    const int64_t now = m_clock.MonotonicMilliseconds();
    // Steps to the next timer or to the end, whichever is nearer. Rounding up keeps the clock from
    // stopping short of the fire date, and the 1e-6 absorbs floating-point noise, so 50.0000000001
    // gives 50 and not 51. With a 50 ms repeating timer just started, advance(120) steps 50, 50
    // and 20. A timer already due gives a step of 0.
    const int64_t step = wait < static_cast<double>(end - now) ? std::max<int64_t>(0, static_cast<int64_t>(std::ceil(wait - 1e-6))) : end - now;
    if (step > 0) m_clock.Advance(step);
    runUntilIdle(mode);
    if (m_clock.MonotonicMilliseconds() >= end) break;
  }
}

}  // namespace ns
