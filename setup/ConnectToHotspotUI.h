#pragma once
// The page handler of the connect step: its ten pages, the pages that carry
// data from the setup thread, the buttons and input hints of those pages,
// and the answers written into the waiting records. Main thread.

#include "platform/core/String.h"
#include "setup/SetupUI.h"

class ConnectToHotspotUI : public SetupUI {
 public:
  static constexpr const char* kName = "ConnectToHotspotUI";

  using SetupUI::SetupUI;

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnNext() override;
  bool OnButtonClicked(const Ryx::String& id) override;
  bool OnCheckBoxChecked(const Ryx::String& id, bool checked) override;
  bool OnTextChanged(const Ryx::String& id, const Ryx::String& text) override;
  bool OnFocusChanged(const Ryx::String& id, bool focused) override;
};
