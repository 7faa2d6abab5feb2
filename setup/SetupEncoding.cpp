/*
 * Turns text and bytes into forms a web request can carry, and computes SHA-1 and HMAC-SHA1
 * digests. State lives only in the SHA-1 context, which the caller owns and passes through
 * Sha1Reset, Sha1Input for each piece, Sha1Result and then Sha1GetDigest. An error in a piece
 * marks the context, so a caller can feed all pieces and test only Sha1Result. Lengths beyond the
 * platform's unsigned range are refused for the HMAC but split into pieces for the stream.
 */
#include "setup/SetupEncoding.h"

#include <cstring>
#include <limits>
#include <string>

#include "setup/SetupLog.h"

namespace {

// The index of a character is its 6-bit value; Base64Value computes the inverse by ranges, so the
// two must change together.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// -1 for "=" and for every character outside the alphabet.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsGroupCharacter(char c) { return c == '=' || Base64Value(c) >= 0; }

// The group's bytes (0 to 3) into out.
int DecodeGroup(const char group[4], uint8_t out[3]) {
  int count = 3;
  bool validSeen = false;
  uint32_t value = 0;
  int values[4];
  // Runs from the end so that padding is counted before the first real character. "QQ==" lowers
  // count to 1, its values 16, 16, 0, 0 make 0x410000, and the one byte is 0x41. All three bytes
  // of out are written then, but only the first count are meaningful.
  for (int i = 3; i >= 0; --i) {
    if (group[i] == '=') {
      if (validSeen) return 0;  // padding inside the group
      --count;
      values[i] = 0;
    } else {
      validSeen = true;
      values[i] = Base64Value(group[i]);
    }
  }
  if (count <= 0) return 0;
  for (int v : values) value = (value << 6) | static_cast<uint32_t>(v);
  out[0] = static_cast<uint8_t>(value >> 16);
  out[1] = static_cast<uint8_t>(value >> 8);
  out[2] = static_cast<uint8_t>(value);
  return count;
}

// The platform's SHA-1 takes lengths of 32 bits.
bool FitsDigest(size_t length) { return length <= std::numeric_limits<unsigned>::max(); }

}  // namespace

Ryx::String UrlEncode(const Ryx::String& text) {
  std::string out;
  const char16_t* units = text.Units();
  const int length = text.Length();
  for (int i = 0; i < length; ++i) {
    const char16_t unit = units[i];
    if (unit == u' ') {
      out += "%20";
    } else if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9')) {
      out += static_cast<char>(unit);
    } else {
      out += '%';
      out += kHexDigits[(unit >> 4) & 0xF];
      out += kHexDigits[unit & 0xF];
    }
  }
  // The output is pure ASCII by now, so reading it as UTF-8 changes nothing.
  return Ryx::String::FromUtf8(out.c_str(), static_cast<int>(out.size()));
}

bool Base64Encode(const uint8_t* bytes, size_t length, char* buffer, size_t size) {
  if (size == 0 || buffer == nullptr) return false;
  const size_t needed = 4 * ((length + 2) / 3);
  // Compared with size - 1 to leave room for the NUL; the test for size 0 above keeps that from
  // wrapping. Four bytes need 8 characters, so a buffer of 9 is the smallest that passes.
  if (needed > size - 1) return false;
  char* out = buffer;
  for (size_t i = 0; i < length; i += 3) {
    const size_t left = length - i;
    const uint32_t value = (uint32_t{bytes[i]} << 16) | (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    out[0] = kAlphabet[(value >> 18) & 0x3F];
    out[1] = kAlphabet[(value >> 12) & 0x3F];
    out[2] = left > 1 ? kAlphabet[(value >> 6) & 0x3F] : '=';
    out[3] = left > 2 ? kAlphabet[value & 0x3F] : '=';
    out += 4;
  }
  *out = '\0';
  return true;
}

int Base64Decode(const char* text, uint8_t* buffer, int capacity) {
  if (text == nullptr) return -1;
  // Four "=" after the text: the last group always ends in padding.
  const std::string padded = std::string(text) + "====";
  size_t position = 0;
  int total = 0;
  for (;;) {
    char group[4];
    int filled = 0;
    while (filled < 4 && position < padded.size()) {
      const char c = padded[position++];
      if (IsGroupCharacter(c)) group[filled++] = c;
    }
    if (filled < 4) break;
    uint8_t bytes[3];
    const int count = DecodeGroup(group, bytes);
    // Tested before the copy, so the buffer is not overrun; groups decoded earlier stay in it even
    // when the answer is -1.
    if (count > capacity - total) return -1;
    if (count > 0) std::memcpy(buffer + total, bytes, static_cast<size_t>(count));
    total += count;
    if (count < 3) break;
  }
  return total;
}

bool HmacSha1(const uint8_t* message, size_t messageLength, const uint8_t* key, size_t keyLength,
              uint8_t output[Ryx::Crypto::Sha1Length]) {
  // Both lengths are checked before the casts below, which would otherwise silently shorten them.
  if (!FitsDigest(keyLength)) {
    SetupLog().Write(Ryx::LogLevel::Error, "HmacSha1 : Sha1 computation of key FAILED.");
    return false;
  }
  if (!FitsDigest(messageLength)) {
    SetupLog().Write(Ryx::LogLevel::Error, "HmacSha1 : Sha1 computation of inner hash FAILED.");
    return false;
  }
  Ryx::Crypto::HmacSha1(message, static_cast<unsigned>(messageLength), key, static_cast<unsigned>(keyLength), output);
  return true;
}

void Sha1Reset(Sha1Context& context) { context = Sha1Context(); }

void Sha1Input(Sha1Context& context, const uint8_t* bytes, size_t length) {
  // Comes before the state test, so an empty piece after the result does no harm.
  if (length == 0) return;
  if (context.computed || context.corrupted) {
    context.corrupted = true;
    return;
  }
  const uint64_t maximumBytes = std::numeric_limits<uint64_t>::max() / 8;
  // Subtracting from the limit avoids the overflow that adding the lengths could cause.
  if (length > maximumBytes - context.lengthBits / 8) {
    context.corrupted = true;
    return;
  }
  context.lengthBits += uint64_t{length} * 8;
  while (length > 0) {
    const unsigned piece = FitsDigest(length) ? static_cast<unsigned>(length) : std::numeric_limits<unsigned>::max();
    context.stream.Update(bytes, piece);
    bytes += piece;
    length -= piece;
  }
}

bool Sha1Result(Sha1Context& context) {
  if (context.corrupted) return false;
  // Final runs once; later calls keep the same digest.
  if (!context.computed) {
    context.stream.Final(context.digest);
    context.computed = true;
  }
  return true;
}

void Sha1GetDigest(const Sha1Context& context, uint8_t output[Ryx::Crypto::Sha1Length]) {
  std::memcpy(output, context.digest, Ryx::Crypto::Sha1Length);
}
