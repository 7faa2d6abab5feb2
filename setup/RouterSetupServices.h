#pragma once
// The part of the setup loop's services that the router operations answer:
// the loop hands its thread to them at the start of every run, removes the
// factory network's profile after a run, reverts a changed router after
// Back, a cancel or a failure, and the application's exit releases their
// device. The rest (error reports, metrics) is for the classes built on this
// one.

#include "setup/RouterOperations.h"
#include "setup/SetupServices.h"

class RouterSetupServices : public SetupServices {
 public:
  // Not owned; the process-wide object when none is given.
  explicit RouterSetupServices(RouterOperations* router = nullptr)
      : m_router(router != nullptr ? router : &RouterOperations::Instance()) {}

  void SetThreadInterface(ThreadInterface* thread) override { m_router->threadInterface = thread; }
  // Only while the router's device information is valid: a failed read
  // leaves defaultSsid from an earlier one.
  void DeleteDefaultNetworkProfile() override {
    if (m_router->deviceInfoValid) m_router->DeleteWirelessProfile(m_router->defaultSsid);
  }
  int32_t RevertRouterAndReconnect() override { return m_router->RevertRouterAndReconnect(); }
  int32_t RevertRouter() override { return m_router->RevertRouter(); }
  void ReleaseDevice() override { m_router->ReleaseDevice(); }
  Ryx::String GetRouterModelNumber() override { return m_router->modelNumber; }

  RouterOperations& Router() { return *m_router; }

 private:
  RouterOperations* m_router;
};
