#pragma once
// In-process locks: a recursive mutex that guards the library's shared tables,
// and a counting semaphore.

#include <pthread.h>

#include <cstdint>

namespace Ryx {

// Recursive: the holding thread may lock again and must unlock as often.
// Lock and unlock in pairs on every way out of the guarded code.
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // The POSIX result (0 on success).
  int Lock();
  int Unlock();

 private:
  pthread_mutex_t m_mutex;
};

// Locks a Ryx::Mutex for one scope.
class MutexLocker {
 public:
  explicit MutexLocker(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~MutexLocker() { m_mutex.Unlock(); }
  MutexLocker(const MutexLocker&) = delete;
  MutexLocker& operator=(const MutexLocker&) = delete;

 private:
  Mutex& m_mutex;
};

// Status codes of Ryx::Semaphore.
namespace SemaphoreStatus {
inline constexpr int Success = 0;
inline constexpr int AtMaximum = -1;  // Signal found the count at its maximum
inline constexpr int Invalid = -2;    // null semaphore
}  // namespace SemaphoreStatus

// Counting semaphore capped at its maximum; waits have no timeout.
class Semaphore {
 public:
  // A maximum of 0 or less becomes 1; the initial count is clamped to 0..maximum.
  Semaphore(int32_t initialCount, int32_t maximumCount);
  virtual ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  bool IsNull() const;

  // One signal; AtMaximum when the count is already at its maximum.
  int Signal();
  // Waits until the count is above 0, then takes one.
  int Wait();
  // count signals or waits; 0 or less does nothing. The status of the last
  // operation done (Success when none was done).
  int Signal(int32_t count);
  int Wait(int32_t count);

  // Test view: the current count.
  int32_t Count() const;
  int32_t Maximum() const;

 private:
  struct State;
  State* m_state = nullptr;
};

}  // namespace Ryx
