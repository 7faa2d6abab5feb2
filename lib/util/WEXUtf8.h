#pragma once
// Library text as UTF-8 bytes, for the C libraries the framework reads with.

#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace wex {

inline std::string toUtf8(const Ryx::String& text) {
  const Ryx::ByteArray bytes = text.ToUtf8(Ryx::EncodingFlags::NoTerminator);
  if (bytes.IsEmpty()) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes.ConstData()), static_cast<size_t>(bytes.Length()));
}

}  // namespace wex
