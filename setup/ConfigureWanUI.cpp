/*
 * Handles the three pages of the Internet step and passes the user's answers to the setup thread.
 * Messages from the thread prepare a page, the edit and check box events keep hints, edits and the
 * Next button in step with what was entered, and OnNext fills the pending record and resumes the
 * thread. The record's type decides which wait an answer belongs to, so a click on Next with no
 * matching record has no effect.
 */
#include "setup/ConfigureWanUI.h"

#include "setup/InputRules.h"
#include "setup/Setup.h"
#include "setup/SetupThread.h"

namespace {

constexpr const char* kUsername = "PppoeUsername";
constexpr const char* kPassword = "PppoePassword";
constexpr const char* kUsernameHint = "PppoeUsernameInputValidation";
constexpr const char* kPasswordHint = "PppoePasswordInputValidation";
constexpr const char* kSkipPppoe = "SkipPppoeCredentials";
constexpr const char* kSkipWan = "SkipWanConnection";
constexpr const char* kProblemStillNotFixed = "ProblemStillNotFixed";
constexpr const char* kLengthRule = "Fulfilled1To63CountInputValidation";

// One of the two credential edits: its hint, its rule, and the other edit.
struct Credential {
  // Each row also names the other edit and its rule, so one pass over a row can lock that edit and
  // judge both texts for Next.
  const char* edit;
  const char* hint;
  bool (*rule)(const Ryx::String&);
  const char* other;
  bool (*otherRule)(const Ryx::String&);
};

// The rows mirror each other; a changed rule has to be changed in both.
const Credential kCredentials[] = {
    {kUsername, kUsernameHint, IsValidPppoeUsername, kPassword, IsValidPppoePassword},
    {kPassword, kPasswordHint, IsValidPppoePassword, kUsername, IsValidPppoeUsername},
};

}  // namespace

void ConfigureWanUI::RegisterPages() {
  Setup& setup = *GetSetup();
  setup.RegisterPage(kHandlerName, Page::WanCableInstructionsPage);
  setup.RegisterPage(kHandlerName, Page::WanConnectionInstructionsPage);
  setup.RegisterPage(kHandlerName, Page::PppoeCredentialsPage);
}

bool ConfigureWanUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  Setup& setup = *GetSetup();
  if (id == Message::ShowPage) {
    // The cable page asked for while it is up is the check failing again:
    // the page stays (no new page-shown event) and says so. Shown anew, it
    // drops what an earlier page left. The default handler shows it.
    if (const auto* record = setup.PendingRecord<ShowPageRecord>();
        record != nullptr && record->page == Page::WanCableInstructionsPage)
      setup.SetBoolBinding(kProblemStillNotFixed, setup.GetCurrentPage() == Page::WanCableInstructionsPage);
    return false;
  }
  if (id == Message::WanConnectionProblem) {
    const auto* record = setup.PendingRecord<WanConnectionProblemRecord>();
    if (record == nullptr) return false;
    // The first request shows the page without the complaint; a repeated one means that the last
    // try did not help.
    setup.SetBoolBinding(kProblemStillNotFixed, !record->firstAttempt);
    return true;
  }
  if (id == Message::GetPppoeCredentials) {
    const auto* record = setup.PendingRecord<GetPppoeCredentialsRecord>();
    if (record == nullptr) return false;
    setup.SetBoolBinding(kProblemStillNotFixed, !record->firstAttempt);
    // Cleared on each request, so an earlier decision to skip is not taken over silently.
    setup.SetCheckBoxChecked(kSkipPppoe, false);
    // On a repeated request these are the credentials the user entered last, ready to be
    // corrected.
    setup.SetText(kPassword, record->password);
    setup.SetText(kUsername, record->username);
    // A ticked skip box or an invalid password may have disabled this edit, and it is about to get
    // the focus.
    setup.SetDisabled(kUsername, false);
    setup.SetFocus(kUsername);
    return true;
  }
  return false;
}

bool ConfigureWanUI::OnPageShown() {
  Setup& setup = *GetSetup();
  const SetupPage page = setup.GetCurrentPage();
  if (page != Page::WanCableInstructionsPage && page != Page::WanConnectionInstructionsPage &&
      page != Page::PppoeCredentialsPage)
    return false;
  const SetupThread* thread = setup.GetThread();
  // On the credentials page Next depends on the texts and the skip box, so it is left to
  // OnTextChanged and OnCheckBoxChecked.
  if (page != Page::PppoeCredentialsPage) setup.SetNextButtonEnabled(true);
  setup.SetBackButtonEnabled(thread == nullptr || !thread->routerAlreadyConfigured);
  setup.SetCancelButtonEnabled(true);
  setup.SetAllowUserToClose(true);
  // The two instruction pages have nothing to type, so the focus goes to Next and the hint setup
  // below is passed over.
  if (page != Page::PppoeCredentialsPage) {
    setup.FocusNextButton();
    return true;
  }
  // Both credentials share the same length line. The hints stay hidden until an edit changes or
  // loses the focus with an invalid text.
  for (const char* hint : {kUsernameHint, kPasswordHint}) {
    setup.SetVisible(hint, false);
    setup.SetElementBinding(hint, "Show1To63CountInputValidation", true);
    setup.SetElementBinding(hint, "Require1To63CountInputValidation", true);
  }
  return true;
}

bool ConfigureWanUI::OnNext() {
  Setup& setup = *GetSetup();
  switch (setup.GetCurrentPage()) {
    case Page::WanCableInstructionsPage:
      // The cable page waits in its ShowPage message.
      if (const auto* record = setup.PendingRecord<ShowPageRecord>();
          record != nullptr && record->page == Page::WanCableInstructionsPage)
        setup.ResumeSetupThread();
      return true;
    case Page::WanConnectionInstructionsPage:
      // This page can be up before its record arrives; until then Next is accepted but does
      // nothing.
      if (auto* record = setup.PendingRecord<WanConnectionProblemRecord>()) {
        // The worker creates the record with skip false, so an unticked box needs no write.
        if (setup.IsCheckBoxChecked(kSkipWan)) record->skip = true;
        setup.ResumeSetupThread();
      }
      return true;
    case Page::PppoeCredentialsPage:
      if (auto* record = setup.PendingRecord<GetPppoeCredentialsRecord>()) {
        // When skipped, the record's credentials stay untouched, since the worker does not read
        // them.
        if (setup.IsCheckBoxChecked(kSkipPppoe)) {
          record->skip = true;
        } else {
          // Credentials go to the router as typed.
          record->username = setup.GetText(kUsername);
          record->password = setup.GetText(kPassword);
        }
        // Comes after the writes because the resumed thread reads the record at once.
        setup.ResumeSetupThread();
      }
      return true;
    default:
      return false;
  }
}

bool ConfigureWanUI::OnCheckBoxChecked(const Ryx::String& id, bool checked) {
  // The skip box of the troubleshooting page needs no handling here; OnNext reads it.
  if (id != kSkipPppoe) return false;
  Setup& setup = *GetSetup();
  setup.SetDisabled(kUsername, checked);
  setup.SetDisabled(kPassword, checked);
  if (checked) {
    setup.SetVisible(kUsernameHint, false);
    setup.SetVisible(kPasswordHint, false);
    // Skipping needs no valid credentials, so Next is enabled whatever the edits hold.
    setup.SetNextButtonEnabled(true);
  } else {
    setup.SetFocus(kUsername);
  }
  return true;
}

bool ConfigureWanUI::OnTextChanged(const Ryx::String& id, const Ryx::String& text) {
  Setup& setup = *GetSetup();
  bool handled = false;
  for (const Credential& credential : kCredentials) {
    // The loop does not stop at a match: the edit that did not change still has its hint hidden.
    // For an unrelated id both are hidden and the result is false.
    if (id != credential.edit) {
      setup.SetVisible(credential.hint, false);
      continue;
    }
    setup.SetVisible(credential.hint, true);
    const bool valid = credential.rule(text.Trim());
    setup.SetElementBinding(credential.hint, kLengthRule, valid);
    // An invalid text locks the other edit until it is corrected.
    setup.SetDisabled(credential.other, !valid);
    // Next needs both texts to be valid, whichever edit was changed last.
    setup.SetNextButtonEnabled(valid && credential.otherRule(setup.GetText(credential.other)));
    handled = true;
  }
  return handled;
}

bool ConfigureWanUI::OnFocusChanged(const Ryx::String& id, bool focused) {
  if (focused) return true;
  for (const Credential& credential : kCredentials)
    if (id == credential.edit)
      GetSetup()->SetVisible(credential.hint, !credential.rule(GetSetup()->GetText(credential.edit)));
  return true;
}
