/*
 * Forwards registration, removal and counting of power listeners to CallbackManager, with the kind
 * fixed by the method called: sleep, wake or power source. No state is kept here, so a listener
 * must be removed through the method of the same kind that added it.
 */
#include "platform/system/PowerManager.h"

namespace Ryx {

bool PowerManager::RegisterSleepCallback(ICallback* listener) {
  return CallbackManager::Register(listener, CallbackKind::SystemWillSleep);
}

bool PowerManager::RegisterWakeCallback(ICallback* listener) {
  return CallbackManager::Register(listener, CallbackKind::SystemHasWoken);
}

bool PowerManager::RegisterPowerStateCallback(ICallback* listener) {
  return CallbackManager::Register(listener, CallbackKind::PowerSourceChanged);
}

bool PowerManager::UnregisterSleepCallback(ICallback* listener) {
  return CallbackManager::Unregister(listener, CallbackKind::SystemWillSleep);
}

bool PowerManager::UnregisterWakeCallback(ICallback* listener) {
  return CallbackManager::Unregister(listener, CallbackKind::SystemHasWoken);
}

bool PowerManager::UnregisterPowerStateCallback(ICallback* listener) {
  return CallbackManager::Unregister(listener, CallbackKind::PowerSourceChanged);
}

bool PowerManager::UnregisterAll() {
  // Each result is stored before they are combined. Chaining the calls with && would stop at the
  // first false and leave the later kinds registered.
  const bool sleep = CallbackManager::UnregisterAll(CallbackKind::SystemWillSleep);
  const bool wake = CallbackManager::UnregisterAll(CallbackKind::SystemHasWoken);
  const bool power = CallbackManager::UnregisterAll(CallbackKind::PowerSourceChanged);
  return sleep && wake && power;
}

int PowerManager::GetListenerCount() {
  return CallbackManager::GetListenerCount(CallbackKind::SystemWillSleep) +
         CallbackManager::GetListenerCount(CallbackKind::SystemHasWoken) +
         CallbackManager::GetListenerCount(CallbackKind::PowerSourceChanged);
}

}  // namespace Ryx
