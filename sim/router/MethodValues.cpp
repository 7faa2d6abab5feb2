// The text and value helpers that the simulated router's sources share: the
// readers and checks of request values, base64, dates, addresses.
#include <algorithm>
#include <cstdio>

#include "sim/router/RouterInternal.h"

namespace sim::router {

// The length counts bytes and both limits are inclusive. Bytes above 0x7E fail whether char is
// signed or not, so UTF-8 text outside ASCII is refused.
bool IsPrintableAscii(const std::string& text, size_t minLength, size_t maxLength) {
  if (text.size() < minLength || text.size() > maxLength) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Empty text passes, so callers that need digits test the length themselves, as IsPassphrase and
// IsWepKey do.
bool IsHexText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

// Strict decoding: line breaks, blanks and missing padding all fail. On failure bytes keeps its
// old value, because the result is built in a local string and moved out at the end. Empty text
// decodes to empty bytes.
bool DecodeBase64(const std::string& text, std::string& bytes) {
  const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return false;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = text[i + j];
      // Padding counts only in the last two places of the last group. Elsewhere '=' falls through
      // to value(), which gives -1 and fails the text.
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        v[j] = 0;
        ++padding;
      } else {
        if (padding) return false;  // nothing after padding
        v[j] = value(c);
        if (v[j] < 0) return false;
      }
    }
    // Four 6-bit values make 24 bits, and each '=' drops one byte from the end: "TQ==" gives 19
    // and 16, so triple is 0x4D0000 and only 0x4D ("M") is written.
    const uint32_t triple = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    out.push_back(static_cast<char>((triple >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(triple & 0xFF));
  }
  bytes = std::move(out);
  return true;
}

std::string FormatDateTime(int64_t unixSeconds) {
  // C++ division rounds toward zero, so times before 1970 are shifted to a non-negative rest: -1
  // becomes day -1 with 86399 seconds, which prints as 1969-12-31T23:59:59Z.
  int64_t days = unixSeconds / 86400, rest = unixSeconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Days since 1970 to the civil date (proleptic Gregorian).
  const int64_t z = days + 719468;
  // An era is 400 years or 146097 days. Years are counted from 1 March, which puts the leap day
  // last; day 0 of 1970 gives era 4, doe 135080, yoe 369 and doy 306.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 10 and 11 are January and February of the next calendar year:
  // doy 306 gives mp 10, day 1, month 1 and year 369 + 1600 + 1 = 1970.
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
  return text;
}

bool ParseAddress(const std::string& text, uint32_t& address) {
  unsigned a, b, c, d;
  char end;
  if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &a, &b, &c, &d, &end) != 4 || a > 255 || b > 255 || c > 255 ||
      d > 255)
    return false;
  address = (a << 24) | (b << 16) | (c << 8) | d;
  return true;
}

std::string FormatAddress(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// Derives the router's other MACs from one base. Text that does not read as a MAC comes back
// unchanged; otherwise the result is in lower case.
std::string MacPlus(const std::string& mac, int delta) {
  unsigned bytes[6];
  if (std::sscanf(mac.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                  &bytes[5]) != 6)
    return mac;
  // Only the last byte changes, without a carry: ff plus 1 gives 00 and the fifth byte stays.
  bytes[5] = (bytes[5] + static_cast<unsigned>(delta)) & 0xFF;
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// ---- the router

std::string TextOf(const Json& object, const char* key) {
  // A missing member and one of another type both read as empty text, so callers cannot tell them
  // from a member that is really empty.
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

int64_t IntOf(const Json& object, const char* key, int64_t otherwise) {
  auto found = object.find(key);
  // A number written with a fraction, such as 1.0, is not an integer here and yields otherwise.
  return found != object.end() && found->is_number_integer() ? found->get<int64_t>() : otherwise;
}

bool BoolOf(const Json& object, const char* key, bool otherwise) {
  auto found = object.find(key);
  return found != object.end() && found->is_boolean() ? found->get<bool>() : otherwise;
}

// One range, the same characters that IsPrintableAscii accepts.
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
  // The lowest bit of the first byte marks group addresses, so multicast and the broadcast address
  // fail here.
  return !zero && (bytes[0] & 1) == 0;
}

// A single label of 1 to 63 characters: dots are refused, so a full domain name does not pass.
bool IsHostName(const std::string& name) {
  if (name.empty() || name.size() > 63 || name.front() == '-' || name.back() == '-') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Either 8 to 63 printable characters or exactly 64 hex digits, the two forms in which WPA takes a
// key.
bool IsPassphrase(const std::string& text) {
  return IsPrintableAscii(text, 8, 63) || (text.size() == 64 && IsHexText(text));
}

// 26 hex digits are 13 key bytes and 10 are 5. Any encryption other than "WEP-128" is held to the
// short length.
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

// Channel 0 means automatic; AirNow shows it as 6 or 36.
Json RadioChannels(int band) {
  return band == 0 ? Json::array({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
                   : Json::array({0, 36, 40, 44, 48, 149, 153, 157, 161, 165});
}

Json RadioSecurities(int band) {
  Json all = Json::array({"None", "WPA-Personal", "WPA2-Personal", "WPA-Mixed-Personal", "WPA-Enterprise",
                          "WPA2-Enterprise", "WPA-Mixed-Enterprise"});
  // WEP is offered on band 0 alone, in second place after "None".
  if (band == 0) all.insert(all.begin() + 1, "WEP");
  return all;
}

bool Contains(const Json& array, const Json& value) { return std::find(array.begin(), array.end(), value) != array.end(); }

}  // namespace sim::router
