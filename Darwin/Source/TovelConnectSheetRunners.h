#pragma once
// The six modal sheets of the setup over the wizard window: each runner makes
// its kind of sheet from the language's sheet file, runs it and turns the
// control that ended it into the answer. A sheet file that is missing or
// cannot be read is logged and answered as cancelled.

#include <functional>
#include <memory>

#include "Darwin/Source/WizardWindow.h"
#include "platform/core/String.h"

class MacSetup;

class TovelConnectSheetRunners : public SheetRunners {
 public:
  // What the sheets need of the application object.
  struct Owner {
    // The path of a localized resource; empty when there is none.
    std::function<Ryx::String(const Ryx::String& name, const Ryx::String& extension)> findLocalizedResource;
    // The shell's button handling (Next, Back, Cancel and the setup's other
    // buttons); true when it took the hit.
    std::function<bool(wex::WEXElement* element)> handleButtonHit;
    std::function<Ryx::String(const Ryx::String& key)> localizedString;
    // A modal alert with one button.
    std::function<void(const Ryx::String& title, const Ryx::String& message, const Ryx::String& button)>
        showMessageBox;
    // A log line at a level of Ryx::LogLevel.
    std::function<void(int level, const Ryx::String& line)> log;
  };

  // `wizard` answers the window the sheets show over (null while there is none).
  TovelConnectSheetRunners(std::function<WizardWindow*()> wizard, Owner owner);
  // The application's sheets, over whichever wizard window it shows.
  static std::unique_ptr<TovelConnectSheetRunners> createForSetup(MacSetup& setup);

  Ryx::String runSimpleSheet(const Ryx::String& file) override;
  bool runCancelSheet() override;
  void runEulaSheet() override;
  void runCustomerSupportSheet() override;
  void runErrorDetailsSheet() override;
  bool runSendErrorLogsSheet() override;
  void abortRunningSheet() override;

 private:
  enum class Kind { Simple, OkCancel, ErrorDetails, SendErrorLogs };
  // The answer of the sheet of that kind made from the file; nil when it was
  // not shown.
  wex::Value run(Kind kind, const Ryx::String& file);
  void log(int level, const Ryx::String& line) const;

  std::function<WizardWindow*()> m_wizard;
  Owner m_owner;
};
