/*
 * Carries out the wireless step in a fixed order: proposals and the user's answer, guest settings,
 * radios and device name, router password, time zone. The private fields carry the accepted texts
 * from one stage to the next. Each stage ends the step on a failure, and interruption checks
 * between them let a cancel or Back end it too, except while the radios change.
 */
#include "setup/ConfigureLanWorker.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "setup/ConfigureLanProposals.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

namespace {

using namespace SetupError;
using namespace ConfigureLanProposals;

Ryx::String LocalizedString(const char* name) {
  // Without an application object the identifier itself serves as the text.
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : Ryx::String(name);
}

Ryx::String ResourcePath(const char* name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedResourcePath(name) : Ryx::String();
}

Ryx::String WordCombination(const char* first, const char* second) {
  return GenerateRandomWordCombinationFromFiles(ResourcePath(first), ResourcePath(second));
}

}  // namespace

int32_t ConfigureLanWorker::ProposeLanSettings() {
  ShowNewLanSettingsRecord record;
  record.networkName = WordCombination("ssid.first.words.dict", "ssid.second.words.dict");
  record.wirelessPassword = GenerateRandomPassword(kProposedPasswordLength, kPasswordAlphabet);
  record.routerPassword = GenerateRandomPassword(kProposedPasswordLength, kPasswordAlphabet);
  // The page writes the user's texts into this local record while Notify waits, so the fields
  // below hold the final texts, not the proposals.
  if (const int32_t sent = m_thread->Notify(record); sent != S_OK) return sent;
  // Checked before the fields are set, so an interrupted page leaves them as they were.
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  m_networkName = record.networkName;
  m_wirelessPassword = record.wirelessPassword;
  m_routerPassword = record.routerPassword;
  return S_OK;
}

void ConfigureLanWorker::MakeGuestNetworkSettings() {
  // Needs m_networkName as the user accepted it, hence the call after ProposeLanSettings.
  m_guestName = MakeGuestNetworkName(m_networkName, LocalizedString("IDS_GUEST_NETWORK_SSID_SUFFIX"));
  m_guestPassword = WordCombination("guest.password.first.words.dict", "guest.password.second.words.dict");
}

int32_t ConfigureLanWorker::Execute() {
  m_thread->StartProgress(75, 85, 45, LocalizedString("IDS_PROGRESS_CONFIGURINGNETWORK"));
  if (const int32_t proposed = ProposeLanSettings(); proposed != S_OK) return proposed;
  MakeGuestNetworkSettings();
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;

  // The computer drops off the old network here and joins the new one.
  m_thread->SetUninterruptible(true);
  int32_t result = m_router.SetWirelessSettings(m_networkName, m_wirelessPassword, m_guestName, m_guestPassword);
  // The device takes the network's name, but only once the wireless settings were accepted.
  if (!Failed(result)) result = m_router.SetDeviceName(m_networkName);
  // Restored before the result is looked at, so a failure cannot leave the thread uninterruptible.
  m_thread->SetUninterruptible(false);
  if (Failed(result)) return result;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;

  // Sent only now, from the secured network.
  result = m_router.SetRouterPassword(m_routerPassword);
  // Here an interruption outranks a failed write, while after the radio change the failure is
  // returned first.
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  if (Failed(result)) return result;

  result = m_router.SetTimeZoneFromComputer();
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  return result;
}
