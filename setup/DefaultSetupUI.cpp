/*
 * Answers the setup thread's messages and the window's events for Setup, returning false for what
 * it does not handle. A thread message comes with a pending record held by Setup; the thread that
 * posted it waits until ResumeSetupThread is called. Some messages are resumed at once, while a
 * page shown with wait set, or the error page, leaves the thread waiting until a later event
 * resumes it. Window events switch the buttons for the page on show and decide whether the window
 * may close.
 */
#include "setup/DefaultSetupUI.h"

#include "app/ApplicationBase.h"
#include "setup/Setup.h"
#include "codes/SetupError.h"

namespace {

constexpr const char* kFaqPrefix = "LaunchHotspotFAQ";

}  // namespace

// The record is taken from Setup by type, not from the data argument. A case that returns true
// without a resume leaves the thread waiting on purpose, so a new case has to settle who resumes
// it.
bool DefaultSetupUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  Setup& setup = *GetSetup();
  switch (id) {
    case Message::ActivateStep:
      // With no matching record only the name change is skipped; the thread is still resumed.
      if (const auto* record = setup.PendingRecord<ActivateStepRecord>()) setup.SetCurrentHandlerName(record->stepName);
      setup.ResumeSetupThread();
      return true;
    case Message::ShowPage: {
      const auto* record = setup.PendingRecord<ShowPageRecord>();
      if (record == nullptr) return false;
      // A request for the page already on show doesn't show it again, but the resume below still
      // follows the record's wait flag.
      if (setup.GetCurrentPage() != record->page) setup.ShowPage(record->page);
      // Shown and waiting: the page's handler resumes the thread later.
      if (!record->wait) setup.ResumeSetupThread();
      return true;
    }
    case Message::SetupFailed: {
      const auto* record = setup.PendingRecord<SetupFailedRecord>();
      if (record == nullptr) return false;
      setup.AbortSheet();
      // Stored before the page goes up; the ShowErrorDetails button reads it back through
      // GetErrorCode.
      setup.SetErrorCode(record->code);
      setup.ShowPage(Page::ErrorPage);
      // The thread waits until the user closes the error page.
      return true;
    }
    case Message::SetupFinished: {
      const auto* record = setup.PendingRecord<SetupFinishedRecord>();
      if (record == nullptr) return false;
      OnSetupFinished(*record);
      return true;
    }
    case Message::StartProgress:
      // Without a record or a progress bar there is nothing to animate, yet the thread must go on,
      // so the resume stands outside the condition.
      if (const auto* record = setup.PendingRecord<StartProgressRecord>(); record && setup.GetProgress())
        setup.GetProgress()->AnimateFromMessage(*record);
      setup.ResumeSetupThread();
      return true;
    case Message::StopProgress:
      if (setup.GetProgress()) setup.GetProgress()->Stop();
      setup.ResumeSetupThread();
      return true;
    default:
      return false;
  }
}

// Ends the run on the window's side: any sheet is ended, the close is requested, and only then is
// the thread resumed and released. After a downloaded update the new application is also launched
// and this one exits.
void DefaultSetupUI::OnSetupFinished(const SetupFinishedRecord& record) {
  Setup& setup = *GetSetup();
  setup.AbortSheet();
  // The record lives on the setup thread's stack until the resume below.
  const int32_t code = record.code;
  const Ryx::String updateFolder = record.updateFolder;
  // The cancelling page turns closing off in OnPageShown, so it is allowed again before the close
  // is requested.
  setup.SetAllowUserToClose(true);
  if (code == SetupError::S_E_UPDATE_DOWNLOADED) {
    if (ApplicationBase* application = ApplicationBase::Instance())
      application->RelaunchUpdatedApplication(updateFolder);
    // Confirmation is switched off before RequestClose so that the relaunch isn't held up by a
    // question to the user.
    setup.SetConfirmOnClose(false);
    setup.RequestClose();
    setup.Exit();
  } else {
    setup.RequestClose();
  }
  // From here on the record may be gone; the code and folder were copied above for that reason.
  // The release comes after the resume because the thread is still waiting on this message.
  setup.ResumeSetupThread();
  setup.ReleaseThread();
}

bool DefaultSetupUI::OnPageShown() {
  Setup& setup = *GetSetup();
  switch (setup.GetCurrentPage()) {
    case Page::CancellingPage:
      // While the run is being undone the user can't go on, go back, cancel or close;
      // OnSetupFinished allows closing again.
      setup.SetNextButtonEnabled(false);
      setup.SetBackButtonEnabled(false);
      setup.SetCancelButtonEnabled(false);
      setup.SetAllowUserToClose(false);
      return true;
    case Page::EulaPage:
      // Next stays off until the AcceptedEula box is ticked, which OnCheckBoxChecked handles.
      setup.SetNextButtonEnabled(false);
      setup.SetBackButtonEnabled(false);
      setup.SetCancelButtonEnabled(true);
      setup.SetAllowUserToClose(true);
      setup.SetFocus("AcceptedEula");
      return true;
    case Page::ErrorPage:
    case Page::UnsupportedOperatingSystemPage:
    case Page::AdministratorRequiredPage:
      setup.SetBackButtonEnabled(false);
      setup.SetAllowUserToClose(true);
      // One button has to serve as Close: Cancel where it is visible, otherwise Next with its text
      // changed. On the error page OnNext turns that press into a close request.
      if (setup.IsCancelButtonVisible()) {
        setup.SetNextButtonEnabled(false);
        setup.SetCancelButtonEnabled(true);
        setup.SetCancelButtonText(ButtonTextKind::Close);
        setup.FocusCancelButton();
      } else {
        setup.SetNextButtonEnabled(true);
        setup.SetNextButtonText(ButtonTextKind::Close);
        setup.FocusNextButton();
      }
      return true;
    default:
      return false;
  }
}

bool DefaultSetupUI::OnBack() {
  GetSetup()->ConfirmAndGoBack();
  return true;
}

bool DefaultSetupUI::OnNext() {
  Setup& setup = *GetSetup();
  switch (setup.GetCurrentPage()) {
    case Page::ErrorPage:
      setup.RequestClose();
      return true;
    case Page::EulaPage:
      // The setup thread starts only once the licence page is left with Next, and the prepare page
      // is put up before it.
      setup.ShowPage(Page::PrepareSetupPage);
      setup.StartSetupThread();
      return true;
    default:
      return false;
  }
}

// The verdict goes out through accept; the return value only says that the event was handled,
// which holds for each page here.
bool DefaultSetupUI::OnClose(bool* accept) {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  if (page == Page::ErrorPage) {
    // Only the SetupFailed record carries the choice; with any other message
    // pending (SetupFinished after the answer) the close is accepted.
    SetupFailedRecord* failed = setup.PendingRecord<SetupFailedRecord>();
    if (failed != nullptr && failed->mode == ErrorReportsMode::Ask) {
      *accept = false;
      // The answer is written into the waiting thread's own record, so it must be stored before
      // the resume. It also replaces Ask, so a further close with this record still pending takes
      // the accepting branch.
      failed->mode = setup.ShowSendErrorLogsSheet() ? ErrorReportsMode::Agreed : ErrorReportsMode::Known;
      setup.ResumeSetupThread();
    } else {
      *accept = true;
    }
  } else if (page == Page::CancellingPage) {
    // The thread is still undoing this run (a request in flight, the revert):
    // the close waits for its SetupFinished, which closes the window itself.
    *accept = setup.GetThread() == nullptr || setup.GetPendingMessage() == Message::SetupFinished;
  } else if (page > Page::CancellingPage && page <= Page::EulaPage) {
    *accept = true;
  } else {
    // A step page, or none: cancelling is asked for, and the window stays
    // until the setup thread has finished.
    setup.ConfirmAndCancel();
    *accept = false;
  }
  return true;
}

// A known id counts as handled even when there is no application object to carry it out; only an
// unknown id gives false.
bool DefaultSetupUI::OnButtonClicked(const Ryx::String& id) {
  Setup& setup = *GetSetup();
  ApplicationBase* application = ApplicationBase::Instance();
  if (id == Ryx::String("ViewEula")) {
    setup.ShowEulaSheet();
  } else if (id == Ryx::String("ShowCustomerSupport")) {
    setup.ShowCustomerSupportSheet();
  } else if (id == Ryx::String("ShowErrorDetails")) {
    setup.ShowErrorDetailsSheet(setup.GetErrorCode());
  } else if (id == Ryx::String("LaunchOSUpdate")) {
    if (application) application->LaunchOSUpdate();
  } else if (id == Ryx::String("AdditionalLicenseInfo")) {
    if (application) application->ShowAdditionalLicenseInfo();
  } else if (id == Ryx::String("VisitSupportSite")) {
    if (application) application->VisitSupportSite();
  } else if (id == Ryx::String("VisitOSSupportSite")) {
    if (application) application->VisitOSSupportSite();
  } else if (id.StartsWith(Ryx::String(kFaqPrefix))) {
    // The topic follows the prefix and one separator.
    const int prefix = Ryx::String(kFaqPrefix).Length();
    // The prefix has 16 characters, so the separator is at index 16 and the topic starts at 17:
    // "LaunchHotspotFAQ-wiring" gives "wiring".
    if (application) application->LaunchFaq(id.Substring(prefix + 1));
  } else {
    return false;
  }
  return true;
}

bool DefaultSetupUI::OnCheckBoxChecked(const Ryx::String& id, bool checked) {
  if (id != Ryx::String("AcceptedEula")) return false;
  // The box's state is passed straight on, so clearing the tick turns Next off again.
  GetSetup()->SetNextButtonEnabled(checked);
  GetSetup()->FocusNextButton();
  return true;
}
