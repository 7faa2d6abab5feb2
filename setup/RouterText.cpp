/*
 * Converts text between the engine's string class and the narrow strings the kit takes and
 * returns.
 */
#include "setup/RouterText.h"

#include "platform/core/ByteArray.h"

namespace router_text {

namespace {

std::string FromBytes(const Ryx::ByteArray& bytes) {
  // An empty array is answered here, so its data pointer is not read, whatever it holds.
  if (bytes.IsEmpty()) return std::string();
  return std::string(reinterpret_cast<const char*>(bytes.ConstData()), static_cast<size_t>(bytes.Length()));
}

}  // namespace

std::string Utf8(const Ryx::String& text) { return text.ToUtf8String(); }

std::string Ascii(const Ryx::String& text) { return FromBytes(text.ToAscii(Ryx::EncodingFlags::NoTerminator)); }

Ryx::String FromKit(const char* text) { return text != nullptr ? Ryx::String::FromUtf8(text) : Ryx::String(); }

}  // namespace router_text
