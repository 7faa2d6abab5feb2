#pragma once
// SEAM: what the Internet-connection step takes from the setup utilities it
// shares with the connect step and that do not stand yet (the wait for the
// router's WAN configuration, the WAN type of the usage metrics). Until they
// do, each call goes to a hook the embedding code installs; without one the
// wait counts as done and the metric is recorded nowhere.

#include <cstdint>
#include <functional>

class SetupThread;

namespace wan_seams {

struct Hooks {
  std::function<int32_t(SetupThread* thread)> waitForWan;           // a result code
  std::function<void(int wanType)> setWanTypeMetric;                // 1 DHCP, 2 PPPoE
};
// Set before the setup thread runs; empty hooks restore the defaults.
void SetHooks(Hooks hooks);

int32_t WaitUntilRouterFinishedConfiguringWan(SetupThread* thread);
void SetWanTypeMetric(int wanType);

}  // namespace wan_seams
