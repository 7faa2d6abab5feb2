#pragma once
// Registering listeners for the three power kinds of the callback manager.

#include "platform/system/CallbackManager.h"

namespace Ryx {

class PowerManager {
 public:
  // CallbackManager::Register / Unregister with the kind; false when the
  // manager is not initialised.
  static bool RegisterSleepCallback(ICallback* listener);
  static bool RegisterWakeCallback(ICallback* listener);
  static bool RegisterPowerStateCallback(ICallback* listener);
  static bool UnregisterSleepCallback(ICallback* listener);
  static bool UnregisterWakeCallback(ICallback* listener);
  static bool UnregisterPowerStateCallback(ICallback* listener);
  // True when all three kinds were emptied.
  static bool UnregisterAll();
  // The listeners of the three kinds together.
  static int GetListenerCount();
};

}  // namespace Ryx
