/*
 * Polls the router while it configures its WAN, and brings the computer back to it if it gets
 * lost. Each pass reads the WAN status, looks for an interruption, rediscovers the router and
 * compares its serial number with the one known at the start. The outer function runs this wait
 * and answers most failures with a pause and a reconnection. All results live in the shared
 * RouterOperations object, which Discover refreshes.
 */
#include "setup/WanConfigurationWait.h"

#include "codes/SetupError.h"
#include "platform/core/DateTime.h"
#include "setup/Metrics.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/ThreadInterface.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

constexpr int64_t kWaitMilliseconds = 10000;
// 15 steps of 200 ms, so three seconds between passes.
constexpr int kPassPauseSteps = 15;
constexpr int kReconnectPauseSteps = 50;
constexpr int kWanConnecting = 3;
constexpr int kWanTypePppoe = 1;

RouterOperations& Operations(RouterOperations* router) {
  return router != nullptr ? *router : RouterOperations::Instance();
}

int32_t Check(ThreadInterface* thread) { return thread != nullptr ? thread->CheckInterruption() : S_OK; }

int32_t Pause(ThreadInterface* thread, RouterOperations& router, int steps) {
  if (thread != nullptr) return thread->Pause(steps);
  // Without a thread there is nobody to ask about cancel or Back, so this pause runs its full
  // length and succeeds.
  for (int i = 0; i < steps; ++i) router.SleepBetweenAttempts(ThreadInterface::kPauseStepMilliseconds);
  return S_OK;
}

int64_t NowMilliseconds() { return static_cast<int64_t>(Ryx::DateTime::Now().Seconds() * 1000.0); }

}  // namespace

int32_t EnsureHotspotFinishedConfiguringWAN(ThreadInterface* thread, RouterOperations* routerOrNull) {
  RouterOperations& router = Operations(routerOrNull);
  SetupLog().Write(Info, "EnsureHotspotFinishedConfiguringWAN: allowing for automatic subnet change");
  // Copied before the first Discover, which can replace the serial number in the router object.
  const Ryx::String expected = router.serialNumber;
  const int64_t start = NowMilliseconds();
  int32_t result = S_OK;
  // Time is tested only between passes, so a pass begun at 9.9 seconds still finishes, with its
  // three-second pause, and the wait ends near 13.
  while (NowMilliseconds() - start < kWaitMilliseconds) {
    bool detecting = false;
    int wanStatus = -1;
    int detectedType = -1;
    // A failed status request ends the wait at once, whereas a failed rediscovery below is retried
    // until the time is up.
    if (const int32_t status = router.GetWanStatus(detecting, wanStatus, detectedType); Failed(status)) return status;
    if (const int32_t interrupted = Check(thread); interrupted != S_OK) return interrupted;
    result = router.Discover();
    // A failed rediscovery costs the pass, with its pause: the next pass
    // never follows at once on a router that answers quickly.
    if (Failed(result)) {
      if (const int32_t paused = Pause(thread, router, kPassPauseSteps); paused != S_OK) return paused;
      continue;
    }
    if (router.serialNumber.IsEmpty()) break;
    if (router.serialNumber != expected) {
      result = S_E_WRONG_SERIAL_NUMBER;
      break;
    }
    if (wanStatus == RouterOperations::kWanStatusConnected || (wanStatus == kWanConnecting && detectedType == kWanTypePppoe)) break;
    if (const int32_t paused = Pause(thread, router, kPassPauseSteps); paused != S_OK) return paused;
  }
  // When time runs out, the last rediscovery decides: if it succeeded, the wait succeeds even
  // though the WAN is not connected yet.
  if (Failed(result)) return result;
  Metrics& metrics = Metrics::Instance();
  metrics.SetString(MetricsId::NetworkId, router.serialNumber);
  metrics.SetString(MetricsId::SerialNumber, router.serialNumber);
  metrics.SetString(MetricsId::FirmwareVersion, router.firmwareVersion);
  return result;
}

int32_t WaitUntilCorvanFinishedConfiguringWAN(ThreadInterface* thread, RouterOperations* routerOrNull) {
  RouterOperations& router = Operations(routerOrNull);
  if (!router.deviceInfoValid || !router.adminPasswordWorks) return S_OK;
  const int32_t result = EnsureHotspotFinishedConfiguringWAN(thread, &router);
  if (!Failed(result) || result == S_E_OMRARESULT_UNAUTHORIZED) return result;
  SetupLog().Write(Error, "WaitUntilCorvanFinishedConfiguringWAN: Failed with %1. Hotspot IP Address may have changed.",
                   GetSetupErrorName(result));
  // A cancel or Back still pending on the thread ends this pause after its first 200 ms, before
  // any reconnection is tried.
  if (const int32_t paused = Pause(thread, router, kReconnectPauseSteps); paused != S_OK) return paused;
  return router.ReconnectToHotspotAfterReboot(router.routerSsid, router.routerWirelessKey, false);
}
