/*
 * Supplies wall time, monotonic time, sleeps and timed waits through one replaceable process-wide
 * clock. Now, MonotonicMilliseconds and SleepMilliseconds go to the clock held in g_current, or to
 * the system clock while that is null. WaitUntil turns a monotonic deadline into real waits whose
 * length the clock decides, which lets a virtual clock end them. VirtualClock keeps its time under
 * m_mutex; a call that moves the time drops that lock and then runs the observers under
 * m_observerMutex, so the lock order is observers before time.
 */
#include "port/clock/Clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace host {

namespace {

constexpr int64_t kLongestRealBlock = int64_t{1} << 30;  // about 12 days
// How long a waiter under a virtual clock blocks before it looks at the time again.
constexpr int64_t kVirtualSlice = 1;

class SystemClock final : public Clock {
 public:
  double Now() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) - kReferenceDateUnixSeconds +
           static_cast<double>(now.tv_nsec) / 1e9;
  }

  int64_t MonotonicMilliseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  void SleepMilliseconds(int64_t milliseconds) override {
    if (milliseconds <= 0) return;
    // An absolute monotonic deadline, so interruptions do not stretch the sleep.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
    // Both parts are below one second, so one carry is enough: 10.7 s plus 1500 ms gives 11 s and
    // 1200000000 ns, then 12 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

  int64_t RealTimeoutMilliseconds(int64_t deadline) override {
    if (deadline == kNoDeadline) return kLongestRealBlock;
    const int64_t now = MonotonicMilliseconds();
    if (deadline <= now) return 0;
    return deadline - now > kLongestRealBlock ? kLongestRealBlock : deadline - now;
  }
};

Clock& SystemClockInstance() {
  // Never destroyed: threads may still read the clock during static destruction.
  static Clock* const instance = new SystemClock;
  return *instance;
}

std::atomic<Clock*> g_current{nullptr};

}  // namespace

Clock& RealClock() { return SystemClockInstance(); }

Clock& CurrentClock() {
  Clock* clock = g_current.load(std::memory_order_acquire);
  return clock ? *clock : SystemClockInstance();
}

Clock* InstallClock(Clock* clock) {
  Clock* previous = g_current.exchange(clock, std::memory_order_acq_rel);
  // Never null, so the result can be handed straight back to InstallClock, as ScopedClock does.
  return previous ? previous : &SystemClockInstance();
}

double Now() { return CurrentClock().Now(); }
int64_t MonotonicMilliseconds() { return CurrentClock().MonotonicMilliseconds(); }
void SleepMilliseconds(int64_t milliseconds) { CurrentClock().SleepMilliseconds(milliseconds); }

int64_t DeadlineAfter(int64_t milliseconds) {
  const int64_t now = MonotonicMilliseconds();
  // The limit is compared by subtraction because the sum itself could overflow, which is undefined
  // for signed integers.
  if (milliseconds > 0 && now > kNoDeadline - milliseconds) return kNoDeadline;
  if (milliseconds < 0 && now < INT64_MIN - milliseconds) return INT64_MIN;
  return now + milliseconds;
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               int64_t deadline, const std::function<bool()>& done) {
  Clock& clock = CurrentClock();
  while (!done()) {
    const int64_t slice = clock.RealTimeoutMilliseconds(deadline);
    // A last look at done(), so a condition that holds when the deadline passes still counts as
    // met.
    if (slice <= 0) return done();
    condition.wait_for(lock, std::chrono::milliseconds(slice));
  }
  return true;
}

// ---- VirtualClock

VirtualClock::VirtualClock(double now) : m_wallOrigin(now) {}

double VirtualClock::Now() {
  std::lock_guard<std::mutex> guard(m_mutex);
  // From an origin rather than summed steps, so many small advances stay exact.
  return m_wallOrigin + static_cast<double>(m_monotonic - m_monotonicOrigin) / 1000.0;
}

int64_t VirtualClock::MonotonicMilliseconds() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_monotonic;
}

void VirtualClock::SleepMilliseconds(int64_t milliseconds) {
  if (milliseconds > 0) {
    bool moved = true;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_slept += milliseconds;
      // The pacing thread's own sleeps take the direct path; if it waited here, it could not
      // release itself.
      if (m_pacing && std::this_thread::get_id() != m_pacer)
        moved = WaitForPacer(lock, milliseconds);
      else
        m_monotonic += milliseconds;
    }
    // When another thread moved the time, that thread notifies the observers.
    if (moved) NotifyObservers();
  }
  // Lets the other threads run, as a real sleep would.
  std::this_thread::yield();
}

bool VirtualClock::WaitForPacer(std::unique_lock<std::mutex>& lock, int64_t milliseconds) {
  const int64_t end = m_monotonic > kNoDeadline - milliseconds ? kNoDeadline : m_monotonic + milliseconds;
  // A multiset, as several sleepers may end at the same time; the iterator stays valid while
  // others insert and erase theirs.
  const auto entry = m_sleeperEnds.insert(end);
  const bool released = m_released.wait_for(lock, m_patience, [&] { return !m_pacing || m_releasedUpTo >= end; });
  m_sleeperEnds.erase(entry);
  if (!released) ++m_lapses;
  // Pacing ended meanwhile, or patience ran out: the sleep ends on its own time.
  if (m_monotonic >= end) return false;
  // Reached when the time is still short of the end: a sleep of 50 begun at 100 sets it to 150,
  // and true makes the caller notify the observers.
  m_monotonic = end;
  return true;
}

void VirtualClock::StartPacing(std::chrono::milliseconds patience) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_pacing = true;
  m_pacer = std::this_thread::get_id();
  m_patience = patience;
  // A sleep begun from now on ends later than this, so it has to wait for a Release.
  m_releasedUpTo = m_monotonic;
}

int64_t VirtualClock::Pace(int64_t piece) {
  bool moved = false;
  int64_t now;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    // upper_bound skips sleepers whose end is reached but who have not gone on yet. At time 100
    // with ends 100 and 130, a piece of 50 is cut to 30 and lands on 130.
    const auto nearest = m_sleeperEnds.upper_bound(m_monotonic);
    if (m_pacing && piece > 0 && nearest != m_sleeperEnds.end()) {
      m_monotonic += std::min(piece, *nearest - m_monotonic);
      moved = true;
    }
    now = m_monotonic;
  }
  if (moved) NotifyObservers();
  return now;
}

void VirtualClock::Release() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_releasedUpTo = m_monotonic;
  }
  m_released.notify_all();
}

int64_t VirtualClock::PacingLapses() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_lapses;
}

void VirtualClock::StopPacing() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pacing = false;
  }
  m_released.notify_all();
}

int64_t VirtualClock::RealTimeoutMilliseconds(int64_t deadline) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Advance does not notify the waiters' condition variables, so they wait in short real slices to
  // notice that the time moved.
  return deadline <= m_monotonic ? 0 : kVirtualSlice;
}

void VirtualClock::Advance(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_monotonic += milliseconds;
  }
  NotifyObservers();
}

void VirtualClock::SetNow(double now) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Both origins are reset together, so Now returns the given time here and 2.5 s more once the
  // monotonic count has grown by 2500.
  m_wallOrigin = now;
  m_monotonicOrigin = m_monotonic;
}

int64_t VirtualClock::SleptMilliseconds() {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_slept;
}

uint64_t VirtualClock::AddObserver(Observer observer) {
  std::lock_guard<std::mutex> guard(m_observerMutex);
  const uint64_t id = m_nextObserver++;
  m_observers.emplace(id, std::move(observer));
  return id;
}

void VirtualClock::RemoveObserver(uint64_t id) {
  std::lock_guard<std::mutex> guard(m_observerMutex);
  m_observers.erase(id);
}

// Must be called without m_mutex, which is not recursive and is taken again below to read the
// time.
void VirtualClock::NotifyObservers() {
  std::lock_guard<std::mutex> guard(m_observerMutex);
  if (m_observers.empty()) return;
  // The time as it is now: another mover may have gone further meanwhile.
  const int64_t monotonic = MonotonicMilliseconds();
  for (auto& [id, observer] : m_observers) observer(monotonic);
}

}  // namespace host
