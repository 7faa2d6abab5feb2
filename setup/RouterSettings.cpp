// The router's settings as the steps change them: time zone, WAN status and
// PPPoE account, MAC cloning, the radios and the guest network, the router's
// own device and host name, remote management and the owned network.
//
// Every write starts from a read of the same settings, so that what the step
// does not mean to change goes back to the router as it was. Passphrases and
// passwords are sent, never logged.

#include "setup/RouterSettings.h"

#include <cstring>
#include <string>

#include "platform/core/TimeZone.h"
#include "port/clock/Clock.h"
#include "codes/SetupError.h"
#include "setup/RouterOperations.h"
#include "setup/RouterText.h"
#include "setup/SetupLog.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;
using Ryx::Networking::Ip4Address;
using Ryx::Networking::MacAddress;

namespace devicelist = Vask::Tovel_omra_devicelist;
namespace guest = Vask::Tovel_omra_guestnetwork;
namespace locale = Vask::Tovel_omra_locale;
namespace owned = Vask::Tovel_omra_ownednetwork;
namespace omrarouter = Vask::Tovel_omra_router;
namespace ui = Vask::Tovel_omra_ui;
namespace ap = Vask::Tovel_omra_wirelessap;

// Positions in the protocol's value lists.
namespace WanStatus {
// Reads and changes router settings through thin typed wrappers that end in SendOmraRequest, which
// leaves its code in lastResult for the methods to return. Writes go through CountWrite, so a
// later revert knows whether the router was touched. The radio list is fetched once into radioInfo
// and shared by the wireless methods until a radio write makes it stale. Changes that can cut the
// computer off are followed by a reconnect with routerSsid and routerWirelessKey, so those two
// fields must be up to date before it starts.
constexpr int Disconnected = 1;
constexpr int Connecting = 3;
constexpr int Connected = RouterOperations::kWanStatusConnected;
}  // namespace WanStatus
namespace WanType {
constexpr int Dhcp = 0;
constexpr int Pppoe = 1;
}  // namespace WanType
namespace PppBehavior {
constexpr int KeepAlive = 1;
}  // namespace PppBehavior
namespace Security {
constexpr int None = 0;
constexpr int Wep = 1;
constexpr int WpaPersonal = 2;
constexpr int Wpa2Personal = 4;
constexpr int WpaMixedPersonal = 6;
}  // namespace Security

// Counted in UTF-16 units and applied before trailing hyphens are trimmed, so a finished name may
// be shorter.
constexpr int kHostNameLength = 15;
constexpr int64_t kWanAddressPollMilliseconds = 59999;
// Counted in waiting steps, not milliseconds: the pause between two asks changes with
// kWaitStepMilliseconds.
constexpr int kWanAddressPollSteps = 25;
constexpr int kPppReconnectAfterSeconds = 20;
constexpr int kPppMaxIdleMinutes = 1;
constexpr const char* kDeviceNameProperty = "userDeviceName";

// Side effects after which the computer has to find the router again.
constexpr uint32_t kReconnectSideEffects = RouterSideEffect::WirelessInterruption |
                                           RouterSideEffect::WiredInterruption | RouterSideEffect::DeviceRestart |
                                           RouterSideEffect::DHCPRestart;

// A kit address through its dotted text; 0.0.0.0 for a blank one.
Ip4Address FromKitAddress(const Vask::IPAddress& address) {
  if (address.blank) return Ip4Address();
  char text[16];
  if (address.ToString(text, sizeof text) == nullptr) return Ip4Address();
  return Ip4Address::Parse(Ryx::String(text));
}

// The kit's value of an address through its colon-separated text; blank when
// the kit cannot read it.
Vask::MACAddress ToKitMac(const MacAddress& address) {
  // An unreadable address comes back blank, which SameMac then treats as equal to a router that
  // reports no cloned address.
  VASK_XML_MACAddress value{};
  if (!VASK_XML_Parse_MACAddress(&value, router_text::Utf8(address.ToString()).c_str())) return Vask::MACAddress();
  return Vask::MACAddress(&value);
}

// Used for the log line only; a blank address gives the empty text.
Ryx::String KitMacText(const Vask::MACAddress& address) {
  if (address.blank) return Ryx::String();
  return MacAddress::FromRaw(address.octets).ToString();
}

bool SameMac(const Vask::MACAddress& a, const Vask::MACAddress& b) {
  // Two blank addresses are equal, a blank and a set one are not; only two set addresses go on to
  // the kit's comparison.
  if (a.blank || b.blank) return a.blank && b.blank;
  const VASK_XML_MACAddress left = a.ToValue(), right = b.ToValue();
  return VASK_XML_Equal_MACAddress(&left, &right);
}

// Plain range checks, so accented letters and other scripts do not count, whatever the locale.
bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }
bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

// Drops everything before the first ASCII letter, turns each later unit that is not a letter,
// digit or hyphen into a hyphen, then trims hyphens from the end. "2nd Floor Wi-Fi!" loses the 2,
// becomes "nd-Floor-Wi-Fi-" at 15 units and ends as "nd-Floor-Wi-Fi". A name without an ASCII
// letter, such as "123", gives the empty text, which callers have to handle.
Ryx::String HostNameFromSsid(const Ryx::String& name) {
  std::u16string host;
  const int length = name.Length();
  // The limit is checked against the output, not the position in the name, so dropped leading
  // characters do not use up any of the length.
  for (int i = 0; i < length && static_cast<int>(host.size()) < kHostNameLength; ++i) {
    const char16_t unit = static_cast<char16_t>(name.At(i));
    if (host.empty()) {
      if (IsAsciiLetter(unit)) host.push_back(unit);
    } else {
      host.push_back(IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'-' ? unit : u'-');
    }
  }
  while (!host.empty() && host.back() == u'-') host.pop_back();
  const Ryx::String result = Ryx::String::FromUtf16(host.data(), static_cast<int>(host.size()));
  SetupLog().Write(Info, "HostNameFromSsid: %1 --> %2", name, result);
  return result;
}

// ---- Request wrappers

bool RouterOperations::RequestGetGuestNetworkSettings(guest::GetGuestNetworkSettingsOutputStruct& output) {
  // In each wrapper the response type and the method constant must belong to the same protocol
  // method; the template takes them separately and does not check the pairing.
  return ReadOmra<guest::GetGuestNetworkSettingsResponseStruct>(VASK_Tovel_omra_Method_GetGuestNetworkSettings, output);
}

bool RouterOperations::RequestSetGuestNetworkSettings(const guest::SetGuestNetworkSettingsStruct& request) {
  return WriteOmra<guest::SetGuestNetworkSettingsResponseStruct>(VASK_Tovel_omra_Method_SetGuestNetworkSettings, request);
}

bool RouterOperations::RequestGetTimeSettings(locale::GetTimeSettingsOutputStruct& output) {
  return ReadOmra<locale::GetTimeSettingsResponseStruct>(VASK_Tovel_omra_Method_GetTimeSettings, output);
}

bool RouterOperations::RequestSetTimeSettings(const locale::SetTimeSettingsStruct& request) {
  return WriteOmra<locale::SetTimeSettingsResponseStruct>(VASK_Tovel_omra_Method_SetTimeSettings, request);
}

bool RouterOperations::RequestGetOwnedNetworkID(owned::GetOwnedNetworkIDOutputStruct& output) {
  return ReadOmra<owned::GetOwnedNetworkIDResponseStruct>(VASK_Tovel_omra_Method_GetOwnedNetworkID, output);
}

bool RouterOperations::RequestGetLANSettings(omrarouter::GetLANSettingsOutputStruct& output) {
  return ReadOmra<omrarouter::GetLANSettingsResponseStruct>(VASK_Tovel_omra_Method_GetLANSettings, output);
}

bool RouterOperations::RequestGetMACAddressCloneSettings(omrarouter::GetMACAddressCloneSettingsOutputStruct& output) {
  return ReadOmra<omrarouter::GetMACAddressCloneSettingsResponseStruct>(VASK_Tovel_omra_Method_GetMACAddressCloneSettings, output);
}

bool RouterOperations::RequestGetWANSettings(omrarouter::GetWANSettingsOutputStruct& output) {
  return ReadOmra<omrarouter::GetWANSettingsResponseStruct>(VASK_Tovel_omra_Method_GetWANSettings, output);
}

bool RouterOperations::RequestGetWANStatus(omrarouter::GetWANStatusOutputStruct& output) {
  return ReadOmra<omrarouter::GetWANStatusResponseStruct>(VASK_Tovel_omra_Method_GetWANStatus, output);
}

bool RouterOperations::RequestSetLANSettings(const omrarouter::SetLANSettingsStruct& request) {
  return WriteOmra<omrarouter::SetLANSettingsResponseStruct>(VASK_Tovel_omra_Method_SetLANSettings, request);
}

bool RouterOperations::RequestSetMACAddressCloneSettings(const omrarouter::SetMACAddressCloneSettingsStruct& request) {
  return WriteOmra<omrarouter::SetMACAddressCloneSettingsResponseStruct>(VASK_Tovel_omra_Method_SetMACAddressCloneSettings, request);
}

bool RouterOperations::RequestSetWANSettings(const omrarouter::SetWANSettingsStruct& request) {
  return WriteOmra<omrarouter::SetWANSettingsResponseStruct>(VASK_Tovel_omra_Method_SetWANSettings, request);
}

bool RouterOperations::RequestGetRemoteSetting(ui::GetRemoteSettingOutputStruct& output) {
  return ReadOmra<ui::GetRemoteSettingResponseStruct>(VASK_Tovel_omra_Method_GetRemoteSetting, output);
}

bool RouterOperations::RequestSetRemoteSetting(const ui::SetRemoteSettingStruct& request) {
  return WriteOmra<ui::SetRemoteSettingResponseStruct>(VASK_Tovel_omra_Method_SetRemoteSetting, request);
}

bool RouterOperations::RequestGetRadioInfo(ap::GetRadioInfoOutputStruct& output) {
  return ReadOmra<ap::GetRadioInfoResponseStruct>(VASK_Tovel_omra_Method_GetRadioInfo, output);
}

bool RouterOperations::RequestSetRadioSettings(const ap::SetRadioSettingsStruct& request) {
  return WriteOmra<ap::SetRadioSettingsResponseStruct>(VASK_Tovel_omra_Method_SetRadioSettings, request);
}

bool RouterOperations::RequestSetDeviceProperties(const devicelist::SetDevicePropertiesStruct& request) {
  return WriteOmra<devicelist::SetDevicePropertiesResponseStruct>(VASK_Tovel_omra_Method_SetDeviceProperties, request);
}


// GetDevices takes an (empty) input of its own.
bool RouterOperations::RequestGetDevices(devicelist::GetDevicesOutputStruct& output) {
  // ReadOmra would pass a null input, so its steps are written out here with a request node. Both
  // structs are locals that have to outlive the call, because only their nodes are handed over.
  devicelist::GetDevicesStruct request;
  devicelist::GetDevicesResponseStruct response;
  const bool sent = SendOmraRequest(VASK_Tovel_omra_Method_GetDevices, request.GetNode(), response.GetNode());
  output.Copy(response.GetOutput());
  return sent;
}

// ---- Time zone

int32_t RouterOperations::SetTimeZoneFromComputer() {
  locale::GetTimeSettingsOutputStruct settings;
  if (!RequestGetTimeSettings(settings)) return lastResult;
  const Ryx::String currentZone = router_text::FromKit(settings.GetTimeZoneID());
  const bool currentAdjust = settings.GetAutoAdjustForDST();

  // Zones are matched to the exact minute: an offset of 330 passes over zones of 300 and 360.
  const int16_t offset = Ryx::TimeZone::Local().OffsetMinutes();
  const auto zones = settings.GetSupportedTimeZones();
  for (auto it = zones.Begin(); it != zones.End(); it++) {
    const locale::TimeZoneStruct zone = *it;
    if (zone.GetUtcOffsetMinutes() != offset) continue;
    const Ryx::String chosenZone = router_text::FromKit(zone.GetTimeZoneID());
    const bool chosenAdjust = zone.GetObservesDST();
    // The write is skipped only when both the zone and the daylight-saving flag already agree. Its
    // return value can be ignored because it is the lastResult returned next.
    if (chosenZone != currentZone || chosenAdjust != currentAdjust) SetTimeSettings(chosenZone, chosenAdjust);
    // The first zone with the offset decides and the search ends here. The code is that of the
    // write, or of the read when nothing was sent.
    return lastResult;
  }
  // An empty zone would replace a valid one, and a router refusing it would
  // fail the whole step: the router keeps its own.
  SetupLog().Write(Info, "SetTimeZoneFromComputer: no time zone of the router has the offset %1, keeping %2",
                   static_cast<int>(offset), currentZone);
  return lastResult;
}

// Sends both values without reading first, so the caller has to supply the daylight-saving flag
// even when only the zone changes.
int32_t RouterOperations::SetTimeSettings(const Ryx::String& timeZoneId, bool autoAdjustForDst) {
  locale::SetTimeSettingsStruct request;
  request.SetTimeZoneID(router_text::Ascii(timeZoneId).c_str());
  request.SetAutoAdjustForDST(autoAdjustForDst);
  CountWrite(RequestSetTimeSettings(request));
  return lastResult;
}

// ---- WAN

int32_t RouterOperations::GetWanStatus(bool& detecting, int& wanStatus, int& detectedType) {
  omrarouter::GetWANStatusOutputStruct status;
  // A failed read leaves all three arguments untouched, so callers should preset them.
  if (RequestGetWANStatus(status)) {
    detecting = status.GetIsDetectingWANType();
    wanStatus = status.GetWanStatus();
    detectedType = status.GetDetectedWANType();
  }
  return lastResult;
}

int32_t RouterOperations::GetWanConnectionType(int32_t& type) {
  bool detecting = false;
  int status = -1;
  int detected = -1;
  if (!Failed(GetWanStatus(detecting, status, detected))) {
    // Detection outranks the status: while it runs the type is 4 whatever else the router reports.
    // Otherwise status 1 gives 3, and status 3 or 4 gives 0 for detected type 0 and 1 for any
    // other, so status 4 with type 2 gives 1. Status 0, 2 or an absent one gives 2. Connecting
    // therefore counts the same as connected.
    if (detecting)
      wanConnectionType = 4;
    else if (status == WanStatus::Disconnected)
      wanConnectionType = 3;
    else if (status == WanStatus::Connecting || status == WanStatus::Connected)
      wanConnectionType = detected == WanType::Dhcp ? 0 : 1;
    else
      wanConnectionType = 2;
  }
  // After a failed read both the stored type and the caller's value stay as they were.
  if (!Failed(lastResult)) type = wanConnectionType;
  return lastResult;
}

int32_t RouterOperations::GetWanIpAddress(Ip4Address& address) {
  omrarouter::GetWANStatusOutputStruct status;
  if (RequestGetWANStatus(status)) {
    wanIpAddress = FromKitAddress(status.GetWanConnection().GetIpAddress());
    address = wanIpAddress;
  }
  return lastResult;
}

int32_t RouterOperations::PollForWanIpAddress(Ip4Address& address) {
  // Cleared first because the code after the loop tells success from time-out by whether this is
  // still empty.
  address = Ip4Address();
  const int64_t start = host::MonotonicMilliseconds();
  int32_t result = S_OK;
  // The limit is checked before each ask. With instant answers and five-second waits the asks fall
  // at 0, 5000 and so on to 55000 ms, twelve in all, and 60000 is just past the limit. A request
  // or wait already under way is not cut short, so the whole call can take longer.
  while (host::MonotonicMilliseconds() - start <= kWanAddressPollMilliseconds) {
    omrarouter::GetWANStatusOutputStruct status;
    if (!RequestGetWANStatus(status)) {
      // A failed request ends the polling at once; SendOmraRequest has already done its own
      // retries.
      result = lastResult;
      break;
    }
    if (status.GetWanStatus() == WanStatus::Connected) {
      wanIpAddress = FromKitAddress(status.GetWanConnection().GetIpAddress());
      address = wanIpAddress;
      // The WAN can be reported as connected while its address is still blank, so polling goes on
      // until there is one.
      if (!address.IsEmpty()) break;
    }
    // Anything but 0 here is a cancel or Back request, which ends the loop before the time limit.
    result = WaitSteps(kWanAddressPollSteps);
    if (result != S_OK) break;
  }
  if (Failed(result)) {
    SetupLog().Write(Error, "PollForWanIpAddress: Failed with %1", GetSetupErrorName(result));
    return result;
  }
  if (!address.IsEmpty()) {
    SetupLog().Write(Info, "PollForWanIpAddress: found IP address %1", address.ToString());
    return S_OK;
  }
  SetupLog().Write(Error, "PollForWanIpAddress: No IP address found");
  return S_E_ADAPTER_NO_IP_TIMEOUT;
}

int32_t RouterOperations::SetPppoeCredentials(const Ryx::String& userName, const Ryx::String& password) {
  omrarouter::GetWANSettingsOutputStruct current;
  // The read supplies the service name and MTU that go back with the new account; without it
  // nothing is written.
  if (!RequestGetWANSettings(current)) return lastResult;

  omrarouter::PPPoESettingsStruct pppoe;
  pppoe.SetUsername(router_text::Utf8(userName).c_str());
  pppoe.SetPassword(router_text::Utf8(password).c_str());
  // A router that was not set up for PPPoE may have no such settings, so their presence is tested
  // before the service name is taken; the fallback is an empty name.
  const Ryx::String serviceName =
      current.HasPppoeSettings() ? router_text::FromKit(current.GetPppoeSettings().GetServiceName()) : Ryx::String();
  pppoe.SetServiceName(router_text::Utf8(serviceName).c_str());
  pppoe.SetBehavior(PppBehavior::KeepAlive);
  pppoe.SetReconnectAfterSeconds(kPppReconnectAfterSeconds);
  pppoe.SetMaxIdleMinutes(kPppMaxIdleMinutes);

  omrarouter::SetWANSettingsStruct request;
  request.SetWanType(WanType::Pppoe);
  request.SetPppoeSettings(pppoe);
  // Apart from the service name, the MTU is the only value carried over; the other fields of the
  // request are set here.
  request.SetMtu(current.GetMtu());
  CountWrite(RequestSetWANSettings(request));
  return lastResult;
}

int32_t RouterOperations::CloneMacAddress(const MacAddress& address) {
  omrarouter::GetMACAddressCloneSettingsOutputStruct current;
  if (!RequestGetMACAddressCloneSettings(current)) return lastResult;

  const Vask::MACAddress wanted = ToKitMac(address);
  const Vask::MACAddress cloned = current.GetMacAddress();
  if (SameMac(wanted, cloned)) {
    SetupLog().Write(Info, "CloneMacAddress: addresses are already the same, nothing to do.");
    // Tells the caller that no write was made; routerChanged stays as it was, and lastResult still
    // holds the code of the read.
    return 1;
  }
  SetupLog().Write(Info, "CloneMacAddress: Cloning the MAC address (%1 --> %2).", KitMacText(cloned),
                   address.ToString());
  omrarouter::SetMACAddressCloneSettingsStruct request;
  request.SetIsMACAddressCloneEnabled(true);
  request.SetMacAddress(wanted);
  CountWrite(RequestSetMACAddressCloneSettings(request));
  return lastResult;
}

// ---- Wireless networks

int32_t RouterOperations::SetWirelessSettings(const Ryx::String& name, const Ryx::String& password,
                                              const Ryx::String& guestName, const Ryx::String& guestPassword) {
  // The guest network goes first because the radio write changes the name and key the computer may
  // be joined with, and requests can fail from then until it has reconnected.
  guest::GetGuestNetworkSettingsOutputStruct guestNow;
  if (RequestGetGuestNetworkSettings(guestNow)) {
    guest::SetGuestNetworkSettingsStruct request;
    request.SetBroadcastGuestSSID(guestNow.GetBroadcastGuestSSID());
    request.SetMaxSimultaneousGuests(guestNow.GetMaxSimultaneousGuests());
    request.SetGuestPassword(router_text::Ascii(guestPassword).c_str());
    request.SetGuestSSID(router_text::Ascii(guestName).c_str());
    request.SetIsGuestNetworkEnabled(true);
    CountWrite(RequestSetGuestNetworkSettings(request));
  }
  // The order of the two tests matters: LoadRadioInfo sets lastResult to S_OK when the radios are
  // cached, which would hide a failed guest read or write. Either failure stops here, before any
  // radio is changed.
  if (Failed(lastResult) || !LoadRadioInfo()) return lastResult;

  const std::string ssid = router_text::Ascii(name);
  ap::WPAPersonalSettingsStruct wpa;
  wpa.SetPassphrase(router_text::Ascii(password).c_str());
  ap::SetRadioSettingsStruct request;
  Vask::StructArray<ap::NewRadioSettingsStruct, VASK_Tovel_omra_wirelessap_NewRadioSettings> radios;
  const auto cached = radioInfo.GetRadios();
  for (auto it = cached.Begin(); it != cached.End(); it++) {
    const ap::RadioInfoStruct radio = *it;
    ap::RadioSettingsStruct settings;
    // Copying the radio's present settings first keeps what this step does not set; the setters
    // after it replace only the name, the security mode and the passphrase.
    settings.Copy(radio.GetSettings());
    settings.SetSsid(ssid.c_str());
    settings.SetSecurity(Security::WpaMixedPersonal);
    settings.SetWpaPersonalSettings(wpa);
    ap::NewRadioSettingsStruct entry;
    // The id ties the new settings to their radio; the request holds one entry for each radio in
    // the cached list.
    entry.SetRadioID(radio.GetRadioID());
    entry.SetSettings(settings);
    radios.Append(entry);
  }
  request.SetRadios(radios);

  if (CountWrite(RequestSetRadioSettings(request))) {
    // The cached list still has the old names and keys, so the next LoadRadioInfo must ask the
    // router again.
    radioInfoCached = false;
    // Stored before the reconnect and kept for later ones, such as the one in SetDeviceName.
    // LoadRadioInfo will not correct them, as it fills these fields only while both are empty.
    routerSsid = name;
    routerWirelessKey = password;
    // A failed reconnect is returned with its own code, since lastResult need not hold it.
    if (const int32_t reconnected = ReconnectToHotspotAfterReboot(name, password, true); Failed(reconnected))
      return reconnected;
  } else if (lastOutcomeUnknown) {
    radioInfoCached = false;  // the radios may hold the new settings
  }
  return lastResult;
}

bool RouterOperations::LoadRadioInfo() {
  if (radioInfoCached) {
    // Callers judge the outcome by lastResult, which may still hold the failure of an unrelated
    // earlier request.
    lastResult = S_OK;
    return true;
  }
  // ReadOmra copies the output even when the request fails, so radioInfo may be filled with
  // nothing useful; this flag alone says whether its contents count.
  radioInfoCached = RequestGetRadioInfo(radioInfo);
  // Only a connection with neither name nor key takes them from the router, so values stored by a
  // join or a write are not overwritten. An open network has no key, but its name is enough to
  // keep them.
  if (radioInfoCached && routerSsid.IsEmpty() && routerWirelessKey.IsEmpty()) {
    const auto radios = radioInfo.GetRadios();
    // The first radio stands for all of them; with an empty list both fields stay empty.
    if (auto first = radios.Begin(); first != radios.End()) {
      const ap::RadioSettingsStruct settings = (*first).GetSettings();
      routerSsid = router_text::FromKit(settings.GetSsid());
      switch (settings.GetSecurity()) {
        case Security::Wep:
          // Of the WEP settings only the first key is taken.
          routerWirelessKey = router_text::FromKit(settings.GetWepSettings().GetKey1());
          break;
        // The three personal modes keep their passphrase in the same settings struct, so one
        // branch serves them.
        case Security::WpaPersonal:
        case Security::Wpa2Personal:
        case Security::WpaMixedPersonal:
          routerWirelessKey = router_text::FromKit(settings.GetWpaPersonalSettings().GetPassphrase());
          break;
        default:  // open, or an enterprise mode: no key of its own
          break;
      }
    }
  }
  return radioInfoCached;
}

int32_t RouterOperations::IsDefaultSsidOnAllRadios(bool& allDefault) {
  bool answer = false;
  if (LoadRadioInfo()) {
    // True until a radio differs, so a router that lists no radios also answers true.
    answer = true;
    const auto radios = radioInfo.GetRadios();
    for (auto it = radios.Begin(); it != radios.End(); it++) {
      // Needs defaultSsid, which Reset empties, to be filled in beforehand; otherwise any named
      // radio counts as changed.
      if (router_text::FromKit((*it).GetSettings().GetSsid()) != defaultSsid) {
        answer = false;
        break;
      }
    }
  }
  // Written only after a successful or cached read, so on failure the caller's value stays and the
  // returned code has to be checked.
  if (!Failed(lastResult)) allDefault = answer;
  return lastResult;
}

int32_t RouterOperations::IsAnyRadioSecured(bool& secured) {
  // One secured radio is enough for true; a router that lists no radios answers false.
  bool answer = false;
  if (LoadRadioInfo()) {
    const auto radios = radioInfo.GetRadios();
    for (auto it = radios.Begin(); it != radios.End(); it++) {
      // An absent or unknown security counts as secured.
      if ((*it).GetSettings().GetSecurity() != Security::None) {
        answer = true;
        break;
      }
    }
  }
  if (!Failed(lastResult)) secured = answer;
  return lastResult;
}

// ---- The router's names

int32_t RouterOperations::SetDeviceName(const Ryx::String& name) {
  devicelist::GetDevicesOutputStruct list;
  if (RequestGetDevices(list)) {
    // Converted once, outside the loop, to the byte form that strcmp compares with the serial
    // numbers in the router's list. The router's own entry is recognised by this serial alone.
    const std::string serial = router_text::Utf8(serialNumber);
    const auto devices = list.GetDevices();
    for (auto it = devices.Begin(); it != devices.End(); it++) {
      // Hides the member device, the request target, for the rest of the loop body.
      const devicelist::DeviceStruct device = *it;
      const devicelist::UnitInfoStruct unit = device.GetUnit();
      // Presence is tested first so that strcmp is not handed the text of an absent serial number.
      if (!unit.HasSerialNumber() || std::strcmp(unit.GetSerialNumber(), serial.c_str()) != 0) continue;
      const Vask::UUID id = device.GetDeviceID();
      // An entry with a zero id cannot be addressed in a write, so it is left alone and the host
      // name is still set.
      if (!id.IsZero()) {
        devicelist::PropertyStruct property;
        property.SetName(kDeviceNameProperty);
        property.SetValue(router_text::Ascii(name).c_str());
        Vask::StructArray<devicelist::PropertyStruct, VASK_Tovel_omra_devicelist_Property> properties;
        properties.Append(property);
        devicelist::SetDevicePropertiesStruct request;
        request.SetDeviceID(id);
        request.SetPropertiesToModify(properties);
        CountWrite(RequestSetDeviceProperties(request));
      }
      // The search ends at the first entry with the serial, whether or not it was written. Finding
      // no entry is no failure either: lastResult is still that of the list request.
      break;
    }
  }
  // Catches a failed list request as well as a failed property write; in both cases the host name
  // is not touched.
  if (Failed(lastResult)) return lastResult;

  omrarouter::GetLANSettingsOutputStruct lan;
  if (!RequestGetLANSettings(lan)) return lastResult;
  const Ryx::String hostName = HostNameFromSsid(name);
  // A name with no ASCII letter leaves no usable host name, so the router keeps its own and the
  // successful code of the read is returned.
  if (hostName.IsEmpty()) return lastResult;

  omrarouter::SetLANSettingsStruct request;
  // The address, prefix length and DHCP values go back exactly as read; a change to them could
  // move the router to another address or stop it handing out leases.
  request.SetIpAddress(lan.GetIpAddress());
  request.SetNetworkPrefixLength(lan.GetNetworkPrefixLength());
  request.SetHostName(router_text::Ascii(hostName).c_str());
  request.SetIsDHCPEnabled(lan.GetIsDHCPEnabled());
  // Sent only when the router reported them, so an absent block is not replaced by an empty one.
  if (lan.HasDhcpSettings()) request.SetDhcpSettings(lan.GetDhcpSettings());
  if (CountWrite(RequestSetLANSettings(request))) {
    // sideEffects describes the last request, so it has to be tested before anything else is sent.
    // The mask covers 0x01, 0x02, 0x04 and 0x08, together 0x0F: a WAN interruption alone, 0x10,
    // gives 0 and needs no reconnect.
    if ((sideEffects & kReconnectSideEffects) != 0) {
      if (const int32_t reconnected = ReconnectToHotspotAfterReboot(routerSsid, routerWirelessKey, true);
          Failed(reconnected))
        return reconnected;
    }
  }
  return lastResult;
}

// ---- Remote management and the owned network

int32_t RouterOperations::SetRemoteSetting(bool enabled) {
  // The flag is the whole request, so there is nothing to read and carry over first.
  ui::SetRemoteSettingStruct request;
  request.SetIsEnabled(enabled);
  CountWrite(RequestSetRemoteSetting(request));
  return lastResult;
}

int32_t RouterOperations::GetRemoteSetting(bool& enabled) {
  ui::GetRemoteSettingOutputStruct setting;
  // On failure the caller's value is left alone, so it means something only when the returned code
  // is a success.
  if (RequestGetRemoteSetting(setting)) enabled = setting.GetIsEnabled();
  return lastResult;
}

int32_t RouterOperations::GetOwnedNetworkId(bool& ownedNetwork) {
  owned::GetOwnedNetworkIDOutputStruct answer;
  // Only the presence of an id is reported; the id itself is dropped with the answer.
  if (RequestGetOwnedNetworkID(answer)) ownedNetwork = answer.HasOwnedNetworkID();
  return lastResult;
}
