/*
 * Gives each step a fixed name through a switch without a default case, so compilers that warn
 * about unhandled enumerators can point out a step added without one.
 */
#include "setup/SetupSteps.h"

Ryx::String GetSetupStepName(SetupStep step) {
  switch (step) {
    case SetupStep::Prepare:
      return "PrepareSetupUI";
    case SetupStep::WiringInstructions:
      return "WiringInstructionsUI";
    case SetupStep::ConnectToHotspot:
      return "ConnectToHotspotUI";
    case SetupStep::ValidateHotspotSettings:
      return "ValidateHotspotSettings";
    case SetupStep::ConfigureWan:
      return "ConfigureWan";
    case SetupStep::ConfigureLan:
      return "ConfigureLan";
    case SetupStep::FinalizeSetup:
      return "FinalizeSetup";
  }
  // Only a value outside the enumerators gets here.
  return Ryx::String();
}
