/*
 * Drives the radio by running two command-line tools and reading the text or property list they
 * print, and edits the preferred networks through the service's WifiConfiguration. Each call
 * starts afresh: it runs the tool again or builds a new ServiceConfiguration, so no state is
 * shared between calls. Changes to the radio are confirmed by reading the state back, not by the
 * tool's exit status. Changes to the list follow one order: copy the list, edit the copy, set it,
 * commit, and touch the keychain after the commit has succeeded.
 */
#include "platform/networking/Mac10_5WifiProxy.h"

#include "platform/networking/Adapter.h"
#include "platform/networking/Channels.h"
#include "platform/networking/ScanLog.h"
#include "platform/networking/WifiCodes.h"
#include "platform/networking/WifiInterface.h"
#include "platform/networking/WifiNativeValues.h"
#include "platform/networking/WifiNetwork.h"
#include "platform/system/Keychain.h"
#include "platform/system/MacUtilities.h"
#include "platform/system/Task.h"
#include "platform/system/Trace.h"
#include "port/clock/Clock.h"

namespace Ryx::Networking {
namespace {

constexpr const char* kNetworksetup = "/usr/sbin/networksetup";
constexpr const char* kAirport = "/System/Library/PrivateFrameworks/Apple80211.framework/Resources/airport";

bool IsOpen(const WLanConnectionProfile& profile) { return profile.GetSecurity() == WLanSecurityOpen; }

// A finished run of a tool; started is false when it could not be started.
struct ToolRun {
  bool started = false;
  String output;
  String error;

  // What a tool that should print nothing printed: its standard error, else its output.
  String ErrorText() const { return error.IsEmpty() ? output : error; }
};

// Output and error stay empty when the tool could not be started, so callers look at started
// first; otherwise a failed start would look like a quiet success.
ToolRun RunTool(const char* program, const Array<String>& arguments) {
  Io::Task task(program, arguments);
  ToolRun run;
  run.started = task.Run() != 0;
  if (run.started) {
    run.output = task.GetStandardOutput();
    run.error = task.GetStandardError();
  }
  return run;
}

Array<String> Arguments(std::initializer_list<String> list) {
  Array<String> arguments;
  for (const String& argument : list) arguments.Append(argument);
  return arguments;
}

// The lines of a tool's output, each trimmed.
Array<String> Lines(const String& output) {
  Array<String> lines;
  for (const String& line : output.Split(U'\n')) lines.Append(line.Trim());
  return lines;
}

// The second of the line's parts between colons, trimmed; empty without one.
String SecondPart(const String& line) {
  // Text after a second colon is lost: "channel: 36,1" gives "36,1", but a hardware address would
  // be cut to its first group.
  const Array<String> parts = line.Split(U':');
  return parts.Size() > 1 ? parts[1].Trim() : String();
}

// Text that is not a number counts as 0, which GetCurrentNetwork takes as an unknown channel.
int DecimalOr0(const String& text) {
  int value = 0;
  return text.ToInt(value) ? value : 0;
}

// The configuration of this system: the service's interface configuration.
struct ServiceConfiguration {
  ServiceConfiguration(const String& serviceId, WifiApiLoader* loader) : owner(serviceId, loader), configuration(owner) {}
  // Must stay declared before configuration: members are built in the order of declaration, and
  // configuration is constructed from owner.
  const WifiInterface owner;
  WifiConfiguration configuration;
};

}  // namespace

bool Mac10_5WifiProxy::IsAvailable() { return true; }

bool Mac10_5WifiProxy::IsPoweredOn() {
  // The radio counts as on when one trimmed line starts with "AirPort Power:" and ends with "On".
  // A tool that cannot be started, or other wording, reads as off.
  const ToolRun run = RunTool(kNetworksetup, Arguments({String("-getairportpower")}));
  if (!run.started) return false;
  for (const String& line : Lines(run.output))
    if (line.StartsWith(String("AirPort Power:")) && line.EndsWith(String("On"))) return true;
  return false;
}

int Mac10_5WifiProxy::GetSupportedPhyModes() { return WLanPhyModeAll; }

Array<WLanSecurity> Mac10_5WifiProxy::GetSupportedSecurities() {
  // A fixed list; neither tool is asked what the hardware can do.
  Array<WLanSecurity> securities(std::vector<WLanSecurity>{{0, 0, 0}, {0, 1, 1}, {2, 2, 2}, {2, 3, 3}, {5, 2, 2}, {5, 3, 3}});
  CompleteSecurities(securities);
  return securities;
}

bool Mac10_5WifiProxy::Supports24GHzBand() { return true; }

bool Mac10_5WifiProxy::Supports5GHzBand() { return true; }

bool Mac10_5WifiProxy::GetRememberRecentNetworks() {
  ServiceConfiguration service(GetServiceId(), GetLoader());
  return service.configuration.GetRememberRecentNetworks();
}

bool Mac10_5WifiProxy::SetPower(bool on) {
  // Nothing is run when the radio is already in the wanted state. After a change the state is read
  // again, and that reading is the answer.
  if (IsPoweredOn() == on) return true;
  RunTool(kNetworksetup, Arguments({String("-setairportpower"), String(on ? "on" : "off")}));
  return IsPoweredOn() == on;
}

bool Mac10_5WifiProxy::SetRememberRecentNetworks(bool remember) {
  ServiceConfiguration service(GetServiceId(), GetLoader());
  // Changes the configuration object; the Commit that follows decides the result.
  service.configuration.SetRememberRecentNetworks(remember);
  return service.configuration.Commit();
}

bool Mac10_5WifiProxy::Join(const WLanConnectionProfile& profile, bool save) {
  // Stored at the front of the preferred list. A profile that cannot be stored ends the call
  // before the radio is touched, while one that was stored stays in the list even if the join then
  // fails.
  if (save && !InsertProfile(profile, 0)) return false;
  Array<String> arguments = Arguments({String("--associate=") + profile.ssid});
  int attempts = 5;
  if (!IsOpen(profile)) {
    // The profile's own key comes first; without one, the password stored in the keychain for this
    // network name is used.
    const String key = profile.key.IsEmpty() ? Keychain::GetWirelessPassword(profile.ssid) : profile.key;
    if (key.IsEmpty()) {
      // With no key to be found the join is still tried, without a password argument but with
      // fewer attempts.
      attempts = 2;
    } else {
      arguments.Append(String("--password=") + key);
    }
  }
  bool joined = false;
  // Each attempt that starts the tool waits two seconds before looking, so a join that does not
  // succeed sleeps for up to 10 seconds with five attempts and 4 seconds with two. An attempt
  // whose tool could not be started is used up without a wait.
  for (int attempt = 0; attempt < attempts && !joined; ++attempt) {
    const ToolRun run = RunTool(kAirport, arguments);
    if (!run.started) continue;
    const String error = run.ErrorText();
    // The tool prints nothing when it accepts the request, so any text is taken as a refusal and
    // ends the call without further attempts.
    if (!error.IsEmpty()) {
      Trace(LogLevel::Error, "Associate failed with error: \"%1\"", error);
      return false;
    }
    host::SleepMilliseconds(2000);
    // A quiet tool does not prove the join; the network now reported must carry the profile's
    // name.
    joined = GetCurrentNetwork().GetSsid() == profile.ssid;
  }
  return joined;
}

bool Mac10_5WifiProxy::ConnectAndSave(const WLanConnectionProfile& profile) { return Join(profile, true); }

// The system's setting for remembering networks decides whether the profile is stored as well.
bool Mac10_5WifiProxy::Connect(const WLanConnectionProfile& profile) { return Join(profile, GetRememberRecentNetworks()); }

bool Mac10_5WifiProxy::Disconnect() {
  const ToolRun run = RunTool(kAirport, Arguments({String("--disassociate")}));
  if (!run.started) return false;
  const String error = run.ErrorText();
  // Silence from the tool is not enough: true also needs GetCurrentNetwork to report no network.
  if (error.IsEmpty()) return GetCurrentNetwork().IsNull();
  Trace(LogLevel::Error, "Disassociate failed with error: \"%1\"", error);
  return false;
}

// The unnamed last parameter, the request for cached results, has no effect here: each call runs a
// new scan.
Array<WLanBeacon> Mac10_5WifiProxy::Scan(const String& ssid, const MacAddress& bssid, bool) {
  Array<WLanBeacon> beacons;
  const ToolRun run =
      RunTool(kAirport, Arguments({ssid.IsEmpty() ? String("--scan") : String("--scan=") + ssid, String("--xml")}));
  if (!run.started) return beacons;
  // Owns the parsed list. The array and the entries used below are borrowed from it, so it has to
  // live until the loop is done.
  const cf::Owned<cf::CFPropertyListRef> list(MacOsX::CFPropertyListCreateFromXmlString(run.output));
  if (!list) {
    Trace(LogLevel::Error, "%1 failed to return a valid PLIST to stdout and instead returned:\r\nSTDOUT: %2\r\nSTDERR: %3",
          kAirport, run.output, run.error);
    return beacons;
  }
  const cf::CFArrayRef results = Native::AsArray(list.Get());
  if (results == nullptr) {
    // The tool's path first, then what it printed.
    Trace(LogLevel::Error, "%1 returned a PLIST string.  Expected was an Array, but we got the following:\r\n%2", kAirport,
          run.output);
    return beacons;
  }
  const cf::CFIndex count = cf::CFArrayGetCount(results);
  // The log is given the unfiltered count and, in the loop, each beacon before the filters apply,
  // so it also shows networks that the caller does not get.
  ScanLog log(GetServiceId(), static_cast<int>(count), ssid, bssid);
  for (cf::CFIndex i = 0; i < count; ++i) {
    WifiNetwork network(cf::CFArrayGetValueAtIndex(results, i), GetLoader());
    const WLanBeacon beacon = network.ToBeacon();
    log.LogBeacon(beacon.GetSsid(), beacon.GetBssid());
    // An empty name or address matches everything. The name is compared here too, although the
    // tool was already given it, so other networks in its answer are dropped.
    if (!beacon.IsNull() && (bssid.IsEmpty() || bssid == beacon.GetBssid()) &&
        (ssid.IsEmpty() || ssid == beacon.GetSsid()))
      beacons.Append(beacon);
  }
  return beacons;
}

WLanBeacon Mac10_5WifiProxy::GetCurrentNetwork() {
  // The null beacon is returned when the radio is off, the service is disabled, or the tool gives
  // no usable output. The two checks come first and save a run of the tool.
  if (!IsPoweredOn()) return WLanBeacon();
  if (!Adapter::FromServiceId(GetServiceId()).IsEnabled()) return WLanBeacon();
  const ToolRun run = RunTool(kAirport, Arguments({String("--getinfo")}));
  if (!run.started || run.output.IsEmpty() || run.output.IndexOf(String("AirPort: Off")) >= 0) return WLanBeacon();

  int rssi = 0;
  int channel = 0;
  MacAddress bssid;
  String ssid, linkAuth, dot11Auth;
  for (const String& line : Lines(run.output)) {
    // Lines has trimmed the indentation, so the labels can be matched at the start of the line.
    // "BSSID:" does not start with "SSID:", so those two tests cannot be confused.
    if (line.StartsWith(String("agrCtlRSSI:"))) {
      rssi = DecimalOr0(SecondPart(line));
    } else if (line.StartsWith(String("BSSID:"))) {
      // Drops the six characters of "BSSID:" and keeps the rest, because the address has colons of
      // its own that SecondPart would split at.
      bssid = MacAddress::Parse(line.Substring(6).Trim());
    } else if (line.StartsWith(String("SSID:"))) {
      // Takes all that follows the first colon, so a network named "a:b" keeps its full name.
      ssid = line.Substring(line.IndexOf(U':') + 1).Trim();
    } else if (line.StartsWith(String("link auth:"))) {
      linkAuth = SecondPart(line).ToLowerAscii();
    } else if (line.StartsWith(String("802.11 auth:"))) {
      dot11Auth = SecondPart(line).ToLowerAscii();
    } else if (line.StartsWith(String("channel:"))) {
      String text = SecondPart(line);
      // The channel may be followed by a comma and more: "36,1" is cut to "36" before it is
      // converted, since the whole text is not a number.
      const int comma = text.IndexOf(U',');
      if (comma >= 0) text = text.Substring(0, comma).Trim();
      channel = DecimalOr0(text);
    }
  }
  // The link authentication decides first. When the tool calls it "unknown", the 802.11
  // authentication tells WEP ("shared") from an open network ("open"). All other combinations end
  // as WLanSecurityUnknown, so the list holds exactly one entry.
  Array<WLanSecurity> securities;
  if (linkAuth == String("wpa2-psk")) {
    securities.Append({5, 3, 3});
  } else if (linkAuth == String("wpa-psk")) {
    securities.Append({2, 2, 2});
  } else if (linkAuth == String("unknown")) {
    if (dot11Auth == String("shared")) securities.Append(WLanSecurityWep);
    else if (dot11Auth == String("open")) securities.Append(WLanSecurityOpen);
  }
  if (securities.IsEmpty()) securities.Append(WLanSecurityUnknown);
  // Stays 0 unless address, name and channel are all known. The modes are then derived from the
  // channel's band, not read from the tool: channel 6 lies in the 2.4 GHz band and gives 14,
  // channel 36 lies outside it and gives 9.
  int phyModes = 0;
  if (!bssid.IsEmpty() && !ssid.IsEmpty() && channel != 0)
    phyModes = FrequencyToBand(ChannelToFrequency(static_cast<unsigned>(channel))) == 2400 ? 14 : 9;
  WLanBeacon beacon;
  WLanBeacon::Create(beacon, ssid, bssid, phyModes, securities, channel, SignalFromRssi(rssi), Array<WLanBeaconIE>());
  return beacon;
}

int Mac10_5WifiProxy::GetProfileCount() {
  ServiceConfiguration service(GetServiceId(), GetLoader());
  return service.configuration.GetPreferredNetworkCount();
}

Array<WLanConnectionProfile> Mac10_5WifiProxy::GetProfiles() {
  ServiceConfiguration service(GetServiceId(), GetLoader());
  Array<WLanConnectionProfile> profiles;
  // The empty name asks for the profiles of all networks; FindProfile passes a name instead and
  // takes the first match.
  service.configuration.GetProfiles(profiles, String());
  return profiles;
}

WLanConnectionProfile Mac10_5WifiProxy::FindProfile(const String& ssid) {
  ServiceConfiguration service(GetServiceId(), GetLoader());
  Array<WLanConnectionProfile> profiles;
  service.configuration.GetProfiles(profiles, ssid);
  return profiles.IsEmpty() ? WLanConnectionProfile() : profiles[0];
}

WLanConnectionProfile Mac10_5WifiProxy::GetProfileAt(int index) {
  ServiceConfiguration service(GetServiceId(), GetLoader());
  const cf::Owned<cf::CFArrayRef> list = service.configuration.GetPreferredNetworks();
  // An index outside the list gives the null profile.
  if (index < 0 || index >= cf::CFArrayGetCount(list.Get())) return WLanConnectionProfile();
  return ProfileFromNative(cf::CFArrayGetValueAtIndex(list.Get(), index));
}

bool Mac10_5WifiProxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(profile); }

bool Mac10_5WifiProxy::DeleteProfileAt(int index) {
  if (index < 0) return false;
  ServiceConfiguration service(GetServiceId(), GetLoader());
  const cf::Owned<cf::CFMutableArrayRef> list = service.configuration.CopyPreferredNetworks();
  if (index >= cf::CFArrayGetCount(list.Get())) return false;
  // Read before the removal, after which the array no longer keeps the entry alive.
  const String ssid =
      Native::Text(Native::Get(Native::AsDictionary(cf::CFArrayGetValueAtIndex(list.Get(), index)), WifiKeys::Ssid));
  cf::CFArrayRemoveValueAtIndex(list.Get(), index);
  service.configuration.SetPreferredNetworks(list.Get());
  if (!service.configuration.Commit()) {
    Trace(LogLevel::Error, "Failed to save wireless configuration changes when trying to delete a profile!");
    return false;
  }
  // Done after the commit, so a failed save leaves both the stored network and its password in
  // place.
  if (!ssid.IsEmpty()) Keychain::DeleteWirelessPassword(ssid);
  return true;
}

bool Mac10_5WifiProxy::DeleteProfilesWithSsid(const String& ssid) { return DeleteProfilesOneByOne(ssid); }

bool Mac10_5WifiProxy::InsertProfile(const WLanConnectionProfile& profile, int index) {
  if (!IsInsertable(profile)) return false;
  ServiceConfiguration service(GetServiceId(), GetLoader());
  WifiConfiguration& configuration = service.configuration;
  cf::Owned<cf::CFMutableArrayRef> list = configuration.CopyPreferredNetworks();
  // Without a stored list a new one is started. Its callbacks retain the entries, so they outlive
  // the local owners.
  if (!list) list = cf::Owned<cf::CFMutableArrayRef>(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
  // Takes the network's old entries out of the list, so that it is not listed twice, and keeps one
  // for its identifiers.
  const cf::Owned<cf::CFTypeRef> kept = TakeEntriesOfNetwork(list.Get(), profile);
  const cf::Owned<cf::CFTypeRef> made = NativeFromProfile(profile, GetLoader());
  // A mutable copy, so that the old identifiers can be written into the new entry.
  cf::Owned<cf::CFMutableDictionaryRef> entry(
      cf::CFDictionaryCreateMutableCopy(nullptr, 0, Native::AsDictionary(made.Get())));
  // The system keeps recognising the network and its stored password.
  if (const cf::CFDictionaryRef old = Native::AsDictionary(kept.Get())) {
    for (const char* key : {WifiKeys::NetworkId, WifiKeys::PasswordId})
      if (cf::CFTypeRef value = Native::Get(old, key)) Native::Set(entry.Get(), key, value);
  }
  // Counted after the old entries are gone, so index refers to the shortened list. With two
  // entries left, 0 and 1 insert before an entry, while 2, 9 or -1 append.
  const cf::CFIndex count = cf::CFArrayGetCount(list.Get());
  cf::CFArrayInsertValueAtIndex(list.Get(), index < 0 || index >= count ? count : index, entry.Get());
  configuration.SetPreferredNetworks(list.Get());
  const bool committed = configuration.Commit();
  if (committed) {
    // The keychain follows the committed list: a new key is saved under the entry's password
    // identifier, which may be the one carried over, and an open network loses any stored
    // password. A secured profile without a key leaves the keychain as it is.
    if (!IsOpen(profile) && !profile.key.IsEmpty())
      Keychain::SaveWirelessPassword(profile.ssid, Native::Text(Native::Get(entry.Get(), WifiKeys::PasswordId)), profile.key);
    else if (IsOpen(profile))
      Keychain::DeleteWirelessPassword(profile.ssid);
  }
  return committed;
}

int Mac10_5WifiProxy::IndexOfProfile(const WLanConnectionProfile& profile) { return IndexOfEqualProfile(profile); }

}  // namespace Ryx::Networking
