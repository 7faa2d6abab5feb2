#pragma once
// The encodings of the engine's web requests: URL encoding of query values,
// Base64 of byte buffers, HMAC-SHA1 and the SHA-1 digest beneath it. Plain
// functions; any thread.

#include <cstddef>
#include <cstdint>

#include "platform/core/String.h"
#include "platform/system/Crypto.h"

// Every UTF-16 unit: a blank gives "%20", an ASCII letter or digit stays, any
// other unit gives "%" and the two upper-case hexadecimal digits of its low
// eight bits (so "-", "." and "_" are encoded too).
Ryx::String UrlEncode(const Ryx::String& text);

// Standard alphabet, "=" padding, NUL-terminated. False (nothing written) when
// the buffer cannot hold 4 characters per started group of 3 bytes and the NUL.
bool Base64Encode(const uint8_t* bytes, size_t length, char* buffer, size_t size);

// Skips every character outside the alphabet and "="; ends after the first
// group that gives fewer than 3 bytes (a "=" before a valid character, seen
// from the group's end, makes the group give none). The bytes written, or -1
// when they would exceed the capacity.
int Base64Decode(const char* text, uint8_t* buffer, int capacity);

// HMAC of RFC 2104 over SHA-1 with a 64-byte block; a longer key is replaced
// by its digest. False (logged) when a digest cannot be computed.
bool HmacSha1(const uint8_t* message, size_t messageLength, const uint8_t* key, size_t keyLength,
              uint8_t output[Ryx::Crypto::Sha1Length]);

// SHA-1 of FIPS 180-1 in the steps of RFC 3174: input after the result, or a
// message whose bit length would overflow 64 bits, corrupts the context.
struct Sha1Context {
  Ryx::Crypto::Sha1Stream stream;
  uint64_t lengthBits = 0;
  bool computed = false;
  bool corrupted = false;
  uint8_t digest[Ryx::Crypto::Sha1Length] = {};
};
void Sha1Reset(Sha1Context& context);
void Sha1Input(Sha1Context& context, const uint8_t* bytes, size_t length);
// False when corrupted; the first call computes the digest.
bool Sha1Result(Sha1Context& context);
// The digest, 20 bytes (zeros before a successful Sha1Result).
void Sha1GetDigest(const Sha1Context& context, uint8_t output[Ryx::Crypto::Sha1Length]);
