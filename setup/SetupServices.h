#pragma once
// What the setup object and the setup loop ask of the router operations, the
// error reports and the usage metrics. Everything runs on the setup thread
// except ReleaseDevice, which the application's exit calls (see there).

#include <cstdint>

#include "platform/core/String.h"

class SetupThread;
class ThreadInterface;

// Metrics keys and the event the setup loop uses.
namespace MetricsKey {
inline constexpr int SoftwareLcid = 6;      // "swlcid"
inline constexpr int ModelNumber = 7;       // "mn"
inline constexpr int SetupInstalled = 16;   // "swi"
inline constexpr int SetupTime = 17;        // "st"
}  // namespace MetricsKey
namespace MetricsEvent {
inline constexpr int Start = 0;
inline constexpr int Complete = 1;
inline constexpr int Exit = 2;
inline constexpr int Uninstall = 3;
}  // namespace MetricsEvent

class SetupServices {
 public:
  SetupServices() = default;
  SetupServices(const SetupServices&) = delete;
  SetupServices& operator=(const SetupServices&) = delete;
  virtual ~SetupServices() = default;

  // ---- Router operations
  // The thread whose counters the router operations' waits honour.
  virtual void SetThreadInterface(ThreadInterface* thread) = 0;
  // Removes the computer's profile of the router's factory network.
  virtual void DeleteDefaultNetworkProfile() = 0;
  // Factory reset of a router this run changed, then reconnection to it.
  virtual int32_t RevertRouterAndReconnect() = 0;
  // Factory reset of a router this run changed.
  virtual int32_t RevertRouter() = 0;
  // At exit, once no router request can follow: on the main thread, or on
  // the setup thread as its last act when it was still working.
  virtual void ReleaseDevice() = 0;
  virtual Ryx::String GetRouterModelNumber() = 0;

  // ---- Error reports
  virtual bool ZipErrorLogs(SetupThread* thread, int32_t code) = 0;
  virtual bool SendErrorLogs(SetupThread* thread) = 0;

  // ---- Usage metrics
  virtual void SetMetricsString(int key, const Ryx::String& value) = 0;
  virtual void SetMetricsNumber(int key, int value) = 0;
  virtual bool IsMetricsTrue(int key) = 0;
  virtual void RecordSetupError(const Ryx::String& errorName) = 0;
  virtual bool SendMetrics(int event) = 0;
};
