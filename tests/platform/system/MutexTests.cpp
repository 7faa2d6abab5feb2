/*
 * Runs a recursive mutex and a counting semaphore with real threads, checking the status codes
 * they return as well as when they block. To show that a thread is still waiting, a test sleeps 20
 * ms and then reads an atomic flag; to show that it got through, it joins the thread first. A slow
 * scheduler therefore cannot make a correct lock fail.
 */
#include "platform/system/Mutex.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace Ryx {
namespace {

TEST(MutexTest, HoldingThreadLocksAgainAndOthersWaitForTheLastUnlock) {
  Mutex mutex;
  ASSERT_EQ(mutex.Lock(), 0);
  ASSERT_EQ(mutex.Lock(), 0);  // recursive: no deadlock

  // Atomic because this thread reads it while the other may still be running.
  std::atomic<bool> taken{false};
  std::thread other([&] {
    mutex.Lock();
    taken = true;
    mutex.Unlock();
  });
  EXPECT_EQ(mutex.Unlock(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken) << "one unlock of two must keep the lock";
  EXPECT_EQ(mutex.Unlock(), 0);
  other.join();
  EXPECT_TRUE(taken);
}

// Not in the thread-sanitizer build, which reports this misuse by design; the
// other builds run it.
#if !defined(__SANITIZE_THREAD__)
TEST(MutexTest, UnlockByAThreadThatDoesNotHoldItIsRefused) {
  Mutex mutex;
  EXPECT_EQ(mutex.Unlock(), EPERM);
  mutex.Lock();
  int result = 0;
  // A plain int is enough for the result: join() orders the write before the read below.
  std::thread other([&] { result = mutex.Unlock(); });
  other.join();
  EXPECT_EQ(result, EPERM);
  EXPECT_EQ(mutex.Unlock(), 0);
}
#endif

TEST(MutexTest, GuardsASharedCounter) {
  Mutex mutex;
  int counter = 0;  // plain on purpose: only the mutex protects it
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        MutexLocker outer(mutex);
        // The second locker on the same thread relies on recursion; without it the thread would
        // wait for itself here.
        MutexLocker inner(mutex);
        ++counter;
      }
    });
  for (auto& thread : threads) thread.join();
  // 4 threads times 2000 rounds; a lost update would leave less.
  EXPECT_EQ(counter, 8000);
}

// The maximum is raised to at least 1 first, then the initial count is brought into 0..maximum:
// {-1, 0} becomes count 0 of 1, {5, 2} becomes 2 of 2.
struct SemaphoreCase {
  int32_t initial;
  int32_t maximum;
  int32_t expectedCount;
  int32_t expectedMaximum;
};

class SemaphoreLimits : public testing::TestWithParam<SemaphoreCase> {};

TEST_P(SemaphoreLimits, ClampsInitialAndMaximum) {
  const SemaphoreCase& c = GetParam();
  Semaphore semaphore(c.initial, c.maximum);
  EXPECT_FALSE(semaphore.IsNull());
  EXPECT_EQ(semaphore.Count(), c.expectedCount);
  EXPECT_EQ(semaphore.Maximum(), c.expectedMaximum);
}

INSTANTIATE_TEST_SUITE_P(Table, SemaphoreLimits,
                         testing::Values(SemaphoreCase{5, 2, 2, 2}, SemaphoreCase{-1, 0, 0, 1},
                                         SemaphoreCase{0, -7, 0, 1}, SemaphoreCase{3, 10, 3, 10},
                                         SemaphoreCase{1, 1, 1, 1}, SemaphoreCase{2, 1, 1, 1}),
                         [](const testing::TestParamInfo<SemaphoreCase>& info) {
                           // Test names may not contain a minus sign, so {-1, 0} is named
                           // InitialMinus1Maximum0.
                           const auto number = [](int32_t n) { return (n < 0 ? "Minus" : "") + std::to_string(n < 0 ? -n : n); };
                           return "Initial" + number(info.param.initial) + "Maximum" + number(info.param.maximum);
                         });

TEST(SemaphoreTest, SignalAtTheMaximumIsRefusedAndKeepsTheCount) {
  Semaphore semaphore(1, 2);
  EXPECT_EQ(semaphore.Signal(), 0);
  EXPECT_EQ(semaphore.Signal(), SemaphoreStatus::AtMaximum);
  EXPECT_LT(SemaphoreStatus::AtMaximum, 0);
  EXPECT_EQ(semaphore.Count(), 2);

  // A signal too large for the room left still fills the semaphore: 0 + 5 stops at 2 and reports
  // AtMaximum.
  Semaphore partly(0, 2);
  EXPECT_EQ(partly.Signal(5), SemaphoreStatus::AtMaximum);
  EXPECT_EQ(partly.Count(), 2);
}

TEST(SemaphoreTest, CountsOfZeroOrLessDoNothing) {
  Semaphore semaphore(1, 3);
  EXPECT_EQ(semaphore.Signal(0), 0);
  EXPECT_EQ(semaphore.Wait(-3), 0);  // would block forever if it waited
  EXPECT_EQ(semaphore.Signal(-1), 0);
  EXPECT_EQ(semaphore.Count(), 1);
}

TEST(SemaphoreTest, WaitBlocksUntilSignalled) {
  Semaphore semaphore(0, 5);
  std::atomic<int> woken{0};
  std::thread waiter([&] {
    EXPECT_EQ(semaphore.Wait(3), 0);
    woken = 1;
  });
  EXPECT_EQ(semaphore.Signal(2), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(woken, 0) << "two signals must not satisfy three waits";
  EXPECT_EQ(semaphore.Signal(), 0);
  waiter.join();
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(semaphore.Count(), 0);
}

TEST(SemaphoreTest, HandsOverBetweenThreadsWithoutLosingSignals) {
  // The maximum lies far above the 1500 signals sent, so none is refused. The consumer waits for
  // exactly 3 * 500, which means a lost signal shows as a hang in its join, and a surplus one as a
  // count above 0.
  Semaphore items(0, 1000000);
  constexpr int kPerProducer = 500;
  std::vector<std::thread> producers;
  for (int p = 0; p < 3; ++p)
    producers.emplace_back([&] {
      for (int i = 0; i < kPerProducer; ++i) items.Signal();
    });
  std::thread consumer([&] { EXPECT_EQ(items.Wait(3 * kPerProducer), 0); });
  for (auto& producer : producers) producer.join();
  consumer.join();
  EXPECT_EQ(items.Count(), 0);
}

}  // namespace
}  // namespace Ryx
