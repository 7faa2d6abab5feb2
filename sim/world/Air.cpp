/*
 * Simulates the radio side of the world: turns security descriptions into beacon bytes and API
 * codes, and moves radios between networks. ParseSecurity yields the SecuritySpec that the element
 * builders, code mappings and KeyFits work from. ScanAir and JoinAir read state.air through
 * Visible and FindBss. Associate and Drop are where a radio's joined network and its link change
 * together, each followed by UpdateLeases. Whoever changes state.air must run SettleAir
 * afterwards, as SetOwnerBsses does, or radios stay joined to networks that are gone or altered.
 */
#include "sim/world/Air.h"

#include <algorithm>

#include "platform/core/Guid.h"
#include "platform/core/String.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WLanKeys.h"
#include "port/cf/CFArray.h"
#include "sim/world/NetworkModel.h"

namespace sim {
namespace {

constexpr uint8_t kWpaOui[] = {0x00, 0x50, 0xF2};
constexpr uint8_t kRsnOui[] = {0x00, 0x0F, 0xAC};
constexpr uint8_t kAkm8021X = 1, kAkmPsk = 2;

// Used by RadioChannels for an interface whose description lists no channels.
const int64_t kDefaultChannels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 36, 40, 44, 48, 149, 153, 157, 161, 165};

// Returns at least one part, even for empty text, so ParseSecurity may read parts[0] unchecked.
// Empty parts are kept: "wpa2-" gives "wpa2" and "", and the empty cipher name is then rejected.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool Contains(const std::vector<uint8_t>& list, uint8_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Appends one information element: id, length, body. The length is a single byte, so a body must
// not exceed 255 bytes.
void Element(std::vector<uint8_t>& out, uint8_t id, const std::vector<uint8_t>& body) {
  out.push_back(id);
  out.push_back(static_cast<uint8_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

void Suite(std::vector<uint8_t>& out, const uint8_t* oui, uint8_t type) {
  out.insert(out.end(), oui, oui + 3);
  out.push_back(type);
}

// The body both elements share from the version on.
std::vector<uint8_t> SuiteLists(const uint8_t* oui, uint8_t group, const std::vector<uint8_t>& pairwise,
                                bool enterprise) {
  // Counts and version are 16-bit, low byte first. For "wpa2" this gives 2 version bytes, 4 for
  // the group suite, 2 + 4 for one pairwise suite and 2 + 4 for the key management suite: 18
  // bytes.
  std::vector<uint8_t> body{0x01, 0x00};  // version 1
  Suite(body, oui, group);
  body.push_back(static_cast<uint8_t>(pairwise.size()));
  body.push_back(0x00);
  for (uint8_t type : pairwise) Suite(body, oui, type);
  body.push_back(0x01);
  body.push_back(0x00);
  Suite(body, oui, enterprise ? kAkm8021X : kAkmPsk);
  return body;
}

bool IsHexDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool IsHexPsk(const std::string& key) {
  return Ryx::Networking::WLanConnectionProfile::IsHexPsk(Ryx::String::FromUtf8(key.c_str(), static_cast<int>(key.size())));
}

// The 64 hexadecimal digits of a WPA key: itself, or derived from the passphrase.
std::string PskOf(const std::string& key, const std::string& ssid) {
  // A key already in 64-digit form must not be run through the derivation again; otherwise the
  // SSID salts it, so the same passphrase gives different keys on differently named networks.
  if (IsHexPsk(key)) return key;
  const Ryx::String psk = Ryx::Networking::DeriveWpaPsk(Ryx::String::FromUtf8(key.c_str(), static_cast<int>(key.size())),
                                                        Ryx::String::FromUtf8(ssid.c_str(), static_cast<int>(ssid.size())));
  return psk.ToUtf8String();
}

// Null both for an unknown device and for one that is not Wi-Fi, so callers need a single check.
const WorldService* WifiService(const World& world, const std::string& device) {
  const WorldService* service = world.FindDevice(device);
  return service && service->type == "IEEE80211" ? service : nullptr;
}

// Compares parsed bytes, not text, so "0:1b:63:a0:1:2" finds "00:1B:63:A0:01:02". The pointer
// leads into state.air and dies when that list is changed.
WorldBss* FindBss(State& state, const std::string& bssid) {
  Mac wanted{}, mac{};
  if (!ParseMac(bssid, wanted)) return nullptr;
  for (WorldBss& bss : state.air)
    if (ParseMac(bss.bssid, mac) && mac == wanted) return &bss;
  return nullptr;
}

bool OnChannel(const WorldService& service, const WorldBss& bss) {
  const std::vector<int64_t> channels = RadioChannels(service);
  return std::find(channels.begin(), channels.end(), bss.channel) != channels.end();
}

// Collects copies in the order of state.air. An empty ssid means every name; merge folds networks
// of one name into a single entry.
std::vector<WorldBss> Visible(const WorldService& service, const State& state, const std::string& ssid, bool merge) {
  std::vector<WorldBss> seen;
  for (const WorldBss& bss : state.air) {
    if (!bss.up || !OnChannel(service, bss)) continue;
    if (!ssid.empty() && bss.ssid != ssid) continue;
    // Works on a copy, because blanking a hidden name below must not alter the network itself.
    WorldBss shown = bss;
    // A hidden network answers only a scan for its name.
    if (bss.hidden && ssid.empty()) shown.ssid.clear();
    // Nameless entries are not merged, since two hidden networks would otherwise collapse into
    // one.
    if (merge && !shown.ssid.empty()) {
      auto same = std::find_if(seen.begin(), seen.end(), [&](const WorldBss& other) { return other.ssid == shown.ssid; });
      if (same != seen.end()) {
        // The stronger network takes over the place of the weaker: -50 replaces -70. On a tie the
        // earlier one stays.
        if (shown.rssi > same->rssi) *same = shown;
        continue;
      }
    }
    seen.push_back(shown);
  }
  return seen;
}

// Records the association without checking anything; power, range and key are the caller's
// business. The link must be set before UpdateLeases, which works from the new state.
void Associate(const World& world, State& state, const std::string& device, const WorldBss& bss, double now) {
  Radio& radio = state.radios[device];
  radio.joined = bss.bssid;
  // Keeps the network as it was at the join, for SettleAir to compare with its later form.
  radio.joinedAs = bss;
  // A network without a LAN leaves the interface joined but unlinked, so an older link has to go.
  if (bss.lan.empty()) state.links.erase(device);
  else state.links[device] = bss.lan;
  UpdateLeases(world, state, now);
}

void Drop(const World& world, State& state, const std::string& device, double now) {
  Radio& radio = state.radios[device];
  // Makes a call for an unjoined radio harmless, so callers need not test first, and an existing
  // link is left alone then.
  if (radio.joined.empty()) return;
  radio.joined.clear();
  radio.joinedAs = WorldBss();
  state.links.erase(device);
  UpdateLeases(world, state, now);
}

std::string SecurityTypeName(const SecuritySpec& spec) {
  switch (spec.kind) {
    case SecuritySpec::Kind::Open: return "Open";
    case SecuritySpec::Kind::Wep: return "WEP";
    case SecuritySpec::Kind::Wpa: break;
  }
  // A mixed WPA and WPA2 network is named by the newer generation.
  const std::string generation = spec.rsnElement ? "WPA2" : "WPA";
  return generation + (spec.enterprise ? " Enterprise" : " Personal");
}

// What a system that remembers joined networks does after a join: the
// network goes first in the preferred networks the framework in use keeps
// (the CoreWLAN 2 configuration, else the interface configuration), while
// its setting to remember is on.
void Remember(const World& world, State& state, const WorldService& service, const WorldBss& bss) {
  if (!service.wifi.systemRemembers || bss.ssid.empty()) return;
  // The parse result is not tested: on failure spec keeps its defaults, which describe an open
  // network.
  SecuritySpec spec;
  ParseSecurity(bss.security, spec);
  if (world.coreWlan.present && world.coreWlan.hasVersion && world.coreWlan.version >= 200) {
    Radio& radio = state.radios[service.device];
    if (!radio.rememberJoined) return;
    // Removing the older entry first keeps a single profile per name, and the insertion then puts
    // it in front.
    std::erase_if(radio.profiles, [&](const WorldProfile& profile) { return profile.ssid == bss.ssid; });
    radio.profiles.insert(radio.profiles.begin(), WorldProfile{bss.ssid, CwSecurity(spec)});
    return;
  }
  bool changed = false;
  // Saved and running configuration are edited separately. A tree without the AirPort entity, or
  // with remembering off or unset there, is skipped while the other may still change.
  for (Dictionary* tree : {&state.preferences, &state.running}) {
    auto* services = const_cast<cf::CFMutableDictionaryRef>(DictionaryOf(tree->Get(), "NetworkServices"));
    auto* entity = const_cast<cf::CFMutableDictionaryRef>(DictionaryOf(DictionaryOf(services, service.id), kAirPortEntity));
    if (!entity || !BooleanOf(entity, "RememberRecentNetworks").value_or(false)) continue;
    cf::CFArrayRef old = ArrayOf(entity, "PreferredNetworks");
    // Builds a fresh list: the new entry first, then the old ones in their order, leaving out
    // dictionaries with the same SSID. Values that are no dictionaries are carried over untouched.
    cf::Owned<cf::CFMutableArrayRef> list(cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
    Dictionary entry = NewDictionary();
    SetString(entry.Get(), "SSID_STR", bss.ssid);
    SetString(entry.Get(), "SecurityType", SecurityTypeName(spec));
    SetString(entry.Get(), "Unique Network ID", Ryx::Guid::NewGuid().ToString().ToUtf8String());
    cf::CFArrayAppendValue(list.Get(), entry.Get());
    for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(old); ++i) {
      cf::CFTypeRef value = cf::CFArrayGetValueAtIndex(old, i);
      if (cf::CFGetTypeID(value) == cf::CFDictionaryGetTypeID() &&
          StringOf(static_cast<cf::CFDictionaryRef>(value), "SSID_STR") == bss.ssid)
        continue;
      cf::CFArrayAppendValue(list.Get(), value);
    }
    SetValue(entity, "PreferredNetworks", list.Get());
    changed = true;
  }
  // A snapshot taken before is stale now, as after any other writer.
  if (changed) ++state.generation;
}

// Decides whether an association survives an edit of the network. Signal strength, channel and
// modes are not compared, so changing those alone does not disconnect a radio.
bool SameNetwork(const WorldBss& a, const WorldBss& b) {
  return a.ssid == b.ssid && a.security == b.security && a.key == b.key && a.lan == b.lan;
}

}  // namespace

// Splits at '-' first and at '+' only inside the cipher part: "wpa+wpa2-enterprise-tkip+ccmp"
// becomes "wpa+wpa2", "enterprise", "tkip+ccmp". On failure spec is not written, which lets
// callers that ignore the result go on with the defaults of a new SecuritySpec, an open network.
bool ParseSecurity(const std::string& text, SecuritySpec& spec) {
  SecuritySpec parsed;
  if (text == "open") {
    spec = parsed;
    return true;
  }
  if (text == "wep") {
    parsed.kind = SecuritySpec::Kind::Wep;
    spec = parsed;
    return true;
  }
  std::vector<std::string> parts = Split(text, '-');
  const std::string generation = parts[0];
  if (generation != "wpa" && generation != "wpa2" && generation != "wpa+wpa2") return false;
  parsed.kind = SecuritySpec::Kind::Wpa;
  parsed.wpaElement = generation != "wpa2";
  parsed.rsnElement = generation != "wpa";
  size_t next = 1;
  if (next < parts.size() && parts[next] == "enterprise") {
    parsed.enterprise = true;
    ++next;
  }
  std::vector<uint8_t> ciphers;
  if (next < parts.size()) {
    for (const std::string& cipher : Split(parts[next], '+')) {
      uint8_t type = 0;
      if (cipher == "tkip") type = kSuiteTkip;
      else if (cipher == "ccmp") type = kSuiteCcmp;
      else return false;
      // A cipher named twice, as in "tkip+tkip", makes the description invalid.
      if (Contains(ciphers, type)) return false;
      ciphers.push_back(type);
    }
    ++next;
  }
  // Leftover parts mean a wrong order or unknown words: "wpa2-ccmp-enterprise" stops here with
  // "enterprise" unread.
  if (next != parts.size()) return false;
  if (ciphers.empty()) {
    parsed.wpaPairwise = {kSuiteTkip};
    parsed.rsnPairwise = {kSuiteCcmp};
    // Group traffic goes to all clients at once, so a mixed network has to use the cipher that its
    // WPA clients know too.
    parsed.group = parsed.wpaElement ? kSuiteTkip : kSuiteCcmp;
  } else {
    parsed.wpaPairwise = parsed.rsnPairwise = ciphers;
    parsed.group = Contains(ciphers, kSuiteTkip) ? kSuiteTkip : kSuiteCcmp;
  }
  // Both lists were filled above regardless of generation; the one without an element is emptied
  // here.
  if (!parsed.wpaElement) parsed.wpaPairwise.clear();
  if (!parsed.rsnElement) parsed.rsnPairwise.clear();
  spec = parsed;
  return true;
}

// An open network gives 0x0001, any other 0x0011.
uint16_t CapabilityField(const SecuritySpec& spec) {
  return static_cast<uint16_t>(0x0001 | (spec.kind == SecuritySpec::Kind::Open ? 0 : 0x0010));
}

// RSN must come first when both are present: BuildElements finds the cut between the two from the
// length byte of the first element.
std::vector<uint8_t> SecurityElements(const SecuritySpec& spec) {
  std::vector<uint8_t> out;
  if (spec.rsnElement) {
    std::vector<uint8_t> body = SuiteLists(kRsnOui, spec.group, spec.rsnPairwise, spec.enterprise);
    body.push_back(0x00);  // RSN capabilities
    body.push_back(0x00);
    Element(out, 48, body);
  }
  if (spec.wpaElement) {
    // The vendor element opens with the OUI and a type byte ahead of the version. For "wpa" the
    // body is 4 + 18 = 22 bytes.
    std::vector<uint8_t> body{kWpaOui[0], kWpaOui[1], kWpaOui[2], 0x01};
    const std::vector<uint8_t> lists = SuiteLists(kWpaOui, spec.group, spec.wpaPairwise, spec.enterprise);
    body.insert(body.end(), lists.begin(), lists.end());
    Element(out, 221, body);
  }
  return out;
}

// Assembles the elements in ascending id order, except that RSN precedes HT. Each optional one
// depends on the band and mode bits from BssPhyBits, or on the security.
std::vector<uint8_t> BuildElements(const WorldBss& bss, bool showName) {
  SecuritySpec spec;
  ParseSecurity(bss.security, spec);
  const int phy = BssPhyBits(bss);
  const bool low = BandOf(bss.channel) == 1;
  std::vector<uint8_t> out;
  const std::string name = showName ? bss.ssid : std::string();
  // A withheld name still sends the SSID element, with length 0.
  Element(out, 0, std::vector<uint8_t>(name.begin(), name.end()));
  if (!low) {
    Element(out, 1, {0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C});
  } else if (phy & 4) {
    Element(out, 1, {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24});
  } else {
    Element(out, 1, {0x82, 0x84, 0x8B, 0x96});
  }
  Element(out, 3, {static_cast<uint8_t>(bss.channel)});
  if (low && (phy & 4)) {
    Element(out, 42, {0x00});
    Element(out, 50, {0x30, 0x48, 0x60, 0x6C});
  }
  const std::vector<uint8_t> security = SecurityElements(spec);
  // RSN (48) before HT (45), the vendor element (221) last.
  size_t rsnEnd = 0;
  // Length byte plus the two header bytes: for "wpa2" the body is 18 + 2 = 20, so the cut is at
  // 22. Without RSN the cut stays 0 and the whole block, if any, follows HT.
  if (spec.rsnElement) rsnEnd = static_cast<size_t>(security[1]) + 2;
  out.insert(out.end(), security.begin(), security.begin() + static_cast<long>(rsnEnd));
  if (phy & 8) {
    std::vector<uint8_t> ht(26, 0x00);
    ht[0] = 0x2C;  // capability information
    ht[1] = 0x01;
    ht[2] = 0x1B;  // A-MPDU parameters
    ht[3] = 0xFF;  // MCS 0-15
    ht[4] = 0xFF;
    Element(out, 45, ht);
  }
  out.insert(out.end(), security.begin() + static_cast<long>(rsnEnd), security.end());
  return out;
}

// A mixed network answers to its own code and to both pure ones, so "wpa+wpa2" gives 2, 3 and 4.
// CwSecurity picks the middle one of these, 3, and the two must be kept in step.
std::vector<int> CwSecurities(const SecuritySpec& spec) {
  switch (spec.kind) {
    case SecuritySpec::Kind::Open: return {0};
    case SecuritySpec::Kind::Wep: return {1};
    case SecuritySpec::Kind::Wpa: break;
  }
  if (spec.wpaElement && spec.rsnElement) return spec.enterprise ? std::vector<int>{7, 8, 9} : std::vector<int>{2, 3, 4};
  if (spec.rsnElement) return {spec.enterprise ? 9 : 4};
  return {spec.enterprise ? 7 : 2};
}

int CwSecurity(const SecuritySpec& spec) {
  switch (spec.kind) {
    case SecuritySpec::Kind::Open: return 0;
    case SecuritySpec::Kind::Wep: return 1;
    case SecuritySpec::Kind::Wpa: break;
  }
  if (spec.wpaElement && spec.rsnElement) return spec.enterprise ? 8 : 3;
  if (spec.rsnElement) return spec.enterprise ? 9 : 4;
  return spec.enterprise ? 7 : 2;
}

// This older numbering has no code for a mixed network, which therefore counts as WPA2: 3, or 6
// for enterprise.
int Cw1SecurityMode(const SecuritySpec& spec) {
  switch (spec.kind) {
    case SecuritySpec::Kind::Open: return 0;
    case SecuritySpec::Kind::Wep: return 1;
    case SecuritySpec::Kind::Wpa: break;
  }
  if (spec.rsnElement) return spec.enterprise ? 6 : 3;
  return spec.enterprise ? 5 : 2;
}

// Works per element: "wpa2" gives nothing here and 2 from RsnAuthSelectors, while "wpa+wpa2" gives
// 2 from both.
std::vector<int> WpaAuthSelectors(const SecuritySpec& spec) {
  if (!spec.wpaElement) return {};
  return {spec.enterprise ? kAkm8021X : kAkmPsk};
}

std::vector<int> RsnAuthSelectors(const SecuritySpec& spec) {
  if (!spec.rsnElement) return {};
  return {spec.enterprise ? kAkm8021X : kAkmPsk};
}

// Mixed networks report the WPA2 word; the suffix "-psk" marks the personal kind.
std::string LinkAuthWord(const SecuritySpec& spec) {
  if (spec.kind != SecuritySpec::Kind::Wpa) return "unknown";
  const std::string generation = spec.rsnElement ? "wpa2" : "wpa";
  return spec.enterprise ? generation : generation + "-psk";
}

std::string Dot11AuthWord(const SecuritySpec& spec) {
  return spec.kind == SecuritySpec::Kind::Wep ? "shared" : "open";
}

// "bgn" gives 2 + 4 + 8 = 14. Empty text gives 0, and one unknown letter spoils the whole text.
int PhyBitsOf(const std::string& letters) {
  int bits = 0;
  for (char letter : letters) {
    switch (letter) {
      case 'a': bits |= 1; break;
      case 'b': bits |= 2; break;
      case 'g': bits |= 4; break;
      case 'n': bits |= 8; break;
      default: return -1;
    }
  }
  return bits;
}

// Every number outside 1 to 14 counts as 5 GHz, including 0.
int BandOf(int64_t channel) { return channel >= 1 && channel <= 14 ? 1 : 2; }

int BssPhyBits(const WorldBss& bss) {
  const int bits = PhyBitsOf(bss.phyModes);
  // Catches both 0 (no modes given) and -1 (unknown letter), which fall back to the band's
  // default: 14 for b, g, n or 9 for a, n.
  if (bits > 0) return bits;
  return BandOf(bss.channel) == 1 ? 2 | 4 | 8 : 1 | 8;
}

// Writes error only when it refuses, so after success it may still hold an older failure.
bool KeyFits(const WorldBss& bss, const std::string& key, AirError& error) {
  SecuritySpec spec;
  ParseSecurity(bss.security, spec);
  const AirError refused{kAirBadKey, "The network \"" + bss.ssid + "\" did not accept the key"};
  switch (spec.kind) {
    case SecuritySpec::Kind::Open:
      return true;
    case SecuritySpec::Kind::Wep: {
      // Case is ignored only when both keys are hexadecimal digits; keys given as characters must
      // match exactly.
      const bool same = IsHexDigits(key) && IsHexDigits(bss.key) ? EqualIgnoringCase(key, bss.key) : key == bss.key;
      if (!key.empty() && same) return true;
      error = refused;
      return false;
    }
    case SecuritySpec::Kind::Wpa:
      break;
  }
  // No key opens an enterprise network, so JoinAir cannot join one; only the starting state in
  // InitialAir can.
  if (spec.enterprise) {
    error = AirError{kAirNeeds8021X, "The network \"" + bss.ssid + "\" needs 802.1X credentials"};
    return false;
  }
  // A WPA network described without a key refuses every key, rather than accepting all.
  if (!key.empty() && !bss.key.empty()) {
    if (key == bss.key) return true;
    // Brings both sides to 64 digits with the network's own name as salt, so a passphrase matches
    // the key derived from it, whichever side holds which. An empty derived key matches nothing.
    const std::string wanted = PskOf(bss.key, bss.ssid), given = PskOf(key, bss.ssid);
    if (!wanted.empty() && EqualIgnoringCase(wanted, given)) return true;
  }
  error = refused;
  return false;
}

bool IsWifiDevice(const World& world, const std::string& device) { return WifiService(world, device) != nullptr; }

std::vector<int64_t> RadioChannels(const WorldService& service) {
  if (!service.wifi.channels.empty()) return service.wifi.channels;
  return std::vector<int64_t>(std::begin(kDefaultChannels), std::end(kDefaultChannels));
}

// The air has to be filled first, because Visible and FindBss search state.air for the cached scan
// and the starting network.
void InitialAir(const World& world, State& state, double now) {
  state.air = world.air;
  for (const WorldService& service : world.services) {
    if (service.type != "IEEE80211") continue;
    Radio radio;
    radio.power = service.wifi.power;
    radio.profiles = service.wifi.profiles;
    radio.rememberJoined = service.wifi.rememberJoinedNetworks;
    if (service.wifi.cachedScan && radio.power) radio.cache = Visible(service, state, std::string(), false);
    // Stored before Associate, which writes the joined network into this very map entry; storing
    // it afterwards would wipe the association.
    state.radios[service.device] = radio;
    if (!radio.power || service.wifi.joined.empty()) continue;
    const WorldBss* bss = FindBss(state, service.wifi.joined);
    // The starting association skips the key check and the range check and adds nothing to the
    // remembered networks.
    if (bss && bss->up) Associate(world, state, service.device, *bss, now);
  }
}

bool ScanAir(const World& world, State& state, const std::string& device, const std::string& ssid, bool merge,
             std::vector<WorldBss>& seen, AirError& error) {
  const WorldService* service = WifiService(world, device);
  if (!service) {
    error = AirError{kAirNoInterface, "There is no Wi-Fi interface " + device};
    return false;
  }
  Radio& radio = state.radios[device];
  // Counted before the power and fault checks, so failed scans count as well, but not calls for an
  // unknown interface.
  state.Count("Scans");
  if (!radio.power) {
    error = AirError{kAirPowerOff, "The Wi-Fi radio is off"};
    return false;
  }
  if (state.ConsumeFault("ScanFails")) {
    error = AirError{kAirScanFailed, "The scan did not complete"};
    return false;
  }
  // Reached only on success: a failed scan leaves both the caller's list and the radio's cache as
  // they were.
  seen = Visible(*service, state, ssid, merge);
  radio.cache = seen;
  return true;
}

// Checks run from interface and power through range and the set failure to the key. Nothing is
// dropped until all have passed, so a failed join leaves the earlier association in place.
bool JoinAir(const World& world, State& state, const std::string& device, const std::string& bssid,
             const std::string& ssid, const std::string& key, double now, AirError& error) {
  const WorldService* service = WifiService(world, device);
  if (!service) {
    error = AirError{kAirNoInterface, "There is no Wi-Fi interface " + device};
    return false;
  }
  state.Count("Joins");
  if (!state.radios[device].power) {
    error = AirError{kAirPowerOff, "The Wi-Fi radio is off"};
    return false;
  }
  const WorldBss* found = FindBss(state, bssid);
  // Compares with the true name in state.air, so a hidden network can be joined by name. An empty
  // ssid skips the name test.
  if (!found || !found->up || !OnChannel(*service, *found) || (!ssid.empty() && found->ssid != ssid)) {
    error = AirError{kAirNotFound, "The network \"" + ssid + "\" (" + bssid + ") is not in range"};
    return false;
  }
  const WorldBss bss = *found;
  if (state.ConsumeFault("JoinFailures")) {
    error = AirError{kAirJoinFailed, "Joining the network \"" + bss.ssid + "\" timed out"};
    return false;
  }
  if (!KeyFits(bss, key, error)) return false;
  WorldBss target = bss;
  // Replaces the target with the first visible network of another, shown name; its security and
  // key are not checked. If there is none, the join ends at the requested network.
  if (state.ConsumeFault("JoinLandsElsewhere")) {
    for (const WorldBss& other : Visible(*service, state, std::string(), false))
      if (!other.ssid.empty() && other.ssid != bss.ssid) {
        target = *FindBss(state, other.bssid);
        break;
      }
  }
  // Dropping first updates the leases once without the link, so even a rejoin of the same LAN
  // passes through an unlinked state.
  Drop(world, state, device, now);
  Associate(world, state, device, target, now);
  // Remembers the network the radio landed on, which may differ from the one asked for.
  Remember(world, state, *service, target);
  return true;
}

void LeaveAir(const World& world, State& state, const std::string& device, double now) {
  // The test also keeps Drop from creating a radio entry for a device that has none.
  if (IsWifiDevice(world, device)) Drop(world, state, device, now);
}

// False means only that the device is not Wi-Fi. Switching on does not rejoin the network left
// when switching off.
bool SetRadioPower(const World& world, State& state, const std::string& device, bool on, double now) {
  if (!IsWifiDevice(world, device)) return false;
  state.radios[device].power = on;
  if (!on) Drop(world, state, device, now);
  return true;
}

// Searches the current air, so it gives null also while radio.joined still names a network that
// has gone; SettleAir relies on that. The pointer is valid only until state.air changes.
const WorldBss* JoinedBss(const State& state, const std::string& device) {
  auto radio = state.radios.find(device);
  if (radio == state.radios.end() || radio->second.joined.empty()) return nullptr;
  Mac wanted{}, mac{};
  if (!ParseMac(radio->second.joined, wanted)) return nullptr;
  for (const WorldBss& bss : state.air)
    if (ParseMac(bss.bssid, mac) && mac == wanted) return &bss;
  return nullptr;
}

void SetOwnerBsses(const World& world, State& state, const std::string& owner, const std::vector<WorldBss>& bsses,
                   double now) {
  std::erase_if(state.air, [&](const WorldBss& bss) { return bss.owner == owner; });
  for (WorldBss bss : bsses) {
    bss.owner = owner;
    state.air.push_back(bss);
  }
  // Settles once, after the new list is in: a radio stays joined to a network supplied again with
  // the same BSSID and unchanged details, where settling after the removal would drop it.
  SettleAir(world, state, now);
}

void SettleAir(const World& world, State& state, double now) {
  // Each device is already a key of state.radios, so the lookup inside Drop adds no entry during
  // this loop.
  for (auto& [device, radio] : state.radios) {
    if (radio.joined.empty()) continue;
    const WorldBss* bss = JoinedBss(state, device);
    if (!radio.power || !bss || !bss->up || !SameNetwork(*bss, radio.joinedAs)) Drop(world, state, device, now);
  }
}

}  // namespace sim
