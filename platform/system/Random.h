#pragma once
// Random bytes from the kernel (getrandom(2), retried until filled). Should the
// kernel's generator fail, libcrypto's RAND_bytes fills the buffer and an error
// is traced. The clock is never a source.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "platform/core/ByteArray.h"

namespace Ryx::Crypto {

// Nothing for a null buffer or a length <= 0. Should both sources fail (which
// is not expected to happen), the buffer is zeroed and an error traced.
void FillRandom(void* buffer, int length);
// The same, telling whether the buffer was filled.
bool TryFillRandom(void* buffer, int length);

// Empty for a count <= 0.
ByteArray RandomBytes(int count);
int RandomByte();   // 0..255
int RandomInt16();  // -32768..32767
int RandomInt32();  // any signed 32-bit value

// The multiply-with-carry generator, deterministic from its seed (SHA-1 of the
// seed's 8 bytes, least significant first). Not a source of secrets: nothing
// in the library uses it for random bytes.
void FillMultiplyWithCarry(uint64_t seed, void* buffer, int length);

namespace Testing {
// Shaped like getrandom(2). Replaces the kernel call for tests; null restores
// it. Returns the previous function.
using GetRandomFunction = ssize_t (*)(void* buffer, size_t length, unsigned int flags);
GetRandomFunction SetGetRandomFunction(GetRandomFunction function);
}  // namespace Testing

}  // namespace Ryx::Crypto
