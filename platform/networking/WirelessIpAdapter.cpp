/*
 * Passes an adapter's Wi-Fi calls to the back end kept in its record, and makes a few choices over
 * the answers, such as the best security for a network. Each forwarded call goes through Proxy,
 * which has EnsureWifiProxy make the loader, load the framework and create the back end when they
 * are missing. Where that yields nothing the shared null back end answers, so the forwarding
 * methods need no null test. The vector variants copy the results of the Array ones.
 */
#include "platform/networking/WirelessIpAdapter.h"

#include "platform/networking/WifiProxy.h"
#include "platform/system/System.h"
#include "platform/system/Trace.h"

namespace Ryx::Networking {
namespace {

// Stored in the record next to the loader as its release function. The explicit Unload matters
// because the loader's destructor leaves the framework open.
void ReleaseLoader(WifiApiLoader* loader) {
  // A framework that will not close stays open; the loader goes anyway.
  loader->Unload();
  delete loader;
}

void DeleteProxy(WifiProxy* proxy) { delete proxy; }

}  // namespace

// Makes what the record lacks, in a fixed order: loader, framework, back end. A later call finds
// the pieces in place and returns the stored back end.
WifiProxy* Adapter::EnsureWifiProxy() const {
  if (IsNull()) return nullptr;
  WifiApiLoader* loader = GetWifiApiLoader();
  if (loader == nullptr) {
    loader = new WifiApiLoader();
    // Stored before loading is tried, so when Load fails the next call tries again with the same
    // loader instead of making another.
    SetWifiApiLoader(loader, &ReleaseLoader);
  }
  const int release = System::GetOsRelease();
  // A framework loaded now needs a back end made for its version.
  if (release > 5 && loader->GetHandle() == nullptr && loader->Load()) SetWifiProxy(nullptr, nullptr);
  // Up to release 5 no framework is needed. Later releases get a back end only once the framework
  // is held, because Create chooses by its version; after a failed load none is made and the next
  // call starts over. A null back end from Create is stored like any other, so Create and its
  // warning do not run again at each call.
  if ((release <= 5 || loader->GetHandle() != nullptr) && GetWifiProxy() == nullptr) {
    WifiProxy* proxy = WifiProxy::Create(GetId(), loader);
    // The shared null back end is never freed by a record.
    SetWifiProxy(proxy, proxy == NullWifiProxy::Instance() ? nullptr : &DeleteProxy);
  }
  WifiProxy* proxy = GetWifiProxy();
  if (proxy == nullptr) Trace(LogLevel::Error, "Failed to EnsureWifiProxy!!!");
  return proxy;
}

WirelessIpAdapter& WirelessIpAdapter::operator=(const WirelessIpAdapter& other) {
  // Through a copy: other may be the last holder of a record this one frees.
  const WirelessIpAdapter copy(other);
  IpNetworkAdapter::operator=(copy);
  return *this;
}

WirelessIpAdapter WirelessIpAdapter::FromServiceId(const String& serviceId) {
  return WirelessIpAdapter(kAdapterTypeWirelessIp, serviceId);
}

Array<WirelessIpAdapter> WirelessIpAdapter::Enumerate() {
  Array<WirelessIpAdapter> adapters;
  for (const Adapter& adapter : Adapter::Enumerate(kAdapterTypeWirelessIp))
    adapters.Append(WirelessIpAdapter(adapter));
  return adapters;
}

std::vector<WirelessIpAdapter> WirelessIpAdapter::EnumerateToVector() {
  const Array<WirelessIpAdapter> adapters = Enumerate();
  return std::vector<WirelessIpAdapter>(adapters.begin(), adapters.end());
}

// The result is never null. It is fetched for each call and should not be kept, because
// EnsureWifiProxy can replace the record's back end when it loads the framework.
WifiProxy* WirelessIpAdapter::Proxy() const {
  if (IsNull()) return NullWifiProxy::Instance();
  WifiProxy* proxy = EnsureWifiProxy();
  return proxy != nullptr ? proxy : NullWifiProxy::Instance();
}

// ---- Forwarding

bool WirelessIpAdapter::IsAvailable() const { return Proxy()->IsAvailable(); }
// The const calls, too, may load the framework and change the shared record on first use.
bool WirelessIpAdapter::IsPoweredOn() const { return Proxy()->IsPoweredOn(); }
int WirelessIpAdapter::GetSupportedPhyModes() const { return Proxy()->GetSupportedPhyModes(); }
Array<WLanSecurity> WirelessIpAdapter::GetSupportedSecurities() const { return Proxy()->GetSupportedSecurities(); }

std::vector<WLanSecurity> WirelessIpAdapter::GetSupportedSecuritiesVector() const {
  // Kept in a local because both iterators must come from the same array; two separate calls would
  // give two arrays.
  const Array<WLanSecurity> securities = GetSupportedSecurities();
  return std::vector<WLanSecurity>(securities.begin(), securities.end());
}

bool WirelessIpAdapter::Supports24GHzBand() const { return Proxy()->Supports24GHzBand(); }
bool WirelessIpAdapter::Supports5GHzBand() const { return Proxy()->Supports5GHzBand(); }
bool WirelessIpAdapter::GetRememberRecentNetworks() const { return Proxy()->GetRememberRecentNetworks(); }
bool WirelessIpAdapter::SetRememberRecentNetworks(bool remember) { return Proxy()->SetRememberRecentNetworks(remember); }
bool WirelessIpAdapter::ConnectAndSave(const WLanConnectionProfile& profile) { return Proxy()->ConnectAndSave(profile); }
bool WirelessIpAdapter::Connect(const WLanConnectionProfile& profile) { return Proxy()->Connect(profile); }
bool WirelessIpAdapter::Disconnect() { return Proxy()->Disconnect(); }

Array<WLanBeacon> WirelessIpAdapter::Scan(const String& ssid, const MacAddress& bssid, bool cached) const {
  return Proxy()->Scan(ssid, bssid, cached);
}

std::vector<WLanBeacon> WirelessIpAdapter::ScanVector(const String& ssid, const MacAddress& bssid, bool cached) const {
  // One scan serves both iterators; calling Scan for each would run it twice.
  const Array<WLanBeacon> beacons = Scan(ssid, bssid, cached);
  return std::vector<WLanBeacon>(beacons.begin(), beacons.end());
}

WLanBeacon WirelessIpAdapter::GetCurrentNetwork() const { return Proxy()->GetCurrentNetwork(); }
int WirelessIpAdapter::GetProfileCount() const { return Proxy()->GetProfileCount(); }
Array<WLanConnectionProfile> WirelessIpAdapter::GetProfiles() const { return Proxy()->GetProfiles(); }

std::vector<WLanConnectionProfile> WirelessIpAdapter::GetProfilesVector() const {
  const Array<WLanConnectionProfile> profiles = GetProfiles();
  return std::vector<WLanConnectionProfile>(profiles.begin(), profiles.end());
}

WLanConnectionProfile WirelessIpAdapter::FindProfile(const String& ssid) const { return Proxy()->FindProfile(ssid); }
WLanConnectionProfile WirelessIpAdapter::GetProfileAt(int index) const { return Proxy()->GetProfileAt(index); }
bool WirelessIpAdapter::DeleteProfile(const WLanConnectionProfile& profile) { return Proxy()->DeleteProfile(profile); }
bool WirelessIpAdapter::DeleteProfileAt(int index) { return Proxy()->DeleteProfileAt(index); }
bool WirelessIpAdapter::DeleteProfilesWithSsid(const String& ssid) { return Proxy()->DeleteProfilesWithSsid(ssid); }

bool WirelessIpAdapter::InsertProfile(const WLanConnectionProfile& profile, int index) {
  return Proxy()->InsertProfile(profile, index);
}

int WirelessIpAdapter::IndexOfProfile(const WLanConnectionProfile& profile) const {
  return Proxy()->IndexOfProfile(profile);
}

bool WirelessIpAdapter::SetPower(bool on) { return Proxy()->SetPower(on); }

// ---- Choices made over the back end's answers

namespace {

// Limits the choice to what an empty key or a single key can join: open, WEP, and WPA or WPA2
// personal with TKIP or CCMP. Enterprise modes drop out. The group cipher is not checked, so CCMP
// with a TKIP group cipher passes.
bool IsCandidate(const WLanSecurity& s) {
  if (s == WLanSecurityOpen || s == WLanSecurityWep) return true;
  return (s.authMode == WLanAuthWpaPersonal || s.authMode == WLanAuthWpa2Personal) &&
         (s.unicastCipher == WLanCipherTkip || s.unicastCipher == WLanCipherCcmp);
}

// Compares by rank: the authentication mode first, the unicast cipher only when the modes are
// equal, and the group cipher only when both are. It relies on the numeric values of the modes and
// ciphers rising with preference.
bool IsBetter(const WLanSecurity& s, const WLanSecurity& best) {
  // Unknown stands for no choice yet, so the first usable candidate is taken whatever its values.
  if (best == WLanSecurityUnknown) return true;
  if (s.authMode != best.authMode) return s.authMode > best.authMode;
  if (s.unicastCipher != best.unicastCipher) return s.unicastCipher > best.unicastCipher;
  return s.groupCipher == s.unicastCipher || s.groupCipher > best.groupCipher;
}

}  // namespace

// Picks from the combinations that both the network offers and the interface supports. If the
// lists share no candidate, as with a network that offers enterprise modes only, the result stays
// WLanSecurityUnknown.
WLanSecurity WirelessIpAdapter::ChooseSecurity(const Array<WLanSecurity>& offered) const {
  WLanSecurity best = WLanSecurityUnknown;
  // Fetched once before the loops, since each call goes to the back end.
  const Array<WLanSecurity> supported = GetSupportedSecurities();
  for (const WLanSecurity& s : offered) {
    if (!IsCandidate(s)) continue;
    for (const WLanSecurity& t : supported) {
      // Skipping the current best keeps a duplicate in either list from being weighed against
      // itself.
      if (t != s || s == best) continue;
      if (IsBetter(s, best)) best = s;
    }
  }
  return best;
}

WLanConnectionProfile WirelessIpAdapter::CreateProfile(const WLanBeacon& beacon) const {
  if (beacon.IsNull()) return WLanConnectionProfile();
  // With no common security the profile is still made, carrying the SSID and the fields of
  // WLanSecurityUnknown. The key is left empty for the caller to supply.
  const WLanSecurity security = ChooseSecurity(beacon.GetSecurities());
  return WLanConnectionProfile::Make(beacon.GetSsid(), String(), security.authMode, security.unicastCipher,
                                     security.groupCipher, 0);
}

bool WirelessIpAdapter::IsConnectedTo(const MacAddress& bssid, const String& ssid) const {
  // An empty value means do not compare. With both empty, any joined network would match, so the
  // question is refused.
  if (bssid.IsEmpty() && ssid.IsEmpty()) return false;
  // Read once, so the BSSID and the SSID are checked against the same network even if the
  // connection changes meanwhile.
  const WLanBeacon current = GetCurrentNetwork();
  if (current.IsNull()) return false;
  // When both are given, both must match: the right SSID on another access point gives false.
  if (!bssid.IsEmpty() && bssid != current.GetBssid()) return false;
  return ssid.IsEmpty() || ssid == current.GetSsid();
}

// Tells what the interface can join, not what a network offers. The whole combination has to be
// equal, so a different group cipher alone gives false.
bool WirelessIpAdapter::SupportsSecurity(const WLanSecurity& security) const {
  for (const WLanSecurity& s : GetSupportedSecurities())
    if (s == security) return true;
  return false;
}

}  // namespace Ryx::Networking
