// The methods of the wireless access-point module of the simulated router:
// the radios, their advanced settings and WPS.
#include <algorithm>
#include <set>

#include "port/clock/Clock.h"
#include "sim/router/RouterInternal.h"

namespace sim::router {

using Answer = Router::Answer;

// Builds the entry of one radio for GetRadioInfo. The modes, channels and security types come from
// the same helpers that SetRadioSettings checks against, so what is offered there is what is
// accepted.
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

// Reports no session whatever happened before, which agrees with StopWPSServerSession, where
// stopping fails for want of one.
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

// Checks the radio IDs and stores nothing. One unknown ID fails the whole request, while an empty
// list passes.
Answer Router::SetAdvancedRadioSettings(const Json& in) {
  for (const Json& entry : in["radios"])
    if (std::none_of(m_state.radios.begin(), m_state.radios.end(),
                     [&](const RouterRadio& radio) { return radio.id == TextOf(entry, "radioID"); }))
      return Answer::Fail("ErrorUnknownRadio");
  return Answer();
}

// Works in two passes: the first checks every entry and collects the new settings, the second
// writes them. An error in the second radio's entry thus leaves the first radio unchanged too.
Answer Router::SetRadioSettings(const Json& in) {
  std::vector<std::pair<size_t, Json>> changes;
  for (const Json& entry : in["radios"]) {
    const std::string id = TextOf(entry, "radioID");
    auto radio = std::find_if(m_state.radios.begin(), m_state.radios.end(),
                              [&](const RouterRadio& each) { return each.id == id; });
    if (radio == m_state.radios.end()) return Answer::Fail("ErrorUnknownRadio", "no radio has that ID");
    // A copy, because blocks are erased from it below; neither the request nor the radio's present
    // settings may change during the checks.
    Json settings = entry["settings"];
    const std::string security = TextOf(settings, "security");
    if (!Contains(RadioModes(radio->band), settings["mode"])) return Answer::Fail("ErrorUnsupportedMode");
    if (!Contains(RadioSecurities(radio->band), settings["security"])) return Answer::Fail("ErrorUnsupportedSecurity");
    if (!IsPrintableAscii(TextOf(settings, "ssid"), 1, 32))
      return Answer::Fail("ErrorInvalidSSID", "the name must have 1 to 32 printable ASCII characters");
    if (!Contains(RadioChannels(radio->band), settings["channel"])) return Answer::Fail("ErrorUnsupportedChannel");
    const std::string width = TextOf(settings, "channelWidth");
    // "Wide80" is refused on both bands and "Wide" on 2.4 GHz as well, so "Wide" passes on 5 GHz
    // alone.
    if (width == "Wide80" || (radio->band == 0 && width == "Wide")) return Answer::Fail("ErrorUnsupportedChannelWidth");
    // Only the block of the chosen security is kept.
    if (security == "WEP") {
      if (!settings.contains("wepSettings")) return Answer::Fail("ErrorMissingWEPSettings");
      const Json& wep = settings["wepSettings"];
      const int64_t tx = IntOf(wep, "txKey");
      if (tx < 1 || tx > 4) return Answer::Fail("ErrorInvalidTXKey");
      const std::string encryption = TextOf(wep, "encryption");
      // The key chosen by txKey must be valid, and the other slots may be empty but not malformed.
      // With txKey 2, an empty key1 passes and an empty key2 fails.
      for (int k = 1; k <= 4; ++k) {
        const std::string key = TextOf(wep, ("key" + std::to_string(k)).c_str());
        if ((k == tx || !key.empty()) && !IsWepKey(key, encryption)) return Answer::Fail("ErrorInvalidKey");
      }
    } else {
      // Drops a block left over from another security type, so that stale keys are not stored.
      // Erasing an absent block does nothing.
      settings.erase("wepSettings");
    }
    // Matches on part of the name, so each security type with "Personal" in it needs a passphrase,
    // without a list of types to maintain here.
    if (security.find("Personal") != std::string::npos) {
      if (!settings.contains("wpaPersonalSettings")) return Answer::Fail("ErrorMissingWPAPersonalSettings");
      if (!IsPassphrase(TextOf(settings["wpaPersonalSettings"], "passphrase")))
        return Answer::Fail("ErrorInvalidPassphrase", "a passphrase has 8 to 63 printable ASCII characters");
    } else {
      settings.erase("wpaPersonalSettings");
    }
    // Tested apart from "Personal", not as an else branch: a type with neither word loses both WPA
    // blocks.
    if (security.find("Enterprise") != std::string::npos) {
      if (!settings.contains("wpaEnterpriseSettings")) return Answer::Fail("ErrorMissingWPAEnterpriseSettings");
      const Json& enterprise = settings["wpaEnterpriseSettings"];
      if (!IsAddress(TextOf(enterprise, "radiusServer"))) return Answer::Fail("ErrorInvalidRADIUSServer");
      const int64_t port = IntOf(enterprise, "radiusPort");
      if (port < 1 || port > 65535) return Answer::Fail("ErrorInvalidRADIUSPort");
      // The limit of 64 is the one RadioInfo reports as maxRADIUSSharedKeyLength; keep the two
      // equal.
      if (TextOf(enterprise, "sharedKey").empty() || TextOf(enterprise, "sharedKey").size() > 64)
        return Answer::Fail("ErrorInvalidSharedKey");
    } else {
      settings.erase("wpaEnterpriseSettings");
    }
    // Remembers the radio by its position in m_state.radios, which the second pass uses to find it
    // again.
    changes.emplace_back(static_cast<size_t>(radio - m_state.radios.begin()), settings);
  }
  // Each write replaces the radio's settings entirely, so members missing from the request are
  // lost. If one radio is listed twice, the later entry wins.
  for (auto& [index, settings] : changes) m_state.radios[index].settings = settings;
  Answer answer;
  answer.sideEffects = {"WirelessInterruption"};
  // Comes after the new settings are in place, and happens once per request, however many radios
  // changed.
  InterruptWifi();
  // Depends on the configuration, not on what changed. The side effect is reported even without a
  // world, where there are no leases to drop.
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

// A disabled server is reported before a bad PIN. The PIN is optional, but once the member is
// present it must be exactly eight digits: "01234567" passes, while "1234567" and an empty text
// fail.
Answer Router::StartWPSServerSession(const Json& in) {
  if (!m_state.wpsEnabled) return Answer::Fail("ErrorWPSServerNotEnabled");
  const std::string pin = TextOf(in, "clientPIN");
  if (in.contains("clientPIN") && (pin.size() != 8 || !std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; })))
    return Answer::Fail("ErrorInvalidClientPIN");
  return Answer();
}

Answer Router::StopWPSServerSession(const Json&) { return Answer::Fail("ErrorWPSSessionNotInProgress"); }

}  // namespace sim::router
