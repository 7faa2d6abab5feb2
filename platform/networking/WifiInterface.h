#pragma once
// The layer the three real Wi-Fi back ends share to reach the system:
// the Wi-Fi interface of a service (a CoreWLAN interface object) with the
// scan and the join algorithm, its stored configuration (preferred networks
// and the remember-joined-networks setting) with how a change is stored,
// and the conversions of preferred-network entries.
//
// Each helper decides by the version of the adapter's CoreWLAN loader, read
// on every call: 200 and up the CoreWLAN 2 way, 100 and up CoreWLAN 1,
// otherwise (no loader, or version 0) the dictionary way: the interface
// configuration of the system's network preferences. Everything is made for
// one back-end call; nothing is cached.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "port/cf/CFArray.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFOwned.h"
#include "port/cw/CoreWLAN.h"

namespace Ryx::Networking {

class WifiApiLoader;

class WifiInterface {
 public:
  // With a loader of version 100 or more: the CoreWLAN interface of the
  // service's BSD name (none when the service has none, or CoreWLAN does
  // not know it); otherwise none.
  WifiInterface(const String& serviceId, WifiApiLoader* loader);

  cw::CWInterfaceRef Get() const { return m_interface.Get(); }
  const String& GetServiceId() const { return m_serviceId; }
  WifiApiLoader* GetLoader() const { return m_loader; }

  // False without an interface and in the dictionary way.
  bool IsPoweredOn() const;
  // Channel objects (CoreWLAN 2) or channel numbers (CoreWLAN 1); null otherwise.
  cf::Owned<cf::CFArrayRef> GetSupportedChannels() const;
  // Some supported channel lies in the band (2400 or 5000).
  bool SupportsBand(int band) const;
  bool Disassociate() const;
  // Nothing when the power already is as asked; a failure is traced.
  void SetPower(bool on) const;
  // The system's network objects; null without an interface or framework.
  // Cached: the system's latest results (CoreWLAN 2) or scan type 2.
  cf::Owned<cf::CFArrayRef> ScanNative(const String& ssid, bool cached) const;
  // Joins with the passphrase (empty: none); a failure is traced.
  bool Associate(cw::CWNetworkRef network, const String& passphrase) const;
  // The joined network with the single PHY mode in use and no elements; the
  // null beacon when none.
  WLanBeacon GetCurrentNetwork() const;
  // The CoreWLAN back ends' scan: every result traced, beacons of the BSSID
  // (all zero: every one) kept. False (out empty) without an interface.
  bool Scan(const String& ssid, const MacAddress& bssid, bool cached, Array<WLanBeacon>& out) const;
  // The CoreWLAN back ends' join: up to five scans for the network (the
  // first on the latest results), a missing key from the keychain, and a
  // check of the network joined.
  bool Connect(const WLanConnectionProfile& profile) const;

 private:
  cf::Owned<cw::CWInterfaceRef> m_interface;
  String m_serviceId;
  WifiApiLoader* m_loader;  // the record's; not owned
};

class WifiConfiguration {
 public:
  // A copy of the stored configuration: the interface's (CoreWLAN 2), or the
  // interface configuration of the owner's service (the dictionary way).
  explicit WifiConfiguration(const WifiInterface& owner);

  // The entries in the system's order; null when there are none.
  cf::Owned<cf::CFArrayRef> GetPreferredNetworks() const;
  cf::Owned<cf::CFMutableArrayRef> CopyPreferredNetworks() const;
  int GetPreferredNetworkCount() const;
  // Null stores an empty list. Marks a change.
  void SetPreferredNetworks(cf::CFArrayRef list);
  bool GetRememberRecentNetworks() const;
  // Marks a change only when the value differs.
  void SetRememberRecentNetworks(bool remember);
  // Stores a pending change; true when nothing is pending afterwards.
  bool Commit();
  // The entries as profiles (without keys); only those of the SSID unless it
  // is empty.
  void GetProfiles(Array<WLanConnectionProfile>& out, const String& ssidFilter) const;

 private:
  bool IsCoreWLan2() const;

  const WifiInterface* m_owner;  // not owned
  cf::Owned<cw::CWMutableConfigurationRef> m_configuration;  // CoreWLAN 2
  cf::Owned<cf::CFMutableDictionaryRef> m_dictionary;        // the dictionary way
  bool m_dirty = false;
};

// Takes every entry of the profile's network out of the preferred-network list
// and gives back the first one in list order that is of the profile's kind
// (the same security, or the same WPA personal mode); null when none is.
cf::Owned<cf::CFTypeRef> TakeEntriesOfNetwork(cf::CFMutableArrayRef list, const WLanConnectionProfile& profile);

// A preferred-network entry (a CoreWLAN network profile or an interface-
// configuration dictionary) as a profile without key; anything else is
// traced and gives an empty SSID with unknown security.
WLanConnectionProfile ProfileFromNative(cf::CFTypeRef entry);
// A new entry for the profile: a CoreWLAN 2 network profile (name and
// security; the key lives in the keychain), or a dictionary with new
// identifiers ("Unique Password ID" only for a secured profile with a key).
cf::Owned<cf::CFTypeRef> NativeFromProfile(const WLanConnectionProfile& profile, const WifiApiLoader* loader);

// The keys of the dictionary way.
namespace WifiKeys {
inline constexpr const char* PreferredNetworks = "PreferredNetworks";
inline constexpr const char* RememberRecentNetworks = "RememberRecentNetworks";
inline constexpr const char* Ssid = "SSID_STR";
inline constexpr const char* SecurityType = "SecurityType";
inline constexpr const char* NetworkId = "Unique Network ID";
inline constexpr const char* PasswordId = "Unique Password ID";
}  // namespace WifiKeys

}  // namespace Ryx::Networking
