/*
 * Carries the two-way traffic between the setup thread and the main thread. The setup thread posts
 * a message and blocks on a semaphore until Resume signals it, while cancel and Back travel the
 * other way as atomic counters that it polls. The end of the thread is a separate matter:
 * m_threadMutex guards the finished, left-running and release flags, so Abandon,
 * ReleaseDeviceWhenFinished and MarkFinished agree on who acts last.
 */
#include "setup/SetupThread.h"

#include "app/ApplicationMain.h"
#include "port/clock/Clock.h"
#include "codes/SetupError.h"
#include "setup/SetupLog.h"

SetupThread::SetupThread(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services)
    : m_steps(std::move(steps)), m_services(std::move(services)) {
  Reset();
}

SetupThread::~SetupThread() {
  // Only the thread itself can end up here with the thread still attached
  // (its body holds the last reference); it is never joined from itself.
  if (m_thread.joinable()) m_thread.detach();
}

bool SetupThread::IsCancelRequested() { return m_cancelCounter.load() > 0; }
bool SetupThread::IsBackRequested() { return m_backCounter.load() > 0; }
bool SetupThread::IsUninterruptible() { return m_uninterruptibleCounter.load() > 0; }

void SetupThread::Sleep(int32_t milliseconds) { host::SleepMilliseconds(milliseconds); }

void SetupThread::Abandon() {
  std::lock_guard<std::mutex> lock(m_threadMutex);
  if (!m_thread.joinable()) return;
  // MarkFinished sets the flag under this same mutex, so seeing it here means that call has let go
  // of the lock and the join cannot block on it.
  if (m_finished) {
    m_thread.join();
    return;
  }
  // Still running, or waiting for a page that will never answer: left alone.
  m_thread.detach();
  // Remembered so that MarkFinished reports the end of exactly the threads reported here; a second
  // Abandon finds nothing joinable and does not report again.
  m_leftRunning = true;
  NoteThreadLeftRunning();
}

void SetupThread::Resume() { m_semaphore.Signal(); }
void SetupThread::RequestCancel() { m_cancelCounter.fetch_add(1); }
void SetupThread::RequestBack() { m_backCounter.fetch_add(1); }
void SetupThread::ClearBackRequest() { m_backCounter.store(0); }

void SetupThread::SetUninterruptible(bool uninterruptible) {
  if (uninterruptible)
    m_uninterruptibleCounter.fetch_add(1);
  else
    m_uninterruptibleCounter.fetch_sub(1);
}

int32_t SetupThread::NotifyForegroundThread(SetupMessage message, void* data) {
  if (!PostToMainThread(message, data)) return SetupError::E_UNEXPECTED;
  return m_semaphore.Wait() == Ryx::SemaphoreStatus::Success ? SetupError::S_OK : SetupError::E_UNEXPECTED;
}

void SetupThread::StartProgress(uint16_t fromPercent, uint16_t toPercent, uint16_t seconds, const Ryx::String& text) {
  // The record can live on this stack because Notify does not return until the main thread has
  // resumed this one, or the message was not delivered.
  StartProgressRecord record{fromPercent, toPercent, seconds, text};
  Notify(record);
}

void SetupThread::StopProgress() { NotifyForegroundThread(Message::StopProgress, nullptr); }

void SetupThread::Reset() {
  updateFolder = Ryx::String();
  routerAlreadyConfigured = false;
  routerSecured = false;
}

bool SetupThread::HasFinished() {
  std::lock_guard<std::mutex> lock(m_threadMutex);
  return m_finished;
}

bool SetupThread::WaitUntilFinished(int64_t realMilliseconds) {
  std::unique_lock<std::mutex> lock(m_threadMutex);
  return m_finishedCondition.wait_for(lock, std::chrono::milliseconds(realMilliseconds), [this] { return m_finished; });
}

void SetupThread::ReleaseDeviceWhenFinished() {
  std::lock_guard<std::mutex> lock(m_threadMutex);
  // The test and the flag share one lock with MarkFinished, so the release happens here or there,
  // neither missed nor doubled by a thread ending at this moment.
  if (m_finished)
    m_services->ReleaseDevice();
  else
    m_releaseDeviceAtEnd = true;
}

void SetupThread::MarkFinished() {
  std::lock_guard<std::mutex> lock(m_threadMutex);
  // Done before m_finished is set, so whoever sees the thread as finished also finds a release
  // asked for earlier completed.
  if (m_releaseDeviceAtEnd) m_services->ReleaseDevice();
  m_finished = true;
  if (m_leftRunning) NoteLeftThreadEnded();
  m_finishedCondition.notify_all();
}
