/*
 * Turns the thread's request counters into result codes, for a single check and for a pause cut
 * into short sleeps so that a request is noticed soon.
 */
#include "setup/ThreadInterface.h"

#include "codes/SetupError.h"
#include "setup/SetupLog.h"

int32_t ThreadInterface::CheckInterruption() {
  if (IsUninterruptible()) return SetupError::S_OK;
  if (IsCancelRequested()) {
    SetupLog().Write(Ryx::LogLevel::Info, "User cancelled. Exiting setup thread...");
    return SetupError::S_E_OPERATION_CANCELLED_BY_USER;
  }
  if (IsBackRequested()) {
    SetupLog().Write(Ryx::LogLevel::Info, "User clicked Back. Restarting setup...");
    return SetupError::S_E_USER_CLICKED_BACK;
  }
  return SetupError::S_OK;
}

int32_t ThreadInterface::Pause(int steps) {
  for (int i = 0; i < steps; ++i) {
    Sleep(kPauseStepMilliseconds);
    // In Pause(5) a cancel raised during the second sleep returns after about 400 ms instead of
    // 1000.
    if (const int32_t code = CheckInterruption(); code != SetupError::S_OK) return code;
  }
  return SetupError::S_OK;
}
