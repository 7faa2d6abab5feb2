#pragma once
// The setup thread: the one thread the system starts. Its body, DoSetup, runs
// the seven steps in order and drives the pages with numbered messages, each
// of which blocks the thread until the main thread resumes it. The main
// thread asks it to cancel or to go back by raising counters, which the
// thread polls; around work that must not be interrupted the thread raises
// its own uninterruptible counter. A counter above 0 means the request (or
// the section) is on.
//
// The platform supplies how a message reaches the main thread
// (PostToMainThread); the rest is here.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/String.h"
#include "platform/system/Mutex.h"
#include "setup/SetupMessage.h"
#include "setup/SetupServices.h"
#include "setup/SetupSteps.h"
#include "setup/ThreadInterface.h"

class SetupThread : public ThreadInterface, public std::enable_shared_from_this<SetupThread> {
 public:
  SetupThread(std::shared_ptr<SetupStepFactory> steps, std::shared_ptr<SetupServices> services);
  ~SetupThread() override;

  // ---- ThreadInterface
  bool IsCancelRequested() override;
  bool IsBackRequested() override;
  bool IsUninterruptible() override;
  // Measured on the monotonic clock, so a change of the wall clock does not
  // stretch it.
  void Sleep(int32_t milliseconds) override;

  // ---- Requests of the main thread, and the thread's own section counter
  // Lets go of the running thread: joins it when it has ended, else leaves it
  // running (never wakes it).
  virtual void Abandon();
  // Releases the thread waiting in NotifyForegroundThread; a resume before
  // the wait makes the next wait return at once.
  virtual void Resume();
  virtual void RequestCancel();
  virtual void RequestBack();
  // No Back request is left afterwards, however many there were.
  virtual void ClearBackRequest();
  virtual void SetUninterruptible(bool uninterruptible);
  // The router device goes only when no request of this thread can be using
  // it: at once when the thread has finished, else as the thread's last act.
  void ReleaseDeviceWhenFinished();
  // Hands the message to the main thread and waits until Resume: 0, or
  // 0x8000FFFF when it could not be handed over.
  virtual int32_t NotifyForegroundThread(SetupMessage message, void* data);
  template <class Record>
  int32_t Notify(Record& record) {
    return NotifyForegroundThread(Record::kId, &record);
  }

  void StartProgress(uint16_t fromPercent, uint16_t toPercent, uint16_t seconds, const Ryx::String& text);
  void StopProgress();

  // ---- The run's state (the setup thread's; the main thread's page handlers
  // read it only while the thread waits)
  Ryx::String updateFolder;
  bool routerAlreadyConfigured = false;
  bool routerSecured = false;
  // Clears the state before the run that follows a Back.
  void Reset();

  // ---- The loop
  int32_t RunSetupSteps();
  int32_t RunPrepareSetup();
  int32_t RunWiringInstructions();
  int32_t RunConnectToHotspot();
  int32_t RunValidateHotspotSettings();
  int32_t RunConfigureWan();
  int32_t RunConfigureLan();
  int32_t RunFinalizeSetup();

  SetupStepFactory& Steps() { return *m_steps; }
  SetupServices& Services() { return *m_services; }

  // ---- The thread
  // Starts the thread on DoSetup; false when it runs already or cannot start.
  bool Start();
  bool HasFinished();
  // Test view: waits up to the real-time bound for DoSetup to return.
  bool WaitUntilFinished(int64_t realMilliseconds);

  // When RecordSetupTime started the run, in whole seconds.
  int64_t setupStartSeconds = 0;

 protected:
  // Delivers the message to Setup::OnSetupThreadMessage on the main thread
  // without waiting for it; false when there is nobody to deliver it to.
  virtual bool PostToMainThread(SetupMessage message, void* data) = 0;

 private:
  // ActivateStep, the interruption check, then the step's worker.
  int32_t ActivateAndRun(SetupStep step, StepOutcome& outcome);
  void MarkFinished();

  std::shared_ptr<SetupStepFactory> m_steps;
  std::shared_ptr<SetupServices> m_services;
  std::atomic<int32_t> m_cancelCounter{0};
  std::atomic<int32_t> m_backCounter{0};
  std::atomic<int32_t> m_uninterruptibleCounter{0};
  Ryx::Semaphore m_semaphore{0, 1};

  std::mutex m_threadMutex;
  std::condition_variable m_finishedCondition;
  std::thread m_thread;
  bool m_started = false;
  bool m_finished = false;
  bool m_leftRunning = false;
  bool m_releaseDeviceAtEnd = false;
};

// The setup thread's body; its result is read by nobody.
int32_t DoSetup(SetupThread* thread);

// start: remembers the time; else stores the seconds since then as the
// setup-time metric and logs them.
void RecordSetupTime(SetupThread* thread, bool start);
