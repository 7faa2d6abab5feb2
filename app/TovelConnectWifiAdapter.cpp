/*
 * Turns each change to a Wi-Fi adapter into one command of the application's daemon client, with
 * GetId() naming the adapter and Succeeded reducing the answer to a bool. Scanning and profile
 * reading stay with the base class. Two process-wide lists carry state between calls: the SSIDs
 * handed to the captive-network framework, which both connect methods extend, and the adapters
 * whose remember setting was switched off. DisableRememberRecentNetworks must therefore run before
 * RestoreRememberRecentNetworks, which drains what it recorded.
 */
#include "app/TovelConnectWifiAdapter.h"

#include <vector>

#include "app/ApplicationBase.h"
#include "app/CaptiveNetworkLib.h"
#include "app/TextRules.h"
#include "platform/networking/DaemonClient.h"
#include "port/cf/CFOwned.h"
#include "port/cf/CFString.h"

using Ryx::String;
using Ryx::Networking::Adapter;
using Ryx::Networking::DaemonClient;
using Ryx::Networking::IpNetworkAdapter;
using Ryx::Networking::WirelessIpAdapter;
using Ryx::Networking::WLanBeacon;
using Ryx::Networking::WLanConnectionProfile;

namespace {

// The process-wide lists. The captive one is made on first use and kept
// (never freed) until the process ends; the remembered one is constant
// initialised, so it exists before anything can use it.
cf::CFMutableArrayRef g_captiveSsids = nullptr;
// Holds just the adapters this process switched off, so a restore does not touch those that were
// off beforehand.
std::vector<TovelConnectWifiAdapter> g_remembered;

constexpr const char* kFactoryPrefix = "Tovel";
// Must equal the length of kFactoryPrefix, because the suffix is cut off by this count. With the
// suffix length, a matching name has 5 + 5 = 10 units.
constexpr int kFactoryPrefixLength = 5;
constexpr int kFactorySuffixLength = 5;

// The application's daemon client; null without the application object.
DaemonClient* Client() {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? &application->GetDaemonClient() : nullptr;
}

// Sends one command through the client: true exactly when the daemon says 0.
template <class Send>
bool Succeeded(Send send) {
  // Without a client, send is not called and the result is false. Otherwise it runs before this
  // returns, which is why the callers' lambdas can capture their arguments by reference.
  DaemonClient* client = Client();
  return client != nullptr && send(*client) == 0;
}

// The create call returns a reference the caller owns; the Owned handle takes it over and releases
// it at the end of its scope.
cf::Owned<cf::CFStringRef> ToCfString(const String& text) {
  return cf::Owned<cf::CFStringRef>(cf::CFStringCreateWithCharacters(
      nullptr, text.Units(), text.Length()));
}

}  // namespace

// ---- Construction

TovelConnectWifiAdapter::TovelConnectWifiAdapter(const Adapter& adapter) : WirelessIpAdapter(adapter) {}
TovelConnectWifiAdapter::TovelConnectWifiAdapter(const IpNetworkAdapter& adapter) : WirelessIpAdapter(adapter) {}
TovelConnectWifiAdapter::TovelConnectWifiAdapter(const WirelessIpAdapter& adapter) : WirelessIpAdapter(adapter) {}
TovelConnectWifiAdapter::TovelConnectWifiAdapter(int typeFlags, const String& serviceId)
    : WirelessIpAdapter(typeFlags, serviceId) {}
// Goes through the type and ID constructor instead of the base's copy constructor, which is what
// gives the copy its own record.
TovelConnectWifiAdapter::TovelConnectWifiAdapter(const TovelConnectWifiAdapter& other)
    : WirelessIpAdapter(other.GetType(), other.GetId()) {}

// Unlike copy construction: after a = b both objects use one record, while an object constructed
// from b gets a new one.
TovelConnectWifiAdapter& TovelConnectWifiAdapter::operator=(const TovelConnectWifiAdapter& other) {
  WirelessIpAdapter::operator=(other);
  return *this;
}

TovelConnectWifiAdapter::~TovelConnectWifiAdapter() = default;

// The result is built in place from the wireless adapter, so it shares that adapter's record; the
// copy constructor, which would start a new one, does not run.
TovelConnectWifiAdapter TovelConnectWifiAdapter::FromServiceId(const String& serviceId) {
  return TovelConnectWifiAdapter(WirelessIpAdapter::FromServiceId(serviceId));
}

// ---- Daemon commands

bool TovelConnectWifiAdapter::EnableDhcp() {
  return Succeeded([&](DaemonClient& client) { return client.EnableDhcp(GetId()); });
}

bool TovelConnectWifiAdapter::RefreshDhcp() {
  return Succeeded([&](DaemonClient& client) { return client.RefreshDhcp(GetId()); });
}

bool TovelConnectWifiAdapter::FlushDnsCache() {
  return Succeeded([&](DaemonClient& client) { return client.FlushDnsCache(GetId()); });
}

bool TovelConnectWifiAdapter::SetEnabled(bool enabled) {
  return Succeeded([&](DaemonClient& client) { return client.SetAdapterEnabled(GetId(), enabled); });
}

bool TovelConnectWifiAdapter::SetRememberRecentNetworks(bool remember) {
  return Succeeded([&](DaemonClient& client) { return client.SetAutoSave(GetId(), remember); });
}

bool TovelConnectWifiAdapter::ConnectAndSave(const WLanConnectionProfile& profile) {
  // Comes before the join so that the system already has the SSID when the connection is made. The
  // SSID stays on the list even if the daemon then reports a failure.
  AddCaptiveNetworkSsid(profile.ssid);
  return Succeeded([&](DaemonClient& client) {
    return client.ConnectToNetwork(GetId(), profile.ssid, profile.key, profile.authMode, profile.unicastCipher,
                                   true);
  });
}

bool TovelConnectWifiAdapter::Connect(const WLanConnectionProfile& profile) {
  AddCaptiveNetworkSsid(profile.ssid);
  // Differs from ConnectAndSave only in the last argument, false, which asks the daemon not to
  // save the network.
  return Succeeded([&](DaemonClient& client) {
    return client.ConnectToNetwork(GetId(), profile.ssid, profile.key, profile.authMode, profile.unicastCipher,
                                   false);
  });
}

bool TovelConnectWifiAdapter::Disconnect() {
  return Succeeded([&](DaemonClient& client) { return client.Disconnect(GetId()); });
}

bool TovelConnectWifiAdapter::DeleteProfile(const WLanConnectionProfile& profile) {
  // An empty profile ends here, before any command is sent.
  if (profile.IsEmpty()) return false;
  return DeleteProfilesWithSsid(profile.ssid);
}

// An index for which GetProfileAt gives an empty profile yields false through DeleteProfile's own
// check.
bool TovelConnectWifiAdapter::DeleteProfileAt(int index) { return DeleteProfile(GetProfileAt(index)); }

bool TovelConnectWifiAdapter::DeleteProfilesWithSsid(const String& ssid) {
  return Succeeded([&](DaemonClient& client) { return client.DeleteProfilesWithSsid(GetId(), ssid); });
}

bool TovelConnectWifiAdapter::InsertProfile(const WLanConnectionProfile& profile, int index) {
  return Succeeded([&](DaemonClient& client) {
    return client.SaveProfile(GetId(), profile.ssid, profile.key, profile.authMode, profile.unicastCipher, index);
  });
}

bool TovelConnectWifiAdapter::SetPower(bool on) {
  return Succeeded([&](DaemonClient& client) { return client.SetWirelessPower(GetId(), on); });
}

// ---- The router's factory-default networks

Ryx::Array<WLanBeacon> TovelConnectWifiAdapter::GetFactoryResetHotspots() {
  Ryx::Array<WLanBeacon> beacons = Scan();
  // The order matters to the loop below, which keeps the first beacon of each name: with one SSID
  // heard at -40 and -70 dBm, the -40 beacon comes first and the other is dropped as a duplicate.
  WLanBeacon::Sort(beacons, Ryx::Networking::WLanBeaconSort::Stable | Ryx::Networking::WLanBeaconSort::BySignal |
                                Ryx::Networking::WLanBeaconSort::Descending);
  Ryx::Array<WLanBeacon> hotspots;
  for (const WLanBeacon& beacon : beacons) {
    const String ssid = beacon.GetSsid();
    if (!ssid.StartsWith(String(kFactoryPrefix)) || WLanBeaconHasSecurity(beacon)) continue;
    // The prefix has matched, so the text has at least five units and the cut is within range.
    const String suffix = ssid.Substring(kFactoryPrefixLength);
    // The length test is needed beside IsAlphanumeric, which accepts the empty suffix of a network
    // named just "Tovel". "TovelA1B2C" passes with "A1B2C"; "Tovela1b2c" fails on its lower-case
    // letters.
    if (IsAlphanumeric(suffix) && suffix.Length() == kFactorySuffixLength && !ContainsSsid(ssid, hotspots))
      hotspots.Append(beacon);
  }
  // Without an application object only the log line is lost; the hotspots are returned all the
  // same.
  if (ApplicationBase* application = ApplicationBase::Instance())
    application->GetLog().Write(Ryx::LogLevel::Info, "%1 of %2 beacons are factory reset hotspots", hotspots.Size(),
                                beacons.Size());
  return hotspots;
}

bool TovelConnectWifiAdapter::ContainsSsid(const String& ssid, const Ryx::Array<WLanBeacon>& beacons) {
  for (const WLanBeacon& beacon : beacons)
    if (beacon.GetSsid() == ssid) return true;
  return false;
}

// A beacon with no security entries, or with entries whose three fields are all 0, counts as open.
bool WLanBeaconHasSecurity(const WLanBeacon& beacon) {
  for (const Ryx::Networking::WLanSecurity& security : beacon.GetSecurities())
    if (security.authMode != 0 || security.unicastCipher != 0 || security.groupCipher != 0) return true;
  return false;
}

// ---- Remembering joined networks

void DisableRememberRecentNetworks() {
  for (const WirelessIpAdapter& wireless : WirelessIpAdapter::Enumerate()) {
    TovelConnectWifiAdapter adapter(wireless);  // shares the enumerated record
    // The order of the two tests keeps a command from being sent to an adapter that is already
    // off, and a refused command leaves the adapter out of the list.
    if (adapter.GetRememberRecentNetworks() && adapter.SetRememberRecentNetworks(false))
      g_remembered.push_back(adapter);  // a copy with a record of its own
  }
}

void RestoreRememberRecentNetworks() {
  // Each adapter is removed whatever the daemon answers, so the loop ends even when every command
  // fails, and a second call finds nothing to do.
  while (!g_remembered.empty()) {
    g_remembered.back().SetRememberRecentNetworks(true);
    g_remembered.pop_back();
  }
}

// ---- The captive-network list
// Scoped handles release what an autorelease pool would have.

void AddCaptiveNetworkSsid(const String& ssid) {
  // Capacity 0 sets no limit on growth. The type callbacks make the array retain its strings and
  // compare them by content; without them the duplicate test below would compare pointers and miss
  // an equal SSID in a new string.
  if (g_captiveSsids == nullptr) g_captiveSsids = cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks);
  const cf::Owned<cf::CFStringRef> text = ToCfString(ssid);
  const cf::CFRange all = cf::CFRangeMake(0, cf::CFArrayGetCount(g_captiveSsids));
  if (cf::CFArrayContainsValue(g_captiveSsids, all, text.Get())) return;
  // The array takes its own reference, so the string outlives the scoped handle.
  cf::CFArrayAppendValue(g_captiveSsids, text.Get());
  CaptiveNetworkLib library;
  library.SetSupportedSsids(g_captiveSsids);  // the system's answer changes nothing here
}

void ClearCaptiveNetworkSsids() {
  if (g_captiveSsids == nullptr) return;
  // The array is emptied but not released, so a later AddCaptiveNetworkSsid fills the same one
  // again.
  cf::CFArrayRemoveAllValues(g_captiveSsids);
  CaptiveNetworkLib library;
  library.SetSupportedSsids(g_captiveSsids);
}

void ResetAdapterListsForTesting() {
  g_remembered.clear();
  cf::CFRelease(g_captiveSsids);
  g_captiveSsids = nullptr;
}
