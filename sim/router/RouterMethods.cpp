// The Omra methods of the simulated router. Requests arrive checked against
// the method's input schema; each method validates values as a router does,
// changes the state, and answers with what its output schema requires.
#include <algorithm>
#include <set>

#include "port/clock/Clock.h"
#include "sim/router/RouterInternal.h"

namespace sim::router {
namespace {

using Answer = Router::Answer;

std::string TextOf(const Json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int64_t IntOf(const Json& object, const char* key, int64_t otherwise = 0) {
  auto found = object.find(key);
  return found != object.end() && found->is_number_integer() ? found->get<int64_t>() : otherwise;
}

bool BoolOf(const Json& object, const char* key, bool otherwise = false) {
  auto found = object.find(key);
  return found != object.end() && found->is_boolean() ? found->get<bool>() : otherwise;
}

Json CharacterRanges() { return Json::array({Json{{"lowCodepoint", 0x20}, {"highCodepoint", 0x7E}}}); }

// A non-blank IPv4 address.
bool IsAddress(const std::string& text) {
  uint32_t address = 0;
  return ParseAddress(text, address) && address != 0;
}

bool IsUnicastMac(const std::string& text) {
  unsigned bytes[6];
  char end;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                  &bytes[5], &end) != 6)
    return false;
  const bool zero = std::all_of(std::begin(bytes), std::end(bytes), [](unsigned b) { return b == 0; });
  return !zero && (bytes[0] & 1) == 0;
}

bool IsHostName(const std::string& name) {
  if (name.empty() || name.size() > 63 || name.front() == '-' || name.back() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

bool IsPassphrase(const std::string& text) {
  return IsPrintableAscii(text, 8, 63) || (text.size() == 64 && IsHexText(text));
}

bool IsWepKey(const std::string& key, const std::string& encryption) {
  return key.size() == (encryption == "WEP-128" ? 26u : 10u) && IsHexText(key);
}

// Host part 2..254 of the /24 that holds the gateway.
bool InSubnet(const std::string& text, uint32_t gateway) {
  uint32_t address = 0;
  if (!ParseAddress(text, address)) return false;
  return (address & 0xFFFFFF00u) == (gateway & 0xFFFFFF00u) && (address & 0xFF) >= 2 && (address & 0xFF) <= 254;
}

const std::vector<std::string>& SupportedLocales() {
  static const std::vector<std::string> locales = {"en-US", "en-GB", "de-DE", "fr-FR", "es-ES", "it-IT", "nl-NL"};
  return locales;
}

Json RadioModes(int band) {
  return band == 0 ? Json::array({"802.11b", "802.11g", "802.11n", "802.11bg", "802.11gn", "802.11bgn"})
                   : Json::array({"802.11a", "802.11n", "802.11an", "802.11ac", "802.11anac"});
}

Json RadioChannels(int band) {
  return band == 0 ? Json::array({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
                   : Json::array({0, 36, 40, 44, 48, 149, 153, 157, 161, 165});
}

Json RadioSecurities(int band) {
  Json all = Json::array({"None", "WPA-Personal", "WPA2-Personal", "WPA-Mixed-Personal", "WPA-Enterprise",
                          "WPA2-Enterprise", "WPA-Mixed-Enterprise"});
  if (band == 0) all.insert(all.begin() + 1, "WEP");
  return all;
}

bool Contains(const Json& array, const Json& value) { return std::find(array.begin(), array.end(), value) != array.end(); }

}  // namespace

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

Answer Router::FactoryReset(const Json&) {
  InitialState(true);
  m_subnetChanged = false;
  if (m_lan.id != m_homeLan.id) m_pendingLan = m_homeLan.id;
  Answer answer;
  answer.sideEffects = {"DeviceRestart"};
  BeginRestart(m_config.restart);
  return answer;
}

Answer Router::GetAdminPasswordRestrictions(const Json&) {
  Answer answer;
  answer.output["minLength"] = 1;
  answer.output["maxLength"] = 63;
  answer.output["allowedCharacters"] = CharacterRanges();
  return answer;
}

std::vector<std::string> Router::Services() const {
  if (!m_config.services.empty()) return m_config.services;
  std::vector<std::string> services;
  for (const CatalogueModule& module : m_catalogue.Modules())
    for (const std::string& path : module.services) {
      if (path == "/omra/ui/Settings" && !m_config.uiSettingsService) continue;
      services.push_back("http://" + m_config.protocolHost + path);
    }
  return services;
}

Answer Router::GetDeviceInfo(const Json&) {
  Answer answer;
  Json& out = answer.output;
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
  answer.output["isAdminPasswordDefault"] = m_state.adminPasswordIsDefault;
  return answer;
}

Answer Router::Reboot(const Json&) {
  Answer answer;
  answer.sideEffects = {"DeviceRestart"};
  BeginRestart(m_config.restart);
  return answer;
}

Answer Router::SetAdminPassword(const Json& in) {
  const std::string password = TextOf(in, "adminPassword");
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
  std::string name = device.name;
  for (const auto& [key, value] : device.properties)
    if (key == "userDeviceName") name = value;
  if (!name.empty()) entry["friendlyName"] = name;
  entry["knownMACAddresses"] = Json::array({device.mac});
  Json connection = Json::object();
  connection["macAddress"] = device.mac;
  if (!device.address.empty()) connection["ipAddress"] = device.address;
  entry["connections"] = Json::array({connection});
  Json properties = Json::array();
  for (const auto& [key, value] : device.properties) properties.push_back(Json{{"name", key}, {"value", value}});
  entry["properties"] = properties;
  entry["maxAllowedProperties"] = 16;
  return entry;
}

Answer Router::DeleteDevice(const Json& in) {
  RouterDevice* device = FindDevice(TextOf(in, "deviceID"));
  if (!device) return Answer::Fail("ErrorUnknownDevice");
  if (device->own) return Answer::Fail("ErrorCannotDeleteDevice", "the router cannot delete itself");
  const std::string id = device->id;
  std::erase_if(m_state.devices, [&](const RouterDevice& each) { return each.id == id; });
  ++m_state.revision;
  return Answer();
}

Answer Router::GetDevices(const Json& in) {
  std::set<std::string> wanted;
  const bool filtered = in.contains("deviceIDs");
  if (filtered)
    for (const Json& id : in["deviceIDs"]) wanted.insert(LowerCase(id.get<std::string>()));
  const int64_t since = IntOf(in, "sinceRevision", -1);
  Answer answer;
  answer.output["revision"] = m_state.revision;
  Json devices = Json::array();
  for (const RouterDevice& device : m_state.devices) {
    if (filtered && !wanted.count(device.id)) continue;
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
  std::vector<std::pair<std::string, std::string>> properties = device->properties;
  if (in.contains("propertiesToRemove"))
    for (const Json& name : in["propertiesToRemove"])
      std::erase_if(properties, [&](const auto& property) { return property.first == name.get<std::string>(); });
  if (in.contains("propertiesToModify"))
    for (const Json& property : in["propertiesToModify"]) {
      const std::string name = TextOf(property, "name"), value = TextOf(property, "value");
      const bool nameOk = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
      });
      if (!nameOk) return Answer::Fail("ErrorInvalidPropertyName");
      if (value.size() > 512) return Answer::Fail("ErrorPropertyValueTooLong");
      auto found = std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return p.first == name; });
      if (found != properties.end()) found->second = value;
      else properties.emplace_back(name, value);
    }
  if (properties.size() > 16) return Answer::Fail("ErrorTooManyProperties");
  device->properties = properties;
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
  out["lastSuccessfulCheckTime"] = FormatDateTime(s.lastCheckTime ? s.lastCheckTime : s.firmwareDate);
  if (s.updateAvailable && s.pendingOperation.empty()) {
    Json update = Json::object();
    update["firmwareVersion"] = m_config.availableFirmware;
    update["firmwareDate"] = FormatDateTime(s.firmwareDate + 180 * 86400);
    update["description"] = "Stability and security improvements";
    out["availableUpdate"] = update;
  }
  if (!s.pendingOperation.empty()) {
    const int64_t elapsed = m_now - s.pendingStarted;
    int64_t percent = s.pendingDuration > 0 ? elapsed * 100 / s.pendingDuration : std::min<int64_t>(elapsed / 1000, 99);
    percent = std::clamp<int64_t>(percent, 0, 99);
    out["pendingOperation"] = Json{{"operation", s.pendingOperation}, {"progressPercent", percent}};
  }
  if (!s.lastFailure.empty() && s.pendingOperation.empty()) out["lastOperationFailure"] = s.lastFailure;
  return answer;
}

Answer Router::SetFirmwareUpdateSettings(const Json& in) {
  const Json& window = in["autoUpdateWindow"];
  const int64_t start = IntOf(window, "startMinute"), duration = IntOf(window, "durationMinutes");
  if (start < 0 || start > 1439)
    return Answer::Fail("ErrorInvalidAutoUpdateWindowStartMinute", "the window starts within the day (0 to 1439)");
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
  if (!m_state.pendingOperation.empty()) return Answer::Fail("Error", "an update operation is in progress");
  if (BoolOf(in, "onlyCheck")) {
    m_updateAfterCheck = false;
    StartFirmware("Checking", m_config.firmwareCheckMs);
  } else if (m_state.updateAvailable) {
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
  out["guestPasswordRestrictions"] = Json{{"minLength", 4}, {"maxLength", 32}, {"allowedCharacters", CharacterRanges()}};
  out["maxSimultaneousGuestsLimit"] = 50;
  return answer;
}

Answer Router::SetGuestNetworkSettings(const Json& in) {
  const std::string ssid = TextOf(in, "guestSSID"), password = TextOf(in, "guestPassword");
  if (!IsPrintableAscii(ssid, 1, 32)) return Answer::Fail("ErrorInvalidGuestSSID", "the name must have 1 to 32 printable ASCII characters");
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
  InterruptWifi();
  return answer;
}

// ---- locale

Answer Router::GetLocalTime(const Json&) {
  int offset = 0;
  for (const RouterTimeZone& zone : m_config.timeZones)
    if (zone.id == m_state.timeZoneId) offset = zone.utcOffsetMinutes;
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
  out["currentTime"] = FormatDateTime(static_cast<int64_t>(WallAt(m_now) + host::kReferenceDateUnixSeconds));
  return answer;
}

Answer Router::SetLocale(const Json& in) {
  const std::string locale = TextOf(in, "locale");
  const auto& locales = SupportedLocales();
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
  if (!zone) return Answer::Fail("ErrorUnknownTimeZone", "no supported time zone has that ID");
  if (adjust && !zone->observesDst) return Answer::Fail("ErrorTimeZoneDoesNotObserveDST");
  m_state.timeZoneId = id;
  m_state.autoAdjustForDst = adjust;
  return Answer();
}

// ---- ownednetwork

Answer Router::ClearNetworkOwner(const Json&) {
  m_state.ownedNetworkId.clear();
  return Answer();
}

Answer Router::GetOwnedNetworkID(const Json&) {
  Answer answer;
  if (!m_state.ownedNetworkId.empty()) answer.output["ownedNetworkID"] = m_state.ownedNetworkId;
  return answer;
}

Answer Router::SetNetworkOwner(const Json& in) {
  if (Wan(m_now).status != "Connected") return Answer::Fail("ErrorCloudUnavailable");
  if (TextOf(in, "ownerSessionToken").empty()) return Answer::Fail("ErrorUnknownOwnerSession");
  m_state.ownedNetworkId = "network-" + LowerCase(m_state.serialNumber);
  Answer answer;
  answer.output["ownedNetworkID"] = m_state.ownedNetworkId;
  return answer;
}

// ---- router

Answer Router::ConnectPPPWAN(const Json&) {
  const std::string type = TextOf(m_state.wanSettings, "wanType");
  if (type != "PPPoE" && type != "PPTP" && type != "L2TP") return Answer::Fail("ErrorInvalidWANType");
  RestartWan(false);
  return Answer();
}

Answer Router::DisconnectPPPWAN(const Json&) {
  const std::string type = TextOf(m_state.wanSettings, "wanType");
  if (type != "PPPoE" && type != "PPTP" && type != "L2TP") return Answer::Fail("ErrorInvalidWANType");
  return Answer();
}

Answer Router::GetDHCPClientLeases(const Json&) {
  Answer answer;
  answer.output["leases"] = Json::array();
  return answer;
}

Answer Router::GetEthernetPortConnections(const Json&) {
  Answer answer;
  answer.output["wanPortConnection"] = m_state.wanCable ? "1Gbps" : "None";
  answer.output["lanPortConnections"] = Json::array({"None", "None", "None", "None"});
  return answer;
}

Answer Router::GetIPv6Settings(const Json&) {
  Answer answer;
  answer.output["isIPv6AutomaticEnabled"] = true;
  answer.output["duid"] = "00:03:00:01:" + WanMac();
  return answer;
}

Answer Router::GetLANSettings(const Json&) {
  Answer answer;
  Json& out = answer.output;
  out["ipAddress"] = m_lan.gateway;
  out["networkPrefixLength"] = 24;
  out["minNetworkPrefixLength"] = 16;
  out["maxNetworkPrefixLength"] = 30;
  out["hostName"] = m_state.hostName;
  out["minAllowedDHCPLeaseMinutes"] = 1;
  out["maxAllowedDHCPLeaseMinutes"] = 525600;
  out["maxDHCPReservationDescriptionLength"] = 64;
  out["isDHCPEnabled"] = m_state.dhcpEnabled;
  out["dhcpSettings"] = m_state.dhcpSettings;
  return answer;
}

Answer Router::GetMACAddressCloneSettings(const Json&) {
  Answer answer;
  answer.output["isMACAddressCloneEnabled"] = m_state.macCloneEnabled;
  if (m_state.macCloneEnabled) answer.output["macAddress"] = m_state.macClone;
  return answer;
}

Answer Router::GetRoutingSettings(const Json&) {
  Answer answer;
  answer.output["isNATEnabled"] = true;
  answer.output["isDynamicRoutingEnabled"] = false;
  answer.output["entries"] = Json::array();
  answer.output["maxStaticRouteEntries"] = 14;
  return answer;
}

Answer Router::GetStaticRoutingTable(const Json&) {
  Answer answer;
  answer.output["table"] = Json::array();
  return answer;
}

Answer Router::GetWANSettings(const Json&) {
  Answer answer;
  answer.output = m_state.wanSettings;
  return answer;
}

Answer Router::GetWANStatus(const Json&) {
  const WanView wan = Wan(m_now);
  Answer answer;
  Json& out = answer.output;
  out["supportedWANTypes"] = Json::array({"DHCP", "PPPoE", "PPTP", "L2TP", "Static"});
  out["isDetectingWANType"] = wan.detecting;
  if (!wan.detected.empty()) out["detectedWANType"] = wan.detected;
  out["wanStatus"] = wan.status;
  if (wan.connected) {
    const std::string type = TextOf(m_state.wanSettings, "wanType");
    Json connection = Json::object();
    connection["wanType"] = type;
    connection["ipAddress"] = m_config.wanAddress;
    connection["networkPrefixLength"] = 24;
    connection["gateway"] = m_config.wanGateway;
    connection["mtu"] = IntOf(m_state.wanSettings, "mtu") ? IntOf(m_state.wanSettings, "mtu") : 1500;
    if (type == "DHCP") connection["dhcpLeaseMinutes"] = 1440;
    connection["dnsServer1"] = m_config.wanDns;
    out["wanConnection"] = connection;
  }
  if (!wan.pppState.empty()) out["state"] = wan.pppState;
  out["wanIPv6Status"] = "Disconnected";
  out["macAddress"] = WanMac();
  return answer;
}

Answer Router::NoIpv6Wan(const Json&) { return Answer::Fail("ErrorInvalidIPv6WANType"); }

Answer Router::ReleaseDHCPWANLease(const Json&) {
  if (TextOf(m_state.wanSettings, "wanType") != "DHCP") return Answer::Fail("ErrorInvalidWANType");
  RestartWan(false);
  return Answer();
}

Answer Router::RenewDHCPWANLease(const Json&) {
  if (TextOf(m_state.wanSettings, "wanType") != "DHCP") return Answer::Fail("ErrorInvalidWANType");
  RestartWan(false);
  return Answer();
}

Answer Router::SetIPv6Settings(const Json& in) {
  const bool manual = TextOf(in, "ipv6rdTunnelMode") == "Manual";
  if (manual && !in.contains("ipv6rdTunnelSettings")) return Answer::Fail("ErrorMissingIPv6rdTunnelSettings");
  if (!manual && in.contains("ipv6rdTunnelSettings")) return Answer::Fail("ErrorSuperfluousIPv6rdTunnelSettings");
  return Answer();
}

Answer Router::SetLANSettings(const Json& in) {
  const std::string hostName = TextOf(in, "hostName");
  if (!IsHostName(hostName))
    return Answer::Fail("ErrorInvalidHostName", "a host name has letters, digits and inner hyphens");
  // The simulated LANs are /24 networks.
  if (IntOf(in, "networkPrefixLength") != 24) return Answer::Fail("ErrorInvalidNetworkPrefixLength");
  const std::string address = TextOf(in, "ipAddress");
  RouterLan target = m_lan;
  if (address != m_lan.gateway && !(m_world && m_world->FindLanByGateway(address, target)))
    return Answer::Fail("ErrorInvalidIPAddress", "the simulated world has no LAN with that router address");
  uint32_t gateway = 0;
  ParseAddress(target.gateway, gateway);
  const bool dhcp = BoolOf(in, "isDHCPEnabled");
  if (dhcp && !in.contains("dhcpSettings")) return Answer::Fail("ErrorMissingDHCPSettings");
  if (in.contains("dhcpSettings")) {
    const Json& d = in["dhcpSettings"];
    const int64_t lease = IntOf(d, "leaseMinutes");
    if (lease < 1 || lease > 525600) return Answer::Fail("ErrorInvalidLeaseMinutes");
    uint32_t first = 0, last = 0;
    if (!InSubnet(TextOf(d, "firstClientIPAddress"), gateway)) return Answer::Fail("ErrorInvalidFirstClientIPAddress");
    if (!InSubnet(TextOf(d, "lastClientIPAddress"), gateway)) return Answer::Fail("ErrorInvalidLastClientIPAddress");
    ParseAddress(TextOf(d, "firstClientIPAddress"), first);
    ParseAddress(TextOf(d, "lastClientIPAddress"), last);
    if (last < first) return Answer::Fail("ErrorInvalidLastClientIPAddress");
    const std::pair<const char*, const char*> servers[] = {{"dnsServer1", "ErrorInvalidPrimaryDNSServer"},
                                                           {"dnsServer2", "ErrorInvalidSecondaryDNSServer"},
                                                           {"dnsServer3", "ErrorInvalidTertiaryDNSServer"},
                                                           {"winsServer", "ErrorInvalidWINSServer"}};
    for (const auto& [key, error] : servers)
      if (d.contains(key) && !IsAddress(TextOf(d, key))) return Answer::Fail(error);
    std::set<std::string> macs, addresses;
    for (const Json& reservation : d["reservations"]) {
      const std::string mac = LowerCase(TextOf(reservation, "macAddress"));
      const std::string ip = TextOf(reservation, "ipAddress");
      const std::string text = TextOf(reservation, "description");
      if (!IsUnicastMac(mac)) return Answer::Fail("ErrorInvalidReservationMACAddress");
      if (!InSubnet(ip, gateway)) return Answer::Fail("ErrorInvalidReservationIPAddress");
      if (text.size() > 64) return Answer::Fail("ErrorReservationDescriptionTooLong");
      if (!IsPrintableAscii(text, 0, 64)) return Answer::Fail("ErrorReservationDescriptionInvalid");
      if (!macs.insert(mac).second || !addresses.insert(ip).second) return Answer::Fail("ErrorReservationsOverlap");
    }
    m_state.dhcpSettings = d;
  }
  m_state.hostName = hostName;
  m_state.dhcpEnabled = dhcp;
  Answer answer;
  if (target.id != m_lan.id) {
    // A new router address: the whole router restarts on the other LAN.
    answer.sideEffects = {"DeviceRestart"};
    m_pendingLan = target.id;
    BeginRestart(m_config.restart);
  } else if (m_config.lanChangeRestartsDhcp) {
    answer.sideEffects = {"DHCPRestart"};
    if (m_world) m_world->DropLeases(m_lan.id);
  }
  return answer;
}

Answer Router::SetMACAddressCloneSettings(const Json& in) {
  const bool enabled = BoolOf(in, "isMACAddressCloneEnabled");
  const bool given = in.contains("macAddress") && !in["macAddress"].is_null() && !TextOf(in, "macAddress").empty();
  if (enabled && !given) return Answer::Fail("ErrorMissingMACAddress");
  if (!enabled && given) return Answer::Fail("ErrorSuperfluousMACAddress");
  if (enabled && !IsUnicastMac(TextOf(in, "macAddress"))) return Answer::Fail("ErrorInvalidMACAddress");
  m_state.macCloneEnabled = enabled;
  m_state.macClone = enabled ? LowerCase(TextOf(in, "macAddress")) : std::string();
  Answer answer;
  answer.sideEffects = {"WANInterruption"};
  // The modem sees another MAC: the WAN type is detected anew.
  RestartWan(true);
  return answer;
}

Answer Router::SetRoutingSettings(const Json&) { return Answer(); }

Answer Router::SetWANSettings(const Json& in) {
  const std::string type = TextOf(in, "wanType");
  static const std::set<std::string> supported = {"DHCP", "PPPoE", "PPTP", "L2TP", "Static"};
  if (!supported.count(type)) return Answer::Fail("ErrorUnsupportedWANType");
  struct Block {
    const char* member;
    const char* name;
    bool wanted;
  };
  const Block blocks[] = {{"pppoeSettings", "PPPoE", type == "PPPoE"},
                          {"tpSettings", "TP", type == "PPTP" || type == "L2TP"},
                          {"telstraSettings", "Telstra", false},
                          {"staticSettings", "Static", type == "Static"},
                          {"bridgeSettings", "Bridge", false}};
  for (const Block& block : blocks) {
    if (block.wanted && !in.contains(block.member)) return Answer::Fail(std::string("ErrorMissing") + block.name + "Settings");
    if (!block.wanted && in.contains(block.member))
      return Answer::Fail(std::string("ErrorSuperfluous") + block.name + "Settings");
  }
  const auto account = [](const Json& settings, bool withServiceName) -> std::string {
    if (TextOf(settings, "username").empty() || TextOf(settings, "username").size() > 64) return "ErrorInvalidUsername";
    if (TextOf(settings, "password").empty() || TextOf(settings, "password").size() > 64) return "ErrorInvalidPassword";
    if (withServiceName && TextOf(settings, "serviceName").size() > 64) return "ErrorInvalidServiceName";
    const std::string behavior = TextOf(settings, "behavior");
    const int64_t reconnect = IntOf(settings, "reconnectAfterSeconds", 30);
    const int64_t idle = IntOf(settings, "maxIdleMinutes", 15);
    if (behavior == "KeepAlive" && (reconnect < 20 || reconnect > 180)) return "ErrorInvalidReconnectAfterSeconds";
    if (behavior == "ConnectOnDemand" && (idle < 1 || idle > 9999)) return "ErrorInvalidMaxIdleMinutes";
    return std::string();
  };
  const auto staticBlock = [](const Json& settings) -> std::string {
    if (!IsAddress(TextOf(settings, "ipAddress"))) return "ErrorInvalidIPAddress";
    const int64_t prefix = IntOf(settings, "networkPrefixLength");
    if (prefix < 8 || prefix > 30) return "ErrorInvalidNetworkPrefixLength";
    if (!IsAddress(TextOf(settings, "gateway"))) return "ErrorInvalidGateway";
    if (!IsAddress(TextOf(settings, "dnsServer1"))) return "ErrorInvalidPrimaryDNSServer";
    if (settings.contains("dnsServer2") && !IsAddress(TextOf(settings, "dnsServer2"))) return "ErrorInvalidSecondaryDNSServer";
    if (settings.contains("dnsServer3") && !IsAddress(TextOf(settings, "dnsServer3"))) return "ErrorInvalidTertiaryDNSServer";
    if (TextOf(settings, "domainName").size() > 64) return "ErrorInvalidDomainName";
    return std::string();
  };
  std::string error;
  if (type == "PPPoE") error = account(in["pppoeSettings"], true);
  if (type == "PPTP" || type == "L2TP") {
    const Json& tp = in["tpSettings"];
    if (!IsAddress(TextOf(tp, "server"))) error = "ErrorInvalidServer";
    else error = account(tp, false);
    if (error.empty() && BoolOf(tp, "useStaticSettings")) {
      if (!tp.contains("staticSettings")) error = "ErrorMissingStaticSettings";
      else error = staticBlock(tp["staticSettings"]);
    }
  }
  if (type == "Static") error = staticBlock(in["staticSettings"]);
  const int64_t mtu = IntOf(in, "mtu");
  if (error.empty() && mtu != 0 && (mtu < 576 || mtu > 1500)) error = "ErrorInvalidMTU";
  if (!error.empty()) return Answer::Fail(error);
  m_state.wanSettings = in;
  Answer answer;
  answer.sideEffects = {"WANInterruption"};
  RestartWan(false);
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

// ---- wirelessap

Json Router::RadioInfo(const RouterRadio& radio) const {
  Json info = Json::object();
  info["radioID"] = radio.id;
  info["physicalRadioID"] = radio.physicalId;
  info["bssid"] = radio.bssid;
  info["band"] = radio.band == 0 ? "2.4GHz" : "5GHz";
  info["supportedModes"] = RadioModes(radio.band);
  info["supportedChannels"] = RadioChannels(radio.band);
  info["supportedWideChannels"] = radio.band == 0 ? Json::array({3, 4, 5, 6, 7, 8, 9}) : Json::array({38, 46, 151, 159});
  info["supportedSecurityTypes"] = RadioSecurities(radio.band);
  info["maxRADIUSSharedKeyLength"] = 64;
  info["settings"] = radio.settings;
  return info;
}

Answer Router::GetAdvancedRadioInfo(const Json&) {
  Answer answer;
  Json radios = Json::array();
  for (const RouterRadio& radio : m_state.radios) {
    Json entry = Json::object();
    entry["radioID"] = radio.id;
    entry["supportedRatesMbps"] = radio.band == 0 ? Json::array({1, 2, 6, 9, 11, 12, 18, 24, 36, 48, 54})
                                                  : Json::array({6, 9, 12, 18, 24, 36, 48, 54});
    entry["supportedNRatesMbps"] = Json::array({"Auto"});
    entry["settings"] = Json::object();
    radios.push_back(entry);
  }
  answer.output["radios"] = radios;
  return answer;
}

Answer Router::GetRadioInfo(const Json&) {
  Answer answer;
  Json radios = Json::array();
  for (const RouterRadio& radio : m_state.radios) radios.push_back(RadioInfo(radio));
  answer.output["radios"] = radios;
  return answer;
}

Answer Router::GetWPSServerSessionStatus(const Json&) {
  Answer answer;
  answer.output["isWPSSessionInProgress"] = false;
  answer.output["serverPIN"] = "12345670";
  return answer;
}

Answer Router::GetWPSServerSettings(const Json&) {
  Answer answer;
  answer.output["enabled"] = m_state.wpsEnabled;
  return answer;
}

Answer Router::SetAdvancedRadioSettings(const Json& in) {
  for (const Json& entry : in["radios"])
    if (std::none_of(m_state.radios.begin(), m_state.radios.end(),
                     [&](const RouterRadio& radio) { return radio.id == TextOf(entry, "radioID"); }))
      return Answer::Fail("ErrorUnknownRadio");
  return Answer();
}

Answer Router::SetRadioSettings(const Json& in) {
  std::vector<std::pair<size_t, Json>> changes;
  for (const Json& entry : in["radios"]) {
    const std::string id = TextOf(entry, "radioID");
    auto radio = std::find_if(m_state.radios.begin(), m_state.radios.end(),
                              [&](const RouterRadio& each) { return each.id == id; });
    if (radio == m_state.radios.end()) return Answer::Fail("ErrorUnknownRadio", "no radio has that ID");
    Json settings = entry["settings"];
    const std::string security = TextOf(settings, "security");
    if (!Contains(RadioModes(radio->band), settings["mode"])) return Answer::Fail("ErrorUnsupportedMode");
    if (!Contains(RadioSecurities(radio->band), settings["security"])) return Answer::Fail("ErrorUnsupportedSecurity");
    if (!IsPrintableAscii(TextOf(settings, "ssid"), 1, 32))
      return Answer::Fail("ErrorInvalidSSID", "the name must have 1 to 32 printable ASCII characters");
    if (!Contains(RadioChannels(radio->band), settings["channel"])) return Answer::Fail("ErrorUnsupportedChannel");
    const std::string width = TextOf(settings, "channelWidth");
    if (width == "Wide80" || (radio->band == 0 && width == "Wide")) return Answer::Fail("ErrorUnsupportedChannelWidth");
    // Only the block of the chosen security is kept.
    if (security == "WEP") {
      if (!settings.contains("wepSettings")) return Answer::Fail("ErrorMissingWEPSettings");
      const Json& wep = settings["wepSettings"];
      const int64_t tx = IntOf(wep, "txKey");
      if (tx < 1 || tx > 4) return Answer::Fail("ErrorInvalidTXKey");
      const std::string encryption = TextOf(wep, "encryption");
      for (int k = 1; k <= 4; ++k) {
        const std::string key = TextOf(wep, ("key" + std::to_string(k)).c_str());
        if ((k == tx || !key.empty()) && !IsWepKey(key, encryption)) return Answer::Fail("ErrorInvalidKey");
      }
    } else {
      settings.erase("wepSettings");
    }
    if (security.find("Personal") != std::string::npos) {
      if (!settings.contains("wpaPersonalSettings")) return Answer::Fail("ErrorMissingWPAPersonalSettings");
      if (!IsPassphrase(TextOf(settings["wpaPersonalSettings"], "passphrase")))
        return Answer::Fail("ErrorInvalidPassphrase", "a passphrase has 8 to 63 printable ASCII characters");
    } else {
      settings.erase("wpaPersonalSettings");
    }
    if (security.find("Enterprise") != std::string::npos) {
      if (!settings.contains("wpaEnterpriseSettings")) return Answer::Fail("ErrorMissingWPAEnterpriseSettings");
      const Json& enterprise = settings["wpaEnterpriseSettings"];
      if (!IsAddress(TextOf(enterprise, "radiusServer"))) return Answer::Fail("ErrorInvalidRADIUSServer");
      const int64_t port = IntOf(enterprise, "radiusPort");
      if (port < 1 || port > 65535) return Answer::Fail("ErrorInvalidRADIUSPort");
      if (TextOf(enterprise, "sharedKey").empty() || TextOf(enterprise, "sharedKey").size() > 64)
        return Answer::Fail("ErrorInvalidSharedKey");
    } else {
      settings.erase("wpaEnterpriseSettings");
    }
    changes.emplace_back(static_cast<size_t>(radio - m_state.radios.begin()), settings);
  }
  for (auto& [index, settings] : changes) m_state.radios[index].settings = settings;
  Answer answer;
  answer.sideEffects = {"WirelessInterruption"};
  InterruptWifi();
  if (m_config.radioChangeRestartsDhcp) {
    answer.sideEffects.push_back("DHCPRestart");
    if (m_world) m_world->DropLeases(m_lan.id);
  }
  return answer;
}

Answer Router::SetWPSServerSettings(const Json& in) {
  m_state.wpsEnabled = BoolOf(in, "enabled");
  return Answer();
}

Answer Router::StartWPSServerSession(const Json& in) {
  if (!m_state.wpsEnabled) return Answer::Fail("ErrorWPSServerNotEnabled");
  const std::string pin = TextOf(in, "clientPIN");
  if (in.contains("clientPIN") && (pin.size() != 8 || !std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; })))
    return Answer::Fail("ErrorInvalidClientPIN");
  return Answer();
}

Answer Router::StopWPSServerSession(const Json&) { return Answer::Fail("ErrorWPSSessionNotInProgress"); }

}  // namespace sim::router
