#pragma once
// One information element of a beacon or probe answer, and the reading of the
// WPA and RSN elements into security combinations.

#include <cstdint>
#include <vector>

#include "platform/core/Array.h"
#include "platform/networking/WLanSecurity.h"

namespace Ryx::Networking {

class WLanBeaconIE {
 public:
  static constexpr uint8_t NoId = 255;
  static constexpr uint8_t RsnId = 48;
  static constexpr uint8_t VendorId = 221;  // WPA is a vendor element

  WLanBeaconIE() = default;  // id 255, no data
  // Takes the first `length` bytes of `data`.
  WLanBeaconIE(uint8_t elementId, const void* data, uint8_t length);

  // Same id, same length and the same first `length` data bytes.
  bool operator==(const WLanBeaconIE& other) const;
  bool operator!=(const WLanBeaconIE& other) const { return !(*this == other); }

  // Appends every complete element (id, length, data) and returns the number
  // of bytes consumed; a truncated last element is dropped.
  static unsigned ParseElements(Array<WLanBeaconIE>& out, const void* bytes, unsigned length);
  static unsigned ParseElements(std::vector<WLanBeaconIE>& out, const void* bytes,
                                unsigned length);

  // A WPA (vendor 00-50-F2 type 1) or RSN element whose suite counts fit its
  // length exactly, with nothing after the lists but the capabilities and a
  // complete PMKID list.
  static bool IsWellFormedSecurityElement(const WLanBeaconIE& element);
  // Appends each {auth, unicast, group} that a well-formed security element
  // announces and `out` does not hold yet.
  static void AddSecuritiesFromElement(const WLanBeaconIE& element, Array<WLanSecurity>& out);
  static void AddSecuritiesFromElement(const WLanBeaconIE& element,
                                       std::vector<WLanSecurity>& out);
  // A 4-byte WPA or RSN cipher suite selector; 0 means "use the group cipher".
  static WLanCipher CipherFromSuite(const uint8_t* selector);

  uint8_t id = NoId;
  uint8_t length = 0;
  uint8_t data[255] = {};
};

}  // namespace Ryx::Networking
