/*
 * Produces Wi-Fi keys as text, either from random bytes or by deriving the WPA key from a
 * passphrase and SSID. Each WEP byte becomes two digits, so 5 and 13 bytes give the lengths that
 * IsWepKey accepts.
 */
#include "platform/networking/WLanKeys.h"

#include "platform/core/ByteArray.h"
#include "platform/system/Crypto.h"
#include "platform/system/Random.h"
#include "platform/networking/WLanConnectionProfile.h"

namespace Ryx::Networking {

namespace {

constexpr char kPassphraseAlphabet[] =
    "abcdefghjkmnopqrstuvwxyzABCDEFGHJKLMNPQRTUVWXYZ2346789!@#%&*-=+?";
// The mask 0x3F below yields 0 to 63, so the alphabet must have exactly 64 characters. As 256 is a
// multiple of 64, each character stands for four byte values and none is favoured.
static_assert(sizeof kPassphraseAlphabet - 1 == 64);

constexpr int kPskIterations = 4096;
constexpr int kPskLength = 32;

}  // namespace

String GenerateRandomPassphrase(uint16_t length) {
  const int count = length < 8 ? 8 : (length > 63 ? 63 : length);
  const ByteArray random = Crypto::RandomBytes(count);
  char text[63];
  for (int i = 0; i < count; ++i) text[i] = kPassphraseAlphabet[random.At(i) & 0x3F];
  return String(text, count);
}

String GenerateWep40Key() { return Crypto::RandomBytes(5).ToHex(); }

String GenerateWep104Key() { return Crypto::RandomBytes(13).ToHex(); }

String DeriveWpaPsk(const String& passphrase, const String& ssid) {
  if (!WLanConnectionProfile::IsPassphrase(passphrase)) return {};
  // A terminating zero would be hashed as part of the input and give a different key.
  const ByteArray password = passphrase.ToUtf8(EncodingFlags::NoTerminator);
  const ByteArray salt = ssid.ToUtf8(EncodingFlags::NoTerminator);
  return Crypto::Pbkdf2HmacSha1(password, salt, kPskIterations, kPskLength).ToHex();
}

}  // namespace Ryx::Networking
