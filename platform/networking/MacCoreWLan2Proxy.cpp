/*
 * Runs the Wi-Fi operations of one network service, building a short-lived WifiInterface whenever
 * it needs the radio or its settings. Live operations go straight to that object. Edits of the
 * preferred networks go through a WifiConfiguration built on it: copy the list, change the copy,
 * hand it back, commit. Passwords are kept apart in the keychain, and the edits written out here
 * touch them only after the commit has succeeded, so a failed save leaves them as they were.
 */
#include "platform/networking/MacCoreWLan2Proxy.h"

#include "platform/networking/WifiCodes.h"
#include "platform/networking/WifiInterface.h"
#include "platform/system/Keychain.h"
#include "platform/system/Trace.h"

namespace Ryx::Networking {
namespace {

bool IsOpen(const WLanConnectionProfile& profile) { return profile.GetSecurity() == WLanSecurityOpen; }

// The SSID of a network profile of the configuration; empty when it has none.
String SsidOf(cf::CFTypeRef entry) {
  // List entries are untyped. One that is no network profile gives an empty SSID, so the removal
  // loops below keep it when they look for a non-empty SSID.
  const auto* profile = dynamic_cast<const cw::CWNetworkProfile*>(entry);
  return profile == nullptr ? String() : String::FromCFString(profile->ssid().Get());
}

}  // namespace

bool MacCoreWLan2Proxy::IsAvailable() { return true; }

bool MacCoreWLan2Proxy::IsPoweredOn() { return WifiInterface(GetServiceId(), GetLoader()).IsPoweredOn(); }

int MacCoreWLan2Proxy::GetSupportedPhyModes() { return WLanPhyModeAll; }

Array<WLanSecurity> MacCoreWLan2Proxy::GetSupportedSecurities() {
  Array<WLanSecurity> securities(std::vector<WLanSecurity>{{0, 0, 0}, {0, 1, 1}, {2, 3, 3}, {2, 2, 2}, {5, 3, 3}, {5, 2, 2}});
  CompleteSecurities(securities);
  return securities;
}

bool MacCoreWLan2Proxy::Supports24GHzBand() { return WifiInterface(GetServiceId(), GetLoader()).SupportsBand(2400); }

bool MacCoreWLan2Proxy::Supports5GHzBand() { return WifiInterface(GetServiceId(), GetLoader()).SupportsBand(5000); }

bool MacCoreWLan2Proxy::GetRememberRecentNetworks() {
  const WifiInterface interface(GetServiceId(), GetLoader());
  return WifiConfiguration(interface).GetRememberRecentNetworks();
}

bool MacCoreWLan2Proxy::SetPower(bool on) {
  WifiInterface(GetServiceId(), GetLoader()).SetPower(on);
  // The result comes from reading the state back, so asking for the state the radio already has
  // succeeds.
  return IsPoweredOn() == on;
}

bool MacCoreWLan2Proxy::SetRememberRecentNetworks(bool remember) {
  const WifiInterface interface(GetServiceId(), GetLoader());
  WifiConfiguration configuration(interface);
  configuration.SetRememberRecentNetworks(remember);
  return configuration.Commit();
}

bool MacCoreWLan2Proxy::Join(const WLanConnectionProfile& profile, bool save) {
  // Stored first: a network that cannot be stored is not joined.
  if (save && !InsertProfile(profile, 0)) return false;
  // A join that fails here does not undo the save: the profile stays first among the preferred
  // networks.
  return WifiInterface(GetServiceId(), GetLoader()).Connect(profile);
}

bool MacCoreWLan2Proxy::ConnectAndSave(const WLanConnectionProfile& profile) { return Join(profile, true); }

// The system's own setting decides whether the profile is stored too, so this call may change the
// preferred networks, and may fail on the save before a join is tried.
bool MacCoreWLan2Proxy::Connect(const WLanConnectionProfile& profile) {
  return Join(profile, GetRememberRecentNetworks());
}

bool MacCoreWLan2Proxy::Disconnect() { return WifiInterface(GetServiceId(), GetLoader()).Disassociate(); }

Array<WLanBeacon> MacCoreWLan2Proxy::Scan(const String& ssid, const MacAddress& bssid, bool cached) {
  Array<WLanBeacon> beacons;
  WifiInterface(GetServiceId(), GetLoader()).Scan(ssid, bssid, cached, beacons);
  return beacons;
}

WLanBeacon MacCoreWLan2Proxy::GetCurrentNetwork() { return WifiInterface(GetServiceId(), GetLoader()).GetCurrentNetwork(); }

int MacCoreWLan2Proxy::GetProfileCount() {
  const WifiInterface interface(GetServiceId(), GetLoader());
  return WifiConfiguration(interface).GetPreferredNetworkCount();
}

Array<WLanConnectionProfile> MacCoreWLan2Proxy::GetProfiles() {
  const WifiInterface interface(GetServiceId(), GetLoader());
  Array<WLanConnectionProfile> profiles;
  WifiConfiguration(interface).GetProfiles(profiles, String());
  return profiles;
}

WLanConnectionProfile MacCoreWLan2Proxy::FindProfile(const String& ssid) {
  const WifiInterface interface(GetServiceId(), GetLoader());
  Array<WLanConnectionProfile> profiles;
  WifiConfiguration(interface).GetProfiles(profiles, ssid);
  return profiles.IsEmpty() ? WLanConnectionProfile() : profiles[0];
}

WLanConnectionProfile MacCoreWLan2Proxy::GetProfileAt(int index) {
  const WifiInterface interface(GetServiceId(), GetLoader());
  const cf::Owned<cf::CFArrayRef> list = WifiConfiguration(interface).GetPreferredNetworks();
  // Positions run from 0 to count - 1; any other gives a default-built profile.
  if (index < 0 || index >= cf::CFArrayGetCount(list.Get())) return WLanConnectionProfile();
  return ProfileFromNative(cf::CFArrayGetValueAtIndex(list.Get(), index));
}

bool MacCoreWLan2Proxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(profile); }

bool MacCoreWLan2Proxy::DeleteProfileAt(int index) {
  if (index < 0) return false;
  const WifiInterface interface(GetServiceId(), GetLoader());
  WifiConfiguration configuration(interface);
  // Works on a copy, so the early return for an index past the end leaves the configuration
  // unchanged.
  const cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  if (index >= cf::CFArrayGetCount(list.Get())) return false;
  // Read before the removal, because the array may hold the last reference to the entry.
  const String ssid = SsidOf(cf::CFArrayGetValueAtIndex(list.Get(), index));
  cf::CFArrayRemoveValueAtIndex(list.Get(), index);
  configuration.SetPreferredNetworks(list.Get());
  if (!configuration.Commit()) {
    Trace(LogLevel::Error, "Failed to save wireless configuration changes when trying to delete a profile!");
    return false;
  }
  // Reached only once the list is saved; a failed commit keeps both the network and its password.
  if (!ssid.IsEmpty()) Keychain::DeleteWirelessPassword(ssid);
  return true;
}

bool MacCoreWLan2Proxy::DeleteProfilesWithSsid(const String& ssid) {
  if (ssid.IsEmpty()) return false;
  const WifiInterface interface(GetServiceId(), GetLoader());
  WifiConfiguration configuration(interface);
  const cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  const cf::CFIndex count = cf::CFArrayGetCount(list.Get());
  // Runs backwards because a removal moves later entries down by one. With A, B, B, C and SSID B,
  // i = 2 and then i = 1 are removed and i = 0 is still A; a forward loop would step over the
  // second B. An empty list starts at -1 and ends at once.
  for (cf::CFIndex i = count - 1; i >= 0; --i)
    if (SsidOf(cf::CFArrayGetValueAtIndex(list.Get(), i)) == ssid) cf::CFArrayRemoveValueAtIndex(list.Get(), i);
  // No match counts as success, with nothing committed and the keychain left alone.
  if (cf::CFArrayGetCount(list.Get()) == count) return true;
  configuration.SetPreferredNetworks(list.Get());
  if (!configuration.Commit()) {
    Trace(LogLevel::Error, "Failed to save wireless configuration changes when trying to delete profiles with SSID = '%1'!",
          ssid);
    return false;
  }
  Keychain::DeleteWirelessPassword(ssid);
  return true;
}

// Replaces rather than adds: entries with the same SSID go first, so a network is listed once. A
// failure before SetPreferredNetworks changes only the local copy.
bool MacCoreWLan2Proxy::InsertProfile(const WLanConnectionProfile& profile, int index) {
  if (!IsInsertable(profile)) return false;
  const WifiInterface interface(GetServiceId(), GetLoader());
  WifiConfiguration configuration(interface);
  cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  // Without a list yet, an empty one is started. Its callbacks retain the entries, so the new one
  // outlives the Owned handle below.
  if (!list) list = cf::Owned<cf::CFMutableArrayRef>(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  for (cf::CFIndex i = cf::CFArrayGetCount(list.Get()) - 1; i >= 0; --i)
    if (SsidOf(cf::CFArrayGetValueAtIndex(list.Get(), i)) == profile.ssid) cf::CFArrayRemoveValueAtIndex(list.Get(), i);
  const cf::Owned<cf::CFTypeRef> entry = NativeFromProfile(profile, GetLoader());
  if (!entry) return false;
  const cf::CFIndex count = cf::CFArrayGetCount(list.Get());
  // The index counts positions after the removal above; a negative or too large one appends. With
  // A, B, C, inserting B at 2 first leaves A, C, and as 2 is not below the count of 2, the result
  // is A, C, B.
  cf::CFArrayInsertValueAtIndex(list.Get(), index < 0 || index >= count ? count : index, entry.Get());
  configuration.SetPreferredNetworks(list.Get());
  const bool committed = configuration.Commit();
  // A protected network with a key saves it, an open one drops a password left from earlier, and a
  // protected one without a key leaves the stored password as it is. The keychain's outcome does
  // not change the result.
  if (committed) {
    // On these systems the keychain item is found by the SSID alone.
    if (!IsOpen(profile) && !profile.key.IsEmpty())
      Keychain::SaveWirelessPassword(profile.ssid, String(), profile.key);
    else if (IsOpen(profile))
      Keychain::DeleteWirelessPassword(profile.ssid);
  }
  return committed;
}

int MacCoreWLan2Proxy::IndexOfProfile(const WLanConnectionProfile& profile) { return IndexOfEqualProfile(profile); }

}  // namespace Ryx::Networking
