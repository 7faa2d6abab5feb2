#pragma once
// The main-thread end of the setup thread: it delivers the thread's messages
// to the application object, ticks the progress animator while the setup
// works, and swallows toolkit assertion failures (on every thread, as the
// process's assertion handler).

#include <atomic>

#include "port/appkit/AssertionHandler.h"
#include "setup/SetupMessage.h"

class MacSetup;

class MacSetupCallbackObject : public ns::AssertionHandler {
 public:
  explicit MacSetupCallbackObject(MacSetup* setup) : m_setup(setup) {}

  void handleFailure(const char*, const char*, int, const Ryx::String&) override {}
  void handleFailureInFunction(const char*, const char*, int, const Ryx::String&) override {}

  // Main thread.
  void OnNotifyForegroundThread(SetupMessage message, void* data);
  void TimerCallback();
  // The application object is going: later deliveries do nothing.
  void Detach() { m_setup.store(nullptr); }

 private:
  std::atomic<MacSetup*> m_setup;
};
