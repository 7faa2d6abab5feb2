#pragma once
// Shared by the router's own sources: the answer a method gives, and small
// text helpers.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/router/Router.h"

namespace sim::router {

struct Router::Answer {
  std::string result = "OK";
  std::string error;  // the router's text for an error; never holds a secret
  std::vector<std::string> sideEffects;
  Json output = Json::object();

  static Answer Fail(std::string result, std::string error = std::string()) {
    Answer answer;
    answer.result = std::move(result);
    answer.error = std::move(error);
    return answer;
  }
  bool Ok() const { return result == "OK"; }
};

struct Router::WanView {
  bool detecting = false;
  std::string status = "Disconnected";
  std::string detected;  // "" when none was detected
  bool connected = false;
  std::string pppState;  // "" when the WAN is no PPPoE one
  int64_t connectAt = INT64_MAX;
};

// Every byte in U+0020..U+007E, and the length within the bounds.
bool IsPrintableAscii(const std::string& text, size_t minLength, size_t maxLength);
bool IsHexText(const std::string& text);
// Standard base64 with "=" padding; false for anything else.
bool DecodeBase64(const std::string& text, std::string& bytes);
// "2012-06-01T12:00:00Z" of seconds since 1970.
std::string FormatDateTime(int64_t unixSeconds);
// Host-order IPv4 of dotted text; false when it is none.
bool ParseAddress(const std::string& text, uint32_t& address);
std::string FormatAddress(uint32_t address);
// MAC text with the last byte moved on by delta (wrapping), as the router numbers its interfaces.
std::string MacPlus(const std::string& mac, int delta);
std::string LowerCase(std::string text);

// Request values, as the methods read and check them (MethodValues.cpp).
std::string TextOf(const Json& object, const char* key);
int64_t IntOf(const Json& object, const char* key, int64_t otherwise = 0);
bool BoolOf(const Json& object, const char* key, bool otherwise = false);
Json CharacterRanges();
// A non-blank IPv4 address.
bool IsAddress(const std::string& text);
bool IsUnicastMac(const std::string& text);
bool IsHostName(const std::string& name);
bool IsPassphrase(const std::string& text);
bool IsWepKey(const std::string& key, const std::string& encryption);
// Host part 2..254 of the /24 that holds the gateway.
bool InSubnet(const std::string& text, uint32_t gateway);
const std::vector<std::string>& SupportedLocales();
Json RadioModes(int band);
Json RadioChannels(int band);
Json RadioSecurities(int band);
bool Contains(const Json& array, const Json& value);

}  // namespace sim::router
