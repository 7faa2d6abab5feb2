#pragma once
// The wireless-settings step on the setup thread: proposes a network name, a
// wireless password and an administrator password, lets the user change them
// on the page, derives the guest network, and writes radios, guest network,
// device name, administrator password and time zone to the router. While the
// radios change the computer drops off and rejoins the new network, so that
// part cannot be cancelled or interrupted by Back.

#include <cstdint>

#include "platform/core/String.h"
#include "setup/RouterOperations.h"

class SetupThread;

class ConfigureLanWorker {
 public:
  // Neither is owned; the router operations are the process-wide object
  // unless a test gives its own.
  explicit ConfigureLanWorker(SetupThread* thread, RouterOperations& router = RouterOperations::Instance())
      : m_thread(thread), m_router(router) {}
  ConfigureLanWorker(const ConfigureLanWorker&) = delete;
  ConfigureLanWorker& operator=(const ConfigureLanWorker&) = delete;

  int32_t Execute();
  // New proposals, shown on the page; the user's final (trimmed) texts kept.
  int32_t ProposeLanSettings();
  void MakeGuestNetworkSettings();

 private:
  SetupThread* m_thread;  // not owned
  RouterOperations& m_router;
  Ryx::String m_networkName;
  Ryx::String m_wirelessPassword;
  Ryx::String m_routerPassword;
  Ryx::String m_guestName;
  Ryx::String m_guestPassword;
};
