/*
 * Carries out the last setup step on the setup thread. Execute waits for the Internet, installs a
 * waiting firmware update, writes the desktop files, and then exchanges records with the pages: it
 * sends one, waits, and reads the user's answer from it. Router calls and waits return negative
 * codes on failure, and an interruption check follows most of them so that cancel or Back ends the
 * step early. The router operations hold the network name and passwords that the reconnect, the
 * desktop files and the success page share.
 */
#include "setup/FinalizeSetup.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "platform/core/DateTime.h"
#include "platform/networking/Ip4Address.h"
#include "setup/InternetCheck.h"
#include "setup/Metrics.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;
using namespace SetupError;

namespace {

// The limit for the retry loops of WaitForInternet and PollForFirmwareUpdateAvailable, just under
// two minutes.
constexpr int64_t kInternetWindowMilliseconds = 119999;

// Whole milliseconds: 1.5 seconds become 1500, and any smaller fraction is cut off.
int64_t NowMilliseconds() { return static_cast<int64_t>(Ryx::DateTime::Now().Seconds() * 1000.0); }

String Localized(const char* name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : String(name);
}

// The Internet step's flag on the setup thread.
bool InternetReachedEarlier(SetupThread* thread) { return thread && thread->internetConnected; }

}  // namespace

FinalizeSetupWorker::FinalizeSetupWorker(SetupThread* thread, RouterOperations* router)
    : m_thread(thread), m_router(router != nullptr ? router : &RouterOperations::Instance()) {}

// Waits for the router's address first and then asks for a real web page, since an address alone
// does not prove that the Internet answers. With keepTrying false the page is asked for in one
// round only.
int32_t FinalizeSetupWorker::WaitForInternet(bool keepTrying) {
  Ryx::Networking::Ip4Address address;
  int32_t result = m_router->PollForWanIpAddress(address);
  // Running out of time for an address is not a failure here: it counts as "not reached" and the
  // check below still runs. Other negative codes end the wait.
  if (result == S_E_ADAPTER_NO_IP_TIMEOUT) result = 1;
  else if (result < 0) return result;
  const int64_t start = NowMilliseconds();
  while (NowMilliseconds() - start <= kInternetWindowMilliseconds) {
    result = HasInternetConnection(m_router);
    // The interruption is looked at before the result, so a cancel wins even when the Internet has
    // just been reached.
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    if (result != 1 || !keepTrying) break;
    // Going by the waits logged in Execute, where 50 stands for 10 seconds and 10 for 2, this is a
    // pause of 5 seconds between rounds.
    if (const int32_t pause = m_thread->Pause(25); pause != S_OK) return pause;
  }
  return result;
}

// Makes the router look for an update and waits for the outcome. The last state seen goes back
// through state even on failure, because the caller decides from it whether another try makes
// sense.
int32_t FinalizeSetupWorker::CheckForFirmwareUpdateAvailable(bool& available, uint32_t& state) {
  using namespace FirmwareState;
  // The awaited states are joined bits, 1 + 2 + 4 + 64 + 128 + 256 = 455. Downloading, Installing
  // and Rebooting are left out, so a router busy with an update gets up to 10 seconds to finish.
  int32_t result = m_router->PollForFirmwareUpdateStateChange(
      Idle | UpdateReady | Checking | CheckFailed | DownloadFailed | InstallFailed, 0, 10000, state);
  // A check that is already running is not started again; from any other state one is started, and
  // the next poll confirms that the router took it up.
  if (result >= 0 && state != Checking) {
    result = m_router->UpdateFirmwareNow(true);
    if (result >= 0) result = m_router->PollForFirmwareUpdateStateChange(UpdateReady | Checking, 0, 5000, state);
  }
  // CheckFailed is not among the states awaited here, so a failed check does not pass for "no
  // update".
  if (result >= 0) result = m_router->PollForFirmwareUpdateStateChange(Idle | UpdateReady, 0, 10000, state);
  if (result < 0) {
    SetupLog().Write(Error, "CheckForFirmwareUpdateAvailable: Failed with %1", result);
    return result;
  }
  SetupLog().Write(Info, "CheckForFirmwareUpdateAvailable: succeeded!");
  available = state == UpdateReady;
  return result;
}

// Repeats the check only while it ends in CheckFailed, which a short loss of the Internet can
// cause. Any other failure, like a success, ends the loop at once.
int32_t FinalizeSetupWorker::PollForFirmwareUpdateAvailable(bool& available) {
  const int64_t start = NowMilliseconds();
  int32_t result = S_OK;
  while (NowMilliseconds() - start <= kInternetWindowMilliseconds) {
    WaitForInternet(true);
    // Cleared for each round, so a CheckFailed left from the round before cannot cause another
    // try.
    uint32_t state = 0;
    result = CheckForFirmwareUpdateAvailable(available, state);
    if (result >= 0 || state != FirmwareState::CheckFailed) break;
    SetupLog().Write(Error, "PollForFirmwareUpdateAvailable: firmware update check failed, retrying in case the Internet is down temporarily.");
  }
  if (result >= 0)
    SetupLog().Write(Info, "PollForFirmwareUpdateAvailable: succeeded!");
  else
    SetupLog().Write(Error, "PollForFirmwareUpdateAvailable: Failed with %1", result);
  return result;
}

// Starts the installation and follows it through download, install and restart. A router that
// never begins downloading or installing gives S_OK, so the setup goes on with the old firmware;
// once installing has begun, only a failed pause or reconnect is reported.
int32_t FinalizeSetupWorker::PerformFirmwareUpdate() {
  using namespace FirmwareState;
  uint32_t state = 0;
  m_thread->StartProgress(0, 5, 10, Localized("IDS_PROGRESS_DOWNLOADINGUPDATE"));
  int32_t result = m_router->UpdateFirmwareNow(false);
  if (result >= 0) result = m_router->PollForFirmwareUpdateStateChange(Downloading, 0, 10000, state);
  if (result >= 0) {
    m_thread->StartProgress(5, 50, 60, Localized("IDS_PROGRESS_DOWNLOADINGUPDATE"));
    result = m_router->PollForFirmwareUpdateStateChange(Installing, 0, 60000, state);
  }
  if (result < 0) {
    // The router did not get there in time: the update is not this step's failure.
    SetupLog().Write(Error, "PerformFirmwareUpdate: Failed with %1, ignoring...", result);
    SetupLog().Write(Info, "PerformFirmwareUpdate: succeeded!");
    return S_OK;
  }
  m_thread->StartProgress(50, 75, 180, Localized("IDS_PROGRESS_INSTALLINGUPDATE"));
  // The router restarts meanwhile; whatever the outcome.
  m_router->PollForFirmwareUpdateStateChange(Idle, 0, 180000, state);
  m_thread->StartProgress(75, 95, 120, Localized("IDS_PROGRESS_INSTALLINGUPDATE"));
  if (const int32_t pause = m_thread->Pause(100); pause != S_OK) return pause;
  // The restart drops the wireless connection, and the later router calls need it back; this is
  // why a failed reconnect, unlike a failed download, ends the step.
  const int32_t reconnect = m_router->ReconnectToHotspotAfterReboot(m_router->routerSsid, m_router->routerWirelessKey, false);
  if (reconnect < 0) {
    const int code = reconnect;
    SetupLog().Write(Error, "PerformFirmwareUpdate: Failed to reconnect with %1", code);
    SetupLog().Write(Error, "PerformFirmwareUpdate: Failed with %1", code);
    return reconnect;
  }
  SetupLog().Write(Info, "PerformFirmwareUpdate: succeeded!");
  return result;
}

int32_t FinalizeSetupWorker::Execute() {
  const bool reachedEarlier = InternetReachedEarlier(m_thread);
  m_thread->StartProgress(85, 95, reachedEarlier ? 60 : 5, Localized("IDS_PROGRESS_FINISHING"));
  // When the Internet step succeeded earlier, a missing connection is likely to return, so the
  // wait keeps trying; otherwise one round is enough.
  int32_t result = WaitForInternet(reachedEarlier);
  if (result < 0) return result;
  bool internet = result == 0;

  bool owned = false;
  if (internet) {
    result = m_router->GetOwnedNetworkId(owned);
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    if (result < 0) return result;

    bool available = false;
    // A failed update check does not end the setup; it is treated like "no update".
    if (PollForFirmwareUpdateAvailable(available) >= 0 && available) {
      if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
      // From here to the matching call with false nothing returns, so the thread cannot be left
      // uninterruptible. Keep it so: a new early return in between would need to clear the flag
      // first.
      m_thread->SetUninterruptible(true);
      m_thread->StartProgress(95, 100, 1, Localized("IDS_PROGRESS_FINISHING"));
      m_thread->Pause(15);
      ShowPageRecord page{Page::FirmwareUpdatePage, false};
      int32_t updated = m_thread->Notify(page);
      if (updated == S_OK) updated = PerformFirmwareUpdate();
      if (updated >= 0) {
        // The router may have restarted, so the earlier answer no longer counts and is replaced;
        // the success page and the metric use the new one.
        internet = WaitForInternet(true) == 0;
        if (internet) {
          SetupLog().Write(Info, "Waiting for %1 seconds before talking to the cloud...", String::FromInt(10));
          m_thread->Pause(50);
        }
      }
      m_thread->SetUninterruptible(false);
      if (updated < 0) return updated;
      if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    }
  }

  Metrics::Instance().SetBool(MetricsKey::SetupInstalled, internet);
  // This must come before the success page: its handler closes an open sheet, locks Back and
  // Close, and lets this thread go on.
  if (const int32_t sent = m_thread->NotifyForegroundThread(Message::FinalizeStarted, nullptr); sent != S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  CreateShortcut();
  CreateDesktopSettings();
  m_thread->StartProgress(95, 100, 1, Localized("IDS_PROGRESS_FINISHING"));
  if (const int32_t pause = m_thread->Pause(15); pause != S_OK) return pause;

  ShowSuccessRecord success;
  success.firstShowing = true;
  success.internetConnected = internet;
  success.alreadyConfigured = m_thread->routerAlreadyConfigured;
  success.secured = m_thread->routerSecured;
  success.networkName = m_router->routerSsid;
  success.wirelessPassword = m_router->routerWirelessKey;
  success.routerPassword = m_router->adminPassword;
  if (const int32_t sent = m_thread->Notify(success); sent != S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;

  // Starts true without Internet or for a network that already has an owner, as account creation
  // makes no sense then. With Internet and no owner it starts false, which leads to the account
  // address.
  bool openHome = !internet || owned;
  if (m_router->supportsLocalUi) {
    ShowCreateAccountRecord account;
    if (const int32_t sent = m_thread->Notify(account); sent != S_OK) return sent;
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    bool enabled = true;
    result = m_router->GetRemoteSetting(enabled);
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    if (result < 0) return result;
    // Equal values mean that the wish and the setting disagree: declined while remote access is on
    // switches it off, and accepted while it is off switches it on. Otherwise nothing is sent to
    // the router.
    if (account.declined == enabled) {
      result = m_router->SetRemoteSetting(!account.declined);
      if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
      if (result < 0) return result;
      SetupLog().Write(Info, "Waiting for %1 seconds before checking the http server status...", String::FromInt(2));
      if (const int32_t pause = m_thread->Pause(10); pause != S_OK) return pause;
      m_router->GetRemoteSetting(enabled);
      openHome = openHome || account.declined;
    }
  }

  if (ApplicationBase* application = ApplicationBase::Instance()) {
    const String home = GetWebServiceHomeUrl();
    // The account address holds the router password: it is opened, never logged.
    application->OpenUrl(openHome ? home : CreateAccountUrl(home, success.routerPassword));
  }

  if (!m_thread->routerAlreadyConfigured) {
    bool automatic = false;
    int startMinute = 0;
    int durationMinutes = 0;
    result = m_router->GetFirmwareUpdateSettings(automatic, startMinute, durationMinutes);
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    if (result < 0) return result;
    if (success.enableAutomaticUpdates != automatic) {
      // The start and duration just read are passed back unchanged, so only the automatic flag
      // changes.
      result = m_router->SetFirmwareUpdateSettings(success.enableAutomaticUpdates, startMinute, durationMinutes);
      if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
      if (result < 0) return result;
    }
  }

  // The same record is sent again; the cleared flag makes the page offer Close in place of the
  // first showing's choices.
  success.firstShowing = false;
  if (const int32_t sent = m_thread->Notify(success); sent != S_OK) return sent;
  return m_thread->CheckInterruption();
}
