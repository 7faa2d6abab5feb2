#pragma once
// The fourth step: a working administrator password (the factory one, or the
// user's, asked for at most three times), then whether the router is still
// in factory state. The handler serves the password page; the worker runs on
// the setup thread.

#include <cstdint>

#include "platform/core/String.h"
#include "setup/SetupSteps.h"
#include "setup/SetupUI.h"

class RouterOperations;
class SetupThread;

class ValidateHotspotSettingsUI : public SetupUI {
 public:
  static constexpr const char* kName = "ValidateHotspotSettings";

  using SetupUI::SetupUI;

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnNext() override;
  bool OnTextChanged(const Ryx::String& id, const Ryx::String& text) override;
  bool OnFocusChanged(const Ryx::String& id, bool focused) override;
};

class ValidateHotspotSettingsWorker {
 public:
  ValidateHotspotSettingsWorker(SetupThread& thread, RouterOperations& router) : m_thread(thread), m_router(router) {}

  // The result and, on success, the two flags the loop takes over.
  StepOutcome Execute();
  int32_t DetermineHotspotRouterPasswordAllowUserRetry();
  int32_t TryRouterPassword(const Ryx::String& password);
  int32_t ReadRouterState();

  bool routerAlreadyConfigured = false;
  bool routerSecured = false;

 private:
  SetupThread& m_thread;
  RouterOperations& m_router;
};
