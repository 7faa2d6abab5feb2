/*
 * Makes 16-byte identifier objects, either from the kernel's random source or from bytes the
 * caller gives, and reads the bytes back.
 */
#include "port/cf/CFUUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace cf {

namespace {

// getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop carries
// on from what is filled. On false the buffer may be partly written.
bool FillRandom(uint8_t* bytes, size_t count) {
  size_t filled = 0;
  while (filled < count) {
    ssize_t got = getrandom(bytes + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  uint8_t raw[16];
  if (!FillRandom(raw, sizeof raw)) return nullptr;
  raw[6] = static_cast<uint8_t>((raw[6] & 0x0F) | 0x40);  // version 4
  raw[8] = static_cast<uint8_t>((raw[8] & 0x3F) | 0x80);  // RFC 4122 variant
  CFUUIDBytes bytes;
  std::memcpy(&bytes, raw, sizeof bytes);
  return new UUIDObject(bytes);
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
  return new UUIDObject(bytes);
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  if (!uuid) return CFUUIDBytes{};
  return uuid->Bytes();
}

}  // namespace cf
