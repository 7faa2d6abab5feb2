#pragma once
// The process-wide clock: wall time for Ryx::DateTime::Now, a monotonic count for
// intervals, and every sleep and timed wait of the library. Tests install a
// VirtualClock, whose time moves only when a sleeper or the test moves it, so
// waits of minutes run in milliseconds.
//
// Callers never block in real time by themselves: they sleep through
// SleepMilliseconds, wait on a condition variable through WaitUntil, or, around a
// poll()-style call, block for at most RealTimeoutMilliseconds(deadline) and then
// look at MonotonicMilliseconds() again.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace host {

// Seconds from 1970-01-01 00:00:00 UTC to 2001-01-01 00:00:00 UTC.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;
// A deadline that never passes.
inline constexpr int64_t kNoDeadline = INT64_MAX;

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  // Seconds since 2001-01-01 00:00:00 UTC (the Core Foundation absolute time).
  virtual double Now() = 0;
  // Milliseconds from an arbitrary origin; never goes back, unaffected by Now's jumps.
  virtual int64_t MonotonicMilliseconds() = 0;
  // Returns after at least `milliseconds` of this clock's monotonic time (0 or less:
  // returns at once).
  virtual void SleepMilliseconds(int64_t milliseconds) = 0;
  // The longest a caller may block in real time (poll, a timed condition wait)
  // before it must compare MonotonicMilliseconds() with `deadline` again: 0 once the
  // deadline has passed; at most 2^30. A virtual clock answers a short slice.
  virtual int64_t RealTimeoutMilliseconds(int64_t deadline) = 0;
};

// The clock in use (the real one unless a test installed another).
Clock& CurrentClock();
// The real clock: CLOCK_REALTIME, CLOCK_MONOTONIC and nanosleep.
Clock& RealClock();
// Test hook: makes `clock` the process-wide clock (not owned; null means the real
// one) and returns the previous one. Install before starting the threads that use it.
Clock* InstallClock(Clock* clock);

// Shorthands for the current clock.
double Now();
int64_t MonotonicMilliseconds();
void SleepMilliseconds(int64_t milliseconds);
// Deadline `milliseconds` from now on the current clock (saturating; negative counts
// give a deadline that has passed).
int64_t DeadlineAfter(int64_t milliseconds);

// Waits on `condition`, with `lock` held on entry and on return, until `done()`
// holds or the current clock's monotonic time reaches `deadline` (kNoDeadline:
// no limit). Returns done(). Whoever makes done() true notifies `condition` as
// usual; under a virtual clock the wait also sees the clock pass the deadline.
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
               int64_t deadline, const std::function<bool()>& done);

// Time for tests. Starts at `now` (seconds since 2001-01-01 UTC) with a monotonic
// count of 0. SleepMilliseconds advances the clock by the sleep and returns at once
// (yielding the processor; paced sleeps, below, wait for the pacer); Advance does
// the same for the test. Timed waits do not move the time: they end when their
// condition holds or when someone else moved the time past their deadline.
// Thread-safe.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double now = 0.0);

  double Now() override;
  int64_t MonotonicMilliseconds() override;
  void SleepMilliseconds(int64_t milliseconds) override;
  int64_t RealTimeoutMilliseconds(int64_t deadline) override;

  // Moves both the wall and the monotonic time forward (0 or less: nothing).
  void Advance(int64_t milliseconds);
  // Sets the wall time only, as a changed system clock would; monotonic time stays.
  void SetNow(double now);
  // The sum of every sleep so far (what the sleepers would have waited).
  int64_t SleptMilliseconds();

  // Observers of the time moving, for simulated peers whose state changes at
  // set times: each is called after every sleep or advance that moved the
  // time, on the thread that moved it and before that call returns, with the
  // new monotonic time, so whoever sleeps past a peer's deadline finds the
  // peer changed when the sleep returns. Calls are serialised; an observer
  // must not sleep on or advance this clock, nor add or remove observers.
  using Observer = std::function<void(int64_t monotonic)>;
  uint64_t AddObserver(Observer observer);
  // Waits for a call in progress to end; afterwards the observer is never called.
  void RemoveObserver(uint64_t id);

  // Paced sleeps, for a test that reads what its loop's timers did at times
  // inside another thread's long sleep: one sleep moving the time at once
  // would let a repeating timer skip the firings in between. While pacing is
  // on, a sleep on any thread but the pacing one does not move the time: it
  // waits until the pacing thread has moved the time to the sleep's end
  // (Pace) and, its loop having run at that time, lets it go on (Release).
  // The pacing thread's own sleeps and advances are not paced. A sleeper
  // left waiting for `patience` of real time goes on by itself, counted as a
  // lapse, so that a pacing thread blocked on a sleeper shows as a failure
  // rather than a hang.
  void StartPacing(std::chrono::milliseconds patience = std::chrono::seconds(60));
  // When some sleeper waits for a time still ahead: moves the time by at most
  // `piece` milliseconds, never past the nearest sleeper's end. Returns the
  // monotonic time. Only the pacing thread calls it.
  int64_t Pace(int64_t piece);
  // Lets every sleeper whose end the time has reached go on.
  void Release();
  // Sleeps ended by themselves for want of a Release.
  int64_t PacingLapses();
  // Ends pacing: waiting sleepers move the time to their ends themselves.
  void StopPacing();

 private:
  void NotifyObservers();
  // A paced sleep, m_mutex held; true when the sleeper moved the time itself.
  bool WaitForPacer(std::unique_lock<std::mutex>& lock, int64_t milliseconds);

  std::mutex m_mutex;
  double m_wallOrigin;       // wall time at monotonic m_monotonicOrigin
  int64_t m_monotonicOrigin = 0;
  int64_t m_monotonic = 0;
  int64_t m_slept = 0;

  // Pacing, under m_mutex.
  std::condition_variable m_released;
  bool m_pacing = false;
  std::thread::id m_pacer;
  std::chrono::milliseconds m_patience{0};
  std::multiset<int64_t> m_sleeperEnds;
  int64_t m_releasedUpTo = 0;
  int64_t m_lapses = 0;

  // Held while observers run, so a removal waits for them.
  std::mutex m_observerMutex;
  std::map<uint64_t, Observer> m_observers;
  uint64_t m_nextObserver = 1;
};

// Installs a clock for the length of a scope and puts the previous one back.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) : m_previous(InstallClock(&clock)) {}
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
  ~ScopedClock() { InstallClock(m_previous); }

 private:
  Clock* m_previous;
};

}  // namespace host
