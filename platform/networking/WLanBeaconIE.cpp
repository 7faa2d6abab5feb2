/*
 * Splits raw bytes into information elements and turns the WPA and RSN ones into security
 * combinations. SecurityBody strips what differs between the two kinds, so the length check and
 * the reader use the same offsets for both. The reader does no bounds checks of its own: it relies
 * on IsWellFormedSecurityElement having accepted the element first. Results are appended without
 * duplicates, so several elements of one beacon can be gathered into one list.
 */
#include "platform/networking/WLanBeaconIE.h"

#include <algorithm>
#include <cstring>

namespace Ryx::Networking {

namespace {

constexpr uint8_t kWpaOui[3] = {0x00, 0x50, 0xF2};
constexpr uint8_t kRsnOui[3] = {0x00, 0x0F, 0xAC};

bool HasOui(const uint8_t* selector, const uint8_t (&oui)[3]) {
  return std::memcmp(selector, oui, 3) == 0;
}

unsigned ReadLittleEndian16(const uint8_t* bytes) { return bytes[0] | (unsigned{bytes[1]} << 8); }

// The body of a security element (after the WPA vendor header), or null.
const uint8_t* SecurityBody(const WLanBeaconIE& element, unsigned& bodyLength) {
  // The vendor header is the three OUI bytes and a type byte. A vendor element of length 22 thus
  // leaves a body of 18 bytes, which starts with the version just as an RSN body does.
  if (element.id == WLanBeaconIE::VendorId) {
    if (element.length < 4 || !HasOui(element.data, kWpaOui) || element.data[3] != 1) return nullptr;
    bodyLength = element.length - 4u;
    return element.data + 4;
  }
  if (element.id == WLanBeaconIE::RsnId) {
    bodyLength = element.length;
    return element.data;
  }
  return nullptr;
}

template <class Sink>
unsigned ParseInto(const void* bytes, unsigned length, Sink append) {
  if (!bytes || length == 0) return 0;
  const auto* b = static_cast<const uint8_t*>(bytes);
  unsigned o = 0;
  // The tests subtract from the bytes left rather than add to the offset, so nothing can wrap.
  // With 7 bytes and a first element of 3 data bytes, 5 are consumed; if the last two announce 1
  // more byte, the loop stops and 5 is returned.
  while (o < length && length - o >= 2 && length - o - 2 >= b[o + 1]) {
    append(WLanBeaconIE(b[o], b + o + 2, b[o + 1]));
    o += 2u + b[o + 1];
  }
  return o;
}

void AppendSecurities(const WLanBeaconIE& element, std::vector<WLanSecurity>& out) {
  // This check bounds both suite counts, so the reads below stay inside the element.
  if (!WLanBeaconIE::IsWellFormedSecurityElement(element)) return;
  unsigned bodyLength = 0;
  const uint8_t* body = SecurityBody(element, bodyLength);

  const WLanCipher group = WLanBeaconIE::CipherFromSuite(body + 2);
  std::vector<int> unicast;
  const unsigned pairwiseCount = ReadLittleEndian16(body + 6);
  const uint8_t* suite = body + 8;
  for (unsigned i = 0; i < pairwiseCount; ++i, suite += 4) {
    WLanCipher cipher = WLanBeaconIE::CipherFromSuite(suite);
    // A suite that refers to the group cipher is replaced by it before the duplicate test: with
    // group CCMP, the pairwise types 0 and 4 give a single CCMP entry.
    if (cipher == WLanCipherNone) cipher = group;
    if (std::find(unicast.begin(), unicast.end(), cipher) == unicast.end())
      unicast.push_back(cipher);
  }

  std::vector<int> auth;
  // The pairwise loop has left the pointer just past its last suite, where the count of
  // authentication suites stands.
  const unsigned akmCount = ReadLittleEndian16(suite);
  suite += 2;
  for (unsigned i = 0; i < akmCount; ++i, suite += 4) {
    // The suite's own OUI tells WPA from WPA2, whatever element carries it.
    WLanAuthMode mode = WLanUnknown;
    if (HasOui(suite, kWpaOui) && suite[3] == 1) mode = WLanAuthWpaEnterprise;
    else if (HasOui(suite, kWpaOui) && suite[3] == 2) mode = WLanAuthWpaPersonal;
    else if (HasOui(suite, kRsnOui) && suite[3] == 1) mode = WLanAuthWpa2Enterprise;
    else if (HasOui(suite, kRsnOui) && suite[3] == 2) mode = WLanAuthWpa2Personal;
    if (std::find(auth.begin(), auth.end(), mode) == auth.end()) auth.push_back(mode);
  }

  // An empty list would make the nested loops below produce nothing. No authentication suite
  // therefore counts as unknown, and no pairwise suite as the group cipher.
  if (auth.empty()) auth.push_back(WLanUnknown);
  if (unicast.empty()) unicast.push_back(group);
  // Each mode is paired with each cipher: mode 5 with ciphers 3 and 2 and group 2 gives {5,3,2}
  // and {5,2,2}.
  for (const int mode : auth) {
    for (const int cipher : unicast) {
      const WLanSecurity security(mode, cipher, group);
      if (std::find(out.begin(), out.end(), security) == out.end()) out.push_back(security);
    }
  }
}

}  // namespace

WLanBeaconIE::WLanBeaconIE(uint8_t elementId, const void* bytes, uint8_t count)
    : id(elementId), length(count) {
  // The test keeps a null pointer away from memcpy when there is no data. A count of at most 255
  // always fits the array.
  if (count > 0) std::memcpy(data, bytes, count);
}

bool WLanBeaconIE::operator==(const WLanBeaconIE& other) const {
  return id == other.id && length == other.length && std::memcmp(data, other.data, length) == 0;
}

unsigned WLanBeaconIE::ParseElements(Array<WLanBeaconIE>& out, const void* bytes,
                                     unsigned length) {
  return ParseInto(bytes, length, [&](const WLanBeaconIE& element) { out.Append(element); });
}

unsigned WLanBeaconIE::ParseElements(std::vector<WLanBeaconIE>& out, const void* bytes,
                                     unsigned length) {
  return ParseInto(bytes, length, [&](const WLanBeaconIE& element) { out.push_back(element); });
}

bool WLanBeaconIE::IsWellFormedSecurityElement(const WLanBeaconIE& element) {
  // Holds the bytes not yet accounted for, and each part is checked against it before it is read
  // or subtracted. An RSN element of length 20 with one suite in each list goes 20, 12, 8, 6, 2,
  // which leaves just the capabilities.
  unsigned left = 0;
  const uint8_t* body = SecurityBody(element, left);
  if (!body || left == 0) return false;
  // Version, group suite, pairwise count.
  if (left < 8) return false;
  const unsigned pairwiseCount = ReadLittleEndian16(body + 6);
  left -= 8;
  if (pairwiseCount * 4 > left) return false;
  left -= pairwiseCount * 4;
  if (left < 2) return false;
  const uint8_t* akm = body + 8 + pairwiseCount * 4;
  const unsigned akmCount = ReadLittleEndian16(akm);
  left -= 2;
  if (akmCount * 4 > left) return false;
  left -= akmCount * 4;
  // Then nothing, the capabilities, or the capabilities and a PMKID list.
  if (left == 0 || left == 2) return true;
  if (left < 4) return false;
  // The PMKID count follows the authentication count, its suites and the two capability bytes.
  // With 20 bytes left, 4 are capabilities and count, so the count must be 1.
  const unsigned pmkidCount = ReadLittleEndian16(akm + 2 + akmCount * 4 + 2);
  return left - 4 == pmkidCount * 16;
}

void WLanBeaconIE::AddSecuritiesFromElement(const WLanBeaconIE& element,
                                            std::vector<WLanSecurity>& out) {
  AppendSecurities(element, out);
}

void WLanBeaconIE::AddSecuritiesFromElement(const WLanBeaconIE& element,
                                            Array<WLanSecurity>& out) {
  // The existing entries are copied in so that the duplicate test sees them; only those added
  // behind them go back to the array.
  std::vector<WLanSecurity> combined(out.begin(), out.end());
  const size_t before = combined.size();
  AppendSecurities(element, combined);
  for (size_t i = before; i < combined.size(); ++i) out.Append(combined[i]);
}

WLanCipher WLanBeaconIE::CipherFromSuite(const uint8_t* selector) {
  if (!HasOui(selector, kWpaOui) && !HasOui(selector, kRsnOui)) return WLanUnknown;
  switch (selector[3]) {
    case 0: return WLanCipherNone;  // use the group cipher
    case 1: return WLanCipherWep;   // WEP-40
    case 2: return WLanCipherTkip;
    case 4: return WLanCipherCcmp;
    case 5: return WLanCipherWep;   // WEP-104
    default: return WLanUnknown;
  }
}

}  // namespace Ryx::Networking
