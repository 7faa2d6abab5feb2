/*
 * Implements the in-process locks: a thin layer over a recursive pthread mutex, and a semaphore
 * built from a count, a standard mutex that guards it and a condition variable for the waiters.
 * Signal raises the count and wakes one waiter; Wait blocks until the count is above 0 and takes
 * one.
 */
#include "platform/system/Mutex.h"

#include <condition_variable>
#include <mutex>
#include <new>

#include "port/clock/Clock.h"

namespace Ryx {

Mutex::Mutex() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }

int Mutex::Lock() { return pthread_mutex_lock(&m_mutex); }

int Mutex::Unlock() { return pthread_mutex_unlock(&m_mutex); }

struct Semaphore::State {
  std::mutex mutex;
  std::condition_variable available;
  int32_t count = 0;
  int32_t maximum = 1;
};

// A failed allocation leaves the state null instead of throwing; Signal and Wait then return
// Invalid.
Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount) : m_state(new (std::nothrow) State) {
  if (m_state == nullptr) return;
  m_state->maximum = maximumCount <= 0 ? 1 : maximumCount;
  // Needs the corrected maximum from the line above: with a maximum of 3, an initial 5 becomes 3
  // and -1 becomes 0.
  m_state->count = initialCount < 0 ? 0 : (initialCount > m_state->maximum ? m_state->maximum : initialCount);
}

Semaphore::~Semaphore() { delete m_state; }

bool Semaphore::IsNull() const { return m_state == nullptr; }

int Semaphore::Signal() {
  if (m_state == nullptr) return SemaphoreStatus::Invalid;
  {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    if (m_state->count >= m_state->maximum) return SemaphoreStatus::AtMaximum;
    ++m_state->count;
  }
  m_state->available.notify_one();
  return SemaphoreStatus::Success;
}

int Semaphore::Wait() {
  if (m_state == nullptr) return SemaphoreStatus::Invalid;
  std::unique_lock<std::mutex> guard(m_state->mutex);
  // The count is tested and lowered under the same guard, so two waiters cannot take the same
  // unit.
  host::WaitUntil(guard, m_state->available, host::kNoDeadline, [this] { return m_state->count > 0; });
  --m_state->count;
  return SemaphoreStatus::Success;
}

int Semaphore::Signal(int32_t count) {
  int status = SemaphoreStatus::Success;
  // A failure does not end the loop: from a count of 1 with a maximum of 2 and no waiters,
  // Signal(3) raises the count once and returns AtMaximum.
  for (int32_t i = 0; i < count; ++i) status = Signal();
  return status;
}

int Semaphore::Wait(int32_t count) {
  int status = SemaphoreStatus::Success;
  for (int32_t i = 0; i < count; ++i) status = Wait();
  return status;
}

int32_t Semaphore::Count() const {
  if (m_state == nullptr) return 0;
  std::lock_guard<std::mutex> guard(m_state->mutex);
  return m_state->count;
}

// Takes no lock because the maximum does not change after construction.
int32_t Semaphore::Maximum() const { return m_state == nullptr ? 0 : m_state->maximum; }

}  // namespace Ryx
