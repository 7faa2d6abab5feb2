/*
 * Decides whether a profile's key fits its security, using three static tests of key length and
 * character set. The tests depend on nothing but their argument and can be used without a profile.
 */
#include "platform/networking/WLanConnectionProfile.h"

namespace Ryx::Networking {

namespace {

constexpr int kMaxSsidLength = 32;

bool IsPersonalCipher(int cipher) { return cipher == WLanCipherTkip || cipher == WLanCipherCcmp; }

}  // namespace

bool WLanConnectionProfile::IsEmpty() const {
  return ssid.IsEmpty() && key.IsEmpty() && authMode == WLanUnknown &&
         unicastCipher == WLanUnknown && groupCipher == WLanUnknown;
}

bool WLanConnectionProfile::IsValid() const {
  if (ssid.IsEmpty() || ssid.Length() > kMaxSsidLength) return false;
  const WLanSecurity security = GetSecurity();
  // Open and WEP need all three fields to match, since both use authentication mode 0.
  if (security == WLanSecurityOpen) return key.IsEmpty();
  if (security == WLanSecurityWep) return IsWepKey(key);
  // The two ciphers may differ, so {5,3,2} passes with a fitting key. Enterprise modes and unknown
  // ciphers end in false.
  if ((authMode == WLanAuthWpaPersonal || authMode == WLanAuthWpa2Personal) &&
      IsPersonalCipher(unicastCipher) && IsPersonalCipher(groupCipher))
    return IsPassphrase(key) || IsHexPsk(key);
  return false;
}

bool WLanConnectionProfile::IsPassphrase(const String& key) {
  const int length = key.Length();
  return length >= 8 && length <= 63 && key.IsPrintableAscii();
}

bool WLanConnectionProfile::IsWepKey(const String& key) {
  const int length = key.Length();
  return (length == 10 || length == 26) && key.IsHex();
}

bool WLanConnectionProfile::IsHexPsk(const String& key) {
  return key.Length() == 64 && key.IsHex();
}

}  // namespace Ryx::Networking
