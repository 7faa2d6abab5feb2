#include "platform/system/LogArg.h"

#include <cstdio>
#include <cstring>

#include "platform/core/DateTime.h"
#include "platform/core/Guid.h"
#include "platform/core/String.h"
#include "platform/system/Version.h"

namespace Ryx {

namespace {

ByteArray ReadOnlyBytes(const void* bytes, int length) {
  if (bytes == nullptr || length <= 0) return {};
  ByteArray result(bytes, length);
  result.SetReadOnly();
  return result;
}

ByteArray ReadOnlyUtf8(const String& text) {
  ByteArray result = text.ToUtf8(EncodingFlags::NoTerminator);
  if (!result.IsEmpty()) result.SetReadOnly();
  return result;
}

}  // namespace

LogArg::LogArg(const String& text) : m_bytes(ReadOnlyUtf8(text)) {}

LogArg::LogArg(const char* text)
    : m_bytes(ReadOnlyBytes(text, text ? static_cast<int>(std::strlen(text)) : 0)) {}

LogArg::LogArg(const ByteArray& bytes) : m_bytes(ReadOnlyUtf8(bytes.ToHex(U' '))) {}

LogArg::LogArg(int value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", value);
  m_bytes = ReadOnlyBytes(digits, length);
}

LogArg::LogArg(const Guid& guid) : m_bytes(ReadOnlyUtf8(guid.ToString(GuidFlags::Braces))) {}

LogArg::LogArg(const Version& version) : m_bytes(ReadOnlyUtf8(version.ToString())) {}

LogArg::LogArg(const DateTime& dateTime)
    : m_bytes(ReadOnlyUtf8(dateTime.ToIsoTextUtc(IsoFlags::OmitZone | IsoFlags::BlankSeparator))) {}

}  // namespace Ryx
