// VASK_Buffer and its growth rule, with size_t overflow checks.
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Serialize.h"

void VASK_Buffer_Init(VASK_Buffer* buffer, size_t initialCapacity) {
  buffer->data = nullptr;
  buffer->capacity = initialCapacity;
  buffer->length = 0;
}

bool VASK_Buffer_Write(size_t* count, void* context, const void* bytes, size_t length) {
  auto* buffer = static_cast<VASK_Buffer*>(context);
  if (count) *count = 0;
  if (length > SIZE_MAX - 1 - buffer->length) return false;
  size_t needed = buffer->length + length + 1;
  if (!buffer->data || needed >= buffer->capacity) {
    size_t capacity = buffer->capacity;
    if (buffer->data) capacity = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
    if (capacity < needed) capacity = needed;
    char* data = static_cast<char*>(vask_realloc(buffer->data, capacity));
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

void VASK_Buffer_Destroy(VASK_Buffer* buffer) {
  vask_free(buffer->data);
  buffer->data = nullptr;
  buffer->capacity = 0;
  buffer->length = 0;
}
