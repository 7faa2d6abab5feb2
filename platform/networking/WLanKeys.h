#pragma once
// Wi-Fi key material: random passphrases and WEP keys, and the WPA pre-shared
// key of a passphrase.

#include <cstdint>

#include "platform/core/String.h"

namespace Ryx::Networking {

// `length` clamped to 8..63 characters from a 64-character alphabet without
// the look-alikes i, l, I, O, S, 0, 1 and 5.
String GenerateRandomPassphrase(uint16_t length);

// 10 (40-bit) or 26 (104-bit) random upper-case hexadecimal digits.
String GenerateWep40Key();
String GenerateWep104Key();

// PBKDF2-HMAC-SHA1 of the passphrase over the SSID's UTF-8 bytes, 4096 rounds,
// 32 bytes, as 64 upper-case hexadecimal digits. Empty when the passphrase is
// not 8 to 63 printable ASCII characters, or for an empty SSID.
String DeriveWpaPsk(const String& passphrase, const String& ssid);

}  // namespace Ryx::Networking
