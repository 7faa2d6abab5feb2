/*
 * Translates Wi-Fi security, PHY mode and signal values between the numeric codes and type names
 * of the system side and the platform's own types. A numeric code says less than a combination:
 * several combinations share one code, and one code can expand into two combinations. Values
 * without a counterpart mostly become an unknown value or 0 rather than an error.
 * CWSecurityFromElements goes the whole way from a beacon's elements to one code.
 */
#include "platform/networking/WifiCodes.h"

#include <algorithm>

#include "platform/networking/WifiProxy.h"
#include "port/cf/CFString.h"
#include "port/cf/CFType.h"

namespace Ryx::Networking {
namespace {

constexpr int u = WLanUnknown;

bool Contains(const Array<WLanSecurity>& list, const WLanSecurity& security) {
  return std::find(list.begin(), list.end(), security) != list.end();
}

void AppendMissing(Array<WLanSecurity>& list, const WLanSecurity& security) {
  if (!Contains(list, security)) list.Append(security);
}

}  // namespace

uint8_t SignalFromRssi(int rssi) {
  // Zero is handled first because clamping would raise it to -35, the strongest signal.
  if (rssi == 0) return 0;
  const int clamped = std::clamp(rssi, -95, -35);
  // Maps -95..-35 linearly to 0..255, rounding down: -65 gives 30 * 255 / 60 = 127.
  return static_cast<uint8_t>((clamped + 95) * 255 / 60);
}

int SecurityToCWSecurity(const WLanSecurity& security) {
  if (security == WLanSecurityOpen) return 0;
  if (security == WLanSecurityWep) return 1;
  // From here the ciphers no longer count: {2,2,2} and {2,3,2} both give 2. Mode 0 with ciphers
  // other than the open or WEP ones falls through to unknown.
  switch (security.authMode) {
    case WLanAuthWpaPersonal:
      return 2;
    case WLanAuthWpaEnterprise:
      return 7;
    case WLanAuthWpa2Personal:
      return 4;
    case WLanAuthWpa2Enterprise:
      return 9;
    default:
      return kCWSecurityUnknown;
  }
}

void AddSecuritiesForCWSecurity(Array<WLanSecurity>& out, int code) {
  // Starts from a new array, so earlier entries of the list are dropped, not extended.
  out = Array<WLanSecurity>();
  switch (code) {
    case 0:
      out.Append(WLanSecurityOpen);
      break;
    case 1:
      out.Append(WLanSecurityWep);
      break;
    case 2:
      out.Append({2, 2, 2});
      break;
    case 3:
    case 5:
      // A mixed code stands for two combinations: WPA with TKIP and WPA2 with CCMP.
      out.Append({2, 2, 2});
      out.Append({5, 3, 3});
      break;
    case 4:
      out.Append({5, 3, 3});
      break;
    case 7:
      // The enterprise codes do not tell the ciphers, so both stay unknown.
      out.Append({3, u, u});
      break;
    case 8:
    case 10:
      out.Append({3, u, u});
      out.Append({6, u, u});
      break;
    case 9:
      out.Append({6, u, u});
      break;
    default:
      out.Append(WLanSecurityUnknown);
      break;
  }
}

WLanSecurity SecurityFromTypeName(const String& name) {
  if (name == String("Open")) return WLanSecurityOpen;
  if (name == String("WEP")) return WLanSecurityWep;
  if (name == String("WPA Personal")) return {2, 2, 2};
  if (name == String("WPA2 Personal")) return {5, 3, 3};
  if (name == String("WPA Enterprise")) return {3, u, u};
  if (name == String("WPA2 Enterprise")) return {6, u, u};
  return WLanSecurityUnknown;
}

WLanSecurity SecurityFromTypeName(cf::CFTypeRef name) {
  // The type is checked before the cast; a value that is not a string gives unknown security.
  if (cf::CFGetTypeID(name) != cf::CFStringGetTypeID()) return WLanSecurityUnknown;
  return SecurityFromTypeName(String::FromCFString(static_cast<cf::CFStringRef>(name)));
}

String SecurityTypeName(const WLanSecurity& security) {
  if (security == WLanSecurityOpen) return String("Open");
  if (security == WLanSecurityWep) return String("WEP");
  switch (security.authMode) {
    case WLanAuthWpaPersonal:
      return String("WPA Personal");
    case WLanAuthWpa2Personal:
      return String("WPA2 Personal");
    case WLanAuthWpaEnterprise:
      return String("WPA Enterprise");
    case WLanAuthWpa2Enterprise:
      return String("WPA2 Enterprise");
    default:
      return String("Open");
  }
}

int CW1SecurityModeToCWSecurity(int mode, double version) {
  // The table applies to version family 100 alone; for other families the mode is returned
  // unchanged. Within the family, mode 3 becomes 4, for example.
  if (VersionFamily(version) != 100) return mode;
  switch (mode) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 4;
    case 4:
      return 6;
    case 5:
      return 7;
    case 6:
      return 9;
    case 7:
      return -7;
    default:
      return kCWSecurityUnknown;
  }
}

int CW1PhyModeToCWPhyMode(int mode, double version) {
  if (VersionFamily(version) != 100) return mode;
  switch (mode) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    default:
      // PhyModeBit turns this 0 into an empty mask.
      return 0;
  }
}

int PhyModeBit(int code) {
  switch (code) {
    case 1:
      return WLanPhyModeA;
    case 2:
      return WLanPhyModeB;
    case 3:
      return WLanPhyModeG;
    case 4:
      return WLanPhyModeN;
    default:
      return 0;
  }
}

int CWSecurityFromElements(const Array<WLanBeaconIE>& elements, bool privacy, bool wep) {
  // The order matters: without privacy the result is open whatever the other arguments say, and
  // the WEP flag settles it before the elements are read.
  if (!privacy) return 0;
  if (wep) return 1;
  Array<WLanSecurity> combinations;
  for (const WLanBeaconIE& element : elements)
    if (WLanBeaconIE::IsWellFormedSecurityElement(element)) WLanBeaconIE::AddSecuritiesFromElement(element, combinations);
  int result = kCWSecurityUnknown;
  for (const WLanSecurity& combination : combinations) {
    const int code = SecurityToCWSecurity(combination);
    // Skipped so that an unknown combination cannot hide a known one after it.
    if (code == kCWSecurityUnknown) continue;
    if (result == kCWSecurityUnknown) result = code;
    // The first known code stands unless its WPA or WPA2 counterpart turns up, in either order. A
    // WPA element giving {2,2,2} and an RSN element giving {5,3,3} yield 2, then 4, and so the
    // mixed code 3.
    if ((result == 2 && code == 4) || (result == 4 && code == 2)) return 3;
    if ((result == 7 && code == 9) || (result == 9 && code == 7)) return 8;
  }
  return result;
}

void CompleteSecurities(Array<WLanSecurity>& list) {
  // When a mode is listed with pure TKIP and pure CCMP, the two crossed pairs are added as well:
  // {2,2,2} and {2,3,3} bring in {2,3,2} and {2,2,3}. One pure pair alone adds nothing, and a
  // second call changes nothing.
  if (Contains(list, {2, 2, 2}) && Contains(list, {2, 3, 3})) {
    AppendMissing(list, {2, 3, 2});
    AppendMissing(list, {2, 2, 3});
  }
  if (Contains(list, {5, 2, 2}) && Contains(list, {5, 3, 3})) {
    AppendMissing(list, {5, 3, 2});
    AppendMissing(list, {5, 2, 3});
  }
}

}  // namespace Ryx::Networking
