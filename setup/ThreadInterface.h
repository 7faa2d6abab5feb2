#pragma once
// What every wait of the engine needs of the thread it runs on, and the one
// polling convention over it: the setup loop, its steps and the router
// operations all check for cancel and Back, and pause, through these.

#include <cstdint>

class ThreadInterface {
 public:
  // A pause is this many milliseconds per step, each followed by the check.
  static constexpr int32_t kPauseStepMilliseconds = 200;

  ThreadInterface() = default;
  ThreadInterface(const ThreadInterface&) = delete;
  ThreadInterface& operator=(const ThreadInterface&) = delete;
  virtual ~ThreadInterface() = default;

  virtual bool IsCancelRequested() = 0;
  virtual bool IsBackRequested() = 0;
  // Inside an uninterruptible section: cancel and Back wait until it ends.
  virtual bool IsUninterruptible() = 0;
  virtual void Sleep(int32_t milliseconds) = 0;

  // Outside an uninterruptible section: S_E_OPERATION_CANCELLED_BY_USER when
  // cancel was asked for, else S_E_USER_CLICKED_BACK for Back (each logged),
  // else 0.
  int32_t CheckInterruption();
  // steps sleeps of 200 ms, each followed by the interruption check, which
  // ends the pause with its code.
  int32_t Pause(int steps);
};
