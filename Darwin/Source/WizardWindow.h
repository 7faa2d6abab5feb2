#pragma once
// What the application object needs of the wizard window: its element tree,
// its panes and its deferred update. The window host implements it; tests
// give a recording window over a small tree.

#include "lib/public/WEXElement.h"
#include "lib/public/WEXHost.h"
#include "platform/core/String.h"

class WizardWindow {
 public:
  WizardWindow() = default;
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;
  virtual ~WizardWindow() = default;

  virtual wex::WEXElement* rootElement() = 0;
  // The host the window's elements are parsed for.
  virtual wex::WEXHost* host() = 0;
  virtual wex::WEXElement* nextButton() = 0;
  virtual wex::WEXElement* cancelButton() = 0;
  // The id of the pane shown; empty when none is.
  virtual Ryx::String currentPaneId() = 0;
  virtual void showPaneWithId(const Ryx::String& id) = 0;
  virtual void hideAllPanes() = 0;
  virtual void showWindowCentered() = 0;
  // Brings the window before the others (best effort).
  virtual void present() = 0;
  // Coalesced: the markup is brought up to date once, soon.
  virtual void scheduleUpdate() = 0;
  // Breaks the tree's ties to the window before it goes.
  virtual void invalidate() = 0;
};

// The modal sheets over the wizard; each runs a nested modal loop.
class SheetRunners {
 public:
  SheetRunners() = default;
  SheetRunners(const SheetRunners&) = delete;
  SheetRunners& operator=(const SheetRunners&) = delete;
  virtual ~SheetRunners() = default;

  // The id of the control that ended the sheet; empty when none did.
  virtual Ryx::String runSimpleSheet(const Ryx::String& file) = 0;
  virtual bool runCancelSheet() = 0;
  virtual void runEulaSheet() = 0;
  virtual void runCustomerSupportSheet() = 0;
  virtual void runErrorDetailsSheet() = 0;
  virtual bool runSendErrorLogsSheet() = 0;
  // Ends the running sheet as cancelled; nothing when none runs.
  virtual void abortRunningSheet() = 0;
};
