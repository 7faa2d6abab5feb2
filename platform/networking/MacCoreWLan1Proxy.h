#pragma once
// The Wi-Fi back end of CoreWLAN framework versions 1xx (Mac OS X 10.6): live
// operations through the framework's interface object, the preferred networks
// in the interface configuration of the system's network preferences, and
// networksetup to add one with its password.

#include "platform/networking/WifiProxy.h"

namespace Ryx::Networking {

class MacCoreWLan1Proxy final : public WifiProxy {
 public:
  MacCoreWLan1Proxy(const String& serviceId, WifiApiLoader* loader) : WifiProxy(serviceId, loader) {}

  bool IsAvailable() override;
  bool IsPoweredOn() override;
  int GetSupportedPhyModes() override;
  Array<WLanSecurity> GetSupportedSecurities() override;
  bool Supports24GHzBand() override;
  bool Supports5GHzBand() override;
  bool GetRememberRecentNetworks() override;
  bool SetPower(bool on) override;
  bool SetRememberRecentNetworks(bool remember) override;
  bool ConnectAndSave(const WLanConnectionProfile& profile) override;
  bool Connect(const WLanConnectionProfile& profile) override;
  bool Disconnect() override;
  Array<WLanBeacon> Scan(const String& ssid, const MacAddress& bssid, bool cached) override;
  WLanBeacon GetCurrentNetwork() override;
  int GetProfileCount() override;
  Array<WLanConnectionProfile> GetProfiles() override;
  WLanConnectionProfile FindProfile(const String& ssid) override;
  WLanConnectionProfile GetProfileAt(int index) override;
  bool DeleteProfile(const WLanConnectionProfile& profile) override;
  bool DeleteProfileAt(int index) override;
  bool DeleteProfilesWithSsid(const String& ssid) override;
  bool InsertProfile(const WLanConnectionProfile& profile, int index) override;
  int IndexOfProfile(const WLanConnectionProfile& profile) override;

 private:
  // Joins, then stores the profile first (when asked).
  bool Join(const WLanConnectionProfile& profile, bool save);
};

}  // namespace Ryx::Networking
