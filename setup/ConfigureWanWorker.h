#pragma once
// The Internet-connection step on the setup thread: makes sure the router's
// WAN cable is in, finds out how the router reaches the Internet, configures
// that (DHCP with the computer's wired MAC address cloned, or PPPoE with the
// user's credentials) and confirms that the computer reaches the Internet
// through the router. A page is shown only when something is missing.
//
// Each operation returns a result code and is named as it logs.

#include <cstdint>

#include "platform/core/String.h"
#include "setup/RouterOperations.h"

class SetupThread;

class ConfigureWanWorker {
 public:
  // WAN connection types of RouterOperations::GetWanConnectionType.
  static constexpr int32_t kWanDhcp = 0;
  static constexpr int32_t kWanPpp = 1;
  static constexpr int32_t kWanDetecting = 4;

  // Neither is owned; the router operations are the process-wide object
  // unless a test gives its own.
  explicit ConfigureWanWorker(SetupThread* thread, RouterOperations& router = RouterOperations::Instance())
      : m_thread(thread), m_router(router) {}
  ConfigureWanWorker(const ConfigureWanWorker&) = delete;
  ConfigureWanWorker& operator=(const ConfigureWanWorker&) = delete;

  int32_t Execute();

  int32_t EnsureWanCableConnectedAllowUserRetry();
  int32_t ConfigureWanConnection();
  int32_t PollForWanConnectionType(int32_t& type);
  int32_t CloneMacAddress();
  int32_t CheckDhcpInternetConnectionAllowUserRetry();
  int32_t ConfigurePppDeviceAllowUserRetry();
  int32_t GetUserPppCredentials(bool firstAttempt, Ryx::String& username, Ryx::String& password);
  // 0 with a WAN address, 1 when none came within 90 seconds.
  int32_t PollForWanIP();

  int32_t CheckWanCable();
  int32_t WaitForRouterWanConfiguration();
  // 0 with a WAN address, 1 without one (0.0.0.0).
  int32_t CheckWanIpAddress();

 private:
  // The interruption check, whose code replaces the result when it fires.
  int32_t Checked(int32_t result);

  SetupThread* m_thread;  // not owned
  RouterOperations& m_router;
};
