/*
 * Supplies a RouterConfig with its values from two outside sources and holds the fixed data a
 * router starts from. One loader takes the default admin password out of a property list, the
 * other lays a JSON object of settings over a configuration the caller already has. Both report
 * failure by returning false with a reason in error, and both leave the caller's configuration as
 * it was in that case. The two loaders write different fields: the JSON table has no key for
 * defaultAdminPassword, so a JSON text that names it is refused as unknown.
 */
#include "sim/router/RouterConfig.h"

#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "sim/world/PlistValues.h"
#include "sim/world/SimRoot.h"

namespace sim::router {

// Appends the last five characters of the serial number, so "AB1234567" gives "Tovel34567". A
// serial of five characters or fewer is used whole, which also keeps the substr start from
// wrapping below zero; an empty one gives just "Tovel".
std::string FactorySsid(const std::string& serialNumber) {
  return "Tovel" + (serialNumber.size() > 5 ? serialNumber.substr(serialNumber.size() - 5) : serialNumber);
}

// Offsets are minutes east of UTC in standard time, so India's 5:30 is 330. The ids carry the
// opposite sign, as POSIX zone names do: "PST8PDT" goes with -480. An offset alone does not
// identify an entry, since -300 stands for both "EST5" and "EST5EDT"; the id does.
const std::vector<RouterTimeZone>& BuiltInTimeZones() {
  // Several zones share an offset, with and without daylight saving.
  static const std::vector<RouterTimeZone> zones = {
      {"HST10", -600, false, "(GMT-10:00) Hawaii"},
      {"AKST9AKDT", -540, true, "(GMT-09:00) Alaska"},
      {"PST8PDT", -480, true, "(GMT-08:00) Pacific Time (USA & Canada)"},
      {"MST7", -420, false, "(GMT-07:00) Arizona"},
      {"MST7MDT", -420, true, "(GMT-07:00) Mountain Time (USA & Canada)"},
      {"CST6", -360, false, "(GMT-06:00) Saskatchewan"},
      {"CST6CDT", -360, true, "(GMT-06:00) Central Time (USA & Canada)"},
      {"EST5", -300, false, "(GMT-05:00) Bogota, Lima"},
      {"EST5EDT", -300, true, "(GMT-05:00) Eastern Time (USA & Canada)"},
      {"AST4ADT", -240, true, "(GMT-04:00) Atlantic Time (Canada)"},
      {"GMT0", 0, false, "(GMT) Coordinated Universal Time"},
      {"GMT0BST", 0, true, "(GMT) London, Dublin, Lisbon"},
      {"WAT-1", 60, false, "(GMT+01:00) West Central Africa"},
      {"CET-1CEST", 60, true, "(GMT+01:00) Berlin, Paris, Rome"},
      {"SAST-2", 120, false, "(GMT+02:00) Johannesburg"},
      {"EET-2EEST", 120, true, "(GMT+02:00) Athens, Helsinki"},
      {"IST-5:30", 330, false, "(GMT+05:30) India"},
      {"CST-8", 480, false, "(GMT+08:00) Beijing, Singapore"},
      {"JST-9", 540, false, "(GMT+09:00) Tokyo, Seoul"},
      {"AEST-10", 600, false, "(GMT+10:00) Brisbane"},
      {"AEST-10AEDT", 600, true, "(GMT+10:00) Sydney, Melbourne"},
  };
  // The table is static, so the returned reference stays valid for callers that keep it.
  return zones;
}

bool LoadRouterDefaults(const std::string& defaultsPlist, RouterConfig& config, std::string& error) {
  std::string xml;
  if (!ReadWholeFile(defaultsPlist, xml)) {
    error = "cannot read " + defaultsPlist;
    return false;
  }
  cf::Owned<cf::CFPropertyListRef> plist = FromXml(xml, error);
  // The null test must come first, because CFGetTypeID may not be given a null reference. The
  // dictionary test is what makes the cast further down valid.
  if (!plist || cf::CFGetTypeID(plist.Get()) != cf::CFDictionaryGetTypeID()) {
    // The right-hand side is built before the assignment, so the parser's own reason in error can
    // still be appended to the new message.
    error = defaultsPlist + " is no property-list dictionary" + (error.empty() ? "" : ": " + error);
    return false;
  }
  std::optional<std::string> password =
      StringOf(static_cast<cf::CFDictionaryRef>(plist.Get()), "RouterDefaultAdminPassword");
  // A missing entry and an empty one are refused alike, so success means a non-empty default
  // password.
  if (!password || password->empty()) {
    error = defaultsPlist + " has no RouterDefaultAdminPassword";
    return false;
  }
  config.defaultAdminPassword = *password;
  return true;
}

// Keys left out keep the value config came in with, so "{}" succeeds and changes nothing. Only the
// key names and the kinds of the values are checked here, apart from the fixed names accepted for
// "isp" and "firmwareFailure".
bool ReadRouterConfigJson(const std::string& text, RouterConfig& config, std::string& error) {
  using nlohmann::json;
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // either, so the one test below covers both cases.
  json root = json::parse(text, nullptr, false);
  if (!root.is_object()) {
    error = "the router configuration is no JSON object";
    return false;
  }
  // The setters write into this copy, so a bad key met after several good ones leaves config
  // untouched.
  RouterConfig c = config;
  using Setter = std::function<bool(const json&)>;
  // Each of these helpers turns a field into a setter that checks the JSON kind, assigns and
  // returns true, or returns false without writing. They hold references into c, so c must outlive
  // the table and stay in place while it is used.
  const auto text_ = [](std::string& field) {
    return Setter([&field](const json& v) { return v.is_string() ? (field = v.get<std::string>(), true) : false; });
  };
  const auto flag = [](bool& field) {
    return Setter([&field](const json& v) { return v.is_boolean() ? (field = v.get<bool>(), true) : false; });
  };
  const auto number = [](auto& field) {
    return Setter([&field](const json& v) {
      // Fractions and quoted numbers are refused: 1500 passes, 1500.0 and "1500" do not.
      if (!v.is_number_integer()) return false;
      // The target type is taken from the field, so one helper serves integer fields of different
      // widths.
      field = v.get<std::remove_reference_t<decltype(field)>>();
      return true;
    });
  };
  const auto restart = [](RestartTimes& field) {
    return Setter([&field](const json& v) {
      // The object test guards value(), which throws on other kinds. An absent member becomes null
      // and fails the integer test, so both times must be given together, and neither is written
      // until both have passed.
      if (!v.is_object() || !v.value("downMs", json()).is_number_integer() ||
          !v.value("notReadyMs", json()).is_number_integer())
        return false;
      field.downMs = v["downMs"].get<int64_t>();
      field.notReadyMs = v["notReadyMs"].get<int64_t>();
      return true;
    });
  };
  const std::map<std::string, Setter> setters = {
      {"protocolHost", text_(c.protocolHost)},
      {"adminUser", text_(c.adminUser)},
      {"keepAlive", flag(c.keepAlive)},
      {"manufacturer", text_(c.manufacturer)},
      {"modelNumber", text_(c.modelNumber)},
      {"hardwareVersion", text_(c.hardwareVersion)},
      {"description", text_(c.description)},
      {"serialNumber", text_(c.serialNumber)},
      {"firmwareVersion", text_(c.firmwareVersion)},
      {"firmwareDate", number(c.firmwareDate)},
      {"uiSettingsService", flag(c.uiSettingsService)},
      {"deviceId", text_(c.deviceId)},
      {"adminPassword", text_(c.adminPassword)},
      {"adminPasswordIsDefault",
       [&c](const json& v) { return v.is_boolean() ? (c.adminPasswordIsDefault = v.get<bool>(), true) : false; }},
      {"ssid", text_(c.ssid)},
      {"security", text_(c.security)},
      {"passphrase", text_(c.passphrase)},
      {"guestEnabled", flag(c.guestEnabled)},
      {"ownDeviceEntry", flag(c.ownDeviceEntry)},
      {"ownedNetworkId", text_(c.ownedNetworkId)},
      {"remoteEnabled", flag(c.remoteEnabled)},
      {"updatePolicy", text_(c.updatePolicy)},
      {"updateStartMinute", number(c.updateStartMinute)},
      {"updateDurationMinutes", number(c.updateDurationMinutes)},
      {"timeZoneId", text_(c.timeZoneId)},
      {"autoAdjustForDst", flag(c.autoAdjustForDst)},
      {"restart", restart(c.restart)},
      {"lanRestart", restart(c.lanRestart)},
      {"signalDb", number(c.signalDb)},
      {"wifiInterruptionMs", number(c.wifiInterruptionMs)},
      {"lanChangeRestartsDhcp", flag(c.lanChangeRestartsDhcp)},
      {"radioChangeRestartsDhcp", flag(c.radioChangeRestartsDhcp)},
      {"serialAfterRestart", text_(c.serialAfterRestart)},
      {"wanCable", flag(c.wanCable)},
      {"isp",
       [&c](const json& v) {
         static const std::map<std::string, Isp> names = {
             {"DHCP", Isp::Dhcp}, {"PPPoE", Isp::Pppoe}, {"Indeterminate", Isp::Indeterminate}, {"Limited", Isp::Limited}};
         // The spelling must match exactly, including case: "PPPoE" is accepted, "pppoe" is not.
         // The lookup before at() keeps an unknown name from throwing.
         if (!v.is_string() || !names.count(v.get<std::string>())) return false;
         c.isp = names.at(v.get<std::string>());
         return true;
       }},
      {"wanDetectMs", number(c.wanDetectMs)},
      {"wanConnectMs", number(c.wanConnectMs)},
      {"ispUsername", text_(c.ispUsername)},
      {"ispPassword", text_(c.ispPassword)},
      {"wanType", text_(c.wanType)},
      {"pppoeServiceName", text_(c.pppoeServiceName)},
      {"pppoeUsername", text_(c.pppoeUsername)},
      {"pppoePassword", text_(c.pppoePassword)},
      {"mtu", number(c.mtu)},
      {"wanAddress", text_(c.wanAddress)},
      {"wanGateway", text_(c.wanGateway)},
      {"wanDns", text_(c.wanDns)},
      {"wanMac", text_(c.wanMac)},
      {"subnetChangeLan", text_(c.subnetChangeLan)},
      {"availableFirmware", text_(c.availableFirmware)},
      {"firmwareCheckMs", number(c.firmwareCheckMs)},
      {"firmwareDownloadMs", number(c.firmwareDownloadMs)},
      {"firmwareInstallMs", number(c.firmwareInstallMs)},
      {"firmwareRebootNoticeMs", number(c.firmwareRebootNoticeMs)},
      {"firmwareFailure",
       [&c](const json& v) {
         static const std::map<std::string, FirmwareFailure> names = {{"None", FirmwareFailure::None},
                                                                      {"Check", FirmwareFailure::Check},
                                                                      {"Download", FirmwareFailure::Download},
                                                                      {"Install", FirmwareFailure::Install},
                                                                      {"Stuck", FirmwareFailure::Stuck}};
         if (!v.is_string() || !names.count(v.get<std::string>())) return false;
         c.firmwareFailure = names.at(v.get<std::string>());
         return true;
       }},
  };
  // Items come in key order, not in the order of the text, so with several bad settings the
  // alphabetically first is the one reported.
  for (const auto& [key, value] : root.items()) {
    auto setter = setters.find(key);
    if (setter == setters.end()) {
      error = "unknown router setting \"" + key + "\"";
      return false;
    }
    if (!setter->second(value)) {
      error = "the router setting \"" + key + "\" has a value of the wrong kind";
      return false;
    }
  }
  // Reached only when every key was accepted; the setters, which still refer to c, are not called
  // after this move.
  config = std::move(c);
  return true;
}

}  // namespace sim::router
