#pragma once
// The handler that Setup asks whenever the current step's handler does not
// handle an event or a message. It serves the pages that belong to no step
// (error, cancelling, unsupported system, administrator required, licence),
// the buttons and links of every page, Back and Close on every step page,
// and the messages that are about no one step: activating a step, showing a
// page, setup failed, setup finished and the progress bar. It holds no state.

#include "setup/SetupUI.h"

class DefaultSetupUI : public SetupUI {
 public:
  explicit DefaultSetupUI(Setup* setup) : SetupUI(setup) {}

  // It registers nothing: the pages no step registers are its own.
  void RegisterPages() override {}
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnBack() override;
  bool OnNext() override;
  bool OnClose(bool* accept) override;
  bool OnButtonClicked(const Ryx::String& id) override;
  bool OnCheckBoxChecked(const Ryx::String& id, bool checked) override;

 private:
  void OnSetupFinished(const SetupFinishedRecord& record);
};
