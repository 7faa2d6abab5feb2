#pragma once
// The second step: how to cable and power the router. Before the overview
// page the computer's enabled PPP services are switched off and on, so that
// a dial-up or PPPoE connection does not stand between the computer and the
// new router. The detailed pages start with unplugging the cable from the
// computer or from the modem, depending on whether the computer has a wired
// address; they walk forward and back on the main thread alone, and Next on
// the overview or on the last detailed page lets the thread go on.

#include <cstdint>

#include "setup/SetupUI.h"

class SetupThread;

class WiringInstructionsUI : public SetupUI {
 public:
  explicit WiringInstructionsUI(Setup* setup) : SetupUI(setup) {}

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnBack() override;
  bool OnNext() override;
  bool OnButtonClicked(const Ryx::String& id) override;

 private:
  // Writes the answer into the waiting record (when it is the one this step
  // waits on) and resumes the thread.
  void Answer(int32_t kind);
};

class WiringInstructionsWorker {
 public:
  explicit WiringInstructionsWorker(SetupThread* thread) : m_thread(thread) {}
  int32_t Execute();

 private:
  SetupThread* m_thread;  // not owned
};

// Disables and enables again every enabled PPP service, through the daemon.
void DisconnectPppConnections();
