/*
 * Reads the service addresses from settings and encodes text as Base64. The debug file can
 * override only the redirect host; the scheme and the check page come from the bundled settings
 * alone.
 */
#include "setup/SetupUtilities.h"

#include <vector>

#include "app/ApplicationBase.h"
#include "platform/system/PlistSettings.h"
#include "setup/SetupEncoding.h"

namespace {

Ryx::String BundledSetting(const char* key) {
  // Without an application object every setting reads as empty, so callers need no null check of
  // their own.
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetBundledSetting(key) : Ryx::String();
}

}  // namespace

Ryx::String GetRedirectDomain() {
  const Ryx::PlistSettings debug = Ryx::PlistSettings::Open(ApplicationBase::GetDebugFile());
  if (!debug.IsNull()) {
    const Ryx::String override = debug.GetString("RedirDomainOverride");
    if (!override.IsEmpty()) return override;
  }
  return BundledSetting("RedirectServiceHost");
}

Ryx::String GetRedirectScheme() {
  const Ryx::String scheme = BundledSetting("RedirectServiceScheme");
  return scheme.IsEmpty() ? Ryx::String("https") : scheme;
}

Ryx::String GetInternetCheckUrl() { return BundledSetting("InternetCheckUrl"); }

Ryx::String Base64Text(const Ryx::String& text) {
  const Ryx::ByteArray bytes = text.ToUtf8(Ryx::EncodingFlags::NoTerminator);
  const size_t length = static_cast<size_t>(bytes.Length());
  // Each started group of 3 bytes gives 4 characters, plus one for the terminator that FromUtf8
  // relies on: 5 bytes need 4 * 2 + 1 = 9.
  std::vector<char> buffer(4 * ((length + 2) / 3) + 1);
  if (!Base64Encode(bytes.ConstData(), length, buffer.data(), buffer.size())) return Ryx::String();
  return Ryx::String::FromUtf8(buffer.data());
}
