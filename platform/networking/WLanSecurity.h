#pragma once
// Wi-Fi security codes and the {authMode, unicastCipher, groupCipher}
// combination. 0x7fff means unknown in every field.

namespace Ryx::Networking {

inline constexpr int WLanUnknown = 0x7fff;

// Authentication modes. WEP is open authentication told apart by its ciphers;
// 1 and 4 are never produced.
using WLanAuthMode = int;
inline constexpr WLanAuthMode WLanAuthOpen = 0;
inline constexpr WLanAuthMode WLanAuthWpaPersonal = 2;
inline constexpr WLanAuthMode WLanAuthWpaEnterprise = 3;
inline constexpr WLanAuthMode WLanAuthWpa2Personal = 5;
inline constexpr WLanAuthMode WLanAuthWpa2Enterprise = 6;

using WLanCipher = int;
inline constexpr WLanCipher WLanCipherNone = 0;
inline constexpr WLanCipher WLanCipherWep = 1;  // 40 or 104 bit
inline constexpr WLanCipher WLanCipherTkip = 2;
inline constexpr WLanCipher WLanCipherCcmp = 3;

// Bit mask of 802.11 PHY modes.
using WLanPhyMode = int;
inline constexpr WLanPhyMode WLanPhyModeA = 1;
inline constexpr WLanPhyMode WLanPhyModeB = 2;
inline constexpr WLanPhyMode WLanPhyModeG = 4;
inline constexpr WLanPhyMode WLanPhyModeN = 8;
inline constexpr WLanPhyMode WLanPhyModeAll = 15;

struct WLanSecurity {
  constexpr WLanSecurity() = default;  // undetermined
  constexpr WLanSecurity(int auth, int unicast, int group)
      : authMode(auth), unicastCipher(unicast), groupCipher(group) {}

  constexpr bool operator==(const WLanSecurity& other) const {
    return authMode == other.authMode && unicastCipher == other.unicastCipher &&
           groupCipher == other.groupCipher;
  }
  constexpr bool operator!=(const WLanSecurity& other) const { return !(*this == other); }

  int authMode = WLanUnknown;
  int unicastCipher = WLanUnknown;
  int groupCipher = WLanUnknown;
};

inline constexpr WLanSecurity WLanSecurityOpen{WLanAuthOpen, WLanCipherNone, WLanCipherNone};
inline constexpr WLanSecurity WLanSecurityWep{WLanAuthOpen, WLanCipherWep, WLanCipherWep};
inline constexpr WLanSecurity WLanSecurityUnknown{};

}  // namespace Ryx::Networking
