/*
 * Reaches the Wi-Fi interface of a network service through the CoreWLAN generation the loader
 * reports, and reads and edits the service's list of preferred networks. Scan and Connect both
 * draw on ScanNative; Connect then hands a fitting result to Associate and compares
 * GetCurrentNetwork with the SSID it wanted. Configuration edits work on a private copy taken by
 * the constructor and set m_dirty; they reach the system only through Commit. The free functions
 * at the end translate between preferred-network entries, which are CoreWLAN objects or
 * dictionaries, and connection profiles.
 */
#include "platform/networking/WifiInterface.h"

#include "platform/core/Guid.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/SCPreferences.h"
#include "platform/networking/ScanLog.h"
#include "platform/networking/WifiCodes.h"
#include "platform/networking/WifiNativeValues.h"
#include "platform/networking/WifiNetwork.h"
#include "platform/networking/WifiProxy.h"
#include "platform/system/Keychain.h"
#include "platform/system/Trace.h"
#include "port/cf/CFBoolean.h"
#include "port/sc/SCNetworkConfiguration.h"

namespace Ryx::Networking {
namespace {

constexpr int u = WLanUnknown;

// A call can fail without filling in its error, so an empty one still gets a text, the description
// of null.
String ErrorText(const cf::Owned<cw::NSErrorRef>& error) {
  return error ? String::FromCFString(error.Get()->description().Get()) : Native::Description(nullptr);
}

// A string constant the CoreWLAN 1 framework exports under that name; null
// when it does not.
cf::CFStringRef FrameworkConstant(const WifiApiLoader* loader, const char* name) {
  // A symbol's address is that of the variable holding the string reference, hence the one
  // dereference. A missing symbol and a missing loader both give null, which callers must test
  // before using the result as a dictionary key.
  if (loader == nullptr) return nullptr;
  const auto* address = static_cast<const cf::CFStringRef*>(loader->GetSymbol(name));
  return address == nullptr ? nullptr : *address;
}

// The service and interface of the owner's service in preferences, released
// at the end of the scope.
bool IsOpen(const WLanConnectionProfile& profile) { return profile.GetSecurity() == WLanSecurityOpen; }

}  // namespace

// ---- WifiInterface

WifiInterface::WifiInterface(const String& serviceId, WifiApiLoader* loader)
    : m_serviceId(serviceId), m_loader(loader) {
  // Below version 100 nothing is looked up and m_interface stays empty, a state the methods below
  // test for before they send it anything.
  if (LoaderVersion(loader) < 100) return;
  const String bsdName = MacOsX::SCPreferences::GetBsdName(serviceId, kClientName);
  // The class is looked up by name before it is used, so where CoreWLAN has not registered it the
  // object simply ends up without an interface.
  if (bsdName.IsEmpty() || cw::NSClassFromString("CWInterface") == nullptr) return;
  m_interface = cw::CWInterface::interfaceWithName(bsdName.ToCFString());
}

// The two generations offer the same property under different names, so the loader's version picks
// the call.
bool WifiInterface::IsPoweredOn() const {
  if (!m_interface) return false;
  if (IsCoreWLan2(m_loader)) return m_interface.Get()->powerOn();
  if (IsCoreWLan1(m_loader)) return m_interface.Get()->power();
  return false;
}

// The element type depends on the generation, so code that reads the elements must accept both, as
// ChannelIsInBand does for SupportsBand.
cf::Owned<cf::CFArrayRef> WifiInterface::GetSupportedChannels() const {
  if (!m_interface) return {};
  if (IsCoreWLan2(m_loader)) return m_interface.Get()->supportedWLANChannels();
  if (IsCoreWLan1(m_loader)) return m_interface.Get()->supportedChannels();
  return {};
}

bool WifiInterface::SupportsBand(int band) const {
  const cf::Owned<cf::CFArrayRef> channels = GetSupportedChannels();
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(channels.Get()); ++i)
    if (ChannelIsInBand(cf::CFArrayGetValueAtIndex(channels.Get(), i), band)) return true;
  return false;
}

// True means the request was sent, not that the network was left: the call itself reports nothing
// back.
bool WifiInterface::Disassociate() const {
  if (!m_interface || LoaderVersion(m_loader) < 100) return false;
  m_interface.Get()->disassociate();
  return true;
}

void WifiInterface::SetPower(bool on) const {
  if (!m_interface || LoaderVersion(m_loader) < 100 || IsPoweredOn() == on) return;
  cf::Owned<cw::NSErrorRef> error;
  // The failure reaches the caller in no other way; one that must know the outcome has to ask
  // IsPoweredOn afterwards.
  if (!m_interface.Get()->setPower(on, &error))
    Trace(LogLevel::Error, "Failed to setPower on wireless adapter %1! NSError = %2", m_serviceId, ErrorText(error));
}

// An empty SSID asks for all networks. The name filter is applied here for the cached results of
// CoreWLAN 2 and by the system in the other cases, so callers need not compare SSIDs again.
cf::Owned<cf::CFArrayRef> WifiInterface::ScanNative(const String& ssid, bool cached) const {
  if (!m_interface || m_loader == nullptr || m_loader->GetHandle() == nullptr) return {};
  const cw::CWInterface* interface = m_interface.Get();
  if (IsCoreWLan2(m_loader)) {
    if (cached) {
      cf::Owned<cf::CFArrayRef> results = interface->cachedScanResults();
      // The cached results cannot be requested by name. With no name to filter by, or nothing to
      // filter, they go back as they are.
      if (!results || cf::CFArrayGetCount(results.Get()) == 0 || ssid.IsEmpty()) return results;
      // These callbacks make the new array retain its elements, so the chosen networks outlive the
      // release of results.
      cf::Owned<cf::CFMutableArrayRef> matching(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
      for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(results.Get()); ++i) {
        cf::CFTypeRef network = cf::CFArrayGetValueAtIndex(results.Get(), i);
        const auto* object = dynamic_cast<const cw::CWNetwork*>(network);
        if (object != nullptr) {
          // A network can come without a name; it then matches no SSID and is left out.
          const cf::Owned<cf::CFStringRef> name = object->ssid();
          if (name && String::FromCFString(name.Get()) == ssid) cf::CFArrayAppendValue(matching.Get(), network);
        }
      }
      return cf::Owned<cf::CFArrayRef>(matching.Take());
    }
    // An error is only traced: whatever array came with it is still returned.
    cf::Owned<cw::NSErrorRef> error;
    cf::Owned<cf::CFArrayRef> results = ssid.IsEmpty() ? interface->scanForNetworksWithSSID(nullptr, &error)
                                                       : interface->scanForNetworksWithName(ssid.ToCFString(), &error);
    if (error) Trace(LogLevel::Warning, "Error occurred while performing wireless scan! NSError == %1", ErrorText(error));
    return results;
  }
  if (IsCoreWLan1(m_loader)) {
    // Without the framework's own keys the parameters cannot be said.
    const char* needed[] = {"kCWScanKeyMerge", ssid.IsEmpty() ? nullptr : "kCWScanKeySSID",
                            cached ? "kCWScanKeyScanType" : nullptr};
    for (const char* name : needed) {
      if (name != nullptr && FrameworkConstant(m_loader, name) == nullptr) {
        Trace(LogLevel::Error, "The CoreWLAN framework does not export %1; cannot scan on wireless adapter %2!", name,
              m_serviceId);
        return {};
      }
    }
    cf::Owned<cf::CFMutableDictionaryRef> parameters(
        cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks, &cf::kCFTypeDictionaryValueCallBacks));
    // With merging off, access points sharing one SSID stay separate results, which Scan relies on
    // when it picks by BSSID.
    cf::CFDictionarySetValue(parameters.Get(), FrameworkConstant(m_loader, "kCWScanKeyMerge"), cf::kCFBooleanFalse);
    if (!ssid.IsEmpty())
      cf::CFDictionarySetValue(parameters.Get(), FrameworkConstant(m_loader, "kCWScanKeySSID"), ssid.ToCFString());
    // Without this key the framework's default scan type applies.
    if (cached)
      cf::CFDictionarySetValue(parameters.Get(), FrameworkConstant(m_loader, "kCWScanKeyScanType"),
                               Native::MakeNumber(2).Get());
    return interface->scanForNetworksWithParameters(parameters.Get(), nullptr);
  }
  return {};
}

bool WifiInterface::Associate(cw::CWNetworkRef network, const String& passphrase) const {
  if (!m_interface) return false;
  // The name serves only the trace messages; the join itself uses the network object.
  const String ssid = network == nullptr ? String() : String::FromCFString(network->ssid().Get());
  cf::Owned<cw::NSErrorRef> error;
  bool joined = false;
  if (IsCoreWLan2(m_loader)) {
    // No passphrase is passed as null rather than as an empty string, which would be a password of
    // length zero.
    joined = m_interface.Get()->associateToNetworkPassword(network, passphrase.IsEmpty() ? nullptr : passphrase.ToCFString(),
                                                           &error);
  } else if (IsCoreWLan1(m_loader)) {
    // Stays null when there is no passphrase, so an open network is joined without parameters.
    cf::Owned<cf::CFMutableDictionaryRef> parameters;
    if (!passphrase.IsEmpty()) {
      const cf::CFStringRef key = FrameworkConstant(m_loader, "kCWAssocKeyPassphrase");
      // Without the key's name the passphrase could not be handed over, so the join is given up
      // before the system is asked.
      if (key == nullptr) {
        Trace(LogLevel::Error,
              "The CoreWLAN framework does not export kCWAssocKeyPassphrase; cannot associate to network '%1'!", ssid);
        return false;
      }
      parameters = cf::Owned<cf::CFMutableDictionaryRef>(cf::CFDictionaryCreateMutable(
          nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks, &cf::kCFTypeDictionaryValueCallBacks));
      cf::CFDictionarySetValue(parameters.Get(), key, passphrase.ToCFString());
    }
    joined = m_interface.Get()->associateToNetworkParameters(network, parameters.Get(), &error);
  } else {
    return false;
  }
  if (!joined) Trace(LogLevel::Error, "Could not associate to network '%1'! NSError == %2", ssid, ErrorText(error));
  return joined;
}

// Collects the interface's properties one by one and builds a beacon from them, converting
// version-1 values to version-2 codes first so that both generations share the code after the
// branches.
WLanBeacon WifiInterface::GetCurrentNetwork() const {
  if (!m_interface) return WLanBeacon();
  const cw::CWInterface* interface = m_interface.Get();
  const String ssid = String::FromCFString(interface->ssid().Get());
  // An interface that reports no SSID counts as not joined.
  if (ssid.IsEmpty()) return WLanBeacon();
  int channel = 0;
  MacAddress bssid;
  uint8_t signal = 0;
  int phyModes = 0;
  int code = kCWSecurityUnknown;
  const double version = LoaderVersion(m_loader);
  if (IsCoreWLan2(m_loader)) {
    const cf::Owned<cw::CWChannelRef> current = interface->wlanChannel();
    channel = current ? static_cast<int>(current.Get()->channelNumber()) : 0;
    // CoreWLAN 2 gives the BSSID as text, CoreWLAN 1 as raw bytes, hence the two ways of building
    // the address.
    bssid = Native::BssidFromText(String::FromCFString(interface->bssid().Get()));
    signal = SignalFromRssi(static_cast<int>(interface->rssiValue()));
    phyModes = PhyModeBit(static_cast<int>(interface->activePHYMode()));
    code = static_cast<int>(interface->security());
  } else if (IsCoreWLan1(m_loader)) {
    channel = Native::IntValue(interface->channel().Get());
    bssid = MacAddress::FromByteArray(Native::Bytes(interface->bssidData().Get()));
    signal = SignalFromRssi(Native::IntValue(interface->rssi().Get()));
    // The order matters: PhyModeBit understands version-2 codes only, so the version-1 mode is
    // translated before it.
    phyModes = PhyModeBit(CW1PhyModeToCWPhyMode(Native::IntValue(interface->phyMode().Get()), version));
    code = CW1SecurityModeToCWSecurity(Native::IntValue(interface->securityMode().Get()), version);
  }
  Array<WLanSecurity> securities;
  // One code can stand for several security combinations, so the beacon takes a list. It has at
  // least one element even when the code is unknown.
  AddSecuritiesForCWSecurity(securities, code);
  WLanBeacon beacon;
  WLanBeacon::Create(beacon, ssid, bssid, phyModes, securities, channel, signal, Array<WLanBeaconIE>());
  return beacon;
}

bool WifiInterface::Scan(const String& ssid, const MacAddress& bssid, bool cached, Array<WLanBeacon>& out) const {
  // Cleared before the first return, so a failed call leaves no beacons from an earlier scan in
  // the caller's list.
  out = Array<WLanBeacon>();
  if (!m_interface || LoaderVersion(m_loader) < 100) return false;
  const cf::Owned<cf::CFArrayRef> results = ScanNative(ssid, cached);
  const cf::CFIndex count = cf::CFArrayGetCount(results.Get());
  ScanLog log(m_serviceId, static_cast<int>(count), ssid, bssid);
  for (cf::CFIndex i = 0; i < count; ++i) {
    cf::CFTypeRef result = cf::CFArrayGetValueAtIndex(results.Get(), i);
    if (result == nullptr) continue;
    WifiNetwork network(result, m_loader);
    const WLanBeacon beacon = network.ToBeacon();
    // Logged before the filter below, so the log also shows networks that the caller does not
    // receive.
    log.LogBeacon(beacon.GetSsid(), beacon.GetBssid());
    // The system filtered by the SSID already.
    if (!beacon.IsNull() && (bssid.IsEmpty() || bssid == beacon.GetBssid())) out.Append(beacon);
  }
  // Finding nothing is not a failure: a scan without results returns true with an empty list.
  return true;
}

// Looks for a network with the profile's SSID and security, then joins it with the profile's key.
// Scanning repeats only until such a network has been seen; a join that fails is not retried by a
// new scan.
bool WifiInterface::Connect(const WLanConnectionProfile& profile) const {
  // A profile with an unknown authentication mode or group cipher is refused before any scan. This
  // covers the enterprise profiles ProfileFromNative makes, since their ciphers are unknown.
  if (!m_interface || LoaderVersion(m_loader) < 100 || profile.authMode == u || profile.groupCipher == u) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Attempt 0 takes the cheap cached results; attempts 1 to 4 ask for a fresh scan, which can
    // find a network that came into range later.
    const cf::Owned<cf::CFArrayRef> results = ScanNative(profile.ssid, attempt == 0);
    bool matched = false;
    bool joined = false;
    for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(results.Get()) && !joined; ++i) {
      const auto* object = dynamic_cast<const cw::CWNetwork*>(cf::CFArrayGetValueAtIndex(results.Get(), i));
      if (object == nullptr) continue;
      WifiNetwork network(object, m_loader);
      // A network of the right name but another security does not count as a match, so by itself
      // it does not end the search.
      if (!network.SupportsSecurity(profile.GetSecurity())) continue;
      // Set before the key is tested, so a network that refuses the key still ends the attempts
      // after this list; scanning again would not change the key.
      matched = true;
      String key;
      // The profile's own key goes before the keychain's, and an open profile leaves the key empty
      // without asking the keychain.
      if (!IsOpen(profile)) key = profile.key.IsEmpty() ? Keychain::GetWirelessPassword(profile.ssid) : profile.key;
      if (!network.AcceptsKey(key)) {
        Trace(LogLevel::Error, "Key-Security mismatch when attempting to connect wirelessly to %1", profile.ssid);
        continue;
      }
      joined = Associate(object, key);
      if (joined) {
        // The system can report success while on another network. Only a different, non-empty name
        // turns the success into a failure; an SSID that is still empty is accepted.
        const String current = GetCurrentNetwork().GetSsid();
        if (!current.IsEmpty() && current != profile.ssid) {
          Trace(LogLevel::Error, "Successful association to '%1' has us connected to '%2'!  That's not right!",
                profile.ssid, current);
          joined = false;
        }
      }
    }
    // If the network first shows up at attempt 2, the result of that join is returned and attempts
    // 3 and 4 never run.
    if (matched) return joined;
  }
  Trace(LogLevel::Error, "Matching network '%1' was never found!", profile.ssid);
  return false;
}

// ---- WifiConfiguration

WifiConfiguration::WifiConfiguration(const WifiInterface& owner) : m_owner(&owner) {
  // Only CoreWLAN 2 has a configuration object; CoreWLAN 1 shares the dictionary way here. The
  // owner is kept by pointer and asked again by the other methods, so it must outlive this object.
  if (IsCoreWLan2()) {
    if (owner.Get() == nullptr) return;
    const cf::Owned<cw::CWConfigurationRef> stored = owner.Get()->configuration();
    // Edits go to the mutable copy, so the stored configuration stays unchanged until Commit.
    if (stored) m_configuration = stored.Get()->mutableCopy();
    return;
  }
  const MacOsX::SCPreferences preferences(kClientName, false);
  const MacOsX::FoundService found(preferences, owner.GetServiceId());
  if (!found.found) return;
  // The reference is borrowed, so a copy is kept that stays valid once preferences and found go
  // out of scope. Without a stored configuration m_dictionary stays null, and Commit then refuses
  // to write.
  cf::CFDictionaryRef stored = sc::SCNetworkInterfaceGetConfiguration(found.interface);
  if (stored != nullptr) m_dictionary = cf::Owned<cf::CFMutableDictionaryRef>(cf::CFDictionaryCreateMutableCopy(nullptr, 0, stored));
}

// The qualification is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the function of the namespace.
bool WifiConfiguration::IsCoreWLan2() const { return Networking::IsCoreWLan2(m_owner->GetLoader()); }

cf::Owned<cf::CFArrayRef> WifiConfiguration::GetPreferredNetworks() const {
  if (IsCoreWLan2()) return m_configuration ? m_configuration.Get()->networkProfiles() : cf::Owned<cf::CFArrayRef>();
  // The array belongs to m_dictionary, so it is retained for the caller and survives a later
  // replacement of the list. A value of another type reads as no list.
  return cf::Owned<cf::CFArrayRef>::Retain(Native::AsArray(Native::Get(m_dictionary.Get(), WifiKeys::PreferredNetworks)));
}

// The copy is shallow: the entries are shared, the order and membership are not. Changes to it
// take effect only when it is given to SetPreferredNetworks.
cf::Owned<cf::CFMutableArrayRef> WifiConfiguration::CopyPreferredNetworks() const {
  const cf::Owned<cf::CFArrayRef> list = GetPreferredNetworks();
  if (!list) return {};
  return cf::Owned<cf::CFMutableArrayRef>(cf::CFArrayCreateMutableCopy(nullptr, 0, list.Get()));
}

int WifiConfiguration::GetPreferredNetworkCount() const {
  return static_cast<int>(cf::CFArrayGetCount(GetPreferredNetworks().Get()));
}

void WifiConfiguration::SetPreferredNetworks(cf::CFArrayRef list) {
  // Retaining the caller's list lets it and the empty substitute below be handled by one owner.
  cf::Owned<cf::CFArrayRef> stored = cf::Owned<cf::CFArrayRef>::Retain(list);
  if (!stored) stored = cf::Owned<cf::CFArrayRef>(cf::CFArrayCreate(nullptr, nullptr, 0, &cf::kCFTypeArrayCallBacks));
  if (IsCoreWLan2()) {
    if (m_configuration) m_configuration.Get()->setNetworkProfiles(stored.Get());
  } else {
    Native::Set(m_dictionary.Get(), WifiKeys::PreferredNetworks, stored.Get());
  }
  // Set without comparing the lists, so storing an identical one still makes Commit write.
  m_dirty = true;
}

bool WifiConfiguration::GetRememberRecentNetworks() const {
  if (IsCoreWLan2()) return m_configuration && m_configuration.Get()->rememberJoinedNetworks();
  return Native::BoolValue(Native::Get(m_dictionary.Get(), WifiKeys::RememberRecentNetworks));
}

void WifiConfiguration::SetRememberRecentNetworks(bool remember) {
  // This early return keeps an unchanged setting from causing a write to the system.
  if (GetRememberRecentNetworks() == remember) return;
  if (IsCoreWLan2()) {
    if (m_configuration) m_configuration.Get()->setRememberJoinedNetworks(remember);
  } else {
    Native::Set(m_dictionary.Get(), WifiKeys::RememberRecentNetworks, remember ? cf::kCFBooleanTrue : cf::kCFBooleanFalse);
  }
  m_dirty = true;
}

bool WifiConfiguration::Commit() {
  if (!m_dirty) return true;
  if (IsCoreWLan2()) {
    cf::Owned<cw::NSErrorRef> error;
    const bool committed = m_owner->Get() != nullptr && m_configuration &&
                           m_owner->Get()->commitConfiguration(m_configuration.Get(), nullptr, &error);
    // A failed commit leaves the change pending, so Commit can be called again.
    m_dirty = !committed;
    if (error)
      Trace(LogLevel::Error, "[CWInterface commitConfiguration:authorization:error:] returned an error!  NSError = %1",
            ErrorText(error));
    return !m_dirty;
  }
  // A configuration that could not be read is not written over.
  if (!m_dictionary) return false;
  // The constructor's preferences are gone by now, so they are opened anew and the service is
  // looked up again. The whole dictionary is written; keys this class does not know survive
  // because the constructor copied them too.
  const MacOsX::SCPreferences preferences(kClientName, true);
  const MacOsX::FoundService found(preferences, m_owner->GetServiceId());
  // If the service is no longer found or the configuration is refused, m_dirty stays true and the
  // result is false.
  if (found.found && sc::SCNetworkInterfaceSetConfiguration(found.interface, m_dictionary.Get()))
    m_dirty = !SaveSCPreferences(preferences);
  return !m_dirty;
}

void WifiConfiguration::GetProfiles(Array<WLanConnectionProfile>& out, const String& ssidFilter) const {
  out = Array<WLanConnectionProfile>();
  const cf::Owned<cf::CFArrayRef> list = GetPreferredNetworks();
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(list.Get()); ++i) {
    cf::CFTypeRef entry = cf::CFArrayGetValueAtIndex(list.Get(), i);
    if (entry == nullptr) continue;
    const WLanConnectionProfile profile = ProfileFromNative(entry);
    // The comparison is on the converted profile, so it works alike for both kinds of entry.
    if (ssidFilter.IsEmpty() || profile.ssid == ssidFilter) out.Append(profile);
  }
}

// ---- Preferred-network entries

WLanConnectionProfile ProfileFromNative(cf::CFTypeRef entry) {
  // Stays in place for codes the switch does not list, such as 6 and 0x7fffffff.
  WLanSecurity security = WLanSecurityUnknown;
  String ssid;
  // The class check has settled the type, which is why the cast result is used without a test.
  if (cw::IsKindOfClass(entry, cw::NSClassFromString("CWNetworkProfile"))) {
    const auto* profile = dynamic_cast<const cw::CWNetworkProfile*>(entry);
    ssid = String::FromCFString(profile->ssid().Get());
    switch (profile->security()) {
      case 0:
        security = WLanSecurityOpen;
        break;
      case 1:
        security = WLanSecurityWep;
        break;
      case 2:
        // The three values are the authentication mode, the unicast cipher and the group cipher,
        // in that order.
        security = {2, 2, 2};
        break;
      // The three codes fold into one security, so the way back is not exact: an entry with code 3
      // becomes mode 5, which SecurityToCWSecurity turns into 4.
      case 3:
      case 4:
      case 5:
        security = {5, 3, 3};
        break;
      case 7:
        // The code tells nothing about the ciphers of an enterprise network, so both stay unknown.
        security = {3, u, u};
        break;
      // These fold as well: code 8 becomes mode 6, which converts back to 9.
      case 8:
      case 9:
      case 10:
        security = {6, u, u};
        break;
      default:
        break;
    }
  } else if (cf::CFDictionaryRef dictionary = Native::AsDictionary(entry)) {
    ssid = Native::Text(Native::Get(dictionary, WifiKeys::Ssid));
    security = SecurityFromTypeName(Native::Get(dictionary, WifiKeys::SecurityType));
  } else {
    Trace(LogLevel::Error, "Unexpected profile native type! Profile = %1", Native::Description(entry));
  }
  return WLanConnectionProfile(ssid, String(), security.authMode, security.unicastCipher, security.groupCipher, 0);
}

cf::Owned<cf::CFTypeRef> NativeFromProfile(const WLanConnectionProfile& profile, const WifiApiLoader* loader) {
  if (Networking::IsCoreWLan2(loader)) {
    cf::Owned<cw::CWMutableNetworkProfileRef> entry = cw::CWMutableNetworkProfile::networkProfile();
    if (!entry) return {};
    entry.Get()->setSecurity(SecurityToCWSecurity(profile.GetSecurity()));
    // The SSID is set as raw UTF-8 bytes, without a terminator that would become part of the name.
    entry.Get()->setSsidData(Native::MakeUtf8Data(profile.ssid).Get());
    return cf::Owned<cf::CFTypeRef>(entry.Take());
  }
  cf::Owned<cf::CFMutableDictionaryRef> entry(
      cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks, &cf::kCFTypeDictionaryValueCallBacks));
  Native::Set(entry.Get(), WifiKeys::Ssid, Native::MakeString(profile.ssid).Get());
  Native::Set(entry.Get(), WifiKeys::SecurityType, Native::MakeString(SecurityTypeName(profile.GetSecurity())).Get());
  // New on each call, so two entries made from the same profile still differ.
  Native::Set(entry.Get(), WifiKeys::NetworkId, Native::MakeString(Guid::NewGuid().ToString()).Get());
  // Only an identifier is stored; the key itself is not put into the dictionary.
  if (!IsOpen(profile) && !profile.key.IsEmpty())
    Native::Set(entry.Get(), WifiKeys::PasswordId, Native::MakeString(Guid::NewGuid().ToString()).Get());
  return cf::Owned<cf::CFTypeRef>(entry.Take());
}

cf::Owned<cf::CFTypeRef> TakeEntriesOfNetwork(cf::CFMutableArrayRef list, const WLanConnectionProfile& profile) {
  cf::Owned<cf::CFTypeRef> kept;
  // Going backwards, a removal shifts only entries already visited, so no entry is skipped.
  for (cf::CFIndex i = cf::CFArrayGetCount(list) - 1; i >= 0; --i) {
    cf::CFTypeRef entry = cf::CFArrayGetValueAtIndex(list, i);
    const cf::CFDictionaryRef dictionary = Native::AsDictionary(entry);
    // An entry that is not a dictionary reads as an empty SSID and so stays in the list, unless
    // the profile's SSID is empty too.
    if (Native::Text(Native::Get(dictionary, WifiKeys::Ssid)) != profile.ssid) continue;
    const WLanSecurity stored = SecurityFromTypeName(Native::Get(dictionary, WifiKeys::SecurityType));
    // For the WPA personal modes an equal mode is enough, even if the ciphers differ. With entries
    // of this kind at 1 and 3, the one at 3 is kept first and then replaced by the one at 1.
    const bool sameKind = (profile.authMode == WLanAuthWpaPersonal || profile.authMode == WLanAuthWpa2Personal) &&
                          profile.authMode == stored.authMode;
    // Walking backwards, the last one chosen is the first in list order.
    if (stored == profile.GetSecurity() || sameKind) kept = cf::Owned<cf::CFTypeRef>::Retain(entry);
    // Entries of the network go whether or not they were chosen. The chosen one was retained
    // first, because the list may hold the last reference to it.
    cf::CFArrayRemoveValueAtIndex(list, i);
  }
  return kept;
}

}  // namespace Ryx::Networking
