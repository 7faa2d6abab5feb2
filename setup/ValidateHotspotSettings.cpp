/*
 * Finds an administrator password the router accepts and then judges whether the router has been
 * configured before. The worker sends a WrongRouterPasswordRecord and blocks; the page shows its
 * password, writes the typed one back into the same record and resumes the worker, which tries it.
 * The record is thus the only channel between the two sides, and the page touches it only while it
 * is pending. Once a password works, the worker reads the radios and hands its flags over in the
 * StepOutcome.
 */
#include "setup/ValidateHotspotSettings.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "setup/InputRules.h"
#include "setup/RouterOperations.h"
#include "setup/Setup.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

constexpr const char* kPasswordField = "WrongRouterPasswordPassword";
constexpr const char* kValidation = "WrongRouterPasswordInputValidation";
// Five steps of 200 ms, so one second after each attempt.
constexpr int kPauseSteps = 5;
constexpr int kPrompts = 3;

Ryx::String Localized(const char* name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : Ryx::String(name);
}

}  // namespace

// ---- The page

void ValidateHotspotSettingsUI::RegisterPages() { GetSetup()->RegisterPage(kName, Page::WrongRouterPasswordPage); }

bool ValidateHotspotSettingsUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  if (id != Message::WrongRouterPassword) return false;
  Setup& setup = *GetSetup();
  const WrongRouterPasswordRecord* record = setup.PendingRecord<WrongRouterPasswordRecord>();
  if (record == nullptr) return false;
  // On a retry this is the text just refused, so the user can correct it; on the first prompt it
  // is empty.
  setup.SetText(kPasswordField, record->password);
  setup.ShowPage(Page::WrongRouterPasswordPage);
  setup.SetFocus(kPasswordField);
  return true;
}

bool ValidateHotspotSettingsUI::OnPageShown() {
  Setup& setup = *GetSetup();
  if (setup.GetCurrentPage() != Page::WrongRouterPasswordPage) return false;
  const SetupThread* thread = setup.GetThread();
  // With a thread present, Back is offered only while the router is not marked as already
  // configured.
  setup.SetBackButtonEnabled(thread == nullptr || !thread->routerAlreadyConfigured);
  setup.SetCancelButtonEnabled(true);
  setup.SetAllowUserToClose(true);
  setup.SetVisible(kValidation, false);
  setup.SetElementBinding(kValidation, "Show1To63CountInputValidation", true);
  setup.SetElementBinding(kValidation, "Require1To63CountInputValidation", true);
  return true;
}

bool ValidateHotspotSettingsUI::OnNext() {
  Setup& setup = *GetSetup();
  if (setup.GetCurrentPage() != Page::WrongRouterPasswordPage) return false;
  // Only the waiting prompt takes the answer.
  WrongRouterPasswordRecord* record = setup.PendingRecord<WrongRouterPasswordRecord>();
  // The click counts as handled, but nobody is resumed: a resume without a waiting prompt would
  // let the thread's next wait return at once.
  if (record == nullptr) return true;
  record->password = setup.GetText(kPasswordField);  // as typed: the router judges it
  setup.ResumeSetupThread();
  return true;
}

bool ValidateHotspotSettingsUI::OnTextChanged(const Ryx::String& id, const Ryx::String& text) {
  Setup& setup = *GetSetup();
  // A change in another field hides the message and is left for another handler to judge.
  if (id != Ryx::String(kPasswordField)) {
    setup.SetVisible(kValidation, false);
    return false;
  }
  setup.SetVisible(kValidation, true);
  const Ryx::String trimmed = text.Trim();
  setup.SetElementBinding(kValidation, "Fulfilled1To63CountInputValidation", IsValidRouterPasswordLength(trimmed));
  setup.SetNextButtonEnabled(IsValidRouterPassword(trimmed));
  return true;
}

bool ValidateHotspotSettingsUI::OnFocusChanged(const Ryx::String& id, bool focused) {
  Setup& setup = *GetSetup();
  // Leaving the field keeps the message up only for an invalid password; gaining focus changes
  // nothing.
  if (!focused && id == Ryx::String(kPasswordField))
    setup.SetVisible(kValidation, !IsValidRouterPassword(setup.GetText(kPasswordField)));
  return true;
}

// ---- The worker

StepOutcome ValidateHotspotSettingsWorker::Execute() {
  m_thread.StartProgress(25, 50, 30, Localized("IDS_PROGRESS_VALIDATING"));
  StepOutcome outcome;
  outcome.result = DetermineHotspotRouterPasswordAllowUserRetry();
  // The state is not read after a failure, so both flags stay false in the outcome.
  if (Failed(outcome.result)) return outcome;
  outcome.result = ReadRouterState();
  outcome.routerAlreadyConfigured = routerAlreadyConfigured;
  outcome.routerSecured = routerSecured;
  return outcome;
}

int32_t ValidateHotspotSettingsWorker::DetermineHotspotRouterPasswordAllowUserRetry() {
  if (m_router.adminPasswordWorks) return m_thread.Pause(kPauseSteps);
  // Declared outside the loop so that the password typed last survives into the next prompt.
  WrongRouterPasswordRecord record;
  int attemptsLeft = kPrompts;
  for (;;) {
    if (const int32_t sent = m_thread.Notify(record); sent != S_OK) return sent;
    // A cancel or Back raised while the page was up ends the step here, before the record's
    // password is tried.
    if (const int32_t interrupted = m_thread.CheckInterruption(); interrupted != S_OK) return interrupted;
    const int32_t check = TryRouterPassword(record.password);
    if (const int32_t paused = m_thread.Pause(kPauseSteps); paused != S_OK) return paused;
    // Taken before the decrement: with 3 prompts it is true at 3 and 2 and false at 1, so a third
    // wrong password is not asked again but goes on to the result check. A failure of another kind
    // leaves the loop on its first occurrence.
    const bool another = attemptsLeft != 1;
    --attemptsLeft;
    // The page shows the password typed last.
    if (another && check == S_E_WRONG_ROUTER_PASSWORD) continue;
    if (Failed(check)) {
      SetupLog().Write(Error, "DetermineHotspotRouterPasswordAllowUserRetry: Failed with %1", GetSetupErrorName(check));
      return check;
    }
    SetupLog().Write(Info, "DetermineHotspotRouterPasswordAllowUserRetry: succeeded!");
    // Discovery is repeated with the accepted password, and its result becomes that of the whole
    // password phase.
    return m_router.Discover(m_router.routerAddress, record.password);
  }
}

int32_t ValidateHotspotSettingsWorker::TryRouterPassword(const Ryx::String& password) {
  if (m_router.adminPasswordWorks) return S_OK;
  bool works = false;
  // A request that fails is kept apart from a password the router refuses: it returns the router's
  // own error, while only works == false gives the code that leads to another prompt.
  if (Failed(m_router.TestAdminPassword(password, works))) return m_router.lastResult;
  return works ? S_OK : S_E_WRONG_ROUTER_PASSWORD;
}

int32_t ValidateHotspotSettingsWorker::ReadRouterState() {
  bool secured = false;
  if (Failed(m_router.IsAnyRadioSecured(secured))) return m_router.lastResult;
  bool defaultSsid = false;
  if (Failed(m_router.IsDefaultSsidOnAllRadios(defaultSsid))) return m_router.lastResult;
  // One sign of change is enough: default names on all radios and the factory password, but one
  // secured radio, still give true.
  routerAlreadyConfigured = !defaultSsid || !m_router.adminPasswordIsDefault || secured;
  routerSecured = secured;
  return S_OK;
}
