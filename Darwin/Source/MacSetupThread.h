#pragma once
// The setup thread of the application: its messages go to the main thread
// through the application object's callback object, posted in the common
// run-loop modes so that they arrive while a sheet runs its modal loop.

#include "setup/SetupThread.h"

class MacSetupThread : public SetupThread {
 public:
  using SetupThread::SetupThread;

 protected:
  // False (the message fails with E_UNEXPECTED) without an application
  // object or its callback object.
  bool PostToMainThread(SetupMessage message, void* data) override;
};
