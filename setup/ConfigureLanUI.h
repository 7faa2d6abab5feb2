#pragma once
// The wireless-settings step's page handler (main thread): the page with the
// proposed network name, wireless password and administrator password, the
// hints under each edit, and the user's final texts into the waiting record.

#include "setup/SetupUI.h"

class ConfigureLanUI : public SetupUI {
 public:
  static constexpr const char* kHandlerName = "ConfigureLan";

  explicit ConfigureLanUI(Setup* setup) : SetupUI(setup) {}

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnNext() override;
  bool OnTextChanged(const Ryx::String& id, const Ryx::String& text) override;
  bool OnFocusChanged(const Ryx::String& id, bool focused) override;
};
