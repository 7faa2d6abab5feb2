// VASK_Buffer and its growth rule, with size_t overflow checks.
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Serialize.h"

// Nothing is allocated yet: the capacity is only a wish that the first write honours, and a null
// data pointer marks this state.
void VASK_Buffer_Init(VASK_Buffer* buffer, size_t initialCapacity) {
  buffer->data = nullptr;
  buffer->capacity = initialCapacity;
  buffer->length = 0;
}

namespace {

// A secret buffer grows into a fresh block; realloc could leave the old bytes behind.
char* grow(VASK_Buffer* buffer, size_t capacity, bool secret) {
  if (!secret || !buffer->data) return static_cast<char*>(vask_realloc(buffer->data, capacity));
  char* data = static_cast<char*>(vask_malloc(capacity));
  if (!data) return nullptr;
  // The extra byte is the NUL that write keeps after the contents.
  std::memcpy(data, buffer->data, buffer->length + 1);
  vask_wipe(buffer->data, buffer->capacity);
  vask_free(buffer->data);
  return data;
}

bool write(size_t* count, VASK_Buffer* buffer, const void* bytes, size_t length, bool secret) {
  if (count) *count = 0;
  // Arranged as a subtraction so that the sum on the next line, NUL included, cannot wrap.
  if (length > SIZE_MAX - 1 - buffer->length) return false;
  size_t needed = buffer->length + length + 1;
  // An exact fit grows too: with capacity 16 and length 10, writing 5 bytes needs 16 and doubles
  // the block to 32.
  if (!buffer->data || needed >= buffer->capacity) {
    size_t capacity = buffer->capacity;
    // The first block takes the initial capacity undoubled. Near the top of size_t, doubling stops
    // at SIZE_MAX.
    if (buffer->data) capacity = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
    if (capacity < needed) capacity = needed;
    char* data = grow(buffer, capacity, secret);
    // The buffer still holds its old contents and length, and the count stays 0.
    if (!data) return false;
    if (!buffer->data) data[0] = '\0';
    buffer->data = data;
    buffer->capacity = capacity;
  }
  if (length) std::memcpy(buffer->data + buffer->length, bytes, length);
  buffer->length += length;
  buffer->data[buffer->length] = '\0';
  if (count) *count = length;
  return true;
}

}  // namespace

bool VASK_Buffer_Write(size_t* count, void* context, const void* bytes, size_t length) {
  return write(count, static_cast<VASK_Buffer*>(context), bytes, length, false);
}

// Once a buffer holds a secret, later writes must come through here too, since a plain write may
// grow it with realloc.
bool VASK_Buffer_WriteSecret(size_t* count, void* context, const void* bytes, size_t length) {
  return write(count, static_cast<VASK_Buffer*>(context), bytes, length, true);
}

void VASK_Buffer_Destroy(VASK_Buffer* buffer) {
  vask_free(buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->length = 0;
}

// Wipes the full capacity, not just the length, before the ordinary release.
void VASK_Buffer_DestroyWiped(VASK_Buffer* buffer) {
  if (buffer->data) vask_wipe(buffer->data, buffer->capacity);
  VASK_Buffer_Destroy(buffer);
}
