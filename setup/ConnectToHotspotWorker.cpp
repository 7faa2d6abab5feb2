/*
 * Finds a network adapter, gets it onto the router's network and leaves it set in m_router for
 * later steps. Execute starts the discovery, which goes the wireless way if there is any wireless
 * adapter and the wired way otherwise. The work is layered: a single check, a poll that repeats it
 * with pauses, and an AllowUserRetry method that shows a page and polls again. Questions travel in
 * records that live on this thread's stack. A result other than S_OK from Ask or Pause is handed
 * up at once, so that an interruption ends the layers above too.
 */
#include "setup/ConnectToHotspotWorker.h"

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "platform/core/DateTime.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"
#include "setup/WanConfigurationWait.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;
using Ryx::Networking::Ip4Address;
using Ryx::Networking::IpNetworkAdapter;
using Ryx::Networking::MacAddress;

// The prompt limits and kMoreFactoryJoins count repeats after a first attempt, so 3 allows 4
// attempts. kNetworkScans, kTypedNetworkJoins, kWiredChecks and kMacReads count the attempts
// themselves. Pause takes fifths of a second, going by the waits that are logged: 25 for 5
// seconds, 15 for 3 and 10 for 2.
constexpr int kAdapterPrompts = 3;
constexpr int kNetworkScans = 10;
constexpr int kNoNetworkPrompts = 3;
constexpr int64_t kFactoryScanMilliseconds = 89999;
constexpr int kMoreFactoryJoins = 3;
constexpr int kNoFactoryNetworkPrompts = 3;
constexpr int kTypedNetworkJoins = 3;
constexpr int kWiredChecks = 10;
constexpr int kCablePrompts = 3;
constexpr int kMacReads = 3;
constexpr int kConflictPrompts = 3;
constexpr const char* kFactoryPrefix = "Tovel";

// Without an application object the resource name itself is returned, so the progress text is
// never empty for that reason.
Ryx::String Localized(const char* name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : Ryx::String(name);
}

Ryx::String ErrorName(int32_t code) { return GetSetupErrorName(code); }

// Not 0.0.0.0 nor all ones, the one bits contiguous from the top.
bool IsProperSubnetMask(uint32_t mask) {
  if (mask == 0 || mask == 0xFFFFFFFFu) return false;
  const uint32_t inverted = ~mask;
  return (inverted & (inverted + 1)) == 0;
}

int OneBits(uint32_t mask) {
  int count = 0;
  // Each round clears the lowest one bit, so the loop runs once per one bit: 24 times for
  // 255.255.255.0.
  for (; mask != 0; mask &= mask - 1) ++count;
  return count;
}

// These are the failures that plugging in or moving the cable can cure. The wired methods repeat
// only on them; other codes end the wired search at once.
bool IsConnectingFailure(int32_t code) {
  return code == S_E_GATEWAY_IS_NOT_HOTSPOT || code == S_E_NO_GATEWAY_FOUND || code == S_E_WRONG_MODEL_NAME;
}

}  // namespace

namespace {

// The first octet in the top bits, so that a mask's ones run from the top.
uint32_t HostOrder(const Ip4Address& address) {
  const uint8_t* octets = address.Bytes();
  return (uint32_t{octets[0]} << 24) | (uint32_t{octets[1]} << 16) | (uint32_t{octets[2]} << 8) | octets[3];
}

}  // namespace

bool IsSubnetConflict(const SubnetEnd& own, const SubnetEnd& other) {
  const uint32_t ownMask = HostOrder(own.mask);
  const uint32_t otherMask = HostOrder(other.mask);
  if (!IsProperSubnetMask(ownMask) || !IsProperSubnetMask(otherMask)) return false;
  const uint32_t longer = OneBits(ownMask) >= OneBits(otherMask) ? ownMask : otherMask;
  if ((HostOrder(own.address) & longer) != (HostOrder(other.address) & longer)) return false;
  return own.router != other.router || !(own.routerMac == other.routerMac);
}

// The page handler writes the answer into the caller's record, so the record must live until this
// returns. The interruption check comes after the wait, so that the caller doesn't take an
// interrupted page for an answered one; read the answer only on S_OK.
template <class Record>
int32_t ConnectToHotspotWorker::Ask(Record& record) {
  if (const int32_t sent = m_thread.Notify(record); sent != S_OK) return sent;
  return m_thread.CheckInterruption();
}

int32_t ConnectToHotspotWorker::ShowWaitingPage(SetupPage page) {
  ShowPageRecord record{page, true};
  return Ask(record);
}

// Asks the router for its model name, so the adapter must already be connected to it. Without an
// application object an empty name is checked instead.
int32_t ConnectToHotspotWorker::CheckModel() const {
  ApplicationBase* application = ApplicationBase::Instance();
  const Ryx::String model = application != nullptr ? application->ReadModelName() : Ryx::String();
  return m_router.IsModelNumber(model) ? S_OK : S_E_WRONG_MODEL_NAME;
}

// Shows the connecting page, runs the discovery and, for a router not configured before, waits
// until it has finished its WAN configuration. Adapter failures return before that wait, because
// without an adapter there is no router to ask. A refused admin password counts as success here.
int32_t ConnectToHotspotWorker::Execute() {
  ShowPageRecord connecting{Page::ConnectingPage, false};
  if (const int32_t rc = Ask(connecting); rc != S_OK) return rc;
  m_thread.StartProgress(0, 5, 10, Localized("IDS_PROGRESS_SCANNING"));
  if (const int32_t rc = m_thread.Pause(5); rc != S_OK) return rc;
  const int32_t result = DiscoverAndConnectToHotspotAllowUserRetry();
  if (result == S_E_NO_USABLE_ADAPTERS_FOUND || result == S_E_NATIVE_WIFI_DISABLED ||
      result == S_E_AIRPORT_DISABLED) {
    SetupLog().Write(Error, "ConnectToHotspotWorker: unable to find adapter, cannot continue (%1)", ErrorName(result));
    return result;
  }
  // The discovery takes a refused password as an answer (adminPasswordWorks
  // clear, lastResult 0); a request refused later leaves the code.
  auto refused = [this, result] {
    // Reads m_router afresh on each call, because the WAN wait between the two calls can change
    // lastResult. Only the discovery's result is captured and stays fixed.
    return m_router.lastResult == S_E_OMRARESULT_UNAUTHORIZED ||
           (!Failed(result) && m_router.deviceInfoValid && !m_router.adminPasswordWorks);
  };
  if (!m_thread.routerAlreadyConfigured) {
    const int32_t wait = WaitUntilCorvanFinishedConfiguringWAN(&m_thread, &m_router);
    if (Failed(wait) && !refused()) return wait;
  }
  // A refusal is itself an answer from the router, so the connection exists. S_OK is therefore
  // returned even if the discovery or the wait ended with a failure code.
  if (refused()) {
    SetupLog().Write(Info, "ConnectToHotspotWorker: Authentication failure, ignoring.");
    return S_OK;
  }
  return result;
}

// Shows a page only for the three adapter problems, each with its own page; other results leave
// the loop at once. With three prompts the whole discovery runs at most four times.
int32_t ConnectToHotspotWorker::DiscoverAndConnectToHotspotAllowUserRetry() {
  int32_t err = DiscoverAndConnectToHotspot();
  for (int prompt = 0; prompt < kAdapterPrompts; ++prompt) {
    SetupPage page = Page::None;
    if (err == S_E_NO_USABLE_ADAPTERS_FOUND) {
      SetupLog().Write(Info, "No usable adapters were found. Notifying user...");
      page = Page::NoUsableAdaptersFoundPage;
    } else if (err == S_E_NATIVE_WIFI_DISABLED) {
      SetupLog().Write(Info, "Native WiFi is disabled. Notifying user...");
      page = Page::NativeWiFiDisabledPage;
    } else if (err == S_E_AIRPORT_DISABLED) {
      SetupLog().Write(Info, "AirPort is disabled. Notifying user...");
      page = Page::AirportDisabledPage;
    } else {
      break;
    }
    if (const int32_t rc = ShowWaitingPage(page); rc != S_OK) return rc;
    SetupLog().Write(Info, "User claims to have fixed the problem. Retrying...");
    // An adapter just plugged in or enabled gets 10 seconds to come up, and one whose wireless
    // service or power was switched on gets 5.
    if (const int32_t rc = m_thread.Pause(page == Page::NoUsableAdaptersFoundPage ? 50 : 25); rc != S_OK) return rc;
    err = DiscoverAndConnectToHotspot();
  }
  if (Failed(err))
    SetupLog().Write(Error, "DiscoverAndConnectToHotspotAllowUserRetry: Failed with %1", ErrorName(err));
  else
    SetupLog().Write(Info, "DiscoverAndConnectToHotspotAllowUserRetry: succeeded!");
  return err;
}

// Lists the adapters anew on each call, so that a retry sees one added since the last prompt. The
// wired path is taken only if there is no wireless adapter at all; a wireless adapter that can't
// be used returns its error and does not fall back to the cable.
int32_t ConnectToHotspotWorker::DiscoverAndConnectToHotspot() {
  m_wireless = Ryx::Networking::WirelessIpAdapter::EnumerateToVector();
  m_wired.clear();
  for (const Ryx::Networking::WiredIpAdapter& wired : Ryx::Networking::WiredIpAdapter::Enumerate())
    m_wired.push_back(wired);
  if (m_wireless.empty() && m_wired.empty()) return S_E_NO_USABLE_ADAPTERS_FOUND;
  if (m_wireless.empty()) return PollForWiredAdaptersConnectedToHotspotAllowUserRetry();
  const int32_t selected = SelectWirelessAdapter();
  if (Failed(selected)) return selected;
  return ConnectWirelesslyToHotspotAllowUserRetry();
}

// Picks in order of preference: an adapter that already has a usable gateway, then one that is
// enabled and powered, then one that can be switched on here. The chosen pointer refers into
// m_wireless, so that vector must not change while it is in use.
int32_t ConnectToHotspotWorker::SelectWirelessAdapter() {
  auto usability = [](const Ryx::Networking::WirelessIpAdapter& wifi) {
    if (!wifi.IsEnabled()) return S_E_NO_USABLE_ADAPTERS_FOUND;
    if (!wifi.IsPoweredOn()) return S_E_AIRPORT_DISABLED;
    return S_OK;
  };
  const Ryx::Networking::WirelessIpAdapter* chosen = nullptr;
  for (const auto& wifi : m_wireless)
    if (HasUsableGateway(wifi)) {
      chosen = &wifi;
      break;
    }
  if (chosen == nullptr)
    for (const auto& wifi : m_wireless)
      if (usability(wifi) == S_OK) {
        chosen = &wifi;
        break;
      }
  if (chosen == nullptr) {
    // The caller makes sure that m_wireless is not empty, so this start value is always replaced.
    // If no adapter comes up, the reason of the last one tried is returned and decides which page
    // the user sees.
    int32_t last = E_UNEXPECTED;
    for (const auto& wifi : m_wireless) {
      TovelConnectWifiAdapter view(wifi);
      if (!view.IsEnabled()) {
        view.SetEnabled(true);
        if (const int32_t rc = m_thread.Pause(50); rc != S_OK) return rc;
      }
      if (!view.IsPoweredOn()) {
        view.SetPower(true);
        if (const int32_t rc = m_thread.Pause(50); rc != S_OK) return rc;
      }
      last = usability(wifi);
      if (last == S_OK) {
        chosen = &wifi;
        break;
      }
    }
    if (chosen == nullptr) return last;
  }
  TovelConnectWifiAdapter view(*chosen);
  // A fixed address would keep the computer out of the router's address range, so the adapter must
  // take its address from the router.
  if (!view.IsDhcpEnabled()) view.EnableDhcp();
  m_router.SetAdapter(view.GetId());
  return S_OK;
}

// Needs a visible network first, then tries the factory-reset ones. Only their absence leads to
// the page, where the user may search again or say that the router is already configured. The
// second answer leaves the loop for good, so a failure with a typed network does not bring this
// page back.
int32_t ConnectToHotspotWorker::ConnectWirelesslyToHotspotAllowUserRetry() {
  if (const int32_t rc = EnsureNonEmptyListOfWirelessNetworksAllowUserRetry(); Failed(rc)) return rc;
  m_thread.StartProgress(5, 25, 30, Localized("IDS_PROGRESS_CONNECTING"));
  int32_t rc = ConnectToFactoryResetHotspotWithRetry();
  NoHotspotSsidsFoundRecord record;
  for (int prompt = 0; prompt < kNoFactoryNetworkPrompts && rc == S_E_NO_FACTORY_RESET_SSIDS_FOUND; ++prompt) {
    if (const int32_t asked = Ask(record); asked != S_OK) return asked;
    if (record.alreadyConfigured) {
      rc = ConnectToConfiguredHotspotAllowUserRetry();
      break;
    }
    rc = ConnectToFactoryResetHotspotWithRetry();
  }
  if (Failed(rc))
    SetupLog().Write(Error, "ConnectWirelesslyToHotspotAllowUserRetry: Failed with %1", ErrorName(rc));
  else
    SetupLog().Write(Info, "ConnectWirelesslyToHotspotAllowUserRetry: succeeded!");
  return rc;
}

// Polls up to four times, the first before any page is shown, so the user is asked only after a
// full round of scans has found nothing.
int32_t ConnectToHotspotWorker::EnsureNonEmptyListOfWirelessNetworksAllowUserRetry() {
  int32_t err = PollForNonEmptyListOfWirelessNetworks();
  for (int prompt = 0; prompt < kNoNetworkPrompts && err == S_E_NO_SSIDS_FOUND; ++prompt) {
    SetupLog().Write(Info, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: No Ssids were found. Notifying user...");
    if (const int32_t rc = ShowWaitingPage(Page::NoSsidsFoundPage); rc != S_OK) return rc;
    SetupLog().Write(Info,
                     "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: User claims to have fixed the problem. "
                     "Retrying...");
    if (const int32_t rc = m_thread.Pause(10); rc != S_OK) return rc;
    err = PollForNonEmptyListOfWirelessNetworks();
  }
  if (Failed(err))
    SetupLog().Write(Error, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: Failed with %1", ErrorName(err));
  else
    SetupLog().Write(Info, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: succeeded!");
  return err;
}

int32_t ConnectToHotspotWorker::PollForNonEmptyListOfWirelessNetworks() {
  const TovelConnectWifiAdapter wifi = m_router.GetWifiAdapter();
  for (int scan = 1;; ++scan) {
    if (wifi.Scan().HasElements()) return S_OK;
    // The limit is tested before the pause, so ten scans have nine waits of 5 seconds between
    // them, about 45 seconds in all, and the last failure is reported without delay.
    if (scan == kNetworkScans) return S_E_NO_SSIDS_FOUND;
    SetupLog().Write(Info, "PollForNonEmptyListOfWirelessNetworks: No Ssids found. Retrying in %1 seconds...",
                     Ryx::String("5"));
    if (const int32_t rc = m_thread.Pause(25); rc != S_OK) return rc;
  }
}

// Tries up to four networks, going on only if the one joined turned out to be the wrong device.
int32_t ConnectToHotspotWorker::ConnectToFactoryResetHotspotWithRetry() {
  int32_t rc = ConnectToFactoryResetHotspot();
  for (int join = 0; join < kMoreFactoryJoins && (rc == S_E_WRONG_MODEL_NAME || rc == S_E_GATEWAY_IS_NOT_HOTSPOT);
       ++join) {
    // Without this the next search could pick the same network again. The list is a member and is
    // not cleared here, so a rejected name stays excluded when the user asks for another search.
    excludedSsids.Append(selectedNetwork.GetSsid());
    rc = ConnectToFactoryResetHotspot();
  }
  return rc;
}

// Leaves its choice in selectedNetwork, which the caller joins. One candidate is taken without
// asking, several bring up the list, and none leads to another scan until the time is up.
int32_t ConnectToHotspotWorker::PollForFactoryResetWirelessNetworksAskUser() {
  const auto start = static_cast<int64_t>(Ryx::DateTime::NowMilliseconds());
  int32_t result = S_E_NO_FACTORY_RESET_SSIDS_FOUND;
  // The time is tested before each scan. With 5 seconds between scans, the last can start at about
  // 85 seconds, which makes at most 18 scans; one begun in time is always finished.
  while (static_cast<int64_t>(Ryx::DateTime::NowMilliseconds()) - start <= kFactoryScanMilliseconds) {
    TovelConnectWifiAdapter wifi = m_router.GetWifiAdapter();
    std::vector<Ryx::Networking::WLanBeacon> left;
    for (const Ryx::Networking::WLanBeacon& beacon : wifi.GetFactoryResetHotspots()) {
      bool excluded = false;
      // Exclusion goes by name, so all access points that send a rejected name are dropped
      // together.
      for (const Ryx::String& name : excludedSsids) excluded = excluded || name == beacon.GetSsid();
      if (!excluded) left.push_back(beacon);
    }
    if (left.size() == 1) {
      selectedNetwork = left.front();
      result = S_OK;
      break;
    }
    if (left.size() > 1) {
      ChooseFactoryResetHotspotRecord record;
      const int prefix = Ryx::String(kFactoryPrefix).Length();
      // The names are added in the order of left, because the selected index is used on left
      // afterwards. The common prefix is cut off for display only; the network is joined by its
      // beacon.
      for (const Ryx::Networking::WLanBeacon& beacon : left) record.names.Append(beacon.GetSsid().Substring(prefix));
      if (const int32_t rc = Ask(record); rc != S_OK) return rc;
      // Nothing selected, or an entry that is not there: the first one.
      int32_t index = record.selectedIndex;
      if (index < 0 || index >= static_cast<int32_t>(left.size())) {
        SetupLog().Write(Info, "PollForFactoryResetWirelessNetworksAskUser: selected index %1 is not in the list, "
                               "taking the first network", Ryx::String::FromInt(index));
        index = 0;
      }
      selectedNetwork = left[static_cast<size_t>(index)];
      result = S_OK;
      break;
    }
    SetupLog().Write(Info,
                     "PollForFactoryResetWirelessNetworksAskUser: No factory reset Ssids found. Retrying in %1 "
                     "seconds...",
                     Ryx::String("5"));
    if (const int32_t rc = m_thread.Pause(25); rc != S_OK) return rc;
  }
  if (Failed(result))
    SetupLog().Write(Error, "PollForFactoryResetWirelessNetworksAskUser: Failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "PollForFactoryResetWirelessNetworksAskUser: found network '%1 - %2'",
                     selectedNetwork.GetSsid(), selectedNetwork.GetBssid().ToString());
  return result;
}

// Searches for a network, joins it, checks the connection and then the model. The join's result is
// kept back until the check has run, as both are needed to decide the outcome.
int32_t ConnectToHotspotWorker::ConnectToFactoryResetHotspot() {
  int32_t result = PollForFactoryResetWirelessNetworksAskUser();
  if (!Failed(result)) {
    TovelConnectWifiAdapter wifi = m_router.GetWifiAdapter();
    const int32_t joined = m_router.ConnectToWirelessProfile(wifi, wifi.CreateProfile(selectedNetwork), false);
    if (const int32_t rc = m_thread.CheckInterruption(); rc != S_OK) return rc;
    const int32_t check = EnsureNoSubnetConflictAndAdapterConnectedToHotspot(wifi);
    if (const int32_t rc = m_thread.CheckInterruption(); rc != S_OK) return rc;
    // The connection check outranks the join when it succeeds or finds a conflict. If the join
    // reports a timeout but the check then reaches the router, the method goes on to the model;
    // with other check results the join's own code stands.
    result = (check == S_OK || check == S_E_CONNECTED_TO_MULTIPLE_NETWORKS) ? check : joined;
    if (!Failed(result)) result = CheckModel();
  }
  if (Failed(result))
    SetupLog().Write(Error, "ConnectToFactoryResetHotspot: Failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "ConnectToFactoryResetHotspot: succeeded!");
  return result;
}

// Asks before the first join, as there is no name to try yet. One record serves all rounds, so the
// page comes back with what the user typed last. Up to three joins are made, and a failure other
// than the three in the loop condition ends them early.
int32_t ConnectToHotspotWorker::ConnectToConfiguredHotspotAllowUserRetry() {
  WrongSsidOrPasswordRecord record;
  record.firstTime = true;
  // This start value lets the loop begin and makes the first page point at the SSID field. After a
  // timeout wrongSsid is false, so the page points at the password instead.
  int32_t result = S_E_SPECIFIC_SSID_NOT_FOUND;
  for (int join = 0; join < kTypedNetworkJoins &&
                     (result == S_E_SPECIFIC_SSID_NOT_FOUND || result == S_E_ADAPTER_ASSOCIATION_TIMEOUT ||
                      result == S_E_ADAPTER_NO_IP_TIMEOUT);
       ++join) {
    record.wrongSsid = result == S_E_SPECIFIC_SSID_NOT_FOUND;
    if (const int32_t rc = Ask(record); rc != S_OK) return rc;
    record.firstTime = false;
    TovelConnectWifiAdapter wifi = m_router.GetWifiAdapter();
    result = m_router.ConnectToSpecificWirelessNetwork(wifi, record.ssid, record.password, selectedNetwork, true);
  }
  if (Failed(result))
    SetupLog().Write(Error, "ConnectToConfiguredHotspotAllowUserRetry: Failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "ConnectToConfiguredHotspotAllowUserRetry: succeeded!");
  return result;
}

// Runs up to four polls with the cable page between them. As each poll makes up to ten checks, an
// unplugged cable can lead to 40 checks before the step gives up.
int32_t ConnectToHotspotWorker::PollForWiredAdaptersConnectedToHotspotAllowUserRetry() {
  LanCableInstructionsRecord record;
  record.firstTime = true;
  int32_t err = PollForWiredAdaptersConnectedToHotspot();
  for (int prompt = 0; prompt < kCablePrompts && IsConnectingFailure(err); ++prompt) {
    SetupLog().Write(Info,
                     "PollWiredAdapterForConnectedToHotspotAllowUserRetry: The selected adapter is not connected to a "
                     "hotspot. Notifying user...");
    if (const int32_t rc = Ask(record); rc != S_OK) return rc;
    record.firstTime = false;
    SetupLog().Write(Info,
                     "PollWiredAdapterForConnectedToHotspotAllowUserRetry: User claims to have fixed the problem. "
                     "Retrying...");
    if (const int32_t rc = m_thread.Pause(50); rc != S_OK) return rc;
    err = PollForWiredAdaptersConnectedToHotspot();
  }
  if (Failed(err))
    SetupLog().Write(Error, "PollForWiredAdaptersConnectedToHotspotAllowUserRetry: Failed with %1", ErrorName(err));
  else
    SetupLog().Write(Info, "PollWiredAdapterForConnectedToHotspotAllowUserRetry: succeeded!");
  return err;
}

// Makes ten checks with nine waits of 3 seconds between them, which gives a cable just plugged in
// about 27 seconds to get a connection.
int32_t ConnectToHotspotWorker::PollForWiredAdaptersConnectedToHotspot() {
  int32_t result = CheckForWiredAdaptersConnectedToHotspot();
  for (int check = 1; check < kWiredChecks && IsConnectingFailure(result); ++check) {
    SetupLog().Write(Info,
                     "PollForWiredAdaptersConnectedToHotspot: the selected adapter is not connected to a hotspot, "
                     "retrying in %1 seconds",
                     Ryx::String("3"));
    if (const int32_t rc = m_thread.Pause(15); rc != S_OK) return rc;
    result = CheckForWiredAdaptersConnectedToHotspot();
  }
  if (Failed(result))
    SetupLog().Write(Error, "PollForWiredAdaptersConnectedToHotspot: failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "PollForWiredAdaptersConnectedToHotspot: succeeded!");
  return result;
}

// Goes over the wired adapters twice: first to switch on what is off, then to look for the router.
// All changes share one wait of 10 seconds, so several adapters take no longer than one. An
// adapter enabled in this call has its DHCP setting looked at only in the next.
int32_t ConnectToHotspotWorker::CheckForWiredAdaptersConnectedToHotspot() {
  bool changed = false;
  for (const auto& wired : m_wired) {
    TovelConnectWiredAdapter view(wired);
    if (!view.IsEnabled()) {
      view.SetEnabled(true);
      changed = true;
    } else if (!view.IsDhcpEnabled()) {
      view.EnableDhcp();
      changed = true;
    }
  }
  if (changed)
    if (const int32_t rc = m_thread.Pause(50); rc != S_OK) return rc;
  int32_t result = E_UNEXPECTED;
  bool failed = false;
  for (const auto& wired : m_wired) {
    const int32_t rc = EnsureNoSubnetConflictAndAdapterConnectedToHotspot(wired);
    // A conflict ends the search at once and replaces an earlier failure, since trying further
    // adapters would not remove it.
    if (rc == S_E_CONNECTED_TO_MULTIPLE_NETWORKS) {
      result = rc;
      break;
    }
    if (Failed(rc)) {
      // The first failure is the one reported: if one adapter has no gateway and the next has a
      // gateway that is no hotspot, the missing gateway is returned. A later adapter that connects
      // replaces it with the result of the model check.
      if (!failed) result = rc;
      failed = true;
      continue;
    }
    result = CheckModel();
    break;
  }
  if (Failed(result))
    SetupLog().Write(Error, "CheckForWiredAdaptersConnectedToHotspot: failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "CheckForWiredAdaptersConnectedToHotspot: succeeded!");
  return result;
}

// The conflict check goes first, because with two networks in one range the requests meant for the
// router could leave through the other adapter. m_router gets the candidate only after both checks
// pass, so a failed one does not replace the current adapter.
int32_t ConnectToHotspotWorker::EnsureNoSubnetConflictAndAdapterConnectedToHotspot(const IpNetworkAdapter& candidate) {
  int32_t rc = S_E_NO_USABLE_ADAPTERS_FOUND;
  if (candidate.IsEnabled()) {
    rc = EnsureNoSubnetConflictsAllowUserRetry(candidate);
    if (!Failed(rc)) rc = m_router.PollForAdapterConnectedToHotspot(candidate);
  }
  if (!Failed(rc)) {
    m_router.SetAdapter(candidate.GetId());
    SetupLog().Write(Info, "EnsureNoSubnetConflictAndAdapterConnectedToHotspot: succeeded!");
    return S_OK;
  }
  SetupLog().Write(Error, "EnsureNoSubnetConflictAndAdapterConnectedToHotspot: failed with %1", ErrorName(rc));
  return rc;
}

// Prompts up to three times, but only if the other adapter is not wireless; a conflict with a
// wireless one is returned straight away. After each prompt the network gets 15 seconds to settle.
int32_t ConnectToHotspotWorker::EnsureNoSubnetConflictsAllowUserRetry(const IpNetworkAdapter& candidate) {
  bool otherIsWireless = false;
  int32_t err = EnsureNoSubnetConflicts(candidate, otherIsWireless);
  for (int prompt = 0; prompt < kConflictPrompts && err == S_E_CONNECTED_TO_MULTIPLE_NETWORKS && !otherIsWireless;
       ++prompt) {
    SetupLog().Write(Info, "EnsureNoSubnetConflictsAllowUserRetry: There are multiple networks connected. Notifying user...");
    if (const int32_t rc = ShowWaitingPage(Page::ConnectedToMultipleNetworksPage); rc != S_OK) return rc;
    SetupLog().Write(Info, "EnsureNoSubnetConflictsAllowUserRetry: User claims to have fixed the problem. Retrying...");
    if (const int32_t rc = m_thread.Pause(75); rc != S_OK) return rc;
    err = EnsureNoSubnetConflicts(candidate, otherIsWireless);
  }
  if (Failed(err))
    SetupLog().Write(Error, "EnsureNoSubnetConflictsAllowUserRetry: Failed with %1", ErrorName(err));
  else
    SetupLog().Write(Info, "EnsureNoSubnetConflictsAllowUserRetry: succeeded!");
  return err;
}

// Compares the candidate with every other adapter that has a usable address and router, and stops
// at the first conflict. otherIsWireless has a meaning only when a conflict is returned.
int32_t ConnectToHotspotWorker::EnsureNoSubnetConflicts(const IpNetworkAdapter& candidate, bool& otherIsWireless) {
  otherIsWireless = false;
  const Ip4Address address = candidate.GetIpAddress();
  const Ip4Address mask = candidate.GetSubnetMask();
  const Ip4Address router = candidate.GetRouterAddress();
  // Without an address or a router the candidate has no range to compare, so this counts as no
  // conflict; the hotspot poll that follows deals with the missing connection.
  if (!IsUsableRouterAddress(address) || !IsUsableRouterAddress(router)) return S_OK;
  MacAddress routerMac;
  if (const int32_t rc = PollForRouterMacAddress(candidate, routerMac); rc != S_OK) {
    // Cancel and Back must get through, while a MAC address that can't be read is tolerated: for
    // the candidate the check is given up as passed, for another adapter only that adapter is
    // skipped.
    if (rc == S_E_OPERATION_CANCELLED_BY_USER || rc == S_E_USER_CLICKED_BACK) return rc;
    SetupLog().Write(Error, "EnsureNoSubnetConflicts: couldn't get router MacAddress, ignoring and hoping it works anyway.");
    return S_OK;
  }
  for (const IpNetworkAdapter& other : IpNetworkAdapter::Enumerate()) {
    if (other.GetId() == candidate.GetId()) continue;
    const Ip4Address otherAddress = other.GetIpAddress();
    const Ip4Address otherMask = other.GetSubnetMask();
    const Ip4Address otherRouter = other.GetRouterAddress();
    if (!IsUsableRouterAddress(otherAddress) || !IsUsableRouterAddress(otherRouter)) continue;
    MacAddress otherMac;
    if (const int32_t rc = PollForRouterMacAddress(other, otherMac); rc != S_OK) {
      if (rc == S_E_OPERATION_CANCELLED_BY_USER || rc == S_E_USER_CLICKED_BACK) return rc;
      SetupLog().Write(Info, "EnsureNoSubnetConflicts: couldn't get other router MacAddress!");
      continue;
    }
    if (!IsSubnetConflict({address, mask, router, routerMac}, {otherAddress, otherMask, otherRouter, otherMac}))
      continue;
    otherIsWireless = (other.GetType() & Ryx::Networking::AdapterTypeWireless) != 0;
    SetupLog().Write(Info, "EnsureNoSubnetConflicts: subnet conflict detected with %1 adapter!",
                     Ryx::String(otherIsWireless ? "wireless" : "wired"));
    SetupLog().Write(Info, "    Selected adapter: %1 %2/%3", candidate.GetId(), address.ToString(), mask.ToString());
    SetupLog().Write(Info, "    Other adapter:    %1 %2/%3", other.GetId(), otherAddress.ToString(),
                     otherMask.ToString());
    return S_E_CONNECTED_TO_MULTIPLE_NETWORKS;
  }
  return S_OK;
}

// Reads up to three times with 2 seconds between reads. mac is written on each read, so after a
// failure or an interruption it holds an empty address and must not be used.
int32_t ConnectToHotspotWorker::PollForRouterMacAddress(const IpNetworkAdapter& candidate, MacAddress& mac) {
  int32_t result = S_E_COULDNT_GET_MAC_ADDRESS;
  for (int read = 1;; ++read) {
    mac = candidate.GetRouterMacAddress();
    if (!mac.IsEmpty()) {
      result = S_OK;
      break;
    }
    if (read == kMacReads) break;
    SetupLog().Write(Info, "PollForRouterMacAddress: couldn't get the Mac address, retrying in %1 seconds",
                     Ryx::String("2"));
    if (const int32_t rc = m_thread.Pause(10); rc != S_OK) return rc;
  }
  if (Failed(result))
    SetupLog().Write(Error, "PollForRouterMacAddress: failed with %1", ErrorName(result));
  else
    SetupLog().Write(Info, "PollForRouterMacAddress: succeeded!");
  return result;
}
