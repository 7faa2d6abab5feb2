#pragma once
// The Wi-Fi back end behind a wireless adapter: one object per adapter
// record, chosen once for the operating-system release and the version of the
// system's CoreWLAN framework (WifiProxy::Create), and the loader of that
// framework. The null back end answers where no other one fits.
//
// SSIDs compare exactly (UTF-16 units, case kept). A profile equals a
// preferred network when the SSIDs and the three security fields are equal;
// the key and the reserved field are not compared.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WLanSecurity.h"

namespace Ryx::Networking {

// The CoreWLAN framework of the system, loaded at run time.
class WifiApiLoader {
 public:
  static constexpr const char* kFrameworkPath = "/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN";
  static constexpr const char* kVersionSymbol = "CoreWLANFrameworkVersionNumber";

  WifiApiLoader() = default;
  WifiApiLoader(const WifiApiLoader&) = delete;
  WifiApiLoader& operator=(const WifiApiLoader&) = delete;
  // Does not close the framework: the record calls Unload first.
  ~WifiApiLoader() = default;

  // Closes a held framework (false, nothing changed, when that fails), then
  // opens it on Mac OS X 10.6 and later and reads its version: the exported
  // version number, or 100 + the system's patch number without one. True
  // when a handle is held afterwards.
  bool Load();
  // True when nothing was held or closing worked (handle and version reset).
  bool Unload();
  // Null when nothing is loaded or the symbol is missing.
  void* GetSymbol(const char* name) const;

  void* GetHandle() const { return m_handle; }
  // 0 when not loaded; e.g. 200.18 for a CoreWLAN 2 framework.
  double GetVersion() const { return m_version; }

 private:
  void* m_handle = nullptr;
  double m_version = 0;
};

// The family of a framework version: trunc(version / 100) x 100.
int VersionFamily(double version);

class WifiProxy {
 public:
  WifiProxy(const String& serviceId, WifiApiLoader* loader) : m_serviceId(serviceId), m_loader(loader) {}
  WifiProxy(const WifiProxy&) = delete;
  WifiProxy& operator=(const WifiProxy&) = delete;
  virtual ~WifiProxy() = default;

  // A new back end for the loader's version (CoreWLAN 2 for 2xx, CoreWLAN 1
  // for 1xx, the command-line tools for 0 on Mac OS X 10.5), else the shared
  // null back end with a warning trace. The caller owns what is not the null one.
  static WifiProxy* Create(const String& serviceId, WifiApiLoader* loader);

  const String& GetServiceId() const { return m_serviceId; }
  WifiApiLoader* GetLoader() const { return m_loader; }

  // ---- The contract of every back end
  // True in every real back end.
  virtual bool IsAvailable() = 0;
  // False when it cannot be told.
  virtual bool IsPoweredOn() = 0;
  // WLanPhyMode bits.
  virtual int GetSupportedPhyModes() = 0;
  // What the interface can join, completed with the mixed-cipher variants.
  virtual Array<WLanSecurity> GetSupportedSecurities() = 0;
  virtual bool Supports24GHzBand() = 0;
  virtual bool Supports5GHzBand() = 0;
  // The system setting that adds every joined network to the preferred ones.
  virtual bool GetRememberRecentNetworks() = 0;
  // True when the power state afterwards equals on.
  virtual bool SetPower(bool on) = 0;
  // True when the setting is stored (also when it already had the value).
  virtual bool SetRememberRecentNetworks(bool remember) = 0;
  // Joins and stores the profile as the first preferred network.
  virtual bool ConnectAndSave(const WLanConnectionProfile& profile) = 0;
  // Joins; stores the profile first only while joined networks are remembered.
  virtual bool Connect(const WLanConnectionProfile& profile) = 0;
  virtual bool Disconnect() = 0;
  // An empty SSID and an all-zero BSSID filter nothing; cached asks for the
  // system's latest results where the back end has them.
  virtual Array<WLanBeacon> Scan(const String& ssid, const MacAddress& bssid, bool cached) = 0;
  // The null beacon when not joined.
  virtual WLanBeacon GetCurrentNetwork() = 0;
  virtual int GetProfileCount() = 0;
  // The preferred networks in the system's order, without keys.
  virtual Array<WLanConnectionProfile> GetProfiles() = 0;
  // The first one with the SSID (an empty SSID: the first one); the default
  // profile when none.
  virtual WLanConnectionProfile FindProfile(const String& ssid) = 0;
  // The default profile outside 0..count-1.
  virtual WLanConnectionProfile GetProfileAt(int index) = 0;
  // Removes every entry equal to the profile; false when one removal failed.
  virtual bool DeleteProfile(const WLanConnectionProfile& profile) = 0;
  virtual bool DeleteProfileAt(int index) = 0;
  // Every entry of the SSID, whatever its security; false for an empty SSID.
  virtual bool DeleteProfilesWithSsid(const String& ssid) = 0;
  // Stores the profile at the index, replacing the entries of its SSID.
  virtual bool InsertProfile(const WLanConnectionProfile& profile, int index) = 0;
  // -1 when no entry equals the profile.
  virtual int IndexOfProfile(const WLanConnectionProfile& profile) = 0;

 protected:
  // The loops the real back ends share, each through this object's table.
  // Removes entries equal to the profile until none is left.
  bool DeleteEqualProfiles(const WLanConnectionProfile& profile);
  // The index of the first entry of GetProfiles equal to the profile.
  int IndexOfEqualProfile(const WLanConnectionProfile& profile);
  // FindProfile and DeleteProfile until no entry of the SSID is left.
  bool DeleteProfilesOneByOne(const String& ssid);
  // The checks every InsertProfile makes first: an SSID, and a key that fits
  // the security when one is given (an empty key may be in the keychain).
  static bool IsInsertable(const WLanConnectionProfile& profile);

 private:
  String m_serviceId;
  WifiApiLoader* m_loader;  // the record's; not owned
};

// Profiles are equal for the preferred-network list: SSID and security.
bool IsSameNetwork(const WLanConnectionProfile& a, const WLanConnectionProfile& b);

// The back end of records without another: false, 0, empty, the null beacon,
// the default profile or -1 for everything. Process-wide, never deleted.
class NullWifiProxy final : public WifiProxy {
 public:
  static NullWifiProxy* Instance();

  bool IsAvailable() override { return false; }
  bool IsPoweredOn() override { return false; }
  int GetSupportedPhyModes() override { return 0; }
  Array<WLanSecurity> GetSupportedSecurities() override { return {}; }
  bool Supports24GHzBand() override { return false; }
  bool Supports5GHzBand() override { return false; }
  bool GetRememberRecentNetworks() override { return false; }
  bool SetPower(bool) override { return false; }
  bool SetRememberRecentNetworks(bool) override { return false; }
  bool ConnectAndSave(const WLanConnectionProfile&) override { return false; }
  bool Connect(const WLanConnectionProfile&) override { return false; }
  bool Disconnect() override { return false; }
  Array<WLanBeacon> Scan(const String&, const MacAddress&, bool) override { return {}; }
  WLanBeacon GetCurrentNetwork() override { return {}; }
  int GetProfileCount() override { return 0; }
  Array<WLanConnectionProfile> GetProfiles() override { return {}; }
  WLanConnectionProfile FindProfile(const String&) override { return {}; }
  WLanConnectionProfile GetProfileAt(int) override { return {}; }
  bool DeleteProfile(const WLanConnectionProfile&) override { return false; }
  bool DeleteProfileAt(int) override { return false; }
  bool DeleteProfilesWithSsid(const String&) override { return false; }
  bool InsertProfile(const WLanConnectionProfile&, int) override { return false; }
  int IndexOfProfile(const WLanConnectionProfile&) override { return -1; }

 private:
  NullWifiProxy() : WifiProxy(String(), nullptr) {}
};

}  // namespace Ryx::Networking
