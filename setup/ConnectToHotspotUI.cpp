/*
 * Runs the pages of the connect step while the setup thread waits for the user. A message from
 * that thread fills a page from the pending record and shows it, and OnPageShown sets the buttons
 * and hints for the page. The input handlers then keep Next and the two text fields in step with
 * what is typed. OnNext copies the answers into the same record and only then resumes the thread,
 * which reads them from there.
 */
#include "setup/ConnectToHotspotUI.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "setup/InputRules.h"
#include "setup/Setup.h"
#include "setup/SetupThread.h"

namespace {

using Ryx::String;

constexpr const char* kSsidField = "WrongSsidOrPasswordSsid";
constexpr const char* kPasswordField = "WrongSsidOrPasswordWirelessPassword";
constexpr const char* kSsidHint = "WrongSsidInputValidation";
constexpr const char* kPasswordHint = "WrongPasswordInputValidation";
constexpr const char* kAlreadyConfigured = "NoHotspotSsidsFoundAlreadyConfigured";

// Relies on the step's pages being consecutive SetupPage values, from ConnectingPage to
// LanCableInstructionsPage. A page added outside that range would be neither registered nor
// handled here, as RegisterPages walks the same bounds.
bool IsStepPage(SetupPage page) { return page >= Page::ConnectingPage && page <= Page::LanCableInstructionsPage; }

}  // namespace

void ConnectToHotspotUI::RegisterPages() {
  Setup& setup = *GetSetup();
  for (SetupPage page = Page::ConnectingPage; page <= Page::LanCableInstructionsPage; ++page)
    setup.RegisterPage(kName, page);
  // Gives the binding a value before the first message arrives; it matches the worker's first
  // request, which also has wrongSsid set.
  setup.SetBoolBinding("WrongSsidOrPasswordWrongSsid", true);
}

// Takes the data from the pending record, not from the data argument. If no record of the matching
// type is pending, the message is reported as unhandled and no page is shown, since there would be
// nowhere to put the answer.
bool ConnectToHotspotUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  Setup& setup = *GetSetup();
  switch (id) {
    case Message::NoHotspotSsidsFound: {
      const auto* record = setup.PendingRecord<NoHotspotSsidsFoundRecord>();
      if (record == nullptr) return false;
      setup.SetCheckBoxChecked(kAlreadyConfigured, record->alreadyConfigured);
      setup.ShowPage(Page::NoHotspotSsidsFoundPage);
      return true;
    }
    case Message::WrongSsidOrPassword: {
      const auto* record = setup.PendingRecord<WrongSsidOrPasswordRecord>();
      if (record == nullptr) return false;
      setup.SetText(kSsidField, record->ssid);
      setup.SetText(kPasswordField, record->password);
      setup.SetBoolBinding("WrongSsidOrPasswordWrongSsid", record->wrongSsid);
      setup.SetBoolBinding("ProblemStillNotFixed", !record->firstTime);
      setup.ShowPage(Page::WrongSsidOrPasswordPage);
      // OnTextChanged disables the SSID field while the password is invalid, so it can still be
      // disabled here. It has to be enabled before the next line may give it the focus.
      setup.SetDisabled(kSsidField, false);
      setup.SetFocus(record->wrongSsid ? kSsidField : kPasswordField);
      return true;
    }
    case Message::ChooseFactoryResetHotspot: {
      const auto* record = setup.PendingRecord<ChooseFactoryResetHotspotRecord>();
      if (record == nullptr) return false;
      setup.FillHotspotList(record->names);
      setup.SetBoolBinding("Working", false);
      setup.ShowPage(Page::MultipleFactoryResetHotspotsFoundPage);
      setup.SetFocus("AvailableHotspots");
      return true;
    }
    case Message::LanCableInstructions: {
      const auto* record = setup.PendingRecord<LanCableInstructionsRecord>();
      if (record == nullptr) return false;
      setup.SetBoolBinding("ProblemStillNotFixed", !record->firstTime);
      setup.ShowPage(Page::LanCableInstructionsPage);
      return true;
    }
    default:
      return false;
  }
}

// Sets the error code for the pages that stand for a definite failure, then the buttons. Pages of
// other steps return false after the switch, so their buttons stay untouched.
bool ConnectToHotspotUI::OnPageShown() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  switch (page) {
    case Page::NoUsableAdaptersFoundPage:
      setup.SetErrorCode(SetupError::S_E_NO_USABLE_ADAPTERS_FOUND);
      break;
    case Page::NoSsidsFoundPage:
      setup.SetErrorCode(SetupError::S_E_NO_SSIDS_FOUND);
      break;
    case Page::NoHotspotSsidsFoundPage:
      setup.SetErrorCode(SetupError::S_E_NO_FACTORY_RESET_SSIDS_FOUND);
      break;
    case Page::ConnectedToMultipleNetworksPage:
      setup.SetErrorCode(SetupError::S_E_CONNECTED_TO_MULTIPLE_NETWORKS);
      break;
    default:
      break;
  }
  if (!IsStepPage(page)) return false;
  const auto common = [&setup] {
    const SetupThread* thread = setup.GetThread();
    // Back is off only when a thread exists and its router was already configured; without a
    // thread it stays on.
    setup.SetBackButtonEnabled(thread == nullptr || !thread->routerAlreadyConfigured);
    setup.SetCancelButtonEnabled(true);
    setup.SetAllowUserToClose(true);
  };
  if (page == Page::ConnectingPage) {
    setup.SetNextButtonEnabled(false);
    common();
    setup.FocusCancelButton();
  } else if (page == Page::WrongSsidOrPasswordPage) {
    common();
    // Next is not set for this page, because its state depends on both texts and OnTextChanged
    // works it out. The hints start hidden, with their length rules already bound, so that showing
    // one later is enough.
    setup.SetVisible(kSsidHint, false);
    setup.SetElementBinding(kSsidHint, "Show1To32CountInputValidation", true);
    setup.SetElementBinding(kSsidHint, "Require1To32CountInputValidation", true);
    setup.SetVisible(kPasswordHint, false);
    setup.SetElementBinding(kPasswordHint, "Show8To63CountInputValidation", true);
    setup.SetElementBinding(kPasswordHint, "Require8To63CountInputValidation", true);
  } else if (page == Page::MultipleFactoryResetHotspotsFoundPage) {
    // The focus is left alone here because the message handler puts it on the list of hotspots.
    setup.SetNextButtonEnabled(true);
    common();
  } else {
    setup.SetNextButtonEnabled(true);
    common();
    setup.FocusNextButton();
  }
  return true;
}

// Returns true without resuming the thread when the expected record is gone, so the click is used
// up and has no effect. The record must be filled before ResumeSetupThread, since the worker reads
// it as soon as it runs again.
bool ConnectToHotspotUI::OnNext() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  if (!IsStepPage(page)) return false;
  // An answer goes only into the record of the message that waits for it.
  if (page == Page::WrongSsidOrPasswordPage) {
    WrongSsidOrPasswordRecord* record = setup.PendingRecord<WrongSsidOrPasswordRecord>();
    if (record == nullptr) return true;
    record->ssid = setup.GetText(kSsidField);  // as typed
    record->password = setup.GetText(kPasswordField);
  } else if (page == Page::MultipleFactoryResetHotspotsFoundPage) {
    ChooseFactoryResetHotspotRecord* record = setup.PendingRecord<ChooseFactoryResetHotspotRecord>();
    if (record == nullptr) return true;
    record->selectedIndex = setup.GetSelectedHotspotIndex();
  }
  setup.ResumeSetupThread();
  return true;
}

bool ConnectToHotspotUI::OnButtonClicked(const String& id) {
  if (id != String("LaunchDisableWireless")) return false;
  if (ApplicationBase* application = ApplicationBase::Instance()) application->ShowDisable3rdPartyWirelessDocument();
  return true;
}

// Writes the tick into the record at once, which is why OnNext has nothing to collect for this
// page.
bool ConnectToHotspotUI::OnCheckBoxChecked(const String& id, bool checked) {
  if (id != String(kAlreadyConfigured)) return false;
  if (auto* record = GetSetup()->PendingRecord<NoHotspotSsidsFoundRecord>()) record->alreadyConfigured = checked;
  return true;
}

// Checks the edited text after trimming and takes the other field's text from the page. Next needs
// both to be valid. A change in one field also hides the other field's hint, so at most one hint
// is left showing.
bool ConnectToHotspotUI::OnTextChanged(const String& id, const String& text) {
  Setup& setup = *GetSetup();
  bool handled = false;
  if (id == String(kSsidField)) {
    setup.SetVisible(kSsidHint, true);
    const String name = text.Trim();
    setup.SetElementBinding(kSsidHint, "Fulfilled1To32CountInputValidation", IsValidSsidLength(name));
    // Each field locks the other while its own text is invalid, so the user has to correct the
    // field being edited before moving on.
    setup.SetDisabled(kPasswordField, !IsValidSsid(name));
    setup.SetNextButtonEnabled(IsValidSsid(name) && IsValidWirelessPassword(setup.GetText(kPasswordField)));
    handled = true;
  } else {
    setup.SetVisible(kSsidHint, false);
  }
  if (id == String(kPasswordField)) {
    setup.SetVisible(kPasswordHint, true);
    const String password = text.Trim();
    setup.SetElementBinding(kPasswordHint, "Fulfilled8To63CountInputValidation", IsValidWirelessPasswordLength(password));
    setup.SetDisabled(kSsidField, !IsValidWirelessPassword(password));
    setup.SetNextButtonEnabled(IsValidSsid(setup.GetText(kSsidField)) && IsValidWirelessPassword(password));
    handled = true;
  } else {
    setup.SetVisible(kPasswordHint, false);
  }
  return handled;
}

// Acts only when a field loses the focus: its hint stays visible if the text is still invalid and
// goes away otherwise.
bool ConnectToHotspotUI::OnFocusChanged(const String& id, bool focused) {
  Setup& setup = *GetSetup();
  if (focused) return true;
  if (id == String(kSsidField)) setup.SetVisible(kSsidHint, !IsValidSsid(setup.GetText(kSsidField)));
  if (id == String(kPasswordField)) setup.SetVisible(kPasswordHint, !IsValidWirelessPassword(setup.GetText(kPasswordField)));
  return true;
}
