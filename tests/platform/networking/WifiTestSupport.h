/*
 * Lets tests compare Wi-Fi values and read the failures, and builds such values from short
 * literals. The printers sit in the namespace of the types, where gtest finds them by argument
 * lookup; the builders and converters sit in test. Beacon builds on Mac and Securities, so a test
 * can write an address as text and securities as braced triples.
 */
#pragma once
// Readable gtest output for the Wi-Fi values, and small builders of them.

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Array.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WLanSecurity.h"
#include "tests/support/TempRoots.h"

namespace Ryx::Networking {

// Prints in the order the triples are written, so WPA2 with AES-CCMP for both ciphers reads {5, 3,
// 3}.
inline void PrintTo(const WLanSecurity& s, std::ostream* out) {
  *out << "{" << s.authMode << ", " << s.unicastCipher << ", " << s.groupCipher << "}";
}

inline void PrintTo(const WLanConnectionProfile& p, std::ostream* out) {
  *out << "'" << test::Utf8(p.ssid) << "' key '" << test::Utf8(p.key) << "' ";
  PrintTo(p.GetSecurity(), out);
}

// Forwards to PrintTo, so both ways of printing give the same text.
inline std::ostream& operator<<(std::ostream& out, const WLanSecurity& s) {
  PrintTo(s, &out);
  return out;
}

}  // namespace Ryx::Networking

namespace test {

inline Ryx::Array<Ryx::Networking::WLanSecurity> Securities(std::vector<Ryx::Networking::WLanSecurity> list) {
  return Ryx::Array<Ryx::Networking::WLanSecurity>(list);
}

// Copies into a std::vector, which gtest can compare and print element by element.
inline std::vector<Ryx::Networking::WLanSecurity> Plain(const Ryx::Array<Ryx::Networking::WLanSecurity>& list) {
  return std::vector<Ryx::Networking::WLanSecurity>(list.begin(), list.end());
}

inline Ryx::Networking::MacAddress Mac(const char* text) {
  return Ryx::Networking::MacAddress::Parse(Ryx::String(text));
}

// A beacon on channel 6 without elements; null when Create refuses.
inline Ryx::Networking::WLanBeacon Beacon(const std::string& ssid, const char* bssid,
                                          std::vector<Ryx::Networking::WLanSecurity> securities) {
  // Stays the null beacon if Create fails; its result is not checked here.
  Ryx::Networking::WLanBeacon beacon;
  Ryx::Networking::WLanBeacon::Create(beacon, Ryx::String::FromUtf8(ssid.c_str()), Mac(bssid), 0,
                                      Securities(std::move(securities)), 6, 200,
                                      Ryx::Array<Ryx::Networking::WLanBeaconIE>());
  return beacon;
}

inline std::vector<std::string> Ssids(const Ryx::Array<Ryx::Networking::WLanBeacon>& beacons) {
  std::vector<std::string> ssids;
  for (const auto& beacon : beacons) ssids.push_back(Utf8(beacon.GetSsid()));
  return ssids;
}

}  // namespace test
