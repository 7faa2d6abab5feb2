#pragma once
// The Wi-Fi view of a network service. It holds no Wi-Fi logic: every call
// makes sure the shared adapter record has its back end (WifiProxy) and
// forwards to it; the null adapter, and a record without a back end, answer
// from the null back end. The application's subclass replaces the changing
// operations by commands to its privileged daemon.

#include <vector>

#include "platform/core/Array.h"
#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WLanSecurity.h"

namespace Ryx::Networking {

class WirelessIpAdapter : public IpNetworkAdapter {
 public:
  WirelessIpAdapter() = default;  // the null adapter
  WirelessIpAdapter(int typeFlags, const String& serviceId) : IpNetworkAdapter(typeFlags, serviceId) {}
  // Views of another adapter share its record (and so its back end).
  WirelessIpAdapter(const Adapter& adapter) : IpNetworkAdapter(adapter) {}              // NOLINT: shares
  WirelessIpAdapter(const IpNetworkAdapter& adapter) : IpNetworkAdapter(adapter) {}     // NOLINT: shares
  WirelessIpAdapter(const WirelessIpAdapter& other) = default;
  WirelessIpAdapter& operator=(const WirelessIpAdapter& other);
  ~WirelessIpAdapter() override = default;

  static WirelessIpAdapter FromServiceId(const String& serviceId);  // flags 0x81
  // Adapter::Enumerate(0x81), in service order.
  static Array<WirelessIpAdapter> Enumerate();
  static std::vector<WirelessIpAdapter> EnumerateToVector();

  // ---- Forwarded to the back end
  virtual bool IsAvailable() const;
  virtual bool IsPoweredOn() const;
  virtual int GetSupportedPhyModes() const;
  virtual Array<WLanSecurity> GetSupportedSecurities() const;
  // What this object's GetSupportedSecurities returns, copied.
  virtual std::vector<WLanSecurity> GetSupportedSecuritiesVector() const;
  virtual bool Supports24GHzBand() const;
  virtual bool Supports5GHzBand() const;
  virtual bool GetRememberRecentNetworks() const;
  virtual bool SetRememberRecentNetworks(bool remember);
  virtual bool ConnectAndSave(const WLanConnectionProfile& profile);
  virtual bool Connect(const WLanConnectionProfile& profile);
  virtual bool Disconnect();
  virtual Array<WLanBeacon> Scan(const String& ssid, const MacAddress& bssid, bool cached) const;
  // What this object's Scan returns, copied.
  virtual std::vector<WLanBeacon> ScanVector(const String& ssid, const MacAddress& bssid, bool cached) const;
  virtual WLanBeacon GetCurrentNetwork() const;
  virtual int GetProfileCount() const;
  virtual Array<WLanConnectionProfile> GetProfiles() const;
  // What this object's GetProfiles returns, copied.
  virtual std::vector<WLanConnectionProfile> GetProfilesVector() const;
  virtual WLanConnectionProfile FindProfile(const String& ssid) const;
  virtual WLanConnectionProfile GetProfileAt(int index) const;
  virtual bool DeleteProfile(const WLanConnectionProfile& profile);
  virtual bool DeleteProfileAt(int index);
  virtual bool DeleteProfilesWithSsid(const String& ssid);
  virtual bool InsertProfile(const WLanConnectionProfile& profile, int index);
  virtual int IndexOfProfile(const WLanConnectionProfile& profile) const;
  virtual bool SetPower(bool on);

  // Every network in range, freshly scanned where the back end can tell.
  Array<WLanBeacon> Scan() const { return Scan(String(), MacAddress(), false); }

  // The best combination offered that GetSupportedSecurities holds: WPA2
  // over WPA over WEP and open, AES-CCMP over TKIP, a group cipher equal to
  // the unicast one over a mixed one. {0x7fff, 0x7fff, 0x7fff} when none.
  WLanSecurity ChooseSecurity(const Array<WLanSecurity>& offered) const;
  // The profile for joining a scanned network (the key left empty); the
  // default profile for the null beacon.
  WLanConnectionProfile CreateProfile(const WLanBeacon& beacon) const;
  // Joined to the network of that BSSID (all zero: any) and SSID (empty:
  // any); false when both are left open.
  bool IsConnectedTo(const MacAddress& bssid, const String& ssid) const;
  bool IsConnectedTo(const String& ssid) const { return IsConnectedTo(MacAddress(), ssid); }
  // GetSupportedSecurities holds a combination equal to it.
  bool SupportsSecurity(const WLanSecurity& security) const;

 private:
  // The record's back end, or the null one.
  WifiProxy* Proxy() const;
};

}  // namespace Ryx::Networking
