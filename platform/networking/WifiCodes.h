#pragma once
// Conversions between the system's Wi-Fi codes (CoreWLAN security codes and
// the version-1 security and PHY modes, the security-type names of the
// interface configuration, signal in dBm) and the library's values.
//
// CoreWLAN security codes as this system reads them: 0 open, 1 WEP, 2 WPA
// personal, 3 WPA and WPA2 personal, 4 WPA2 personal, 5 (read as 3), 6
// unknown here, 7 WPA enterprise, 8 WPA and WPA2 enterprise, 9 WPA2
// enterprise, 10 (read as 8), 0x7fffffff unknown.

#include <cstdint>

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/WLanBeaconIE.h"
#include "platform/networking/WLanSecurity.h"
#include "port/cf/CFBase.h"

namespace Ryx::Networking {

inline constexpr int kCWSecurityUnknown = 0x7fffffff;

// 0 for 0; else clamped to -95..-35 dBm and scaled to 0..255.
uint8_t SignalFromRssi(int rssi);

// 0 open, 1 WEP, by authMode 2 -> 2, 3 -> 7, 5 -> 4, 6 -> 9; else unknown.
int SecurityToCWSecurity(const WLanSecurity& security);
// Replaces the list's contents by the combinations a code stands for; never empty.
void AddSecuritiesForCWSecurity(Array<WLanSecurity>& out, int code);

// "Open", "WEP", "WPA Personal", "WPA2 Personal", "WPA Enterprise", "WPA2
// Enterprise", compared exactly; anything else (or no string) is unknown.
WLanSecurity SecurityFromTypeName(const String& name);
WLanSecurity SecurityFromTypeName(cf::CFTypeRef name);
// The name a preferred-network entry gets for a security: "Open" for open and
// anything unknown, "WEP", or by authMode.
String SecurityTypeName(const WLanSecurity& security);

// Version-1 codes for the version-2 ones, for a framework of the 100
// family; other versions' values pass unchanged.
int CW1SecurityModeToCWSecurity(int mode, double version);
int CW1PhyModeToCWPhyMode(int mode, double version);
// A version-2 PHY code (1 a, 2 b, 3 g, 4 n) as its WLanPhyMode bit; 0 otherwise.
int PhyModeBit(int code);

// The code a beacon's elements announce: 0 without privacy, 1 for WEP, else
// the first known code of the WPA/RSN elements, with WPA and WPA2 together
// read as 3 (personal) or 8 (enterprise); unknown when none.
int CWSecurityFromElements(const Array<WLanBeaconIE>& elements, bool privacy, bool wep);

// Adds the mixed-cipher variants of each WPA generation whose TKIP and
// AES-CCMP combinations the list both holds.
void CompleteSecurities(Array<WLanSecurity>& list);

}  // namespace Ryx::Networking
