#pragma once
// The Internet-connection step's page handler (main thread): the WAN cable
// page, the Internet troubleshooting page and the PPPoE credentials page, and
// the user's answers into the record the setup thread waits with. The
// troubleshooting and PPPoE pages are shown before their record arrives: an
// answer is written only while that record is pending.

#include "setup/SetupUI.h"

class ConfigureWanUI : public SetupUI {
 public:
  static constexpr const char* kHandlerName = "ConfigureWan";

  explicit ConfigureWanUI(Setup* setup) : SetupUI(setup) {}

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnNext() override;
  bool OnCheckBoxChecked(const Ryx::String& id, bool checked) override;
  bool OnTextChanged(const Ryx::String& id, const Ryx::String& text) override;
  bool OnFocusChanged(const Ryx::String& id, bool focused) override;
};
