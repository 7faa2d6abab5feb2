#pragma once
// The Wi-Fi back end of Mac OS X 10.5, which has no CoreWLAN framework: the
// system's networksetup and airport tools for the radio, and the interface
// configuration of the system's network preferences for the preferred
// networks.

#include "platform/networking/WifiProxy.h"

namespace Ryx::Networking {

class Mac10_5WifiProxy final : public WifiProxy {
 public:
  Mac10_5WifiProxy(const String& serviceId, WifiApiLoader* loader) : WifiProxy(serviceId, loader) {}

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
  // Stores the profile first (when asked), then joins through the tool.
  bool Join(const WLanConnectionProfile& profile, bool save);
};

}  // namespace Ryx::Networking
