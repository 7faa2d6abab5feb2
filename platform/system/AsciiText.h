#pragma once
// Paths and symbol names handed to the C library are plain ASCII.

#include <cstring>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx::Internal {

// The ASCII bytes of text; empty when text is empty, not all ASCII, or holds a
// NUL (which would silently cut a C path short).
inline std::string AsciiText(const String& text) {
  const ByteArray bytes = text.ToAscii(EncodingFlags::NoTerminator);
  if (bytes.IsEmpty()) return std::string();
  std::string result(reinterpret_cast<const char*>(bytes.ConstData()), static_cast<size_t>(bytes.Length()));
  if (result.find('\0') != std::string::npos) return std::string();
  return result;
}

}  // namespace Ryx::Internal
