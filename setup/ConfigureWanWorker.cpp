/*
 * Gets the router onto the Internet and confirms it. Execute first makes sure of the WAN cable,
 * then ConfigureWanConnection picks the PPPoE or the DHCP path by the detected type, and a last
 * Internet test decides the outcome. Pages are shown by sending records through the setup thread,
 * which come back with the user's answers. Results have three kinds: S_OK, failures, and the value
 * 1, which means "not there yet" or "nothing done" and does not count as a failure. A cancel or
 * Back travels the same way as a failure.
 */
#include "setup/ConfigureWanWorker.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "platform/core/DateTime.h"
#include "platform/core/TimeSpan.h"
#include "platform/networking/WiredIpAdapter.h"
#include "setup/InternetCheck.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"
#include "setup/Metrics.h"
#include "setup/WanConfigurationWait.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

// wanStatus values of RouterOperations::GetWanStatus.
constexpr int kWanIndeterminate = 0;
constexpr int kWanDisconnected = 1;

constexpr int kCablePasses = 3;
constexpr int64_t kTypeDetectionMilliseconds = 30000;
constexpr int64_t kWanAddressMilliseconds = 89999;
// Used in the log texts alone; the real wait is kRetryPause, so the two have to change together.
constexpr int kRetrySeconds = 5;
// Pauses count steps of 200 ms: 25 steps make 5 s.
constexpr int kRetryPause = 25;        // 5 s
constexpr int kRouterPause = 50;       // 10 s
constexpr int kInternetRetryPause = 5; // 1 s

// Metrics values of the WAN type.
constexpr int kMetricsDhcp = 1;
constexpr int kMetricsPppoe = 2;

Ryx::String ErrorName(int32_t code) { return GetSetupErrorName(code); }

int64_t MillisecondsSince(const Ryx::DateTime& start) {
  return Ryx::TimeSpan::Between(start, Ryx::DateTime::Now()).Milliseconds();
}

}  // namespace

// A cancel or Back replaces the step's own result, success or failure. The argument is evaluated
// first, so the check comes after the router call has finished.
int32_t ConfigureWanWorker::Checked(int32_t result) {
  const int32_t check = m_thread->CheckInterruption();
  return check != S_OK ? check : result;
}

int32_t ConfigureWanWorker::Execute() {
  ApplicationBase* application = ApplicationBase::Instance();
  m_thread->StartProgress(50, 75, 45,
                          application != nullptr ? application->GetLocalizedString("IDS_PROGRESS_CONFIGURINGINTERNET")
                                                 : Ryx::String("IDS_PROGRESS_CONFIGURINGINTERNET"));
  // Tested with Failed and not against S_OK, so that results such as 1 let the step go on.
  if (const int32_t cable = EnsureWanCableConnectedAllowUserRetry(); Failed(cable)) return cable;
  const int32_t result = ConfigureWanConnection();
  if (Failed(result)) return result;
  // Needed even after a success: the PPPoE path stops at a WAN address, which does not prove that
  // the Internet can be reached. A failing check ends here too, as the same error.
  if (HasInternetConnection(&m_router) != 0) {
    SetupLog().Write(Error,
                     "ConfigureWanWorker::Execute: We were not successful in configuring the WAN settings because we "
                     "couldn't detect an Internet connection!");
    return S_E_CANNOT_CONFIGURE_WAN;
  }
  SetupLog().Write(Info, "ConfigureWanWorker::Execute: Confirmed that the Internet connection is working.");
  m_thread->internetConnected = true;
  return result;
}

int32_t ConfigureWanWorker::CheckWanCable() {
  bool detecting = false;
  int wanStatus = -1;
  int detectedType = -1;
  int32_t result = m_router.GetWanStatus(detecting, wanStatus, detectedType);
  if (!Failed(result)) {
    // Turns a status into an error the callers can tell apart: disconnected asks for the cable,
    // indeterminate or out of range is unknown. The start value -1 passes without an error.
    if (wanStatus == kWanDisconnected)
      result = S_E_WAN_CABLE_UNPLUGGED;
    else if (wanStatus == kWanIndeterminate || wanStatus > RouterOperations::kWanStatusConnected || wanStatus < -1)
      result = S_E_WAN_CONNECTION_UNKNOWN;
  }
  return Checked(result);
}

int32_t ConfigureWanWorker::WaitForRouterWanConfiguration() {
  const int32_t result = WaitUntilCorvanFinishedConfiguringWAN(m_thread, &m_router);
  if (Failed(result)) return result;
  // Gives the router another 10 s after it reports that it has finished; a cancel or Back ends the
  // pause and is returned.
  if (const int32_t pause = m_thread->Pause(kRouterPause); pause != S_OK) return pause;
  return result;
}

// A cable found at the start does not end the loop in pass 0: the router's configuration is
// awaited and the cable checked once more, and pass 1 then stops on success. With the cable
// unplugged throughout, the page is shown in each of the three passes and the last check's error
// is returned. Other failures are retried without the page.
int32_t ConfigureWanWorker::EnsureWanCableConnectedAllowUserRetry() {
  int32_t result = CheckWanCable();
  for (int pass = 0; pass < kCablePasses; ++pass) {
    if (result == S_E_WAN_CABLE_UNPLUGGED) {
      SetupLog().Write(Info, "EnsureWanCableConnectedAllowUserRetry: Wan cable is unplugged. Notifying user...");
      // The true makes this message wait for the user's Next; the other pages are sent with false
      // and get their answer through a second record.
      ShowPageRecord page{Page::WanCableInstructionsPage, true};
      if (const int32_t sent = m_thread->Notify(page); sent != S_OK) return sent;
      if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
      SetupLog().Write(Info, "EnsureWanCableConnectedAllowUserRetry: User claims to have fixed the problem. Retrying...");
    }
    // Never true right after the page was shown, since result still holds the unplugged error and
    // the cable must be checked again.
    if (pass > 0 && !Failed(result)) break;
    // A cancel or Back ends the passes at once.
    if (result == S_E_OPERATION_CANCELLED_BY_USER || result == S_E_USER_CLICKED_BACK) break;
    // A failed wait skips the cable check, and the next pass tries again.
    result = WaitForRouterWanConfiguration();
    if (!Failed(result)) result = CheckWanCable();
  }
  if (Failed(result))
    SetupLog().Write(Error, "EnsureWanCableConnectedAllowUserRetry: failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "EnsureWanCableConnectedAllowUserRetry: succeeded!");
  return Checked(result);
}

int32_t ConfigureWanWorker::ConfigureWanConnection() {
  // A working connection needs no type detection or router change, and is counted as DHCP.
  if (HasInternetConnection(&m_router) == 0) {
    Metrics::Instance().SetWanType(kMetricsDhcp);
    SetupLog().Write(Info, "ConfigureWanConnection: succeeded");
    return S_OK;
  }
  int32_t type = kWanDetecting;
  int32_t result = PollForWanConnectionType(type);
  if (!Failed(result)) {
    // Everything except PPP takes the DHCP path, including a type still undetected when the time
    // ran out.
    if (type == kWanPpp) {
      Metrics::Instance().SetWanType(kMetricsPppoe);
      result = ConfigurePppDeviceAllowUserRetry();
    } else {
      Metrics::Instance().SetWanType(kMetricsDhcp);
      // Returns 1 when there was nothing to clone, which is not a failure, so the Internet check
      // still runs.
      result = CloneMacAddress();
      if (!Failed(result)) result = CheckDhcpInternetConnectionAllowUserRetry();
    }
  }
  if (Failed(result))
    SetupLog().Write(Error, "ConfigureWanConnection: Failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "ConfigureWanConnection: succeeded");
  return result;
}

// Asks until the router names a type, about six times at most: a try every 5 s within 30 s.
// Running out of time is not an error; the last type is left in place.
int32_t ConfigureWanWorker::PollForWanConnectionType(int32_t& type) {
  const Ryx::DateTime start = Ryx::DateTime::Now();
  int32_t result = S_OK;
  while (MillisecondsSince(start) < kTypeDetectionMilliseconds) {
    int32_t detected = type;
    result = m_router.GetWanConnectionType(detected);
    if (Failed(result)) break;
    // Taken over after a successful call only, so a failed one does not disturb the caller's
    // value.
    type = detected;
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    if (type == kWanDetecting) {
      SetupLog().Write(Info, "PollForWanConnectionType: The hotspot does not detect a WAN connection. Retrying in %1 seconds...",
                       kRetrySeconds);
      if (const int32_t pause = m_thread->Pause(kRetryPause); pause != S_OK) return pause;
      continue;
    }
    if (type == kWanDhcp) SetupLog().Write(Info, "PollForWanConnectionType: Detected DHCP.");
    if (type == kWanPpp) SetupLog().Write(Info, "PollForWanConnectionType: Detected PPP.");
    break;
  }
  // Values above kWanPpp are types this step does not handle; they are turned into DHCP, so the
  // caller sees a known one.
  if (type > kWanPpp) {
    SetupLog().Write(Info, "PollForWanConnectionType : Failed to detect the WAN connection type or unknown.  Assuming DHCP..");
    type = kWanDhcp;
  }
  return result;
}

int32_t ConfigureWanWorker::CloneMacAddress() {
  const Ryx::Array<Ryx::Networking::WiredIpAdapter> wired = Ryx::Networking::WiredIpAdapter::Enumerate();
  // Just the first wired adapter counts, even if a later one has an address to offer.
  const Ryx::Networking::MacAddress mac = wired.Size() > 0 ? wired[0].GetMacAddress() : Ryx::Networking::MacAddress();
  if (wired.Size() == 0 || mac.IsEmpty()) {
    SetupLog().Write(Info, "CloneMacAddress: - no wired adapters found, so no cloning performed.");
    return 1;
  }
  int32_t result = m_router.CloneMacAddress(mac);
  if (!Failed(result)) {
    // The router sets up its WAN side again with the new address; testing for the Internet earlier
    // would judge the old state. Of this wait only a failure is passed on.
    const int32_t waited = WaitForRouterWanConfiguration();
    if (Failed(waited)) result = waited;
  }
  if (Failed(result))
    SetupLog().Write(Error, "CloneMacAddress: Failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "CloneMacAddress: Succeeded");
  return Checked(result);
}

// Repeats for as long as the check answers 1, with no limit on the rounds: a connection, a
// failure, the user's skip or an interruption ends it.
int32_t ConfigureWanWorker::CheckDhcpInternetConnectionAllowUserRetry() {
  bool firstAttempt = true;
  int32_t result = HasInternetConnection(&m_router);
  while (result == 1) {
    // Sent without waiting; the problem record below is what holds the thread until the user
    // answers.
    ShowPageRecord page{Page::WanConnectionInstructionsPage, false};
    if (const int32_t sent = m_thread->Notify(page); sent != S_OK) return sent;
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    SetupLog().Write(Info, "CheckDhcpInternetConnectionAllowUserRetry: giving user internet troubleshooting steps.");
    // From the second round on firstAttempt is false, which makes the page say that the problem is
    // still there.
    WanConnectionProblemRecord problem{firstAttempt, false};
    if (const int32_t sent = m_thread->Notify(problem); sent != S_OK) return sent;
    if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
    firstAttempt = false;
    if (problem.skip) {
      SetupLog().Write(Info, "CheckDhcpInternetConnectionAllowUserRetry: User has chosen to skip wan configuration.");
      // Skipping is reported as a failure, so Execute stops before its own Internet test.
      result = S_E_CANNOT_CONFIGURE_WAN;
      break;
    }
    result = HasInternetConnection(&m_router);
    if (const int32_t pause = m_thread->Pause(kInternetRetryPause); pause != S_OK) return pause;
  }
  if (result == S_OK)
    SetupLog().Write(Info, "CheckDhcpInternetConnectionAllowUserRetry: Succeeded");
  else if (Failed(result))
    SetupLog().Write(Error, "CheckDhcpInternetConnectionAllowUserRetry: Failed with %1.", ErrorName(result));
  return result;
}

int32_t ConfigureWanWorker::ConfigurePppDeviceAllowUserRetry() {
  // An address on the WAN side means that the PPPoE session is already up, so the user is not
  // asked.
  if (CheckWanIpAddress() == S_OK) {
    SetupLog().Write(Info, "ConfigurePppDeviceAllowUserRetry: Started with Internet, so we're done.");
    return S_OK;
  }
  // Kept outside the loop, so a repeated request shows the last entries again.
  Ryx::String username;
  Ryx::String password;
  bool firstAttempt = true;
  int32_t result = S_OK;
  for (;;) {
    // A skip comes back as a failure and leaves the loop here.
    result = GetUserPppCredentials(firstAttempt, username, password);
    if (Failed(result)) break;
    result = Checked(m_router.SetPppoeCredentials(username, password));
    if (Failed(result)) break;
    if (const int32_t pause = m_thread->Pause(kRouterPause); pause != S_OK) {
      result = pause;
      break;
    }
    // The connection to the router may be gone after the change, so its network is joined again
    // before the address is polled.
    const int32_t reconnected =
        m_router.ReconnectToHotspotAfterReboot(m_router.routerSsid, m_router.routerWirelessKey, false);
    if (Failed(reconnected)) return reconnected;
    // Three ways on: S_OK is done, a failure leaves the loop, and 1 (no address in time) asks for
    // the credentials again.
    result = PollForWanIP();
    if (result == S_OK) {
      SetupLog().Write(Info, "ConfigurePppDeviceAllowUserRetry: Succeeded");
      return Checked(result);
    }
    if (Failed(result)) break;
    firstAttempt = false;
  }
  SetupLog().Write(Error, "ConfigurePppDeviceAllowUserRetry: Failed with %1.", ErrorName(result));
  return Checked(result);
}

int32_t ConfigureWanWorker::GetUserPppCredentials(bool firstAttempt, Ryx::String& username, Ryx::String& password) {
  // Starts with the caller's values, which the page shows in its edits; the user's answer is
  // written into this same record.
  GetPppoeCredentialsRecord record{username, password, firstAttempt, false};
  ShowPageRecord page{Page::PppoeCredentialsPage, false};
  // The page goes first and does not wait; the record sent after it carries the question and the
  // answer.
  if (const int32_t sent = m_thread->Notify(page); sent != S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  SetupLog().Write(Info, "GetUserPppCredentials: Asking user for ppp credentials");
  if (const int32_t sent = m_thread->Notify(record); sent != S_OK) return sent;
  if (const int32_t check = m_thread->CheckInterruption(); check != S_OK) return check;
  // The caller's strings stay as they were when the user skips.
  if (record.skip) {
    SetupLog().Write(Info, "GetUserPppCredentials: User has chosen to skip entering ppp credentials during setup.");
    return S_E_CANNOT_CONFIGURE_WAN;
  }
  username = record.username;
  password = record.password;
  return m_thread->CheckInterruption();
}

int32_t ConfigureWanWorker::PollForWanIP() {
  const Ryx::DateTime start = Ryx::DateTime::Now();
  int32_t result = 1;
  for (;;) {
    // Tested before each check. With 5 s pauses the checks start at 0, 5 and so on up to 85 s, 18
    // at most; at 90 s, or 90000 ms, the limit of 89999 is passed and the result is 1.
    if (MillisecondsSince(start) > kWanAddressMilliseconds) {
      result = 1;
      break;
    }
    result = CheckWanIpAddress();
    // Only 1 is worth another try; an address or a failure ends the polling.
    if (result != 1) break;
    SetupLog().Write(Info, "PollForWanIP: No Wan Ip found. Retrying in %1 seconds...", kRetrySeconds);
    if (const int32_t pause = m_thread->Pause(kRetryPause); pause != S_OK) return pause;
  }
  if (result == S_OK)
    SetupLog().Write(Info, "PollForWanIP: Wan Ip found");
  else if (result == 1)
    SetupLog().Write(Info, "PollForWanIP: Wan Ip not found");
  else
    SetupLog().Write(Error, "PollForWanIP: Failed with %1", ErrorName(result));
  return Checked(result);
}

int32_t ConfigureWanWorker::CheckWanIpAddress() {
  Ryx::Networking::Ip4Address address;
  const int32_t result = m_router.GetWanIpAddress(address);
  if (Failed(result)) return m_router.lastResult;
  // An unspecified address means that the router has none yet; the 1 keeps PollForWanIP going.
  return address.GetScope() == Ryx::Networking::Ip4ScopeUnspecified ? 1 : S_OK;
}
