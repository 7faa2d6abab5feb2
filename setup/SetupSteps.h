#pragma once
// The seven steps of the setup, in their order, and what the setup object and
// the setup loop need of each: its page handler on the main thread and its
// worker on the setup thread. A factory makes both, so that the loop stays
// the same whichever workers run in it.

#include <cstdint>
#include <memory>

#include "platform/core/String.h"

class Setup;
class SetupThread;
class SetupUI;

enum class SetupStep {
  Prepare,
  WiringInstructions,
  ConnectToHotspot,
  ValidateHotspotSettings,
  ConfigureWan,
  ConfigureLan,
  FinalizeSetup,
};

inline constexpr SetupStep kSetupSteps[] = {
    SetupStep::Prepare,      SetupStep::WiringInstructions, SetupStep::ConnectToHotspot,
    SetupStep::ValidateHotspotSettings, SetupStep::ConfigureWan, SetupStep::ConfigureLan,
    SetupStep::FinalizeSetup,
};

// The step's name: the key of its handler and what ActivateStep carries
// ("PrepareSetupUI", "WiringInstructionsUI", "ConnectToHotspotUI",
// "ValidateHotspotSettings", "ConfigureWan", "ConfigureLan", "FinalizeSetup").
Ryx::String GetSetupStepName(SetupStep step);

// What a worker's Execute gave: its result, and what the loop takes over
// from the prepare and validate workers.
struct StepOutcome {
  int32_t result = 0;
  Ryx::String updateFolder;              // prepare
  bool routerAlreadyConfigured = false;  // validate
  bool routerSecured = false;            // validate
};

class SetupStepFactory {
 public:
  SetupStepFactory() = default;
  SetupStepFactory(const SetupStepFactory&) = delete;
  SetupStepFactory& operator=(const SetupStepFactory&) = delete;
  virtual ~SetupStepFactory() = default;

  // The step's page handler for the setup object; null when the step has none.
  virtual std::unique_ptr<SetupUI> CreateHandler(SetupStep step, Setup* setup) = 0;
  // Makes the step's worker for the thread, runs its Execute and destroys it
  // (on the setup thread).
  virtual StepOutcome RunWorker(SetupStep step, SetupThread* thread) = 0;
};
