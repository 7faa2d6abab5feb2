/*
 * Runs the wireless-settings page between two moves of the setup thread. The thread's message puts
 * its proposals into the three edits, typing in them drives the hints and the Next button through
 * the rules in kFields, and OnNext writes the texts back into the same pending record before it
 * lets the thread go on. The record is fetched anew each time instead of being kept here, so an
 * answer cannot reach one that is no longer pending.
 */
#include "setup/ConfigureLanUI.h"

#include "setup/InputRules.h"
#include "setup/Setup.h"
#include "setup/SetupThread.h"

namespace {

constexpr const char* kSsid = "ConfigureLanSsid";
constexpr const char* kWirelessPassword = "ConfigureLanWirelessPassword";
constexpr const char* kRouterPassword = "ConfigureLanRouterPassword";

// One edit of the page: its hint element, its length binding and rules.
struct Field {
  const char* edit;
  const char* hint;
  const char* lengthBinding;
  // Drives the length line of the hint alone; fullRule decides whether the text is accepted.
  bool (*lengthRule)(const Ryx::String&);
  bool (*fullRule)(const Ryx::String&);
  bool passwordHints;  // the letter and digit advice
};

// The order matters: OnPageShown takes entries 0, 1 and 2 as the network name, the wireless
// password and the router password.
const Field kFields[] = {
    {kSsid, "ConfigureLanSsidInputValidation", "Fulfilled1To32CountInputValidation", IsValidSsidLength,
     IsValidSsid, false},
    {kWirelessPassword, "ConfigureLanWirelessPasswordInputValidation", "Fulfilled8To63CountInputValidation",
     IsValidWirelessPasswordLength, IsValidWirelessPassword, true},
    {kRouterPassword, "ConfigureLanRouterPasswordInputValidation", "Fulfilled1To63CountInputValidation",
     IsValidRouterPasswordLength, IsValidRouterPassword, true},
};

// Returns the table's own entry, so OnTextChanged can tell the changed field from the others by
// address; null for an id outside the table.
const Field* FindField(const Ryx::String& id) {
  for (const Field& field : kFields)
    if (id == field.edit) return &field;
  return nullptr;
}

}  // namespace

void ConfigureLanUI::RegisterPages() { GetSetup()->RegisterPage(kHandlerName, Page::ConfigureLanPage); }

bool ConfigureLanUI::OnSetupThreadMessage(SetupMessage id, void* /*data*/) {
  if (id != Message::ShowNewLanSettings) return false;
  Setup& setup = *GetSetup();
  const auto* record = setup.PendingRecord<ShowNewLanSettingsRecord>();
  // Without a pending record there are no proposals to show, and the message is reported as not
  // handled.
  if (record == nullptr) return false;
  setup.ShowPage(Page::ConfigureLanPage);
  setup.SetText(kRouterPassword, record->routerPassword);
  setup.SetText(kWirelessPassword, record->wirelessPassword);
  setup.SetText(kSsid, record->networkName);
  setup.SetFocus(kSsid);
  return true;
}

bool ConfigureLanUI::OnPageShown() {
  Setup& setup = *GetSetup();
  if (setup.GetCurrentPage() != Page::ConfigureLanPage) return false;
  const SetupThread* thread = setup.GetThread();
  setup.SetNextButtonEnabled(true);
  // Back is off once the router was already configured; without a thread it stays on.
  setup.SetBackButtonEnabled(thread == nullptr || !thread->routerAlreadyConfigured);
  setup.SetCancelButtonEnabled(true);
  setup.SetAllowUserToClose(true);
  // Hints start hidden and appear when a text changes or when the focus leaves an invalid one.
  for (const Field& field : kFields) setup.SetVisible(field.hint, false);
  setup.SetBoolBinding("ShowUpArrowInputValidation", true);
  // From here on each hint is told which lines it has and which of them are required. The letter
  // and digit lines are shown but not marked as required. Whether a line is fulfilled is set
  // later, in OnTextChanged.
  const char* ssidHint = kFields[0].hint;
  setup.SetElementBinding(ssidHint, "Show1To32CountInputValidation", true);
  setup.SetElementBinding(ssidHint, "Require1To32CountInputValidation", true);
  const char* wirelessHint = kFields[1].hint;
  setup.SetElementBinding(wirelessHint, "Show8To63CountInputValidation", true);
  setup.SetElementBinding(wirelessHint, "Require8To63CountInputValidation", true);
  setup.SetElementBinding(wirelessHint, "ShowAlphabetInputValidation", true);
  setup.SetElementBinding(wirelessHint, "ShowNumbersInputValidation", true);
  const char* routerHint = kFields[2].hint;
  setup.SetElementBinding(routerHint, "Show1To63CountInputValidation", true);
  setup.SetElementBinding(routerHint, "Require1To63CountInputValidation", true);
  setup.SetElementBinding(routerHint, "ShowAlphabetInputValidation", true);
  setup.SetElementBinding(routerHint, "ShowNumbersInputValidation", true);
  return true;
}

bool ConfigureLanUI::OnNext() {
  Setup& setup = *GetSetup();
  if (setup.GetCurrentPage() != Page::ConfigureLanPage) return false;
  // Before the record is pending there is nothing to answer.
  auto* record = setup.PendingRecord<ShowNewLanSettingsRecord>();
  if (record == nullptr) return true;
  // Trimmed like the texts the rules judged, so what passed the check is what the router gets.
  record->networkName = setup.GetText(kSsid).Trim();
  record->wirelessPassword = setup.GetText(kWirelessPassword).Trim();
  record->routerPassword = setup.GetText(kRouterPassword).Trim();
  // Must follow the writes: the record is a local of the waiting ProposeLanSettings, which reads
  // it as soon as it resumes.
  setup.ResumeSetupThread();
  return true;
}

bool ConfigureLanUI::OnTextChanged(const Ryx::String& id, const Ryx::String& text) {
  Setup& setup = *GetSetup();
  const Field* changed = FindField(id);
  // Leaves at most one hint up. An id outside the table matches no field, so all three are hidden
  // before the event is returned as not handled.
  for (const Field& field : kFields)
    if (&field != changed) setup.SetVisible(field.hint, false);
  if (changed == nullptr) return false;

  const Ryx::String trimmed = text.Trim();
  setup.SetVisible(changed->hint, true);
  setup.SetElementBinding(changed->hint, changed->lengthBinding, changed->lengthRule(trimmed));
  if (changed->passwordHints) {
    setup.SetElementBinding(changed->hint, "FulfilledAlphabetInputValidation", ContainsLetter(trimmed));
    setup.SetElementBinding(changed->hint, "FulfilledNumbersInputValidation", ContainsDigit(trimmed));
  }
  const bool valid = changed->fullRule(trimmed);
  bool othersValid = true;
  for (const Field& field : kFields) {
    if (&field == changed) continue;
    // An invalid text locks the other two edits until it is corrected; the next valid change
    // unlocks them.
    setup.SetDisabled(field.edit, !valid);
    // The others are judged by their current texts, so a valid network name does not enable Next
    // while a password still fails its rule.
    if (!field.fullRule(setup.GetText(field.edit).Trim())) othersValid = false;
  }
  setup.SetNextButtonEnabled(valid && othersValid);
  return true;
}

bool ConfigureLanUI::OnFocusChanged(const Ryx::String& id, bool focused) {
  // Gaining the focus changes nothing; losing it hides the hint of a valid text and shows that of
  // an invalid one.
  if (focused) return true;
  if (const Field* field = FindField(id))
    GetSetup()->SetVisible(field->hint, !field->fullRule(GetSetup()->GetText(field->edit).Trim()));
  return true;
}
