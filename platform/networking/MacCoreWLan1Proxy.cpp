/*
 * Works the radio through a WifiInterface built for each call with the loader, and the preferred
 * networks through a ServiceConfiguration whose interface has no loader. Reading, deleting and
 * moving stored networks edit the configuration and commit it, while adding a network that carries
 * its key is left to the networksetup tool. Join ties the two sides together: it connects through
 * the interface and then stores the profile through InsertProfile. No state is kept here between
 * calls.
 */
#include "platform/networking/MacCoreWLan1Proxy.h"

#include "platform/networking/Adapter.h"
#include "platform/networking/SCPreferences.h"
#include "platform/networking/WifiCodes.h"
#include "platform/networking/WifiInterface.h"
#include "platform/networking/WifiNativeValues.h"
#include "platform/system/Keychain.h"
#include "platform/system/Task.h"
#include "platform/system/Trace.h"

namespace Ryx::Networking {
namespace {

constexpr const char* kNetworksetup = "/usr/sbin/networksetup";

// The word networksetup takes for a security; empty for one it has none for.
String SecurityWord(const WLanSecurity& security) {
  // For the two WPA modes the cipher plays no part, so TKIP and AES profiles of one mode get the
  // same word. InsertProfile refuses a profile whose word is empty.
  if (security == WLanSecurityOpen) return String("Open");
  if (security == WLanSecurityWep) return String("WEP");
  if (security.authMode == WLanAuthWpaPersonal) return String("WPA");
  if (security.authMode == WLanAuthWpa2Personal) return String("WPA2");
  return String();
}

// The configuration of these systems: the interface configuration of the
// service (the dictionary way, through an interface wrapper without a loader).
struct ServiceConfiguration {
  explicit ServiceConfiguration(const String& serviceId) : owner(serviceId, nullptr), configuration(owner) {}
  // Must stay declared before configuration, which is constructed from it.
  const WifiInterface owner;
  WifiConfiguration configuration;
};

}  // namespace

bool MacCoreWLan1Proxy::IsAvailable() { return true; }

bool MacCoreWLan1Proxy::IsPoweredOn() { return WifiInterface(GetServiceId(), GetLoader()).IsPoweredOn(); }

int MacCoreWLan1Proxy::GetSupportedPhyModes() {
  const WifiInterface interface(GetServiceId(), GetLoader());
  // Without a system interface there is nothing to ask, and 0 means no modes.
  if (interface.Get() == nullptr) return 0;
  const cf::Owned<cf::CFArrayRef> modes = interface.Get()->supportedPHYModes();
  // Each reported mode is translated from the framework's own numbering, with the loader's version
  // taken into account, and added as one bit, so a mode reported twice changes nothing.
  int bits = 0;
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(modes.Get()); ++i)
    bits |= PhyModeBit(CW1PhyModeToCWPhyMode(Native::IntValue(cf::CFArrayGetValueAtIndex(modes.Get(), i)),
                                             GetLoader()->GetVersion()));
  return bits;
}

Array<WLanSecurity> MacCoreWLan1Proxy::GetSupportedSecurities() {
  Array<WLanSecurity> securities;
  const WifiInterface interface(GetServiceId(), GetLoader());
  const cw::CWInterface* system = interface.Get();
  if (system == nullptr) return securities;
  // Open needs no capability of the hardware. The WPA entries need both the protocol and the
  // cipher: an interface with WPA2 and AES but no TKIP adds {5, 3, 3} and not {5, 2, 2}.
  securities.Append(WLanSecurityOpen);
  if (system->supportsWEP()) securities.Append(WLanSecurityWep);
  if (system->supportsWPA()) {
    if (system->supportsAES_CCM()) securities.Append({2, 3, 3});
    if (system->supportsTKIP()) securities.Append({2, 2, 2});
  }
  if (system->supportsWPA2()) {
    if (system->supportsAES_CCM()) securities.Append({5, 3, 3});
    if (system->supportsTKIP()) securities.Append({5, 2, 2});
  }
  CompleteSecurities(securities);
  return securities;
}

bool MacCoreWLan1Proxy::Supports24GHzBand() { return WifiInterface(GetServiceId(), GetLoader()).SupportsBand(2400); }

bool MacCoreWLan1Proxy::Supports5GHzBand() { return WifiInterface(GetServiceId(), GetLoader()).SupportsBand(5000); }

bool MacCoreWLan1Proxy::GetRememberRecentNetworks() {
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  return configuration.GetRememberRecentNetworks();
}

bool MacCoreWLan1Proxy::SetPower(bool on) {
  // The answer comes from reading the state again, not from this call.
  WifiInterface(GetServiceId(), GetLoader()).SetPower(on);
  return IsPoweredOn() == on;
}

bool MacCoreWLan1Proxy::SetRememberRecentNetworks(bool remember) {
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  configuration.SetRememberRecentNetworks(remember);
  return configuration.Commit();
}

// With save set, false can also mean that the network was joined but not stored; the connection is
// not undone in that case.
bool MacCoreWLan1Proxy::Join(const WLanConnectionProfile& profile, bool save) {
  // Joined first; a profile that cannot be stored then fails the join.
  const bool joined = WifiInterface(GetServiceId(), GetLoader()).Connect(profile);
  if (joined && save) return InsertProfile(profile, 0);
  return joined;
}

bool MacCoreWLan1Proxy::ConnectAndSave(const WLanConnectionProfile& profile) { return Join(profile, true); }

bool MacCoreWLan1Proxy::Connect(const WLanConnectionProfile& profile) {
  // The system's setting for remembering networks decides whether a successful join is also
  // stored.
  return Join(profile, GetRememberRecentNetworks());
}

bool MacCoreWLan1Proxy::Disconnect() { return WifiInterface(GetServiceId(), GetLoader()).Disassociate(); }

Array<WLanBeacon> MacCoreWLan1Proxy::Scan(const String& ssid, const MacAddress& bssid, bool cached) {
  Array<WLanBeacon> beacons;
  WifiInterface(GetServiceId(), GetLoader()).Scan(ssid, bssid, cached, beacons);
  return beacons;
}

WLanBeacon MacCoreWLan1Proxy::GetCurrentNetwork() { return WifiInterface(GetServiceId(), GetLoader()).GetCurrentNetwork(); }

int MacCoreWLan1Proxy::GetProfileCount() {
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  return configuration.GetPreferredNetworkCount();
}

Array<WLanConnectionProfile> MacCoreWLan1Proxy::GetProfiles() {
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  Array<WLanConnectionProfile> profiles;
  // The empty name asks for the profiles of all networks; FindProfile passes a name and takes the
  // first match.
  configuration.GetProfiles(profiles, String());
  return profiles;
}

WLanConnectionProfile MacCoreWLan1Proxy::FindProfile(const String& ssid) {
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  Array<WLanConnectionProfile> profiles;
  configuration.GetProfiles(profiles, ssid);
  return profiles.IsEmpty() ? WLanConnectionProfile() : profiles[0];
}

WLanConnectionProfile MacCoreWLan1Proxy::GetProfileAt(int index) {
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  const cf::Owned<cf::CFArrayRef> list = configuration.GetPreferredNetworks();
  // An index outside the list gives the null profile.
  if (index < 0 || index >= cf::CFArrayGetCount(list.Get())) return WLanConnectionProfile();
  return ProfileFromNative(cf::CFArrayGetValueAtIndex(list.Get(), index));
}

bool MacCoreWLan1Proxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(profile); }

bool MacCoreWLan1Proxy::DeleteProfileAt(int index) {
  if (index < 0) return false;
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  const cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  if (index >= cf::CFArrayGetCount(list.Get())) return false;
  // Read before the removal, after which the array no longer keeps the entry alive.
  const String ssid =
      Native::Text(Native::Get(Native::AsDictionary(cf::CFArrayGetValueAtIndex(list.Get(), index)), WifiKeys::Ssid));
  cf::CFArrayRemoveValueAtIndex(list.Get(), index);
  configuration.SetPreferredNetworks(list.Get());
  if (!configuration.Commit()) {
    Trace(LogLevel::Error, "Failed to save wireless configuration changes when trying to delete a profile!");
    return false;
  }
  // The password goes after the commit has succeeded, so a failed save does not cost a network its
  // password.
  if (!ssid.IsEmpty()) Keychain::DeleteWirelessPassword(ssid);
  return true;
}

bool MacCoreWLan1Proxy::DeleteProfilesWithSsid(const String& ssid) { return DeleteProfilesOneByOne(ssid); }

// Takes one of two ways: a valid profile is added anew by the tool, any other insertable one has
// its stored entry moved. In both, a negative or too large index means the end of the list.
bool MacCoreWLan1Proxy::InsertProfile(const WLanConnectionProfile& profile, int index) {
  if (!IsInsertable(profile)) return false;
  if (profile.IsValid()) {
    // A profile that carries its key: the system's tool adds it and stores the key.
    const String word = SecurityWord(profile.GetSecurity());
    // Checked before the deletion below, so a security the tool has no word for leaves the stored
    // entries alone.
    if (word.IsEmpty()) return false;
    // The old entries go first, so the network is not listed twice and the count below is that of
    // the remaining list.
    if (!DeleteProfilesWithSsid(profile.ssid)) return false;
    const int count = GetProfileCount();
    // With three networks left, 0 to 3 are kept and -1 or 7 becomes 3, the end. The index has to
    // be exact because the result is compared with it.
    if (index < 0 || index > count) index = count;
    Array<String> arguments;
    // The tool reads its arguments by position: interface name, network name, index, security word
    // and, for a secured network, the key.
    arguments.Append(String("-addpreferredwirelessnetworkatindex"));
    arguments.Append(MacOsX::SCPreferences::GetBsdName(GetServiceId(), kClientName));
    arguments.Append(profile.ssid);
    arguments.Append(String::FromInt(index));
    arguments.Append(word);
    if (profile.GetSecurity() != WLanSecurityOpen) arguments.Append(profile.key);
    Io::Task tool(kNetworksetup, arguments);
    tool.Run();
    // The tool's own answer says nothing reliable; the list does.
    return IndexOfProfile(profile) == index;
  }
  // A secured profile without its key: move the stored entry of the network.
  ServiceConfiguration service(GetServiceId());
  WifiConfiguration& configuration = service.configuration;
  cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  if (!list) list = cf::Owned<cf::CFMutableArrayRef>(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  // Takes the network's entries out of the copied list and keeps one. When there is none the call
  // fails, and as nothing has been set or committed, the stored list is unchanged.
  const cf::Owned<cf::CFTypeRef> kept = TakeEntriesOfNetwork(list.Get(), profile);
  if (!kept) return false;
  // Counted after the removal: moving a network within a list of three leaves two others, so index
  // 2 or more puts it last.
  const cf::CFIndex count = cf::CFArrayGetCount(list.Get());
  cf::CFArrayInsertValueAtIndex(list.Get(), index < 0 || index >= count ? count : index, kept.Get());
  configuration.SetPreferredNetworks(list.Get());
  return configuration.Commit();
}

int MacCoreWLan1Proxy::IndexOfProfile(const WLanConnectionProfile& profile) { return IndexOfEqualProfile(profile); }

}  // namespace Ryx::Networking
