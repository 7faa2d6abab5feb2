/*
 * Passes each call on to the hook installed last, or does nothing when that hook is empty.
 */
#include "setup/WanSetupSeams.h"

#include <mutex>

namespace wan_seams {

namespace {
std::mutex g_mutex;
Hooks g_hooks;

// Returns a copy, so a hook runs with the mutex released and may itself call SetHooks.
Hooks Current() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_hooks;
}
}  // namespace

void SetHooks(Hooks hooks) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hooks = std::move(hooks);
}

int32_t WaitUntilRouterFinishedConfiguringWan(SetupThread* thread) {
  const Hooks hooks = Current();
  return hooks.waitForWan ? hooks.waitForWan(thread) : 0;
}

void SetWanTypeMetric(int wanType) {
  const Hooks hooks = Current();
  if (hooks.setWanTypeMetric) hooks.setWanTypeMetric(wanType);
}

}  // namespace wan_seams
