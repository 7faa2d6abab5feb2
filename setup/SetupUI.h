#pragma once
// A page handler: every step of the setup has one, and a default handler
// serves what no step handles. Each operation answers whether the handler
// took the event (for OnTextChanged: whether the new text is accepted); this
// base takes none. All of them run on the main thread.

#include "platform/core/String.h"
#include "setup/SetupMessage.h"

class Setup;

class SetupUI {
 public:
  explicit SetupUI(Setup* setup) : m_setup(setup) {}
  SetupUI(const SetupUI&) = delete;
  SetupUI& operator=(const SetupUI&) = delete;
  virtual ~SetupUI() = default;

  // Registers the pages the handler serves (Setup::RegisterPage).
  virtual void RegisterPages() = 0;

  // A message of the setup thread; data is its record (or null).
  virtual bool OnSetupThreadMessage(SetupMessage /*id*/, void* /*data*/) { return false; }
  virtual bool OnPageShown() { return false; }
  virtual bool OnBack() { return false; }
  virtual bool OnNext() { return false; }
  // Sets *accept to whether the window may close.
  virtual bool OnClose(bool* /*accept*/) { return false; }
  virtual bool OnButtonClicked(const Ryx::String& /*id*/) { return false; }
  virtual bool OnCheckBoxChecked(const Ryx::String& /*id*/, bool /*checked*/) { return false; }
  virtual bool OnTextChanged(const Ryx::String& /*id*/, const Ryx::String& /*text*/) { return false; }
  virtual bool OnFocusChanged(const Ryx::String& /*id*/, bool /*focused*/) { return false; }

 protected:
  Setup* GetSetup() const { return m_setup; }

 private:
  Setup* m_setup;  // the owner; not owned
};
