/*
 * Runs the pages of the last setup step while the worker waits on the setup thread. The worker's
 * messages arrive in OnSetupThreadMessage, which shows the page and fills its bindings. On the
 * success and account pages the worker stays paused until OnNext has put the user's answer into
 * the pending record and called ResumeSetupThread. The success page comes twice; m_firstShowing,
 * taken from the record, decides the button, whether the check box is read and whether the window
 * may close.
 */
#include "app/ApplicationBase.h"
#include "setup/FinalizeSetup.h"
#include "setup/RouterOperations.h"
#include "setup/Setup.h"

namespace {

constexpr const char* kHandlerName = "FinalizeSetup";

constexpr const char* kBoolBindings[] = {"InternetConnected", "IsHotspotAlreadyConfigured", "IsHotspotSecured",
                                         "SuccessSecondTimeShown", "SupportsLocalUI"};
constexpr const char* kTextBindings[] = {"SuccessRouterSettingsTitle", "SuccessSsidTitle",
                                         "SuccessWirelessPasswordTitle", "SuccessWirelessPasswordNone",
                                         "SuccessRouterPasswordTitle", "SuccessSsid",
                                         "SuccessWirelessPassword", "SuccessRouterPassword"};
// The titles, in the order of the first five text bindings.
constexpr const char* kTitleStrings[] = {"IDS_SUCCESS_ROUTER_SETTINGS_TITLE", "IDS_SUCCESS_SSID_TITLE",
                                         "IDS_SUCCESS_WIRELESS_PASSWORD_TITLE", "IDS_SUCCESS_WIRELESS_PASSWORD_NONE",
                                         "IDS_SUCCESS_ROUTER_PASSWORD_TITLE"};

// Falls back to the string's name when there is no application object.
Ryx::String Localized(const char* name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : Ryx::String(name);
}

}  // namespace

FinalizeSetupUI::FinalizeSetupUI(Setup* setup, RouterOperations* router)
    : SetupUI(setup), m_router(router != nullptr ? router : &RouterOperations::Instance()) {}

// Ties three pages to this handler's name and gives the listed bindings a start value, so they are
// defined before the first record arrives.
void FinalizeSetupUI::RegisterPages() {
  Setup& setup = *GetSetup();
  setup.RegisterPage(kHandlerName, Page::SuccessPage);
  setup.RegisterPage(kHandlerName, Page::FirmwareUpdatePage);
  setup.RegisterPage(kHandlerName, Page::CreateAccountPage);
  for (const char* name : kBoolBindings) setup.SetBoolBinding(name, false);
  for (const char* name : kTextBindings) setup.SetStringBinding(name, Ryx::String());
}

// True means the message was handled, false leaves it to others. The data argument is not used:
// the success record is taken from the setup's pending record instead.
bool FinalizeSetupUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  Setup& setup = *GetSetup();
  switch (id) {
    case Message::FinalizeStarted:
      setup.AbortSheet();
      setup.SetAllowUserToClose(false);
      setup.SetBackButtonEnabled(false);
      // There is nothing to ask the user here, so the worker is released at once; the two messages
      // below leave it waiting for OnNext.
      setup.ResumeSetupThread();
      return true;
    case Message::ShowSuccess:
      // Without a pending success record the message still counts as handled, but the page and its
      // bindings stay as they are.
      if (const auto* record = setup.PendingRecord<ShowSuccessRecord>()) OnShowSuccess(*record);
      return true;
    case Message::ShowCreateAccount:
      setup.ShowPage(Page::CreateAccountPage);
      return true;
    default:
      return false;
  }
}

void FinalizeSetupUI::OnShowSuccess(const ShowSuccessRecord& record) {
  Setup& setup = *GetSetup();
  setup.ShowPage(Page::SuccessPage);
  // Kept for OnNext and OnClose, which run later, when the user acts.
  m_firstShowing = record.firstShowing;
  setup.SetBoolBinding("SuccessSecondTimeShown", !m_firstShowing);
  const bool localUi = m_router->supportsLocalUi;
  setup.SetBoolBinding("SupportsLocalUI", localUi);
  // The second showing sets only the button and the closing rule; network name, passwords and
  // flags keep what the first showing put there.
  if (m_firstShowing) {
    setup.SetBoolBinding("InternetConnected", record.internetConnected);
    setup.SetBoolBinding("IsHotspotAlreadyConfigured", record.alreadyConfigured);
    setup.SetBoolBinding("IsHotspotSecured", record.secured);
    // One index walks both lists, so their first five entries must stay in step. A binding
    // inserted before "SuccessSsid" without its title would shift the labels.
    for (int i = 0; i < 5; ++i) setup.SetStringBinding(kTextBindings[i], Localized(kTitleStrings[i]));
    setup.SetStringBinding("SuccessSsid", record.networkName);
    setup.SetStringBinding("SuccessWirelessPassword", record.wirelessPassword);
    setup.SetStringBinding("SuccessRouterPassword", record.routerPassword);
    // Without the local UI the worker skips the account page and opens the web address next, so
    // the button names that.
    if (!localUi) setup.SetNextButtonText(ButtonTextKind::LaunchTovelConnect);
    setup.SetAllowUserToClose(false);
  } else {
    setup.SetNextButtonText(ButtonTextKind::Close);
    setup.SetNextButtonEnabled(true);
    setup.SetAllowUserToClose(true);
  }
  setup.FocusNextButton();
}

// Sets the buttons once a page is up. Back and Cancel are hidden on the success and account pages,
// as the router is already set up by then.
bool FinalizeSetupUI::OnPageShown() {
  Setup& setup = *GetSetup();
  switch (setup.GetCurrentPage()) {
    case Page::SuccessPage:
      setup.SetNextButtonEnabled(true);
      setup.SetBackButtonVisible(false);
      setup.SetCancelButtonVisible(false);
      return true;
    case Page::CreateAccountPage:
      setup.SetNextButtonEnabled(true);
      setup.SetNextButtonText(ButtonTextKind::Continue);
      setup.FocusNextButton();
      setup.SetBackButtonVisible(false);
      setup.SetCancelButtonVisible(false);
      setup.SetAllowUserToClose(false);
      return true;
    case Page::FirmwareUpdatePage:
      setup.SetBoolBinding("ProgressUpdatingFirmware", true);
      return true;
    default:
      return false;
  }
}

// Writes the answer first and resumes the worker second; the other way round, the worker could
// read the record before the answer is in it.
bool FinalizeSetupUI::OnNext() {
  Setup& setup = *GetSetup();
  switch (setup.GetCurrentPage()) {
    case Page::SuccessPage: {
      // Only the success record this step waits on takes the answer.
      auto* record = setup.PendingRecord<ShowSuccessRecord>();
      if (record == nullptr) return true;
      // The check box counts only on the first showing and for a router that was not configured
      // before, the one case in which the worker reads this answer.
      if (m_firstShowing && !record->alreadyConfigured)
        record->enableAutomaticUpdates = setup.IsCheckBoxChecked("SuccessEnableAutomaticUpdates");
      setup.ResumeSetupThread();
      return true;
    }
    case Page::CreateAccountPage: {
      auto* record = setup.PendingRecord<ShowCreateAccountRecord>();
      // A press with no record waiting is swallowed, so the worker is not resumed from a wait that
      // belongs to something else.
      if (record == nullptr) return true;
      record->declined = setup.IsCheckBoxChecked("DeclinedAccountCreation");
      setup.ResumeSetupThread();
      return true;
    }
    default:
      return false;
  }
}

// The return value says whether this page decides about closing, and accept carries the decision:
// refused during the first showing, while the worker still has work to do, and allowed in the
// second.
bool FinalizeSetupUI::OnClose(bool* accept) {
  if (GetSetup()->GetCurrentPage() != Page::SuccessPage) return false;
  *accept = !m_firstShowing;
  return true;
}
