#pragma once
// The progress bar that the setup thread starts and stops with messages and
// the main thread animates by itself; the platform's application object
// supplies it (it runs on its timer).

#include "setup/SetupMessage.h"

class ProgressAnimator {
 public:
  ProgressAnimator() = default;
  ProgressAnimator(const ProgressAnimator&) = delete;
  ProgressAnimator& operator=(const ProgressAnimator&) = delete;
  virtual ~ProgressAnimator() = default;

  virtual void AnimateFromMessage(const StartProgressRecord& record) = 0;
  virtual void Stop() = 0;
};
