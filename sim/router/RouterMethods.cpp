// The Omra methods of the simulated router and the table that names them.
// Requests arrive checked against the method's input schema; each method
// validates values as a router does, changes the state, and answers with what
// its output schema requires. The router module's methods and the wireless
// access point's live in files of their own.
#include <algorithm>
#include <set>

#include "port/clock/Clock.h"
#include "sim/router/RouterInternal.h"

namespace sim::router {

using Answer = Router::Answer;

// Maps each method name to its member function, built once on the first call and shared
// afterwards. The names carry no module, so they must be unique across modules: a std::map keeps
// just one of two equal keys and gives no error. The three IPv6 WAN actions share NoIpv6Wan. A new
// method needs an entry here as well as its definition.
const std::map<std::string, Router::Handler>& Router::Handlers() {
  static const std::map<std::string, Handler> handlers = {
      {"CheckAdminPassword", &Router::CheckAdminPassword},
      {"FactoryReset", &Router::FactoryReset},
      {"GetAdminPasswordRestrictions", &Router::GetAdminPasswordRestrictions},
      {"GetDeviceInfo", &Router::GetDeviceInfo},
      {"GetUnsecuredWiFiWarning", &Router::GetUnsecuredWiFiWarning},
      {"IsAdminPasswordDefault", &Router::IsAdminPasswordDefault},
      {"Reboot", &Router::Reboot},
      {"SetAdminPassword", &Router::SetAdminPassword},
      {"SetUnsecuredWiFiWarning", &Router::SetUnsecuredWiFiWarning},
      {"DeleteDevice", &Router::DeleteDevice},
      {"GetDevices", &Router::GetDevices},
      {"GetLocalDevice", &Router::GetLocalDevice},
      {"SetDeviceProperties", &Router::SetDeviceProperties},
      {"GetFirmwareUpdateSettings", &Router::GetFirmwareUpdateSettings},
      {"GetFirmwareUpdateStatus", &Router::GetFirmwareUpdateStatus},
      {"SetFirmwareUpdateSettings", &Router::SetFirmwareUpdateSettings},
      {"UpdateFirmwareNow", &Router::UpdateFirmwareNow},
      {"GetGuestNetworkSettings", &Router::GetGuestNetworkSettings},
      {"SetGuestNetworkSettings", &Router::SetGuestNetworkSettings},
      {"GetLocalTime", &Router::GetLocalTime},
      {"GetLocale", &Router::GetLocale},
      {"GetTimeSettings", &Router::GetTimeSettings},
      {"SetLocale", &Router::SetLocale},
      {"SetTimeSettings", &Router::SetTimeSettings},
      {"ClearNetworkOwner", &Router::ClearNetworkOwner},
      {"GetOwnedNetworkID", &Router::GetOwnedNetworkID},
      {"SetNetworkOwner", &Router::SetNetworkOwner},
      {"ConnectPPPWAN", &Router::ConnectPPPWAN},
      {"DisconnectPPPWAN", &Router::DisconnectPPPWAN},
      {"GetDHCPClientLeases", &Router::GetDHCPClientLeases},
      {"GetEthernetPortConnections", &Router::GetEthernetPortConnections},
      {"GetIPv6Settings", &Router::GetIPv6Settings},
      {"GetLANSettings", &Router::GetLANSettings},
      {"GetMACAddressCloneSettings", &Router::GetMACAddressCloneSettings},
      {"GetRoutingSettings", &Router::GetRoutingSettings},
      {"GetStaticRoutingTable", &Router::GetStaticRoutingTable},
      {"GetWANSettings", &Router::GetWANSettings},
      {"GetWANStatus", &Router::GetWANStatus},
      {"Reconnect6rdTunnel", &Router::NoIpv6Wan},
      {"ReleaseDHCPIPv6WANLease", &Router::NoIpv6Wan},
      {"ReleaseDHCPWANLease", &Router::ReleaseDHCPWANLease},
      {"RenewDHCPIPv6WANLease", &Router::NoIpv6Wan},
      {"RenewDHCPWANLease", &Router::RenewDHCPWANLease},
      {"SetIPv6Settings", &Router::SetIPv6Settings},
      {"SetLANSettings", &Router::SetLANSettings},
      {"SetMACAddressCloneSettings", &Router::SetMACAddressCloneSettings},
      {"SetRoutingSettings", &Router::SetRoutingSettings},
      {"SetWANSettings", &Router::SetWANSettings},
      {"GetRemoteSetting", &Router::GetRemoteSetting},
      {"SetRemoteSetting", &Router::SetRemoteSetting},
      {"GetAdvancedRadioInfo", &Router::GetAdvancedRadioInfo},
      {"GetRadioInfo", &Router::GetRadioInfo},
      {"GetWPSServerSessionStatus", &Router::GetWPSServerSessionStatus},
      {"GetWPSServerSettings", &Router::GetWPSServerSettings},
      {"SetAdvancedRadioSettings", &Router::SetAdvancedRadioSettings},
      {"SetRadioSettings", &Router::SetRadioSettings},
      {"SetWPSServerSettings", &Router::SetWPSServerSettings},
      {"StartWPSServerSession", &Router::StartWPSServerSession},
      {"StopWPSServerSession", &Router::StopWPSServerSession},
  };
  return handlers;
}

// ---- core

Answer Router::CheckAdminPassword(const Json&) { return Answer(); }

// Unlike Reboot, this puts the state back through InitialState before it begins the restart. The
// answer is built in the same call and names the restart as a side effect, so the caller learns of
// it from the answer itself.
Answer Router::FactoryReset(const Json&) {
  InitialState(true);
  m_subnetChanged = false;
  // A router that has moved off its home LAN gets that LAN marked as pending; m_lan itself is not
  // touched here. Already at home, nothing is marked.
  if (m_lan.id != m_homeLan.id) m_pendingLan = m_homeLan.id;
  Answer answer;
  answer.sideEffects = {"DeviceRestart"};
  BeginRestart(m_config.restart);
  return answer;
}

// These limits repeat the 1 to 63 that SetAdminPassword enforces; change both together, or callers
// will be told a rule that the setter does not follow.
Answer Router::GetAdminPasswordRestrictions(const Json&) {
  Answer answer;
  answer.output["minLength"] = 1;
  answer.output["maxLength"] = 63;
  answer.output["allowedCharacters"] = CharacterRanges();
  return answer;
}

std::vector<std::string> Router::Services() const {
  // A configured list is returned exactly as written: no host is put in front and
  // uiSettingsService has no effect on it. Only an empty list falls through to the catalogue.
  if (!m_config.services.empty()) return m_config.services;
  std::vector<std::string> services;
  for (const CatalogueModule& module : m_catalogue.Modules())
    for (const std::string& path : module.services) {
      // The flag only hides this one path from the generated list; the Handlers table keeps the
      // remote setting methods either way.
      if (path == "/omra/ui/Settings" && !m_config.uiSettingsService) continue;
      services.push_back("http://" + m_config.protocolHost + path);
    }
  return services;
}

Answer Router::GetDeviceInfo(const Json&) {
  Answer answer;
  Json& out = answer.output;
  // The maker, model, hardware version and description come from the configuration, while the
  // serial and the firmware fields further down come from m_state, which holds the running
  // router's own values. DeviceEntry splits them the same way, so both answers agree.
  out["manufacturer"] = m_config.manufacturer;
  out["modelNumber"] = m_config.modelNumber;
  out["hardwareVersion"] = m_config.hardwareVersion;
  out["description"] = m_config.description;
  out["serialNumber"] = m_state.serialNumber;
  out["firmwareVersion"] = m_state.firmwareVersion;
  out["firmwareDate"] = FormatDateTime(m_state.firmwareDate);
  out["services"] = Services();
  return answer;
}

Answer Router::GetUnsecuredWiFiWarning(const Json&) {
  Answer answer;
  answer.output["enabled"] = m_state.unsecuredWifiWarning;
  return answer;
}

Answer Router::IsAdminPasswordDefault(const Json&) {
  Answer answer;
  // This is a stored flag, not a comparison of passwords. SetAdminPassword clears it on every
  // success, so setting the factory password's own text again still reads as not default.
  answer.output["isAdminPasswordDefault"] = m_state.adminPasswordIsDefault;
  return answer;
}

// Takes the same restart times as FactoryReset, but resets no settings here.
Answer Router::Reboot(const Json&) {
  Answer answer;
  answer.sideEffects = {"DeviceRestart"};
  BeginRestart(m_config.restart);
  return answer;
}

Answer Router::SetAdminPassword(const Json& in) {
  const std::string password = TextOf(in, "adminPassword");
  // Checked before anything is stored, so a refused password leaves the old one and its default
  // flag as they were. An empty password fails the minimum of 1.
  if (!IsPrintableAscii(password, 1, 63))
    return Answer::Fail("ErrorInvalidAdminPassword", "the password must have 1 to 63 printable ASCII characters");
  m_state.adminPassword = password;
  m_state.adminPasswordIsDefault = false;
  return Answer();
}

Answer Router::SetUnsecuredWiFiWarning(const Json& in) {
  m_state.unsecuredWifiWarning = BoolOf(in, "enabled");
  return Answer();
}

// ---- devicelist

RouterDevice* Router::FindDevice(const std::string& id) {
  // Only the wanted ID is lowered, so the IDs in m_state.devices must already be in lower case to
  // be found. The result points into that list and must not be used after entries are added or
  // erased; it is null when nothing matches.
  const std::string wanted = LowerCase(id);
  for (RouterDevice& device : m_state.devices)
    if (device.id == wanted) return &device;
  return nullptr;
}

Json Router::DeviceEntry(const RouterDevice& device) const {
  Json entry = Json::object();
  entry["deviceID"] = device.id;
  entry["lastChangeRevision"] = device.lastChange;
  Json model = Json::object(), unit = Json::object();
  // Only the router's own entry describes its hardware and firmware. Other devices get the type
  // "Computer" and an empty unit object, so both keys are present in every entry.
  if (device.own) {
    model["deviceType"] = "Infrastructure";
    model["manufacturer"] = m_config.manufacturer;
    model["modelNumber"] = m_config.modelNumber;
    model["hardwareVersion"] = m_config.hardwareVersion;
    model["description"] = m_config.description;
    unit["serialNumber"] = m_state.serialNumber;
    unit["firmwareVersion"] = m_state.firmwareVersion;
    unit["firmwareDate"] = FormatDateTime(m_state.firmwareDate);
  } else {
    model["deviceType"] = "Computer";
  }
  entry["model"] = model;
  entry["unit"] = unit;
  entry["isAuthority"] = device.own;
  // A userDeviceName property overrides the device's own name: "laptop" with the property "Desk"
  // is shown as "Desk". Since the result is tested afterwards, a property with an empty value
  // leaves friendlyName out altogether.
  std::string name = device.name;
  for (const auto& [key, value] : device.properties)
    if (key == "userDeviceName") name = value;
  if (!name.empty()) entry["friendlyName"] = name;
  entry["knownMACAddresses"] = Json::array({device.mac});
  Json connection = Json::object();
  connection["macAddress"] = device.mac;
  // A device without a known address still gets a connection with its MAC; only ipAddress is left
  // out.
  if (!device.address.empty()) connection["ipAddress"] = device.address;
  entry["connections"] = Json::array({connection});
  Json properties = Json::array();
  for (const auto& [key, value] : device.properties) properties.push_back(Json{{"name", key}, {"value", value}});
  entry["properties"] = properties;
  // The same 16 that SetDeviceProperties enforces; keep the two equal.
  entry["maxAllowedProperties"] = 16;
  return entry;
}

Answer Router::DeleteDevice(const Json& in) {
  RouterDevice* device = FindDevice(TextOf(in, "deviceID"));
  if (!device) return Answer::Fail("ErrorUnknownDevice");
  if (device->own) return Answer::Fail("ErrorCannotDeleteDevice", "the router cannot delete itself");
  // A copy is needed because device points into the list being erased from: std::erase_if moves
  // elements while it runs, so device->id could change or vanish in the middle of the comparison.
  const std::string id = device->id;
  std::erase_if(m_state.devices, [&](const RouterDevice& each) { return each.id == id; });
  // The deleted device leaves no entry behind, so a later GetDevices with sinceRevision shows the
  // deletion only through the higher revision number.
  ++m_state.revision;
  return Answer();
}

Answer Router::GetDevices(const Json& in) {
  std::set<std::string> wanted;
  // Presence decides, not content: without deviceIDs every device passes, while an empty list
  // matches none. IDs that no device has are left out without an error.
  const bool filtered = in.contains("deviceIDs");
  if (filtered)
    for (const Json& id : in["deviceIDs"]) wanted.insert(LowerCase(id.get<std::string>()));
  // The default of -1 turns the revision filter off; 0 is already a real filter.
  const int64_t since = IntOf(in, "sinceRevision", -1);
  Answer answer;
  answer.output["revision"] = m_state.revision;
  Json devices = Json::array();
  for (const RouterDevice& device : m_state.devices) {
    if (filtered && !wanted.count(device.id)) continue;
    // Strictly newer changes only: with sinceRevision 7, a device last changed at 7 is skipped and
    // one changed at 8 is listed. A caller can therefore pass back the revision of its previous
    // answer.
    if (since >= 0 && device.lastChange <= since) continue;
    devices.push_back(DeviceEntry(device));
  }
  answer.output["devices"] = devices;
  return answer;
}

Answer Router::GetLocalDevice(const Json&) {
  // The router cannot tell which device the caller is.
  return Answer::Fail("ErrorUnknownDevice");
}

Answer Router::SetDeviceProperties(const Json& in) {
  RouterDevice* device = FindDevice(TextOf(in, "deviceID"));
  if (!device) return Answer::Fail("ErrorUnknownDevice", "no device has that ID");
  // All edits go to this copy, which replaces the device's list only after the last check. A bad
  // name, a long value or too many properties thus leaves the device and the revision unchanged.
  std::vector<std::pair<std::string, std::string>> properties = device->properties;
  // Removals come before modifications, so a name in both lists ends up present with the new
  // value. Removing a name that is not there is no error.
  if (in.contains("propertiesToRemove"))
    for (const Json& name : in["propertiesToRemove"])
      std::erase_if(properties, [&](const auto& property) { return property.first == name.get<std::string>(); });
  if (in.contains("propertiesToModify"))
    for (const Json& property : in["propertiesToModify"]) {
      const std::string name = TextOf(property, "name"), value = TextOf(property, "value");
      // The explicit test for an empty name is needed because std::all_of is true for an empty
      // range.
      const bool nameOk = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
      });
      if (!nameOk) return Answer::Fail("ErrorInvalidPropertyName");
      if (value.size() > 512) return Answer::Fail("ErrorPropertyValueTooLong");
      // An existing name keeps its place and gets the new value, so names stay unique; when a
      // request gives a name twice, the later value wins.
      auto found = std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return p.first == name; });
      if (found != properties.end()) found->second = value;
      else properties.emplace_back(name, value);
    }
  // Counted after both lists are applied, so a device with 16 properties can swap one for another
  // in a single request.
  if (properties.size() > 16) return Answer::Fail("ErrorTooManyProperties");
  device->properties = properties;
  // The list and the device get the same new number: from revision 4 both become 5, so a caller
  // that asks for changes since 4 sees this device. The number rises even if the request changed
  // no value.
  device->lastChange = ++m_state.revision;
  return Answer();
}

// ---- firmwareupdate

Answer Router::GetFirmwareUpdateSettings(const Json&) {
  Answer answer;
  answer.output["updatePolicy"] = m_state.updatePolicy;
  answer.output["autoUpdateWindow"] =
      Json{{"startMinute", m_state.updateStartMinute}, {"durationMinutes", m_state.updateDurationMinutes}};
  return answer;
}

Answer Router::GetFirmwareUpdateStatus(const Json&) {
  const RouterState& s = m_state;
  Answer answer;
  Json& out = answer.output;
  // A lastCheckTime of 0 means that no check time is recorded; the firmware's own date is given
  // instead, so the field is always present.
  out["lastSuccessfulCheckTime"] = FormatDateTime(s.lastCheckTime ? s.lastCheckTime : s.firmwareDate);
  // An update is offered only while no operation runs. It can appear together with
  // lastOperationFailure, which is held back in the same way.
  if (s.updateAvailable && s.pendingOperation.empty()) {
    Json update = Json::object();
    update["firmwareVersion"] = m_config.availableFirmware;
    // The offered version is dated 180 days (of 86400 seconds) after the current one: 2012-06-01
    // 12:00 UTC gives 2012-11-28 12:00 UTC.
    update["firmwareDate"] = FormatDateTime(s.firmwareDate + 180 * 86400);
    update["description"] = "Stability and security improvements";
    out["availableUpdate"] = update;
  }
  if (!s.pendingOperation.empty()) {
    const int64_t elapsed = m_now - s.pendingStarted;
    // With a known duration this is the share of time gone: 2500 of 10000 ms gives 25. A duration
    // of zero or less cannot be divided by, so progress then climbs one percent per second and
    // stays at 99.
    int64_t percent = s.pendingDuration > 0 ? elapsed * 100 / s.pendingDuration : std::min<int64_t>(elapsed / 1000, 99);
    // A pending operation never reports 100, even when its time is up; completion shows by
    // pendingOperation being absent.
    percent = std::clamp<int64_t>(percent, 0, 99);
    out["pendingOperation"] = Json{{"operation", s.pendingOperation}, {"progressPercent", percent}};
  }
  if (!s.lastFailure.empty() && s.pendingOperation.empty()) out["lastOperationFailure"] = s.lastFailure;
  return answer;
}

Answer Router::SetFirmwareUpdateSettings(const Json& in) {
  // Read without a test for the key, relying on the request having passed the input schema. Both
  // numbers are checked before any of the three settings is stored.
  const Json& window = in["autoUpdateWindow"];
  const int64_t start = IntOf(window, "startMinute"), duration = IntOf(window, "durationMinutes");
  if (start < 0 || start > 1439)
    return Answer::Fail("ErrorInvalidAutoUpdateWindowStartMinute", "the window starts within the day (0 to 1439)");
  // Start and duration are checked separately, so a window may run past midnight: a start of 1439
  // with a duration of 60 is accepted.
  if (duration < 1 || duration > 1440)
    return Answer::Fail("ErrorInvalidAutoUpdateWindowDurationMinutes", "the window lasts 1 to 1440 minutes");
  m_state.updatePolicy = TextOf(in, "updatePolicy");
  m_state.updateStartMinute = static_cast<int>(start);
  m_state.updateDurationMinutes = static_cast<int>(duration);
  return Answer();
}

Answer Router::UpdateFirmwareNow(const Json& in) {
  if (in.contains("updateServerURL")) {
    const std::string url = TextOf(in, "updateServerURL");
    // The router only checks the form: a simulated router fetches nothing.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return Answer::Fail("ErrorInvalidUpdateServerURL");
  }
  // One operation at a time: a second request, even one that only checks, is refused until
  // pendingOperation is empty again.
  if (!m_state.pendingOperation.empty()) return Answer::Fail("Error", "an update operation is in progress");
  if (BoolOf(in, "onlyCheck")) {
    // m_updateAfterCheck tells a check asked for alone from one that is the first step of an
    // update, as in the last branch, where no update is known yet.
    m_updateAfterCheck = false;
    StartFirmware("Checking", m_config.firmwareCheckMs);
  } else if (m_state.updateAvailable) {
    // With an update already known, the check is skipped. A Stuck failure passes -1 in place of a
    // download time.
    StartFirmware("Downloading", m_config.firmwareFailure == FirmwareFailure::Stuck ? -1 : m_config.firmwareDownloadMs);
  } else {
    StartFirmware("Checking", m_config.firmwareCheckMs);
    m_updateAfterCheck = true;
  }
  return Answer();
}

// ---- guestnetwork

Answer Router::GetGuestNetworkSettings(const Json&) {
  const RouterGuest& guest = m_state.guest;
  Answer answer;
  Json& out = answer.output;
  out["isGuestNetworkEnabled"] = guest.enabled;
  out["broadcastGuestSSID"] = guest.broadcast;
  out["guestSSID"] = guest.ssid;
  out["guestPassword"] = guest.password;
  out["maxSimultaneousGuests"] = guest.maxGuests;
  out["canEnableGuestNetwork"] = true;
  // The limits here and the 50 below repeat the checks in SetGuestNetworkSettings; change them
  // together.
  out["guestPasswordRestrictions"] = Json{{"minLength", 4}, {"maxLength", 32}, {"allowedCharacters", CharacterRanges()}};
  out["maxSimultaneousGuestsLimit"] = 50;
  return answer;
}

Answer Router::SetGuestNetworkSettings(const Json& in) {
  // Every value is checked before the first is stored, and the checks apply even when the request
  // turns the guest network off.
  const std::string ssid = TextOf(in, "guestSSID"), password = TextOf(in, "guestPassword");
  if (!IsPrintableAscii(ssid, 1, 32)) return Answer::Fail("ErrorInvalidGuestSSID", "the name must have 1 to 32 printable ASCII characters");
  // The guest name must differ from the name of each radio's main network. The comparison is
  // exact, so names that differ only in case are allowed.
  for (const RouterRadio& radio : m_state.radios)
    if (TextOf(radio.settings, "ssid") == ssid) return Answer::Fail("ErrorGuestSSIDConflict");
  if (!IsPrintableAscii(password, 4, 32))
    return Answer::Fail("ErrorInvalidGuestPassword", "the password must have 4 to 32 printable ASCII characters");
  const int64_t guests = IntOf(in, "maxSimultaneousGuests");
  if (guests < 1 || guests > 50) return Answer::Fail("ErrorInvalidMaxSimultaneousGuests");
  m_state.guest.enabled = BoolOf(in, "isGuestNetworkEnabled");
  m_state.guest.broadcast = BoolOf(in, "broadcastGuestSSID");
  m_state.guest.ssid = ssid;
  m_state.guest.password = password;
  m_state.guest.maxGuests = static_cast<int>(guests);
  Answer answer;
  answer.sideEffects = {"WirelessInterruption"};
  // The interruption follows every accepted request, even one that changes nothing, and matches
  // the side effect announced in the answer.
  InterruptWifi();
  return answer;
}

// ---- locale

Answer Router::GetLocalTime(const Json&) {
  // Stays 0, which means UTC, if the stored zone ID is not in the list.
  int offset = 0;
  for (const RouterTimeZone& zone : m_config.timeZones)
    if (zone.id == m_state.timeZoneId) offset = zone.utcOffsetMinutes;
  // WallAt counts seconds from the platform's reference date, so the constant turns them into
  // seconds since 1970. The offset is in minutes: -480 becomes -28800 seconds, and 12:00 UTC reads
  // 04:00.
  const int64_t local = static_cast<int64_t>(WallAt(m_now) + host::kReferenceDateUnixSeconds) + offset * 60;
  std::string text = FormatDateTime(local);
  text.pop_back();  // local time: no "Z"
  Answer answer;
  answer.output["currentTime"] = text;
  return answer;
}

Answer Router::GetLocale(const Json&) {
  Answer answer;
  answer.output["supportedLocales"] = SupportedLocales();
  answer.output["locale"] = m_state.locale;
  return answer;
}

Answer Router::GetTimeSettings(const Json&) {
  Answer answer;
  Json& out = answer.output;
  out["timeZoneID"] = m_state.timeZoneId;
  out["autoAdjustForDST"] = m_state.autoAdjustForDst;
  Json zones = Json::array();
  for (const RouterTimeZone& zone : m_config.timeZones) {
    Json entry = Json::object();
    entry["timeZoneID"] = zone.id;
    entry["utcOffsetMinutes"] = zone.utcOffsetMinutes;
    entry["observesDST"] = zone.observesDst;
    entry["description"] = zone.description;
    zones.push_back(entry);
  }
  out["supportedTimeZones"] = zones;
  // Unlike GetLocalTime, this is UTC: no zone offset is added and the "Z" stays.
  out["currentTime"] = FormatDateTime(static_cast<int64_t>(WallAt(m_now) + host::kReferenceDateUnixSeconds));
  return answer;
}

Answer Router::SetLocale(const Json& in) {
  const std::string locale = TextOf(in, "locale");
  const auto& locales = SupportedLocales();
  // The match is exact, including case, and an unsupported locale leaves the stored one in place.
  if (std::find(locales.begin(), locales.end(), locale) == locales.end()) return Answer::Fail("ErrorUnsupportedLocale");
  m_state.locale = locale;
  return Answer();
}

Answer Router::SetTimeSettings(const Json& in) {
  const std::string id = TextOf(in, "timeZoneID");
  const bool adjust = BoolOf(in, "autoAdjustForDST");
  const RouterTimeZone* zone = nullptr;
  for (const RouterTimeZone& each : m_config.timeZones)
    if (each.id == id) zone = &each;
  // The pointer doubles as the found flag. The zone must be known before its DST property can be
  // checked, so this test has to come first.
  if (!zone) return Answer::Fail("ErrorUnknownTimeZone", "no supported time zone has that ID");
  // Only a request to turn the adjustment on can fail here; turning it off is accepted for every
  // known zone.
  if (adjust && !zone->observesDst) return Answer::Fail("ErrorTimeZoneDoesNotObserveDST");
  m_state.timeZoneId = id;
  m_state.autoAdjustForDst = adjust;
  return Answer();
}

// ---- ownednetwork

Answer Router::ClearNetworkOwner(const Json&) {
  // An empty ID stands for no owner, and GetOwnedNetworkID then leaves the field out rather than
  // sending an empty text.
  m_state.ownedNetworkId.clear();
  return Answer();
}

Answer Router::GetOwnedNetworkID(const Json&) {
  Answer answer;
  if (!m_state.ownedNetworkId.empty()) answer.output["ownedNetworkID"] = m_state.ownedNetworkId;
  return answer;
}

Answer Router::SetNetworkOwner(const Json& in) {
  // The WAN status is worked out for the current time m_now, so the same request can fail during
  // detection and succeed once the connection is up.
  if (Wan(m_now).status != "Connected") return Answer::Fail("ErrorCloudUnavailable");
  if (TextOf(in, "ownerSessionToken").empty()) return Answer::Fail("ErrorUnknownOwnerSession");
  // Derived from the serial alone, so the same router gets the same ID each time: 13B10C27AB3C
  // gives network-13b10c27ab3c. The owner's token has no part in it.
  m_state.ownedNetworkId = "network-" + LowerCase(m_state.serialNumber);
  Answer answer;
  answer.output["ownedNetworkID"] = m_state.ownedNetworkId;
  return answer;
}

// ---- ui

Answer Router::GetRemoteSetting(const Json&) {
  Answer answer;
  answer.output["isEnabled"] = m_state.remoteEnabled;
  return answer;
}

Answer Router::SetRemoteSetting(const Json& in) {
  m_state.remoteEnabled = BoolOf(in, "isEnabled");
  return Answer();
}

}  // namespace sim::router
