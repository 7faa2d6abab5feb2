// The computer's side of the link to the router: finding and joining its
// wireless network, waiting for an address and for the router behind it,
// coming back after the router restarted, and resetting the router when a
// run is abandoned after it changed the router. Every change to the
// computer's network goes through the application's adapters (the daemon).
// Keys never reach a log line.

#include "platform/networking/Adapter.h"
#include "platform/networking/Ip4Settings.h"
#include "platform/networking/MacAddress.h"
#include "port/clock/Clock.h"
#include "codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;
using Ryx::Networking::Ip4Address;
using Ryx::Networking::IpNetworkAdapter;
using Ryx::Networking::WLanBeacon;
using Ryx::Networking::WLanConnectionProfile;

namespace core = Vask::Tovel_omra_core;

// Step counts are for WaitSteps, the other limits are milliseconds. The retry message further down
// gives 5 steps as 1 second, so 25 steps are about 5 seconds and 150 about 30.
constexpr int32_t kAdapterRestartSteps = 25;
constexpr int32_t kStepsBeforeJoin = 2;
// Compared only after a failed join, so at least one try is made and a slow try can run past the
// limit.
constexpr int64_t kAssociationMilliseconds = 8999;
constexpr int32_t kStepsBetweenJoins = 5;
constexpr int64_t kAddressMilliseconds = 118999;
constexpr int32_t kStepsBetweenAddressChecks = 5;
constexpr int kGatewayChecks = 3;
constexpr int32_t kStepsBetweenGatewayChecks = 5;
constexpr int64_t kScanMilliseconds = 149999;
// Lies inside kScanMilliseconds, so after the refresh there is still about a minute and a half to
// find the network.
constexpr int64_t kScanRefreshMilliseconds = 60000;
constexpr int32_t kStepsBetweenScans = 25;
constexpr int32_t kStepsBeforeReconnect = 25;
constexpr int64_t kWiredReconnectMilliseconds = 119999;
constexpr int32_t kStepsBetweenWiredChecks = 25;
constexpr int32_t kStepsAfterFactoryReset = 150;

int64_t Since(int64_t start) { return host::MonotonicMilliseconds() - start; }

// All three values must be 0. A profile with even one of them set is treated as needing a key.
bool IsOpen(const WLanConnectionProfile& profile) {
  return profile.authMode == 0 && profile.unicastCipher == 0 && profile.groupCipher == 0;
}

// Tells the user's own decision from failures that may be retried. Callers test for it so that a
// retry or a later step does not swallow a cancel.
bool IsCancelOrBack(int32_t code) { return code == S_E_OPERATION_CANCELLED_BY_USER || code == S_E_USER_CLICKED_BACK; }

}  // namespace

// ---- Free predicates

bool IsUsableRouterAddress(const Ip4Address& address) {
  const Ryx::Networking::Ip4Scope scope = address.GetScope();
  return scope == Ryx::Networking::Ip4ScopePrivate || scope == Ryx::Networking::Ip4ScopePublic;
}

bool HasUsableGateway(const IpNetworkAdapter& candidate) {
  return candidate.IsEnabled() && candidate.IsLinkActive() && IsUsableRouterAddress(candidate.GetRouterAddress());
}

bool IsConnectedToSsid(const Ryx::Networking::WirelessIpAdapter& wifi, const Ryx::String& name) {
  // Without this test a missing network name would be handed to the adapter as something to match.
  if (name.IsEmpty()) return false;
  return wifi.IsConnectedTo(Ryx::Networking::MacAddress(), name);
}

// ---- The adapter field

bool RouterOperations::IsWirelessAdapter() const {
  return adapter.GetType() == Ryx::Networking::kAdapterTypeWirelessIp;
}

// A new wrapper is built from the adapter field on each call. Callers ask IsWirelessAdapter first,
// since nothing here checks the type.
TovelConnectWifiAdapter RouterOperations::GetWifiAdapter() const { return TovelConnectWifiAdapter(adapter); }

TovelConnectWiredAdapter RouterOperations::GetWiredAdapter() const { return TovelConnectWiredAdapter(adapter); }

bool RouterOperations::FlushDnsCache() {
  if (IsWirelessAdapter()) return GetWifiAdapter().FlushDnsCache();
  return GetWiredAdapter().FlushDnsCache();
}

void RouterOperations::DeleteWirelessProfile(const Ryx::String& name) {
  // A wired adapter, an empty name and a name without a stored profile are all quiet no-ops, so
  // callers need not test for them.
  if (!IsWirelessAdapter() || name.IsEmpty()) return;
  TovelConnectWifiAdapter wifi = GetWifiAdapter();
  const WLanConnectionProfile stored = wifi.FindProfile(name);
  if (stored.IsEmpty()) return;
  SetupLog().Write(Info, "DeleteWirelessProfile: removing wireless profile for '%1'", name);
  wifi.DeleteProfile(stored);
}

// ---- The router behind an adapter

int32_t RouterOperations::CheckForAdapterConnectedToHotspot(const IpNetworkAdapter& candidate) {
  // This code means that there was nobody to ask; S_E_GATEWAY_IS_NOT_HOTSPOT below means that a
  // gateway was asked and discovery failed. ConnectToWirelessProfileInternal waits on after the
  // first and gives up after the second.
  if (!HasUsableGateway(candidate)) return S_E_NO_GATEWAY_FOUND;
  const Ip4Address gateway = candidate.GetRouterAddress();
  // Another network can have the same gateway address, for example 192.168.1.1. Without the flag,
  // Discover would see the known address and password and report success without asking the
  // router.
  forceDiscovery = true;
  // The cause of the failure is replaced by one code here. A refused administrator password still
  // counts as found, because CheckAdminPassword treats the refusal as an answer.
  if (Failed(Discover(gateway, adminPassword))) return S_E_GATEWAY_IS_NOT_HOTSPOT;
  SetupLog().Write(Info, "CheckForAdapterConnectedToHotspot : Found hotspot (%1) on adapter (%2)", gateway.ToString(),
                   candidate.GetId());
  return S_OK;
}

int32_t RouterOperations::PollForAdapterConnectedToHotspot(const IpNetworkAdapter& candidate) {
  int32_t result = CheckForAdapterConnectedToHotspot(candidate);
  // The check above is the first of kGatewayChecks, so with 3 there are at most two waits and two
  // more checks. Other codes end the loop at once.
  for (int checks = 1; (result == S_E_GATEWAY_IS_NOT_HOTSPOT || result == S_E_NO_GATEWAY_FOUND) && checks < kGatewayChecks;
       ++checks) {
    SetupLog().Write(Info, "PollForAdapterConnectedToHotspot : No hotspot found on adapter (%1), retrying in %2 seconds...",
                     candidate.GetId(), "1");
    if (const int32_t interrupted = WaitSteps(kStepsBetweenGatewayChecks); interrupted != S_OK) return interrupted;
    result = CheckForAdapterConnectedToHotspot(candidate);
  }
  if (Failed(result))
    SetupLog().Write(Error, "PollForAdapterConnectedToHotspot: failed with %1", GetSetupErrorName(result));
  else
    SetupLog().Write(Info, "PollForAdapterConnectedToHotspot: succeeded!");
  return result;
}

// ---- Finding a network

int32_t RouterOperations::CheckForSpecificWirelessNetwork(TovelConnectWifiAdapter& wifi, const Ryx::String& name,
                                                          bool keyGiven, WLanBeacon& beacon) {
  for (const WLanBeacon& scanned : wifi.Scan()) {
    // The name must match exactly. Several access points can carry it, and the first acceptable
    // one in scan order is taken.
    if (scanned.GetSsid() != name) continue;
    const WLanConnectionProfile profile = wifi.CreateProfile(scanned);
    // With a key given, an open network of that name is passed over and the search goes on, so a
    // protected one later in the list can still be chosen. Without a key the first match is taken,
    // open or not. beacon is written only on a match.
    if (!keyGiven || !IsOpen(profile)) {
      beacon = scanned;
      return S_OK;
    }
    SetupLog().Write(Error, "CheckForSpecificWirelessNetwork: a password was entered for an open network, ignoring...");
  }
  return S_E_SPECIFIC_SSID_NOT_FOUND;
}

int32_t RouterOperations::PollForSpecificWirelessNetwork(TovelConnectWifiAdapter& wifi, const Ryx::String& name,
                                                         bool keyGiven, WLanBeacon& beacon) {
  const int64_t start = host::MonotonicMilliseconds();
  bool refreshed = false;
  int32_t result = S_E_SPECIFIC_SSID_NOT_FOUND;
  // The limit is tested between scans, so the first scan takes place in any case and the last may
  // end after the limit.
  while (Since(start) <= kScanMilliseconds) {
    result = CheckForSpecificWirelessNetwork(wifi, name, keyGiven, beacon);
    if (result != S_E_SPECIFIC_SSID_NOT_FOUND) break;
    // One refresh of the adapter after a minute without a match; the flag keeps later rounds from
    // repeating it.
    if (!refreshed && Since(start) > kScanRefreshMilliseconds) {
      SetupLog().Write(Info, "PollForSpecificWirelessNetwork: Ssid '%1' not found, refreshing adapter...", name);
      wifi.RefreshDhcp();
      refreshed = true;
    }
    SetupLog().Write(Info, "PollForSpecificWirelessNetwork: Specific Ssid '%1' not found, retrying...", name);
    if (const int32_t interrupted = WaitSteps(kStepsBetweenScans); interrupted != S_OK) return interrupted;
  }
  if (Failed(result))
    SetupLog().Write(Error, "PollForSpecificWirelessNetwork: Failed with %1", GetSetupErrorName(result));
  else
    SetupLog().Write(Info, "PollForSpecificWirelessNetwork: found network '%1 - %2'", beacon.GetSsid(),
                     beacon.GetBssid().ToString());
  return result;
}

// ---- Joining

int32_t RouterOperations::ConnectToWirelessProfileInternal(TovelConnectWifiAdapter& wifi,
                                                           const WLanConnectionProfile& profile, bool save) {
  SetupLog().Write(Info, "ConnectToWirelessProfileInternal: Trying to connect to wireless network \"%1\"...",
                   profile.ssid);
  const int64_t associationStart = host::MonotonicMilliseconds();
  for (;;) {
    // Each try starts from a dropped link, with a short wait for the adapter to settle, so an
    // earlier connection is not carried into the join.
    wifi.Disconnect();
    if (const int32_t interrupted = WaitSteps(kStepsBeforeJoin); interrupted != S_OK) return interrupted;
    const bool joined = save ? wifi.ConnectAndSave(profile) : wifi.Connect(profile);
    // Asked before joined is looked at, so a cancel made during the join ends the method even when
    // the join worked.
    if (const int32_t interrupted = CheckInterruption(); interrupted != S_OK) return interrupted;
    if (joined) break;
    SetupLog().Write(Error, "ConnectToWirelessProfileInternal: Adapter could not associate with the wireless network.");
    if (Since(associationStart) > kAssociationMilliseconds) {
      SetupLog().Write(Error,
                       "ConnectToWirelessProfileInternal: Timed out waiting for adapter to successfully associate with "
                       "the wireless network.");
      return S_E_ADAPTER_ASSOCIATION_TIMEOUT;
    }
    if (const int32_t interrupted = WaitSteps(kStepsBetweenJoins); interrupted != S_OK) return interrupted;
  }

  SetupLog().Write(Info, "ConnectToWirelessProfileInternal: Waiting for adapter to acquire an IP on the wireless network.");
  int64_t waitStart = host::MonotonicMilliseconds();
  // Both parts matter: the name shows that the adapter is on the new network, and the address
  // scope shows that a router is known there. A router address alone could still be from the
  // network before.
  while (!(IsConnectedToSsid(wifi, profile.ssid) && IsUsableRouterAddress(wifi.GetRouterAddress()))) {
    if (Since(waitStart) > kAddressMilliseconds) {
      SetupLog().Write(Error,
                       "ConnectToWirelessProfileInternal: Timed out waiting for adapter to acquire an IP on the wireless "
                       "network.");
      return S_E_ADAPTER_NO_IP_TIMEOUT;
    }
    if (const int32_t interrupted = WaitSteps(kStepsBetweenAddressChecks); interrupted != S_OK) return interrupted;
  }

  // The lease is asked for again once the link is up, and the clock starts anew. The two waits can
  // therefore last 2 x 118999 ms, about four minutes, besides the time for joining.
  wifi.RefreshDhcp();
  waitStart = host::MonotonicMilliseconds();
  for (;;) {
    const Ryx::Networking::Ip4Settings settings = wifi.GetIp4Settings();
    // Tested again because the refresh can drop the address or the link. This time the computer's
    // own address must be usable too, before the router is asked.
    if (IsConnectedToSsid(wifi, profile.ssid) && IsUsableRouterAddress(wifi.GetRouterAddress()) &&
        IsUsableRouterAddress(settings.GetAddress())) {
      const int32_t found = PollForAdapterConnectedToHotspot(wifi);
      if (!Failed(found)) {
        SetupLog().Write(Info, "ConnectToWirelessProfileInternal: Connected to wireless network \"%1\".", profile.ssid);
        // The name and key are taken over only after the router has answered through this network,
        // so a failed join leaves the old ones. FactoryResetRouter uses routerSsid to know which
        // stored profile to delete.
        if (profile.ssid != routerSsid) {
          SetupLog().Write(Info, "ConnectToWirelessProfileInternal: ssid changed from '%1' to '%2'", routerSsid,
                           profile.ssid);
          routerSsid = profile.ssid;
        }
        if (profile.key != routerWirelessKey) {
          SetupLog().Write(Info, "ConnectToWirelessProfileInternal: wireless password changed");
          routerWirelessKey = profile.key;
        }
        return S_OK;
      }
      // A router that answers wrongly will not become the right one by waiting, so these codes end
      // the method. S_E_NO_GATEWAY_FOUND is not among them: the address may still be on its way,
      // and the loop tries again until its limit.
      if (found == S_E_WRONG_MODEL_NAME || found == S_E_GATEWAY_IS_NOT_HOTSPOT) {
        SetupLog().Write(Error, "ConnectToWirelessProfileInternal: Connected to incorrect router, exiting.");
        return found;
      }
      // The checks' own waits were cut short: that is the user's answer, not a failure to wait out.
      if (IsCancelOrBack(found)) return found;
    }
    if (Since(waitStart) > kAddressMilliseconds) {
      SetupLog().Write(Error,
                       "ConnectToWirelessProfileInternal: Timed out waiting for adapter to acquire an IP on the wireless "
                       "network after a DHCP lease refresh.");
      return S_E_ADAPTER_NO_IP_TIMEOUT;
    }
    if (const int32_t interrupted = WaitSteps(kStepsBetweenAddressChecks); interrupted != S_OK) return interrupted;
  }
}

int32_t RouterOperations::ConnectToWirelessProfile(TovelConnectWifiAdapter& wifi, const WLanConnectionProfile& profile,
                                                   bool save) {
  const int32_t result = ConnectToWirelessProfileInternal(wifi, profile, save);
  // Only the two timeouts are worth an adapter restart. Success, the wrong router and an
  // interruption go straight back to the caller.
  if (result != S_E_ADAPTER_ASSOCIATION_TIMEOUT && result != S_E_ADAPTER_NO_IP_TIMEOUT) return result;
  SetupLog().Write(Info,
                   "ConnectToWirelessProfile: disabling and enabling wireless adapter after we failed to connect to the "
                   "wireless network.");
  const int32_t restarted = RestartWirelessAdapter(wifi);
  // The restart's own result does not count, but a cancel or Back during it does.
  if (IsCancelOrBack(restarted)) return restarted;
  // The second try has its full time limits again, and its result is final.
  return ConnectToWirelessProfileInternal(wifi, profile, save);
}

int32_t RouterOperations::RestartWirelessAdapter(TovelConnectWifiAdapter& wifi) {
  // If the adapter cannot be switched off there is nothing to wait for. The caller ignores this
  // code and makes its second try regardless.
  if (!wifi.SetEnabled(false)) return S_E_ADAPTER_NO_IP_TIMEOUT;
  const int32_t interruptedOff = WaitSteps(kAdapterRestartSteps);
  // Never leave the computer's Wi-Fi service off, not even when the user
  // cancels while it is.
  const bool enabled = wifi.SetEnabled(true);
  if (interruptedOff != S_OK) return interruptedOff;
  // Gives the adapter time to come up before the next join. Whether switching it on worked is
  // reported after this wait, so an interruption takes precedence.
  if (const int32_t interrupted = WaitSteps(kAdapterRestartSteps); interrupted != S_OK) return interrupted;
  return enabled ? S_OK : S_E_ADAPTER_NO_IP_TIMEOUT;
}

int32_t RouterOperations::ConnectToSpecificWirelessNetwork(TovelConnectWifiAdapter& wifi, const Ryx::String& name,
                                                           const Ryx::String& key, WLanBeacon& beacon, bool save) {
  // An empty key means that none was given, so the search also accepts a protected network of that
  // name.
  const int32_t found = PollForSpecificWirelessNetwork(wifi, name, !key.IsEmpty(), beacon);
  if (Failed(found)) return found;
  WLanConnectionProfile profile = wifi.CreateProfile(beacon);
  // An open profile is left without a key, and a protected one gets the caller's, which may be
  // empty.
  if (!IsOpen(profile)) profile.key = key;
  int32_t result = ConnectToWirelessProfile(wifi, profile, save);
  if (IsCancelOrBack(result)) return result;
  // Catches a cancel or Back that came after the last check inside the join. It replaces a success
  // as well as a failure.
  if (const int32_t interrupted = CheckInterruption(); interrupted != S_OK) result = interrupted;
  return result;
}

// ---- After a restart of the router

int32_t RouterOperations::ReconnectToHotspotAfterReboot(const Ryx::String& name, const Ryx::String& key, bool save) {
  // Gives the router time to go down. Asked too early, it could still answer over the old link and
  // look as if it had already returned.
  int32_t result = WaitSteps(kStepsBeforeReconnect);
  if (result == S_OK) {
    // Names looked up before the restart may no longer lead to the same address.
    FlushDnsCache();
    if (IsWirelessAdapter()) {
      TovelConnectWifiAdapter wifi = GetWifiAdapter();
      WLanBeacon beacon;
      result = ConnectToSpecificWirelessNetwork(wifi, name, key, beacon, save);
    } else {
      TovelConnectWiredAdapter wired = GetWiredAdapter();
      const int64_t start = host::MonotonicMilliseconds();
      while (Since(start) <= kWiredReconnectMilliseconds) {
        // There is no network to choose on a cable, so each round renews the lease and looks at
        // the gateway it brought. A failed renewal goes straight to the wait.
        if (wired.RefreshDhcp()) {
          const Ip4Address gateway = wired.GetRouterAddress();
          // A coarse filter against a missing or self-assigned gateway; the check called below
          // applies the stricter IsUsableRouterAddress.
          if (!gateway.IsEmpty() && gateway.GetScope() != Ryx::Networking::Ip4ScopeLinkLocal) {
            result = PollForAdapterConnectedToHotspot(wired);
            // A failed check does not end the loop. The router may still be starting, so rounds go
            // on until kWiredReconnectMilliseconds has passed.
            if (!Failed(result)) break;
          }
        }
        if (const int32_t interrupted = WaitSteps(kStepsBetweenWiredChecks); interrupted != S_OK) {
          result = interrupted;
          break;
        }
      }
    }
  }
  if (!Failed(result)) {
    // When a check above has just found the router at this address, Discover returns through its
    // shortcut without another request.
    result = Discover(adapter.GetRouterAddress(), adminPassword);
    if (!Failed(result)) {
      SetupLog().Write(Info, "ReconnectToHotspotAfterReboot: succeeded!");
      return result;
    }
  }
  SetupLog().Write(Error, "ReconnectToHotspotAfterReboot: failed with %1", GetSetupErrorName(result));
  return result;
}

// ---- Undoing a run's changes

bool RouterOperations::RequestFactoryReset() { return WriteOmra<core::FactoryResetResponseStruct>(VASK_Tovel_omra_Method_FactoryReset); }

int32_t RouterOperations::FactoryResetRouter(bool reconnect) {
  RequestFactoryReset();
  // Stopping here returns before the profile is deleted and before Reset, so the stored profile
  // and the fields stay as they are.
  if (const int32_t interrupted = WaitSteps(kStepsAfterFactoryReset); interrupted != S_OK) return interrupted;
  // The router is expected to come back under its factory name, so the profile for the name used
  // until now is removed. This must precede Reset, while routerSsid is still needed.
  DeleteWirelessProfile(routerSsid);
  // Joins the factory network by the name worked out from the serial number, without a key and
  // without saving a profile. When reconnect is false, lastResult is not replaced here.
  if (reconnect) lastResult = ReconnectToHotspotAfterReboot(defaultSsid, Ryx::String(), false);
  // Copied before Reset, so that clearing the fields cannot change the code that is returned.
  const int32_t result = lastResult;
  Reset();
  return result;
}

// If the run changed nothing on the router, no reset is sent and S_OK is returned at once.
int32_t RouterOperations::RevertRouterAndReconnect() { return routerChanged ? FactoryResetRouter(true) : S_OK; }

// For callers that do not need the link again: the reset and its wait still take place, but no
// network is joined afterwards.
int32_t RouterOperations::RevertRouter() { return routerChanged ? FactoryResetRouter(false) : S_OK; }
