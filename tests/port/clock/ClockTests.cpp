// The clock seam: the real clock, installing a clock, and the virtual clock that
// runs minutes of sleeping and waiting in milliseconds.

#include "port/clock/Clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int64_t RealMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TEST(RealClock, NowIsSecondsSince2001) {
  const double unixNow = static_cast<double>(::time(nullptr));
  const double now = host::RealClock().Now();
  EXPECT_NEAR(now, unixNow - 978307200.0, 5.0);
  EXPECT_GT(now, 700000000.0);  // after 2023
}

TEST(RealClock, SleepWaitsAtLeastItsLength) {
  host::Clock& clock = host::RealClock();
  const int64_t before = clock.MonotonicMilliseconds();
  clock.SleepMilliseconds(30);
  const int64_t after = clock.MonotonicMilliseconds();
  EXPECT_GE(after - before, 30);
  clock.SleepMilliseconds(0);
  clock.SleepMilliseconds(-5);
}

TEST(RealClock, RealTimeoutCountsDownToTheDeadline) {
  host::Clock& clock = host::RealClock();
  const int64_t now = clock.MonotonicMilliseconds();
  EXPECT_EQ(clock.RealTimeoutMilliseconds(now - 1), 0);
  const int64_t timeout = clock.RealTimeoutMilliseconds(now + 500);
  EXPECT_GT(timeout, 400);
  EXPECT_LE(timeout, 500);
  EXPECT_EQ(clock.RealTimeoutMilliseconds(host::kNoDeadline), int64_t{1} << 30);
  EXPECT_EQ(clock.RealTimeoutMilliseconds(now + (int64_t{1} << 40)), int64_t{1} << 30);
}

TEST(RealClock, TimedWaitEndsAtTheDeadline) {
  std::mutex mutex;
  std::condition_variable condition;
  std::unique_lock<std::mutex> lock(mutex);
  const int64_t start = host::MonotonicMilliseconds();
  EXPECT_FALSE(host::WaitUntil(lock, condition, host::DeadlineAfter(40), [] { return false; }));
  EXPECT_GE(host::MonotonicMilliseconds() - start, 40);
  EXPECT_TRUE(lock.owns_lock());
}

TEST(ClockHook, InstallAndRestore) {
  EXPECT_EQ(&host::CurrentClock(), &host::RealClock());
  host::VirtualClock virtualClock(100.0);
  {
    host::ScopedClock scoped(virtualClock);
    EXPECT_EQ(&host::CurrentClock(), &virtualClock);
    EXPECT_EQ(host::Now(), 100.0);
    host::VirtualClock inner(5.0);
    host::Clock* previous = host::InstallClock(&inner);
    EXPECT_EQ(previous, &virtualClock);
    EXPECT_EQ(host::Now(), 5.0);
    EXPECT_EQ(host::InstallClock(previous), &inner);
  }
  EXPECT_EQ(&host::CurrentClock(), &host::RealClock());
  // Null means the real clock, and the real clock is what "previous" reports.
  EXPECT_EQ(host::InstallClock(nullptr), &host::RealClock());
}

TEST(VirtualClock, SleepingMovesTimeAtOnce) {
  host::VirtualClock clock(300000000.25);
  host::ScopedClock scoped(clock);
  EXPECT_EQ(host::MonotonicMilliseconds(), 0);
  const int64_t realStart = RealMilliseconds();
  host::SleepMilliseconds(10 * 60 * 1000);  // ten minutes
  // Real time is the point here: a real sleep would take 600 s, a virtual one
  // no more than a yield, seconds even on a loaded machine.
  EXPECT_LT(RealMilliseconds() - realStart, 60000);
  for (int i = 0; i < 1000; ++i) host::SleepMilliseconds(1);
  EXPECT_EQ(host::MonotonicMilliseconds(), 601000);
  EXPECT_DOUBLE_EQ(host::Now(), 300000000.25 + 601.0);
  EXPECT_EQ(clock.SleptMilliseconds(), 601000);
  host::SleepMilliseconds(0);
  host::SleepMilliseconds(-10);
  EXPECT_EQ(host::MonotonicMilliseconds(), 601000);
}

TEST(VirtualClock, AdvanceAndSetNow) {
  host::VirtualClock clock;
  EXPECT_EQ(clock.Now(), 0.0);
  clock.Advance(1500);
  EXPECT_EQ(clock.Now(), 1.5);
  EXPECT_EQ(clock.MonotonicMilliseconds(), 1500);
  EXPECT_EQ(clock.SleptMilliseconds(), 0);  // the test advanced, nobody slept
  // A changed wall clock leaves the monotonic count alone.
  clock.SetNow(-100.0);
  EXPECT_EQ(clock.Now(), -100.0);
  EXPECT_EQ(clock.MonotonicMilliseconds(), 1500);
  clock.Advance(250);
  EXPECT_EQ(clock.Now(), -99.75);
  clock.Advance(-1000);
  EXPECT_EQ(clock.MonotonicMilliseconds(), 1750);
}

TEST(VirtualClock, DeadlinesSaturate) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  clock.Advance(10);
  EXPECT_EQ(host::DeadlineAfter(5), 15);
  EXPECT_EQ(host::DeadlineAfter(INT64_MAX), host::kNoDeadline);
  EXPECT_EQ(host::DeadlineAfter(-20), -10);
  EXPECT_EQ(clock.RealTimeoutMilliseconds(10), 0);
  EXPECT_GT(clock.RealTimeoutMilliseconds(11), 0);
  EXPECT_GT(clock.RealTimeoutMilliseconds(host::kNoDeadline), 0);
}

// A five-minute timed wait on one thread ends when another thread's sleeps carry
// the clock past its deadline, in far less real time.
TEST(VirtualClock, TimedWaitEndsWhenASleeperPassesTheDeadline) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  std::mutex mutex;
  std::condition_variable condition;
  std::atomic<bool> waiting{false};
  bool result = true;
  int64_t endedAt = -1;
  const int64_t realStart = RealMilliseconds();

  std::thread waiter([&] {
    std::unique_lock<std::mutex> lock(mutex);
    const int64_t deadline = host::DeadlineAfter(5 * 60 * 1000);
    waiting = true;
    result = host::WaitUntil(lock, condition, deadline, [] { return false; });
    endedAt = host::MonotonicMilliseconds();
  });
  while (!waiting) std::this_thread::yield();
  for (int i = 0; i < 300; ++i) host::SleepMilliseconds(1000);  // the "setup thread"
  waiter.join();

  EXPECT_FALSE(result);
  EXPECT_GE(endedAt, 5 * 60 * 1000);
  // Real time is the point here: a real wait would take 300 s; 300 virtual
  // sleeps take one yield each, seconds at most on a loaded machine.
  EXPECT_LT(RealMilliseconds() - realStart, 60000);
}

TEST(VirtualClock, TimedWaitEndsWhenTheConditionHolds) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  std::mutex mutex;
  std::condition_variable condition;
  bool ready = false;
  bool result = false;

  std::thread waiter([&] {
    std::unique_lock<std::mutex> lock(mutex);
    result = host::WaitUntil(lock, condition, host::DeadlineAfter(60000), [&] { return ready; });
  });
  {
    std::lock_guard<std::mutex> guard(mutex);
    ready = true;
  }
  condition.notify_all();
  waiter.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(host::MonotonicMilliseconds(), 0);  // nobody moved the time
}

TEST(VirtualClock, WaitWithAPassedDeadlineAnswersAtOnce) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  std::mutex mutex;
  std::condition_variable condition;
  std::unique_lock<std::mutex> lock(mutex);
  clock.Advance(100);
  EXPECT_FALSE(host::WaitUntil(lock, condition, 100, [] { return false; }));
  EXPECT_TRUE(host::WaitUntil(lock, condition, 50, [] { return true; }));
}

TEST(VirtualClock, ConcurrentSleepersAddUp) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  std::vector<std::thread> sleepers;
  for (int t = 0; t < 4; ++t)
    sleepers.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        host::SleepMilliseconds(2);
        (void)host::Now();
      }
    });
  for (std::thread& sleeper : sleepers) sleeper.join();
  EXPECT_EQ(clock.MonotonicMilliseconds(), 4 * 500 * 2);
  EXPECT_EQ(clock.SleptMilliseconds(), 4 * 500 * 2);
}

TEST(VirtualClock, ObserversSeeEveryMoveBeforeItReturns) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  std::vector<int64_t> seen;
  const uint64_t id = clock.AddObserver([&seen](int64_t monotonic) { seen.push_back(monotonic); });
  clock.Advance(250);
  EXPECT_EQ(seen, (std::vector<int64_t>{250}));
  host::SleepMilliseconds(3000);
  EXPECT_EQ(seen, (std::vector<int64_t>{250, 3250}));
  // Moves of nothing are not moves.
  clock.Advance(0);
  host::SleepMilliseconds(0);
  clock.SetNow(5.0);
  EXPECT_EQ(seen.size(), 2u);
  clock.RemoveObserver(id);
  clock.Advance(10);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(VirtualClock, RemovingAnObserverWaitsForItsCall) {
  host::VirtualClock clock;
  std::mutex mutex;
  std::condition_variable condition;
  bool inside = false, release = false;
  std::atomic<bool> finished{false};
  const uint64_t id = clock.AddObserver([&](int64_t) {
    std::unique_lock<std::mutex> lock(mutex);
    inside = true;
    condition.notify_all();
    condition.wait(lock, [&] { return release; });
    finished = true;
  });
  std::thread mover([&] { clock.Advance(1); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [&] { return inside; });
  }
  std::thread remover([&] {
    clock.RemoveObserver(id);
    // The call in progress ended before the removal returned.
    EXPECT_TRUE(finished);
  });
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  condition.notify_all();
  mover.join();
  remover.join();
}

// ---- Paced sleeps: the pacing thread moves the time in pieces and lets the
// sleepers go on once it has acted at each time.

// Turns the pacing "loop" until `done`: each turn moves the time by a piece,
// notes the time it acted at and whether the sleeper had already gone on,
// then releases.
struct PacingLoop {
  host::VirtualClock& clock;
  std::vector<int64_t> times;

  void TurnUntil(const std::atomic<bool>& done, const std::function<void(int64_t)>& atTurn = nullptr) {
    while (!done) {
      const int64_t now = clock.Pace(100);
      if (times.empty() || times.back() != now) {
        times.push_back(now);
        if (atTurn) atTurn(now);
      }
      clock.Release();
      std::this_thread::yield();
    }
  }
};

TEST(VirtualClock, APacedSleepMovesInPiecesAndEndsOnlyWhenReleased) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  clock.StartPacing();
  std::atomic<bool> done{false};
  int64_t endedAt = -1;
  std::thread sleeper([&] {
    host::SleepMilliseconds(250);
    endedAt = host::MonotonicMilliseconds();
    done = true;
  });
  // Asleep before the time moves, so it started at 0.
  while (clock.SleptMilliseconds() != 250) std::this_thread::yield();
  EXPECT_EQ(clock.MonotonicMilliseconds(), 0);
  PacingLoop loop{clock, {}};
  // At each time the sleeper is still asleep when the pacing thread acts:
  // it goes on only after the release at its end.
  loop.TurnUntil(done, [&](int64_t now) { EXPECT_FALSE(done) << now; });
  sleeper.join();
  // The last piece stops at the sleeper's end, not a whole piece later.
  EXPECT_EQ(loop.times, (std::vector<int64_t>{100, 200, 250}));
  EXPECT_EQ(endedAt, 250);
  EXPECT_EQ(clock.SleptMilliseconds(), 250);
  // With nobody asleep the time stays.
  EXPECT_EQ(clock.Pace(100), 250);
  EXPECT_EQ(clock.PacingLapses(), 0);
  clock.StopPacing();
}

TEST(VirtualClock, PacingStopsAtTheNearestSleepersEnd) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  clock.StartPacing();
  std::atomic<bool> done{false};
  std::atomic<bool> shortDone{false};
  std::thread shortSleeper([&] {
    host::SleepMilliseconds(130);
    shortDone = true;
  });
  std::thread longSleeper([] { host::SleepMilliseconds(300); });
  // Both asleep before the time moves, so both started at 0.
  while (clock.SleptMilliseconds() != 430) std::this_thread::yield();
  std::thread joiner([&] {
    shortSleeper.join();
    longSleeper.join();
    done = true;
  });
  PacingLoop loop{clock, {}};
  // The short sleeper is still asleep when the loop acts at 100 and 130.
  loop.TurnUntil(done, [&](int64_t now) {
    if (now <= 130) {
      EXPECT_FALSE(shortDone) << now;
    }
  });
  joiner.join();
  EXPECT_EQ(loop.times, (std::vector<int64_t>{100, 130, 230, 300}));
  clock.StopPacing();
}

TEST(VirtualClock, ThePacingThreadsOwnSleepsAreNotPaced) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  clock.StartPacing();
  host::SleepMilliseconds(5000);
  clock.Advance(20);
  EXPECT_EQ(clock.MonotonicMilliseconds(), 5020);
  clock.StopPacing();
}

TEST(VirtualClock, StoppingPacingLetsAWaitingSleeperEndOnItsOwnTime) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  clock.StartPacing();
  std::vector<int64_t> seen;
  std::mutex seenMutex;
  const uint64_t id = clock.AddObserver([&](int64_t monotonic) {
    std::lock_guard<std::mutex> guard(seenMutex);
    seen.push_back(monotonic);
  });
  int64_t endedAt = -1;
  std::thread sleeper([&] {
    host::SleepMilliseconds(1000);
    endedAt = host::MonotonicMilliseconds();
  });
  while (clock.SleptMilliseconds() != 1000) std::this_thread::yield();
  EXPECT_EQ(clock.Pace(300), 300);
  clock.StopPacing();
  sleeper.join();
  EXPECT_EQ(endedAt, 1000);
  EXPECT_EQ(clock.PacingLapses(), 0);
  clock.RemoveObserver(id);
  EXPECT_EQ(seen, (std::vector<int64_t>{300, 1000}));
  // Unpaced again: a sleep moves the time at once.
  host::SleepMilliseconds(50);
  EXPECT_EQ(clock.MonotonicMilliseconds(), 1050);
}

// A pacing thread that never turns does not hang its sleepers: each goes on
// after its patience (real time is the point here), counted as a lapse.
TEST(VirtualClock, ASleeperLeftWaitingGoesOnAfterItsPatienceAsALapse) {
  host::VirtualClock clock;
  host::ScopedClock scoped(clock);
  clock.StartPacing(std::chrono::milliseconds(20));
  int64_t endedAt = -1;
  std::thread sleeper([&] {
    host::SleepMilliseconds(400);
    endedAt = host::MonotonicMilliseconds();
  });
  sleeper.join();
  EXPECT_EQ(endedAt, 400);
  EXPECT_EQ(clock.PacingLapses(), 1);
  clock.StopPacing();
}

}  // namespace
