// The growable buffer and the JSON and XML writers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/Members.h"
#include "kit/core/Schema.h"

// A growable byte buffer, NUL-terminated after every write.
struct VASK_Buffer {
  char* data;       // null until the first write
  size_t capacity;  // bytes allocated
  size_t length;    // bytes held, without the terminating NUL
};
void VASK_Buffer_Init(VASK_Buffer* buffer, size_t initialCapacity);
// The buffer's write callback (context: the buffer); false when memory runs out.
bool VASK_Buffer_Write(size_t* count, void* buffer, const void* bytes, size_t length);
void VASK_Buffer_Destroy(VASK_Buffer* buffer);
// For a buffer that may hold secrets: a write that moves the bytes to a larger
// block wipes the old one before freeing it, and the destroy wipes the whole block.
bool VASK_Buffer_WriteSecret(size_t* count, void* buffer, const void* bytes, size_t length);
void VASK_Buffer_DestroyWiped(VASK_Buffer* buffer);

// Serialisation flags.
enum : uint32_t {
  VASK_XML_SERIALIZE_ERROR_MODE = 1,
  VASK_XML_SERIALIZE_COMPACT = 2,
  VASK_XML_SERIALIZE_BARE = 4,
  VASK_XML_SERIALIZE_JSON = 8,
};

#define VASK_XML_DECLARATION "<?xml version=\"1.0\" encoding=\"utf-8\"?>"

bool VASK_XML_Serialize(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                        const VASK_XML_Member* node, uint32_t flags, int32_t row);
bool VASK_XML_Serialize_Root(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                             const VASK_XML_Member* node, uint32_t flags);
bool VASK_JSON_Serialize_Member(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                                const VASK_XML_Member* node, uint32_t flags, int32_t row);
bool VASK_XML_Serialize_Member(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Schema* schema,
                               const VASK_XML_Member* node, uint32_t flags, int32_t row, bool top);
