/*
 * Fills buffers from the kernel or, failing that, from libcrypto, and builds byte arrays and small
 * integers on top through FillRandom. A separate seeded generator gives the same bytes for the
 * same seed and takes nothing from the random path. The only shared state is the atomic pointer
 * that lets a test stand in for the kernel call.
 */
#include "platform/system/Random.h"

#include <openssl/rand.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/system/Crypto.h"
#include "platform/system/Trace.h"

namespace Ryx::Crypto {

namespace {

std::atomic<Testing::GetRandomFunction> g_getRandom{nullptr};

ssize_t KernelGetRandom(void* buffer, size_t length, unsigned int flags) {
  // Loaded once, so the test and the call use the same pointer even when another thread swaps it
  // in between.
  const Testing::GetRandomFunction replacement = g_getRandom.load(std::memory_order_acquire);
  return replacement ? replacement(buffer, length, flags) : getrandom(buffer, length, flags);
}

// getrandom(2) until the buffer is full. False, with errno kept, when the
// kernel refuses.
bool FillFromKernel(uint8_t* buffer, size_t length) {
  size_t filled = 0;
  while (filled < length) {
    // The call may return fewer bytes than asked. If 300 of 1000 arrive, the next call asks for
    // 700 at offset 300.
    const ssize_t got = KernelGetRandom(buffer + filled, length - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      if (got == 0) errno = EIO;  // never expected; would otherwise spin
      return false;
    }
  }
  return true;
}

}  // namespace

bool TryFillRandom(void* buffer, int length) {
  if (!buffer || length <= 0) return false;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  if (FillFromKernel(bytes, static_cast<size_t>(length))) return true;

  // Saved at once, because tracing may change errno.
  const int error = errno;
  Trace(LogLevel::Error, "FillRandom: getrandom failed (errno %1), using RAND_bytes", error);
  // RAND_bytes starts again from the first byte, overwriting what the kernel had already
  // delivered.
  if (RAND_bytes(bytes, length) == 1) return true;

  // Clears a partly filled buffer, so a caller that ignores the result sees zeros and not
  // leftovers.
  std::memset(bytes, 0, static_cast<size_t>(length));
  Trace(LogLevel::Error, "FillRandom: RAND_bytes failed, no random bytes");
  return false;
}

void FillRandom(void* buffer, int length) { TryFillRandom(buffer, length); }

ByteArray RandomBytes(int count) {
  if (count <= 0) return {};
  ByteArray bytes(count);
  FillRandom(bytes.Data(), count);
  return bytes;
}

namespace {

// The count must be 1 to 4, the size of the local array. Bytes are joined from the last down, so
// bytes 34 12 (hex) give 0x1234, and unused high bits stay 0.
uint32_t RandomLittleEndian(int count) {
  uint8_t bytes[4] = {};
  FillRandom(bytes, count);
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

int RandomByte() { return static_cast<int>(RandomLittleEndian(1)); }
// The narrowing cast brings in the sign: 0xFFFE becomes -2.
int RandomInt16() { return static_cast<int16_t>(RandomLittleEndian(2)); }
int RandomInt32() { return static_cast<int32_t>(RandomLittleEndian(4)); }

// ---- Multiply-with-carry

void FillMultiplyWithCarry(uint64_t seed, void* buffer, int length) {
  if (!buffer || length <= 0) return;
  uint8_t seedBytes[8];
  for (int i = 0; i < 8; ++i) seedBytes[i] = static_cast<uint8_t>(seed >> (8 * i));
  uint8_t digest[Sha1Length];
  Sha1(seedBytes, sizeof seedBytes, digest);
  uint32_t state[5];  // x0, x1, x2, x3, carry
  for (int w = 0; w < 5; ++w)
    state[w] = uint32_t{digest[4 * w]} | (uint32_t{digest[4 * w + 1]} << 8) |
               (uint32_t{digest[4 * w + 2]} << 16) | (uint32_t{digest[4 * w + 3]} << 24);

  // One step of the generator. The four multipliers add up to less than 2^28, so the sum with the
  // carry stays below 2^60 and cannot overflow 64 bits. The low half becomes the new x0 and the
  // high half the next carry. The older words must move first, from x3 back, or they would be
  // overwritten.
  auto step = [&state]() {
    const uint64_t sum = 0xBABEull * state[0] + 0x7C0ull * state[1] + 0x1984ull * state[2] +
                         0x8CEF731ull * state[3] + state[4];
    state[3] = state[2];
    state[2] = state[1];
    state[1] = state[0];
    state[0] = static_cast<uint32_t>(sum);
    state[4] = static_cast<uint32_t>(sum >> 32);
    return state[0];
  };
  // These outputs are thrown away. The number of rounds is part of the sequence: changing it
  // changes every byte a seed gives.
  for (int i = 0; i < 37; ++i) step();

  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (int offset = 0; offset < length; offset += 4) {
    const uint32_t word = step();
    // Words go out low byte first and the last may be cut: 6 bytes take two steps and use half of
    // the second word. A shorter request is therefore a prefix of a longer one with the same seed.
    for (int i = 0; i < 4 && offset + i < length; ++i)
      out[offset + i] = static_cast<uint8_t>(word >> (8 * i));
  }
}

namespace Testing {

GetRandomFunction SetGetRandomFunction(GetRandomFunction function) {
  // The old pointer is returned so that a test can put it back.
  return g_getRandom.exchange(function, std::memory_order_acq_rel);
}

}  // namespace Testing

}  // namespace Ryx::Crypto
