#pragma once
// A network to join or a preferred-network entry: SSID, key and security.
// A plain value; copies share the two strings.

#include "platform/core/String.h"
#include "platform/networking/WLanSecurity.h"

namespace Ryx::Networking {

class WLanConnectionProfile {
 public:
  // Empty strings, unknown security: what a lookup returns when nothing is found.
  WLanConnectionProfile() = default;
  WLanConnectionProfile(const String& ssidText, const String& keyText, int auth, int unicast,
                        int group, int reservedValue = 0)
      : ssid(ssidText),
        key(keyText),
        authMode(auth),
        unicastCipher(unicast),
        groupCipher(group),
        reserved(reservedValue) {}
  static WLanConnectionProfile Make(const String& ssid, const String& key, int authMode,
                                    int unicastCipher, int groupCipher, int reserved = 0) {
    return WLanConnectionProfile(ssid, key, authMode, unicastCipher, groupCipher, reserved);
  }

  WLanSecurity GetSecurity() const { return {authMode, unicastCipher, groupCipher}; }

  // Both strings empty and the security unknown; reserved is not looked at.
  bool IsEmpty() const;
  // Whether the profile can be joined or stored: an SSID of 1 to 32 units and
  // a key that fits the security (none for open, a WEP key for WEP, a
  // passphrase or 64 hexadecimal digits for WPA/WPA2 personal).
  bool IsValid() const;

  // 8 to 63 units, all printable ASCII.
  static bool IsPassphrase(const String& key);
  // 10 or 26 hexadecimal digits.
  static bool IsWepKey(const String& key);
  // 64 hexadecimal digits.
  static bool IsHexPsk(const String& key);

  String ssid;
  String key;  // passphrase, hexadecimal key or WEP key; empty for an open network
  int authMode = WLanUnknown;
  int unicastCipher = WLanUnknown;
  int groupCipher = WLanUnknown;
  int reserved = 0;  // carried along, never interpreted
};

}  // namespace Ryx::Networking
