/*
 * Runs the simulated router as a state machine on a monotonic clock. Timed changes such as
 * restarts, WAN connection and firmware steps wait in m_events, and AdvanceLocked runs the due
 * ones before a request or a view reads the state. Handle takes a request through availability,
 * address, faults, credentials and schema to its handler, and records how it ended. A generation
 * counter per activity makes events scheduled for a superseded run do nothing. Start must succeed
 * first, since it fills m_state; the recursive mutex guards everything shared.
 */
#include "sim/router/Router.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

#include "port/clock/Clock.h"
#include "sim/router/RouterInternal.h"

#ifndef TCS_SIM_PROTOCOL_HOST
#error "TCS_SIM_PROTOCOL_HOST names the protocol host of the build"
#endif

namespace sim::router {
namespace {

// InitialState puts this back on each call, for a factory reset and for a configured start alike.
constexpr const char* kFactoryGuestPassword = "BeMyGuest";

// A text shorter than the prefix compares unequal, so it needs no length test.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The air's description of a radio's security (sim/world/Air.h).
std::string AirSecurity(const std::string& security) {
  if (security == "WEP") return "wep";
  if (security == "WPA-Personal") return "wpa";
  if (security == "WPA2-Personal") return "wpa2";
  if (security == "WPA-Mixed-Personal") return "wpa+wpa2";
  if (security == "WPA-Enterprise") return "wpa-enterprise";
  if (security == "WPA2-Enterprise") return "wpa2-enterprise";
  if (security == "WPA-Mixed-Enterprise") return "wpa+wpa2-enterprise";
  // "None" ends here, and so does any name not listed above.
  return "open";
}

// The PHY letters of a radio mode ("802.11bgn" -> "bgn"); 802.11ac counts as a and n.
std::string PhyLetters(const std::string& mode) {
  std::string letters = StartsWith(mode, "802.11") ? mode.substr(6) : std::string();
  if (letters == "ac" || letters == "anac") return "an";
  return letters;
}

// Order and length count as well as content. A field left out of the key would never cause a new
// publication by itself, so new WorldBss fields that matter to the air belong in it.
bool SameAir(const std::vector<WorldBss>& a, const std::vector<WorldBss>& b) {
  const auto key = [](const WorldBss& bss) {
    return std::tie(bss.bssid, bss.ssid, bss.hidden, bss.channel, bss.rssi, bss.security, bss.key, bss.phyModes,
                    bss.lan, bss.up);
  };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](const WorldBss& x, const WorldBss& y) { return key(x) == key(y); });
}

}  // namespace

// lan is copied into m_homeLan before it is moved into m_lan; members initialise in declaration
// order, so m_homeLan has to stay declared ahead of m_lan. The object holds no usable state until
// Start.
Router::Router(RouterConfig config, RouterLan lan, RouterWorld* world, RouterPort* port)
    : m_catalogue(Catalogue::Omra()),
      m_config(std::move(config)),
      m_homeLan(lan),
      m_lan(std::move(lan)),
      m_world(world),
      m_port(port) {
  if (m_config.protocolHost.empty()) m_config.protocolHost = TCS_SIM_PROTOCOL_HOST;
  if (m_config.timeZones.empty()) m_config.timeZones = BuiltInTimeZones();
}

Router::~Router() = default;

// Every check comes before the first change, so a refused configuration leaves the state as it was
// and only sets error.
bool Router::Start(std::string& error) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  const RouterConfig& c = m_config;
  if (c.defaultAdminPassword.empty()) {
    error = "no factory administrator password: the setting RouterDefaultAdminPassword is missing";
    return false;
  }
  if (!IsPrintableAscii(c.defaultAdminPassword, 1, 63)) {
    error = "the factory administrator password is not 1 to 63 printable ASCII characters";
    return false;
  }
  // The allowed names come from the catalogue's enum -79. If the catalogue lacks that enum, every
  // security is refused.
  const std::vector<std::string>* securities = m_catalogue.Enum(-79);
  if (!securities || std::find(securities->begin(), securities->end(), c.security) == securities->end()) {
    error = "unknown radio security \"" + c.security + "\"";
    return false;
  }
  if (std::none_of(c.timeZones.begin(), c.timeZones.end(),
                   [&](const RouterTimeZone& zone) { return zone.id == c.timeZoneId; })) {
    error = "the time zone \"" + c.timeZoneId + "\" is not in the list";
    return false;
  }
  if (m_lan.gateway.empty() || m_lan.mac.empty()) {
    error = "the LAN has no gateway address or MAC";
    return false;
  }
  // m_now must never run backwards, since deadlines are compared with it.
  m_now = std::max(m_now, host::MonotonicMilliseconds());
  // These values are set here and not in InitialState, so a factory reset keeps them. The serial
  // number must come first because the factory SSID is made from it.
  m_state.serialNumber = c.serialNumber;
  m_state.firmwareVersion = c.firmwareVersion;
  m_state.firmwareDate = c.firmwareDate;
  m_state.wanCable = c.wanCable;
  InitialState(false);
  PublishAir();
  return true;
}

// With factory true the settings come from a default RouterConfig, while the default password, the
// clients and the device's own entry still come from m_config. The caller publishes the air
// afterwards.
void Router::InitialState(bool factory) {
  const RouterConfig defaults;
  const RouterConfig& from = factory ? defaults : m_config;
  RouterState& s = m_state;
  s.adminPassword = from.adminPassword.empty() ? m_config.defaultAdminPassword : from.adminPassword;
  // An explicit setting wins; without one the password counts as the default exactly when none was
  // configured.
  s.adminPasswordIsDefault = from.adminPasswordIsDefault.value_or(from.adminPassword.empty());
  s.unsecuredWifiWarning = true;
  const std::string factorySsid = FactorySsid(s.serialNumber);
  const std::string ssid = from.ssid.empty() ? factorySsid : from.ssid;
  s.radios.clear();
  for (int band = 0; band < 2; ++band) {
    RouterRadio radio;
    radio.band = band;
    radio.id = band == 0 ? "RADIO_2.4GHz" : "RADIO_5GHz";
    radio.physicalId = band == 0 ? "wl0" : "wl1";
    // Each interface has its own offset from the LAN MAC. With a last byte of 10, the radios are
    // 11 and 12, AirNow gives the guest networks 13 and 14, and WanMac falls back to 15.
    radio.bssid = MacPlus(m_lan.mac, 1 + band);
    radio.settings = RadioSettings(band, ssid, from.security, from.passphrase);
    s.radios.push_back(radio);
  }
  s.guest = RouterGuest();
  s.guest.enabled = from.guestEnabled;
  s.guest.ssid = factorySsid + "-guest";
  s.guest.password = kFactoryGuestPassword;
  s.hostName = factorySsid;
  s.dhcpEnabled = true;
  s.dhcpSettings = Json::object();
  // One day.
  s.dhcpSettings["leaseMinutes"] = 1440;
  s.dhcpSettings["firstClientIPAddress"] = m_lan.poolFirst;
  s.dhcpSettings["lastClientIPAddress"] = m_lan.poolLast;
  s.dhcpSettings["reservations"] = Json::array();
  s.macCloneEnabled = false;
  s.macClone.clear();
  s.wanSettings = Json::object();
  s.wanSettings["wanType"] = from.wanType;
  if (from.wanType == "PPPoE") {
    Json pppoe = Json::object();
    pppoe["username"] = from.pppoeUsername;
    pppoe["password"] = from.pppoePassword;
    pppoe["serviceName"] = from.pppoeServiceName;
    pppoe["behavior"] = "KeepAlive";
    pppoe["reconnectAfterSeconds"] = 30;
    s.wanSettings["pppoeSettings"] = pppoe;
  }
  s.wanSettings["mtu"] = from.mtu;
  s.timeZoneId = from.timeZoneId;
  s.autoAdjustForDst = from.autoAdjustForDst;
  s.locale = "en-US";
  s.updatePolicy = from.updatePolicy;
  s.updateStartMinute = from.updateStartMinute;
  s.updateDurationMinutes = from.updateDurationMinutes;
  s.remoteEnabled = from.remoteEnabled;
  s.ownedNetworkId = from.ownedNetworkId;
  s.wpsEnabled = false;
  // Raised before the device list is rebuilt, so that every entry carries the new revision as its
  // lastChange. It is never set back, even by a reset.
  ++s.revision;
  s.devices.clear();
  if (m_config.ownDeviceEntry) {
    RouterDevice own;
    own.id = LowerCase(m_config.deviceId);
    own.mac = m_lan.mac;
    own.address = m_lan.gateway;
    own.own = true;
    own.lastChange = s.revision;
    s.devices.push_back(own);
  }
  for (const RouterClient& client : m_config.clients) {
    RouterDevice device;
    device.id = LowerCase(client.deviceId);
    device.mac = client.mac;
    device.name = client.name;
    device.address = client.address;
    device.lastChange = s.revision;
    s.devices.push_back(device);
  }
  s.pendingOperation.clear();
  s.updateAvailable = false;
  s.lastFailure.clear();
  // Firmware steps still waiting from before the reset see another generation and do nothing.
  ++m_firmwareGeneration;
  m_updateAfterCheck = false;
  m_installingVersion.clear();
  // Comes last because the WAN view is computed from the wanSettings filled in above.
  RestartWan(true);
}

// The security decides which key section exists: WEP, Personal or Enterprise, and none for "None".
// The one passphrase argument serves as WEP key, WPA passphrase or RADIUS shared key.
Json Router::RadioSettings(int band, const std::string& ssid, const std::string& security,
                           const std::string& passphrase) const {
  Json settings = Json::object();
  settings["isEnabled"] = true;
  settings["mode"] = band == 0 ? "802.11bgn" : "802.11an";
  settings["ssid"] = ssid;
  settings["broadcastSSID"] = true;
  settings["channelWidth"] = "Auto";
  settings["channel"] = 0;
  settings["security"] = security;
  if (security == "WEP") {
    Json wep = Json::object();
    // The key's length picks the strength: 26 hex digits are WEP-128, anything else is labelled
    // WEP-64.
    wep["encryption"] = passphrase.size() == 26 ? "WEP-128" : "WEP-64";
    wep["key1"] = passphrase;
    wep["key2"] = "";
    wep["key3"] = "";
    wep["key4"] = "";
    wep["txKey"] = 1;
    settings["wepSettings"] = wep;
  } else if (security.find("Personal") != std::string::npos) {
    settings["wpaPersonalSettings"] = Json{{"passphrase", passphrase}};
  } else if (security.find("Enterprise") != std::string::npos) {
    settings["wpaEnterpriseSettings"] = Json{{"radiusServer", "127.254.0.2"}, {"radiusPort", 1812}, {"sharedKey", passphrase}};
  }
  return settings;
}

// ---- time

void Router::Advance() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
}

// Brings the state up to the present. The caller holds the mutex.
void Router::AdvanceLocked() {
  const int64_t now = host::MonotonicMilliseconds();
  while (!m_events.empty() && m_events.begin()->first <= now) {
    // The event leaves the map before it runs, so its action may schedule others. One that is
    // already due runs in this same loop.
    auto node = m_events.extract(m_events.begin());
    // During the action m_now is the event's due time, not the later real time. If an event due at
    // 5000 runs at 9000 and schedules another 1000 ms on, that one falls at 6000 and still runs
    // now.
    m_now = std::max(m_now, node.key());
    node.mapped()();
  }
  m_now = std::max(m_now, now);
}

// Does not advance, so the time returned may already have passed. INT64_MAX means nothing is
// waiting.
int64_t Router::NextEvent() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_events.empty() ? INT64_MAX : m_events.begin()->first;
}

// Schedule calls the listener with the mutex held, so it should be short and must not wait for
// another thread that needs the router.
void Router::SetScheduleListener(std::function<void()> listener) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_scheduleListener = std::move(listener);
}

void Router::Schedule(int64_t at, std::function<void()> action) {
  auto inserted = m_events.emplace(at, std::move(action));
  // Only a new earliest event needs a wake-up. An event at the same time as the first goes in
  // behind it and does not notify.
  if (m_scheduleListener && inserted == m_events.begin()) m_scheduleListener();
}

double Router::WallAt(int64_t monotonic) const {
  return host::Now() - static_cast<double>(host::MonotonicMilliseconds() - monotonic) / 1000.0;
}

Availability Router::AvailabilityAt(int64_t now) const {
  // The limits are exclusive: at m_downUntil itself the router is already NotReady, which is what
  // ComeBack finds when its event runs.
  if (now < m_downUntil) return Availability::Down;
  if (now < m_notReadyUntil) return Availability::NotReady;
  return Availability::Up;
}

// ---- requests

bool Router::CredentialsValid(const std::string& header, bool& present) const {
  // Any header at all counts as present, even one that cannot be read, so the record can tell
  // wrong credentials from none.
  present = !header.empty();
  if (!StartsWith(header, "Basic ")) return false;
  std::string decoded;
  if (!DecodeBase64(header.substr(6), decoded)) return false;
  // Split at the first colon only, so a password may contain colons: "admin:a:b" is user admin
  // with password a:b.
  const size_t colon = decoded.find(':');
  if (colon == std::string::npos) return false;
  return decoded.substr(0, colon) == m_config.adminUser && decoded.substr(colon + 1) == m_state.adminPassword;
}

// Every way out goes through finish, so each request leaves one record, dropped ones included. The
// lock is held throughout, which makes handlers run one at a time.
RouterReply Router::Handle(const RouterRequest& request) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  RequestRecord record;
  record.at = m_now;
  RouterReply reply;
  const auto finish = [&](const std::string& outcome) {
    record.outcome = outcome;
    m_requests.push_back(record);
    return reply;
  };
  const auto answer = [&](const Json& body, const std::string& result) {
    record.result = result;
    // Texts come from valid JSON or the configuration; replace rather than fail on anything else.
    reply.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return finish("answered");
  };

  // A request on a connection from before the restart: the router is gone.
  if (AvailabilityAt(m_now) == Availability::Down) {
    reply.drop = true;
    return finish("dropped");
  }
  if (request.httpMethod != "POST") {
    reply.status = 405;
    return finish("http 405");
  }
  if (request.target != "/OMRA/") {
    reply.status = 404;
    return finish("http 404");
  }
  const std::string& action = request.action;
  // The value must stand in quotes. The size test comes first so that a single quote character
  // does not pass as both ends.
  if (action.size() < 2 || action.front() != '"' || action.back() != '"') {
    reply.status = 400;
    return finish("http 400");
  }
  const std::string uri = action.substr(1, action.size() - 2);
  const size_t slash = uri.rfind('/');
  record.method = slash == std::string::npos ? std::string() : uri.substr(slash + 1);
  // Judged here for the record only; whether the method needs credentials is decided further down.
  record.credentialsValid = CredentialsValid(request.authorization, record.credentialsPresent);
  // With exceptions off, bad JSON gives a discarded value. It is reported later, so that an
  // unknown action or missing credentials take precedence.
  Json body = Json::parse(request.body, nullptr, false);
  record.bodyParsed = !body.is_discarded();
  if (record.bodyParsed) record.body = body;

  const CatalogueMethod* method = m_catalogue.Find(record.method);
  const std::string prefix = "http://" + m_config.protocolHost + "/omra/";
  // The whole address must match, so a known method under the wrong module is unknown too, as is
  // one without a handler. The null test must stay first.
  if (!method || uri != prefix + method->module + "/" + method->name || !Handlers().count(method->name))
    return answer(Json{{"result", "_ErrorUnknownAction"}}, "_ErrorUnknownAction");

  // Comes before the faults are looked up, so a request during start-up does not use one up.
  if (AvailabilityAt(m_now) == Availability::NotReady) return answer(Json{{"result", "_ErrorNotReady"}}, "_ErrorNotReady");

  // An injected fault: the method's own first, then one for every method.
  std::optional<RouterFault> fault;
  // At most one fault applies per request. While the method's own queue has entries, the "*" queue
  // is neither applied nor counted down.
  for (const std::string& key : {method->name, std::string("*")}) {
    auto found = m_faults.find(key);
    if (found == m_faults.end() || found->second.empty()) continue;
    auto& [armed, count] = found->second.front();
    // Copied, because the entry may be removed on the next line.
    fault = armed;
    // A count of 2 serves two requests and then leaves the queue; a negative count is never
    // lowered and stays in front.
    if (count > 0 && --count == 0) found->second.pop_front();
    break;
  }
  using Kind = RouterFault::Kind;
  if (fault) {
    // These cases answer without running the handler, so apart from Restart the router's state
    // does not change.
    switch (fault->kind) {
      case Kind::Result:
        return answer(Json{{"result", fault->result}}, fault->result);
      case Kind::Drop:
        reply.drop = true;
        return finish("dropped");
      case Kind::Status401:
        reply.status = 401;
        return finish("http 401");
      case Kind::Status500:
        reply.status = 500;
        reply.body = "{}";
        return finish("http 500");
      case Kind::MalformedJson:
        reply.body = "{\"result\": \"OK\", \"outp";
        return finish("malformed");
      case Kind::Restart:
        BeginRestart(m_config.restart);
        reply.drop = true;
        return finish("restarted");
      default:
        break;  // the others change the real answer
    }
  }

  Answer outcome;
  // The order decides the error: a request with bad credentials and a bad body gets
  // _ErrorUnauthorized. Methods sent without credentials ignore a wrong header.
  if (method->NeedsCredentials() && !record.credentialsValid) {
    outcome = Answer::Fail("_ErrorUnauthorized");
  } else if (!record.bodyParsed) {
    record.problem = "the body is not JSON";
    outcome = Answer::Fail("_ErrorInvalidInput", record.problem);
  } else if (std::string problem = m_catalogue.CheckRequest(*method, body); !problem.empty()) {
    record.problem = problem;
    outcome = Answer::Fail("_ErrorInvalidInput", problem);
  } else {
    // The handler can rely on the body having passed CheckRequest.
    outcome = (this->*Handlers().at(method->name))(body);
  }

  Json out = Json::object();
  out["result"] = outcome.result;
  if (!outcome.error.empty()) out["error"] = outcome.error;
  if (!outcome.sideEffects.empty()) out["sideEffects"] = outcome.sideEffects;
  if (outcome.Ok() && method->hasOutput) out["output"] = outcome.output;
  // Checked before any fault alters the answer, so m_answerProblems holds only faults of the
  // router's own answers. The answer is still sent.
  const std::string problem = m_catalogue.CheckResponse(*method, out);
  if (!problem.empty()) m_answerProblems.push_back(problem);

  // The handler has already run, so its change stays in force although the client gets no reply.
  if (fault && fault->kind == Kind::ApplyThenDrop) {
    record.result = outcome.result;
    reply.drop = true;
    return finish("dropped");
  }
  if (fault && fault->kind == Kind::SideEffects) out["sideEffects"] = fault->sideEffects;
  if (fault && fault->kind == Kind::ExtraMember) {
    if (out.contains("output")) out["output"]["unexpectedMember"] = true;
    else out["unexpectedMember"] = true;
  }
  // Removes the first required output member, in schema order, that is present. An answer without
  // one loses "result" instead.
  if (fault && fault->kind == Kind::MissingMember) {
    bool removed = false;
    if (out.contains("output"))
      for (const SchemaMember& child : method->output.children)
        if (!child.optional && out["output"].contains(child.name)) {
          out["output"].erase(child.name);
          removed = true;
          break;
        }
    if (!removed) out.erase("result");
  }
  // The record keeps the handler's result even where the fault took "result" out of the body.
  return answer(out, outcome.result);
}

// ---- faults, records, views

void Router::InjectFault(const std::string& method, RouterFault fault, int count) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (count == 0) return;
  m_faults[method].emplace_back(std::move(fault), count);
}

void Router::ClearFaults() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_faults.clear();
}

std::vector<RequestRecord> Router::Requests() const {
  // The mutex is not mutable, hence the cast in a const method. The list is returned as a copy, so
  // it stays valid when later requests are added.
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(m_mutex));
  return m_requests;
}

void Router::ClearRequests() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_requests.clear();
}

std::vector<std::string> Router::AnswerProblems() const {
  std::lock_guard<std::recursive_mutex> lock(const_cast<std::recursive_mutex&>(m_mutex));
  return m_answerProblems;
}

Availability Router::GetAvailability() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  return AvailabilityAt(m_now);
}

RouterState Router::State() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  return m_state;
}

RouterLan Router::Lan() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  return m_lan;
}

std::string Router::GatewayAddress() { return Lan().gateway; }

std::vector<WorldBss> Router::Air() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  return AirNow();
}

// ---- the air

std::vector<WorldBss> Router::AirNow() const {
  std::vector<WorldBss> air;
  // Silence covers Down and a Wi-Fi interruption, but not NotReady: the radios broadcast again
  // before the router accepts requests.
  if (AvailabilityAt(m_now) == Availability::Down || m_now < m_airQuietUntil) return air;
  for (const RouterRadio& radio : m_state.radios) {
    const Json& s = radio.settings;
    if (!s.value("isEnabled", false)) continue;
    WorldBss bss;
    bss.bssid = radio.bssid;
    bss.ssid = TextOf(s, "ssid");
    bss.hidden = !s.value("broadcastSSID", true);
    const int64_t channel = s.value("channel", 0);
    // Automatic needs a concrete channel on the air: 6 for band 0 and 36 for band 1.
    bss.channel = channel != 0 ? channel : (radio.band == 0 ? 6 : 36);
    bss.rssi = (radio.band == 0 ? -45 : -55) + m_config.signalDb;
    const std::string security = TextOf(s, "security");
    bss.security = AirSecurity(security);
    if (security == "WEP" && s.contains("wepSettings")) {
      const Json& wep = s["wepSettings"];
      // txKey selects the key in use: 2 reads "key2".
      bss.key = TextOf(wep, ("key" + std::to_string(wep.value("txKey", 1))).c_str());
    } else if (s.contains("wpaPersonalSettings")) {
      bss.key = TextOf(s["wpaPersonalSettings"], "passphrase");
    }
    bss.phyModes = PhyLetters(TextOf(s, "mode"));
    bss.lan = m_lan.id;
    air.push_back(bss);
    if (m_state.guest.enabled) {
      // The guest network shares the radio's channel, modes, signal and LAN, so it is copied from
      // the finished entry. A disabled radio was skipped above and has no guest network either.
      WorldBss guest = bss;
      guest.bssid = MacPlus(m_lan.mac, 3 + radio.band);
      guest.ssid = m_state.guest.ssid;
      guest.hidden = !m_state.guest.broadcast;
      // Guests sign in on the router's page: the network itself is open.
      guest.security = "open";
      guest.key.clear();
      air.push_back(guest);
    }
  }
  return air;
}

void Router::PublishAir() {
  std::vector<WorldBss> air = AirNow();
  // The flag forces the first publication even when the air is empty; after that, an unchanged air
  // is not sent again.
  if (m_airPublished && SameAir(air, m_publishedAir)) return;
  m_publishedAir = air;
  m_airPublished = true;
  if (m_world) m_world->PublishAir(air, WallAt(m_now));
}

void Router::InterruptWifi() {
  // Overlapping interruptions extend each other. With 3000 ms, calls at 1000 and 2000 keep the air
  // quiet until 5000; the event at 4000 finds it still quiet and publishes nothing.
  m_airQuietUntil = std::max(m_airQuietUntil, m_now + m_config.wifiInterruptionMs);
  PublishAir();
  Schedule(m_airQuietUntil, [this] { PublishAir(); });
}

// ---- restarts

void Router::Restart() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  BeginRestart(m_config.restart);
}

// Both deadlines are set first, because PublishAir reads them to see that the router is down. With
// 20000 ms down and 10000 ms not ready, requests are dropped for 20 seconds and answered
// _ErrorNotReady for 10 more.
void Router::BeginRestart(const RestartTimes& times) {
  m_downUntil = m_now + times.downMs;
  m_notReadyUntil = m_downUntil + times.notReadyMs;
  // A restart during a restart starts the wait anew: the earlier ComeBack no longer matches. The
  // WAN counter likewise voids a connection event still waiting.
  const uint64_t generation = ++m_bootGeneration;
  ++m_wanGeneration;
  if (m_port) m_port->Close();
  if (m_world) m_world->SetLanUp(m_lan.id, false, WallAt(m_now));
  PublishAir();
  Schedule(m_downUntil, [this, generation] { ComeBack(generation); });
}

// Applies what had to wait for the restart, such as a new LAN or firmware, and only then opens the
// port and raises the LAN, so clients meet the final address.
void Router::ComeBack(uint64_t generation) {
  if (generation != m_bootGeneration) return;
  if (!m_pendingLan.empty()) {
    RouterLan next;
    // If the world does not know the LAN, the router stays on its present one; the request is
    // cleared either way.
    if (m_pendingLan != m_lan.id && m_world && m_world->FindLan(m_pendingLan, next)) {
      // Kept because m_lan is overwritten before the wired links are moved away from the old LAN.
      const std::string old = m_lan.id;
      // The same router: its MAC and BSSIDs go with it.
      next.mac = m_lan.mac;
      m_lan = next;
      // The DHCP range must follow the new subnet, or it would lie outside the gateway's network.
      m_state.dhcpSettings["firstClientIPAddress"] = next.poolFirst;
      m_state.dhcpSettings["lastClientIPAddress"] = next.poolLast;
      for (RouterDevice& device : m_state.devices)
        if (device.own) device.address = next.gateway;
      m_world->MoveWiredLinks(old, next.id, WallAt(m_now));
    }
    m_pendingLan.clear();
  }
  // Used once: clearing it keeps later restarts from setting the serial number again.
  if (!m_config.serialAfterRestart.empty()) {
    m_state.serialNumber = m_config.serialAfterRestart;
    m_config.serialAfterRestart.clear();
  }
  if (!m_installingVersion.empty()) {
    m_state.firmwareVersion = m_installingVersion;
    m_state.firmwareDate = static_cast<int64_t>(WallAt(m_now) + host::kReferenceDateUnixSeconds);
    m_installingVersion.clear();
    m_state.updateAvailable = false;
    m_state.lastFailure.clear();
  }
  m_state.pendingOperation.clear();
  // A firmware step under way when the router restarted is abandoned, and its waiting event no
  // longer matches.
  ++m_firmwareGeneration;
  if (m_port) m_port->Open(m_lan.gateway);
  if (m_world) m_world->SetLanUp(m_lan.id, true, WallAt(m_now));
  PublishAir();
  RestartWan(true);
}

// ---- the WAN


Router::WanView Router::Wan(int64_t now) const {
  // Computes the WAN's condition for any given time from the stored start times and changes
  // nothing, so ScheduleWanUp can also ask about the future. Without a cable the default view is
  // returned.
  WanView view;
  const RouterState& s = m_state;
  if (!s.wanCable) return view;
  // A negative time means that detection never ends.
  const int64_t detectUntil = m_config.wanDetectMs < 0 ? INT64_MAX : s.wanEpoch + m_config.wanDetectMs;
  const std::string wanType = TextOf(s.wanSettings, "wanType");
  if (now < detectUntil) {
    view.detecting = true;
    view.status = "Connecting";
    return view;
  }
  const Isp isp = m_config.isp;
  if (isp == Isp::Indeterminate) {
    view.status = "Indeterminate";
    return view;
  }
  view.detected = isp == Isp::Pppoe ? "PPPoE" : "DHCP";
  bool fits;
  if (isp == Isp::Pppoe) {
    const Json pppoe = s.wanSettings.value("pppoeSettings", Json::object());
    // On a PPPoE line the type, the user name and the password must all match the provider's.
    fits = wanType == "PPPoE" && TextOf(pppoe, "username") == m_config.ispUsername &&
           TextOf(pppoe, "password") == m_config.ispPassword;
  } else {
    fits = wanType == "DHCP" || wanType == "Static";
  }
  // Connecting starts at the later of detection's end and the last attempt. With detection until
  // 3000 and 1500 ms to connect, an attempt at 1000 connects at 4500 and one at 5000 at 6500.
  if (fits) view.connectAt = std::max(detectUntil, s.wanAttempt) + m_config.wanConnectMs;
  view.connected = fits && now >= view.connectAt;
  view.status = view.connected ? (isp == Isp::Limited ? "LimitedConnection" : "Connected") : "Connecting";
  // A PPPoE setting on a line of another kind stays "Connecting"; authentication fails only where
  // the provider really uses PPPoE.
  if (wanType == "PPPoE")
    view.pppState = view.connected ? "Connected"
                    : (!fits && isp == Isp::Pppoe) ? "AuthenticationFailure"
                                                   : "Connecting";
  return view;
}

bool Router::WanConnected() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  // A limited connection does not count as connected here.
  return AvailabilityAt(m_now) != Availability::Down && Wan(m_now).status == "Connected";
}

void Router::SetWanCable(bool plugged) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  AdvanceLocked();
  m_state.wanCable = plugged;
  RestartWan(true);
}

// With redetect the line type is detected again from now. Without it the detection keeps its start
// time and only the connection is tried again.
void Router::RestartWan(bool redetect) {
  if (redetect) m_state.wanEpoch = m_now;
  m_state.wanAttempt = m_now;
  ++m_wanGeneration;
  ScheduleWanUp();
}

void Router::ScheduleWanUp() {
  // The event serves only the change of subnet, which happens at most once.
  if (m_config.subnetChangeLan.empty() || m_subnetChanged) return;
  // The detection's end, then the connection: when it comes, the WAN is up.
  WanView view = Wan(INT64_MAX - 1);
  // The view is asked for the far future to learn when the connection would come. Endless
  // detection and settings that do not fit leave it unconnected, and then there is nothing to
  // schedule.
  if (!view.connected || view.connectAt == INT64_MAX) return;
  const uint64_t generation = m_wanGeneration;
  Schedule(std::max(view.connectAt, m_now), [this, generation] { OnWanUp(generation); });
}

void Router::OnWanUp(uint64_t generation) {
  if (generation != m_wanGeneration || m_subnetChanged) return;
  // Checked again because the state may have changed since scheduling. If the router is down,
  // ComeBack restarts the WAN and schedules a new event.
  if (AvailabilityAt(m_now) == Availability::Down || Wan(m_now).status != "Connected") return;
  // The modem's network uses our subnet: move the LAN and restart its side.
  m_subnetChanged = true;
  // The LAN itself moves in ComeBack, when the down time ends.
  m_pendingLan = m_config.subnetChangeLan;
  BeginRestart(m_config.lanRestart);
}

// An enabled, non-empty clone wins, then the configured MAC, then one derived from the LAN's.
std::string Router::WanMac() const {
  if (m_state.macCloneEnabled && !m_state.macClone.empty()) return m_state.macClone;
  return m_config.wanMac.empty() ? MacPlus(m_lan.mac, 5) : m_config.wanMac;
}

// ---- firmware

void Router::StartFirmware(const std::string& operation, int64_t duration) {
  m_state.pendingOperation = operation;
  m_state.pendingStarted = m_now;
  m_state.pendingDuration = duration;
  // Each step voids the one before. A negative duration schedules nothing, so the operation stays
  // pending until a restart or reset clears it.
  const uint64_t generation = ++m_firmwareGeneration;
  if (duration >= 0) Schedule(m_now + duration, [this, generation] { FirmwareStepDone(generation); });
}

// Moves an update along: Checking, Downloading, Installing, Rebooting, then a restart. A
// configured failure shows when its step's time is over, not at its start.
void Router::FirmwareStepDone(uint64_t generation) {
  if (generation != m_firmwareGeneration) return;
  RouterState& s = m_state;
  // A copy, since starting the next step or failing overwrites pendingOperation.
  const std::string operation = s.pendingOperation;
  const auto fail = [&](const char* failure) {
    s.pendingOperation.clear();
    s.lastFailure = failure;
    s.updateAvailable = false;
    m_updateAfterCheck = false;
  };
  if (operation == "Checking") {
    if (m_config.firmwareFailure == FirmwareFailure::Check || Wan(m_now).status != "Connected") {
      fail("CheckFailed");
      return;
    }
    s.pendingOperation.clear();
    s.lastFailure.clear();
    s.lastCheckTime = static_cast<int64_t>(WallAt(m_now) + host::kReferenceDateUnixSeconds);
    // Any version that differs counts as an update, an older one too; versions are not ordered.
    s.updateAvailable = !m_config.availableFirmware.empty() && m_config.availableFirmware != s.firmwareVersion;
    // Checking goes on to a download only if an update was asked for; otherwise it just reports
    // what is available.
    if (m_updateAfterCheck && s.updateAvailable)
      StartFirmware("Downloading", m_config.firmwareFailure == FirmwareFailure::Stuck ? -1 : m_config.firmwareDownloadMs);
    m_updateAfterCheck = false;
  } else if (operation == "Downloading") {
    if (m_config.firmwareFailure == FirmwareFailure::Download) fail("DownloadFailed");
    else StartFirmware("Installing", m_config.firmwareInstallMs);
  } else if (operation == "Installing") {
    if (m_config.firmwareFailure == FirmwareFailure::Install) fail("InstallFailed");
    else StartFirmware("Rebooting", m_config.firmwareRebootNoticeMs);
  } else if (operation == "Rebooting") {
    // Only noted here: ComeBack makes it the running version, so the old one is reported until the
    // router is back.
    m_installingVersion = m_config.availableFirmware;
    BeginRestart(m_config.restart);
  }
}

}  // namespace sim::router
