/*
 * Runs the setup's modal sheets and reduces what ended them to a string, a bool or nothing. run()
 * finds the sheet file, picks the subclass whose rules decide which control Ids end the sheet and
 * with what value, hands it the owner's button handler and log, and returns the value of
 * runSheet(). A file that is not found gives nil before a sheet is built, and the public runners
 * read nil as an empty string or false. The wizard is asked for at each run rather than kept.
 */
#include "Darwin/Source/TovelConnectSheetRunners.h"

#include <memory>
#include <utility>

#include "Darwin/Source/MacSetup.h"
#include "Darwin/Source/TovelConnectSheet.h"
#include "lib/public/WEXElement.h"
#include "platform/system/LogFile.h"
#include "port/appkit/Workspace.h"

namespace {

using wex::WEXElement;

// The element must not be null, which is why the controlHit overrides below test it before they
// call this.
bool hasId(WEXElement* element, const char* id) { return element->elementId() == Ryx::String(id); }

// Ends on any control that has an Id, answering that Id.
class SimpleSheet : public TovelConnectSheet {
 public:
  using TovelConnectSheet::TovelConnectSheet;

 protected:
  // A control without an Id leaves the sheet open. A hit on one with the Id "Print" ends it, and
  // runSimpleSheet then returns "Print".
  bool shouldControlHitCloseSheet(WEXElement* element) override { return !element->elementId().IsEmpty(); }
  wex::Value sheetFinishedByControlHit(WEXElement* element) override { return wex::Value(element->elementId()); }
};

// Ends on "Ok" (yes) or "Cancel" (no).
class OkCancelSheet : public TovelConnectSheet {
 public:
  using TovelConnectSheet::TovelConnectSheet;

 protected:
  bool shouldControlHitCloseSheet(WEXElement* element) override {
    return hasId(element, "Ok") || hasId(element, "Cancel");
  }
  wex::Value sheetFinishedByControlHit(WEXElement* element) override {
    // "Ok" gives true and "Cancel" false. A sheet that was not shown gives nil instead, which the
    // bool runners also turn into false.
    return wex::Value::boolean(hasId(element, "Ok"));
  }
};

// Ends on "Cancel" only; "CopyDetails" puts the details on the clipboard.
class ErrorDetailsSheet : public TovelConnectSheet {
 public:
  using TovelConnectSheet::TovelConnectSheet;

  void controlHit(WEXElement* element) override {
    // Taken before the base class sees the hit, so copying neither ends the sheet nor reaches its
    // other button handling.
    if (element && hasId(element, "CopyDetails")) {
      copyDetails();
      return;
    }
    TovelConnectSheet::controlHit(element);
  }

 protected:
  bool shouldControlHitCloseSheet(WEXElement* element) override { return hasId(element, "Cancel"); }

 private:
  void copyDetails() {
    // Read from the tree at the moment of the hit. A missing grid gives empty text and so ends at
    // the next check.
    const Ryx::String text = detailsText(rootElement()->findElementWithId("DetailsGrid"));
    if (text.IsEmpty()) return;  // the clipboard keeps what it had
    ns::Pasteboard& pasteboard = ns::Pasteboard::generalPasteboard();
    // The type is declared before the string is set: declaring clears the old clipboard contents,
    // so it must come after the empty check and before the write.
    pasteboard.declareTypes({ns::StringPboardType}, this);
    pasteboard.setString(text, ns::StringPboardType);
  }
};

// As Ok/Cancel; "ReportDetails" tells what the report holds.
class SendErrorLogsSheet : public OkCancelSheet {
 public:
  // Needs its own constructor only to take the callback; with an empty one, "ReportDetails" does
  // nothing and the sheet stays open.
  SendErrorLogsSheet(const Ryx::String& content, const Ryx::String& frame, const Ryx::String& background,
                     wex::WEXHost* host, WEXElement* disable, std::function<void()> showDetails)
      : OkCancelSheet(content, frame, background, host, disable), m_showDetails(std::move(showDetails)) {}

  void controlHit(WEXElement* element) override {
    if (element && hasId(element, "ReportDetails")) {
      if (m_showDetails) m_showDetails();
      return;
    }
    OkCancelSheet::controlHit(element);
  }

 private:
  std::function<void()> m_showDetails;
};

}  // namespace

TovelConnectSheetRunners::TovelConnectSheetRunners(std::function<WizardWindow*()> wizard, Owner owner)
    : m_wizard(std::move(wizard)), m_owner(std::move(owner)) {}

// The callbacks hold `setup` by reference, so the runners must not outlive it.
std::unique_ptr<TovelConnectSheetRunners> TovelConnectSheetRunners::createForSetup(MacSetup& setup) {
  using Ryx::String;
  Owner owner;
  owner.findLocalizedResource = [&setup](const String& name, const String& extension) {
    return setup.FindLocalizedResource(name, extension);
  };
  // The wizard's own button handling: the sheet stays open for these.
  owner.handleButtonHit = [&setup](WEXElement* element) { return setup.HandleButtonHit(element); };
  owner.localizedString = [&setup](const String& key) { return setup.GetLocalizedString(key); };
  owner.showMessageBox = [&setup](const String& title, const String& message, const String& button) {
    setup.ShowMessageBox(title, message, button);
  };
  // The line goes in as the argument of "%1", not as the format, so a percent sign within it is
  // not read as a placeholder.
  owner.log = [&setup](int level, const String& line) { setup.GetLog().Write(level, "%1", line); };
  return std::make_unique<TovelConnectSheetRunners>([&setup] { return setup.GetWizard(); }, std::move(owner));
}

void TovelConnectSheetRunners::log(int level, const Ryx::String& line) const {
  if (m_owner.log) m_owner.log(level, line);
}

wex::Value TovelConnectSheetRunners::run(Kind kind, const Ryx::String& file) {
  const auto find = [this](const Ryx::String& name, const Ryx::String& extension) {
    return m_owner.findLocalizedResource ? m_owner.findLocalizedResource(name, extension) : Ryx::String();
  };
  // The extension is empty because the callers' names already carry it, as in "ViewEula.wex".
  const Ryx::String content = find(file, Ryx::String());
  if (content.IsEmpty()) {
    log(Ryx::LogLevel::Error, Ryx::String::Format("The sheet '%1' was not found: answered as cancelled.", file));
    return {};
  }
  // With no wizard, host and disable element are both passed as null.
  WizardWindow* wizard = m_wizard ? m_wizard() : nullptr;
  wex::WEXHost* host = wizard ? wizard->host() : nullptr;
  WEXElement* disable = wizard ? wizard->rootElement() : nullptr;
  // Frame and background are optional: an empty path is passed on as it is, while an empty content
  // path has already ended the run.
  const Ryx::String frame = find("QuenDialogFrame", "wex");
  const Ryx::String background = find("popup.background", "png");
  std::unique_ptr<TovelConnectSheet> sheet;
  switch (kind) {
    case Kind::Simple: sheet = std::make_unique<SimpleSheet>(content, frame, background, host, disable); break;
    case Kind::OkCancel: sheet = std::make_unique<OkCancelSheet>(content, frame, background, host, disable); break;
    case Kind::ErrorDetails:
      sheet = std::make_unique<ErrorDetailsSheet>(content, frame, background, host, disable);
      break;
    case Kind::SendErrorLogs:
      // The callback captures this object, which outlasts the sheet because the sheet is a local
      // of this call.
      sheet = std::make_unique<SendErrorLogsSheet>(content, frame, background, host, disable, [this] {
        if (!m_owner.showMessageBox) return;
        const auto text = [this](const char* key) {
          return m_owner.localizedString ? m_owner.localizedString(key) : Ryx::String();
        };
        m_owner.showMessageBox(text("IDS_PROMPT_SEND_ERROR_LOGS_DETAILS_TITLE"),
                               text("IDS_PROMPT_SEND_ERROR_LOGS_DETAILS"), text("IDS_OK"));
      });
      break;
  }
  // Handler and log are set before runSheet(), which returns only once the sheet has ended.
  sheet->setButtonHandler(m_owner.handleButtonHit);
  sheet->setLog(m_owner.log);
  // The sheet and its tree go when the run has ended.
  return sheet->runSheet();
}

Ryx::String TovelConnectSheetRunners::runSimpleSheet(const Ryx::String& file) {
  const wex::Value answer = run(Kind::Simple, file);
  // SimpleSheet ends only on a non-empty Id, so an empty string never stands for a control that
  // was hit.
  return answer.isString() ? answer.string() : Ryx::String();
}

bool TovelConnectSheetRunners::runCancelSheet() {
  const wex::Value answer = run(Kind::OkCancel, "SetupCancelPrompt.wex");
  // The type is tested first, so a prompt that could not be shown counts as "Cancel" and not as
  // consent.
  return answer.type() == wex::Value::Type::Boolean && answer.boolValue();
}

void TovelConnectSheetRunners::runEulaSheet() { run(Kind::Simple, "ViewEula.wex"); }

void TovelConnectSheetRunners::runCustomerSupportSheet() { run(Kind::Simple, "CustomerSupport.wex"); }

void TovelConnectSheetRunners::runErrorDetailsSheet() { run(Kind::ErrorDetails, "ErrorDetails.wex"); }

bool TovelConnectSheetRunners::runSendErrorLogsSheet() {
  const wex::Value answer = run(Kind::SendErrorLogs, "SendErrorLogsPrompt.wex");
  return answer.type() == wex::Value::Type::Boolean && answer.boolValue();
}

// The qualified name calls the sheet class's static function, not this method again; no pointer to
// the running sheet is kept here.
void TovelConnectSheetRunners::abortRunningSheet() { TovelConnectSheet::abortRunningSheet(); }
