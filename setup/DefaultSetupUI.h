#pragma once
// The handler that Setup asks whenever the current step's handler does not
// handle an event or a message.

#include "setup/SetupUI.h"

class DefaultSetupUI : public SetupUI {
 public:
  explicit DefaultSetupUI(Setup* setup) : SetupUI(setup) {}

  // It serves the pages no step registers.
  void RegisterPages() override {}
};
