#pragma once
// The CoreWLAN stand-in: typed classes shaped like the framework's objects,
// one method per selector the Wi-Fi back ends send, named after the selector
// (associateToNetwork:password:error: is associateToNetworkPassword). What
// stands behind them is the host backend's cw::Backend (CWBackend.h); with
// NullHost no class exists.
//
// A class exists only while the CoreWLAN framework is loaded through the
// framework map (host::OpenFramework of kCoreWLANFrameworkPath, still open),
// and only the classes of the loaded version's family: version 200 and up
// has every class below; the 100 family (and a framework without the
// version symbol) has CWInterface and CWNetwork only, with their version-1
// selectors. NSClassFromString answers null for a class that does not exist,
// and its class methods (interfaceWithName, networkProfile) answer null.
//
// Objects are cf objects (cf::Object), so cf arrays hold them and
// cf::CFRelease / cf::Owned free them, as the framework's objects are
// toll-free with Core Foundation's: NSString is CFStringRef, NSData
// CFDataRef, NSNumber CFNumberRef, NSDictionary CFDictionaryRef, and NSArray,
// NSSet and NSOrderedSet are all CFArrayRef (sets in no particular order,
// ordered sets in their order without duplicates). Every result is returned
// owned (cf::Owned); null stands for nil.
//
// An object answers the selectors of the version it was made under. Sent a
// selector of the other version it answers as nil would (null, 0, false):
// there is no such method in that framework.
//
// Errors: pass a cf::Owned<NSErrorRef>* (or null to ignore them); it is set
// when the call fails and left alone otherwise.
//
// The framework's exports, read with host::FrameworkSymbol (dlsym through
// the framework map, which knows the symbols a world has removed):
//   "CoreWLANFrameworkVersionNumber"  const double
//   "kCWScanKeyMerge", "kCWScanKeySSID", "kCWScanKeyScanType",
//   "kCWAssocKeyPassphrase"           const cf::CFStringRef (the symbol's
//                                     address points at the string object)

#include <string>

#include "port/cf/CFArray.h"
#include "port/cf/CFData.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFNumber.h"
#include "port/cf/CFOwned.h"
#include "port/cf/CFString.h"
#include "port/cw/CWBackend.h"

namespace cw {

inline constexpr const char* kCoreWLANFrameworkPath = "/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN";
inline constexpr const char* kCoreWLANVersionSymbol = "CoreWLANFrameworkVersionNumber";

using NSInteger = long;

// ---- Classes and the run time's generic answers

// A class of the framework, found by name.
class Class {
 public:
  explicit Class(const char* name) : m_name(name) {}
  Class(const Class&) = delete;
  Class& operator=(const Class&) = delete;
  const char* Name() const { return m_name; }

 private:
  const char* m_name;
};

// "CWInterface", "CWNetwork", "CWChannel", "CWConfiguration",
// "CWMutableConfiguration", "CWNetworkProfile", "CWMutableNetworkProfile";
// null when the class does not exist now (see above) or for any other name.
const Class* NSClassFromString(const char* name);
// isKindOfClass: the object is of the class or of a subclass of it
// (a CWMutableNetworkProfile is a CWNetworkProfile). False for null either.
bool IsKindOfClass(cf::CFTypeRef object, const Class* cls);
// description: a readable text of any object (a cw object, a cf value, nil).
cf::Owned<cf::CFStringRef> CopyDescription(cf::CFTypeRef object);

// ---- NSError

class NSError final : public cf::Object {
 public:
  NSError(std::string domain, NSInteger code, std::string text);
  cf::Owned<cf::CFStringRef> domain() const;
  NSInteger code() const { return m_code; }
  cf::Owned<cf::CFStringRef> localizedDescription() const;
  // "<text> (<domain> error <code>)"
  cf::Owned<cf::CFStringRef> description() const;

 private:
  std::string m_domain;
  NSInteger m_code;
  std::string m_text;
};
using NSErrorRef = const NSError*;

// ---- Objects

// What every cw object shares: the family (100 or 200) it was made under.
class CWObject : public cf::Object {
 public:
  int Family() const { return m_family; }
  virtual const Class* ClassOf() const = 0;

 protected:
  explicit CWObject(int family) : m_family(family) {}

 private:
  int m_family;
};

// A channel (version 2): its number and band (1 = 2.4 GHz, 2 = 5 GHz).
class CWChannel final : public CWObject {
 public:
  CWChannel(int family, NSInteger number, NSInteger band);
  const Class* ClassOf() const override;
  NSInteger channelNumber() const;
  NSInteger channelBand() const;

 private:
  NSInteger m_number, m_band;
};
using CWChannelRef = const CWChannel*;

// One result of a scan.
class CWNetwork final : public CWObject {
 public:
  CWNetwork(int family, detail::NetworkData data);
  const Class* ClassOf() const override;

  // Both versions. ssid: null when the network sends no name (hidden) or
  // its bytes are not UTF-8; ssidData: the bytes as sent.
  cf::Owned<cf::CFStringRef> ssid() const;
  cf::Owned<cf::CFDataRef> ssidData() const;

  // Version 2.
  cf::Owned<cf::CFStringRef> bssid() const;  // "02:7f:14:01:00:02"
  cf::Owned<CWChannelRef> wlanChannel() const;
  NSInteger rssiValue() const;  // dBm
  cf::Owned<cf::CFDataRef> informationElementData() const;
  // A security code (0 open, 1 WEP, 2 WPA personal, 3 WPA and WPA2
  // personal, 4 WPA2 personal, 7, 8, 9 the same three enterprise).
  bool supportsSecurity(NSInteger security) const;
  // A PHY code (1 a, 2 b, 3 g, 4 n).
  bool supportsPHYMode(NSInteger phyMode) const;

  // Version 1.
  cf::Owned<cf::CFDataRef> bssidData() const;    // six bytes
  cf::Owned<cf::CFNumberRef> channel() const;    // channel number
  cf::Owned<cf::CFNumberRef> rssi() const;       // dBm
  cf::Owned<cf::CFNumberRef> phyMode() const;    // 0 a, 1 b, 2 g, 3 n
  // 0 open, 1 WEP, 2 WPA personal, 3 WPA2 personal, 5 WPA enterprise,
  // 6 WPA2 enterprise.
  cf::Owned<cf::CFNumberRef> securityMode() const;
  cf::Owned<cf::CFDataRef> ieData() const;

  // For the stand-in itself: the network this object describes.
  const detail::NetworkData& Data() const { return m_data; }

 private:
  detail::NetworkData m_data;
};
using CWNetworkRef = const CWNetwork*;

// A preferred network of the configuration (version 2): name and security
// code; the key is not kept here (it lives in the keychain).
class CWNetworkProfile : public CWObject {
 public:
  CWNetworkProfile(int family, std::string ssidBytes, NSInteger security);
  const Class* ClassOf() const override;
  cf::Owned<cf::CFStringRef> ssid() const;  // null when not UTF-8 or empty
  cf::Owned<cf::CFDataRef> ssidData() const;
  NSInteger security() const;

  const std::string& SsidBytes() const { return m_ssid; }

 protected:
  std::string m_ssid;
  NSInteger m_security;
};
using CWNetworkProfileRef = const CWNetworkProfile*;

class CWMutableNetworkProfile final : public CWNetworkProfile {
 public:
  using CWNetworkProfile::CWNetworkProfile;
  // +networkProfile: a new empty profile (security 0); null while the class
  // does not exist.
  static cf::Owned<CWMutableNetworkProfile*> networkProfile();
  const Class* ClassOf() const override;
  void setSecurity(NSInteger security);
  void setSsidData(cf::CFDataRef ssidData);  // null clears it
};
using CWMutableNetworkProfileRef = CWMutableNetworkProfile*;

// The interface's stored configuration (version 2): a snapshot; changes go
// to a mutableCopy and are stored with CWInterface::commitConfiguration.
class CWConfiguration : public CWObject {
 public:
  CWConfiguration(int family, detail::ConfigurationData data);
  const Class* ClassOf() const override;
  // The ordered set of CWNetworkProfile objects, as an array.
  cf::Owned<cf::CFArrayRef> networkProfiles() const;
  bool rememberJoinedNetworks() const;
  // A new mutable configuration with the same profiles and setting.
  cf::Owned<class CWMutableConfiguration*> mutableCopy() const;

  const detail::ConfigurationData& Data() const { return m_data; }

 protected:
  detail::ConfigurationData m_data;
};
using CWConfigurationRef = const CWConfiguration*;

class CWMutableConfiguration final : public CWConfiguration {
 public:
  using CWConfiguration::CWConfiguration;
  const Class* ClassOf() const override;
  // Keeps the CWNetworkProfile entries in order, each (name, security) once;
  // anything else in the array is left out. Null empties the list.
  void setNetworkProfiles(cf::CFArrayRef profiles);
  void setRememberJoinedNetworks(bool remember);
};
using CWMutableConfigurationRef = CWMutableConfiguration*;

// A Wi-Fi interface of the computer, by BSD name. It holds only the name:
// every selector asks the host for the interface's state at that moment.
class CWInterface final : public CWObject {
 public:
  // +interfaceWithName: null while the class does not exist, for null, or
  // when the host has no Wi-Fi interface of that name.
  static cf::Owned<const CWInterface*> interfaceWithName(cf::CFStringRef name);
  CWInterface(int family, std::string bsdName);
  const Class* ClassOf() const override;
  const std::string& BsdName() const { return m_bsdName; }

  // ---- Both versions
  // setPower:error: true when the radio is then as asked.
  bool setPower(bool on, cf::Owned<NSErrorRef>* error) const;
  // Leaves the joined network (nothing when none).
  void disassociate() const;
  // The joined network's name; null when none (or the radio is off).
  cf::Owned<cf::CFStringRef> ssid() const;

  // ---- Version 2
  bool powerOn() const;
  cf::Owned<cf::CFArrayRef> supportedWLANChannels() const;  // set of CWChannel
  // scanForNetworksWithSSID:error: nil (or empty data) scans for every
  // network; otherwise a directed scan for those name bytes. A set of
  // CWNetwork; null with an error when the radio is off or the scan fails.
  cf::Owned<cf::CFArrayRef> scanForNetworksWithSSID(cf::CFDataRef ssid, cf::Owned<NSErrorRef>* error) const;
  // scanForNetworksWithName:error: a directed scan for that name (nil: every
  // network); it also finds networks that hide their name.
  cf::Owned<cf::CFArrayRef> scanForNetworksWithName(cf::CFStringRef name, cf::Owned<NSErrorRef>* error) const;
  // The results of this interface's last scan (as the host keeps them).
  cf::Owned<cf::CFArrayRef> cachedScanResults() const;
  // associateToNetwork:password:error: password nil for an open network.
  bool associateToNetworkPassword(CWNetworkRef network, cf::CFStringRef password,
                                  cf::Owned<NSErrorRef>* error) const;
  cf::Owned<CWChannelRef> wlanChannel() const;  // null when not joined
  cf::Owned<cf::CFStringRef> bssid() const;     // null when not joined
  NSInteger rssiValue() const;                  // 0 when not joined
  NSInteger activePHYMode() const;              // 0 (none), 1 a, 2 b, 3 g, 4 n
  NSInteger security() const;                   // the joined network's code; 0x7fffffff when none
  cf::Owned<CWConfigurationRef> configuration() const;
  // commitConfiguration:authorization:error: stores the configuration (the
  // authorization is accepted for the callers' sake and not looked at).
  // Needs the administrator (the simulated root identity).
  bool commitConfiguration(CWConfigurationRef configuration, const void* authorization,
                           cf::Owned<NSErrorRef>* error) const;

  // ---- Version 1
  bool power() const;
  cf::Owned<cf::CFArrayRef> supportedChannels() const;  // CFNumber channel numbers
  cf::Owned<cf::CFArrayRef> supportedPHYModes() const;  // CFNumber codes 0 a, 1 b, 2 g, 3 n
  bool supportsWEP() const;
  bool supportsWPA() const;
  bool supportsWPA2() const;
  bool supportsAES_CCM() const;
  bool supportsTKIP() const;
  // scanForNetworksWithParameters:error: keys are the framework's string
  // constants: kCWScanKeyMerge (boolean; true keeps one network per name),
  // kCWScanKeySSID (string: a directed scan), kCWScanKeyScanType (number;
  // 2 answers the cached results). An array of CWNetwork.
  cf::Owned<cf::CFArrayRef> scanForNetworksWithParameters(cf::CFDictionaryRef parameters,
                                                          cf::Owned<NSErrorRef>* error) const;
  // associateToNetwork:parameters:error: kCWAssocKeyPassphrase (string) is
  // the key; no parameters for an open network.
  bool associateToNetworkParameters(CWNetworkRef network, cf::CFDictionaryRef parameters,
                                    cf::Owned<NSErrorRef>* error) const;
  cf::Owned<cf::CFNumberRef> channel() const;       // null when not joined
  cf::Owned<cf::CFDataRef> bssidData() const;       // null when not joined
  cf::Owned<cf::CFNumberRef> rssi() const;          // null when not joined
  cf::Owned<cf::CFNumberRef> phyMode() const;       // as CWNetwork's
  cf::Owned<cf::CFNumberRef> securityMode() const;  // as CWNetwork's

 private:
  // The network this interface is joined to; false without CoreWLAN 2 or a join.
  bool CurrentNetwork(detail::NetworkData& network) const;

  std::string m_bsdName;
};
using CWInterfaceRef = const CWInterface*;

// The string object of one of the four version-1 constants by its name
// (the virtual framework exports these); null for another name. They live
// as long as the process.
cf::CFStringRef FrameworkStringConstant(const char* name);

}  // namespace cw
