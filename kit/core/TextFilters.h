// Streaming text filters written as write callbacks in front of
// another write callback: the XML and JSON escaping sinks and base64.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/Members.h"

// The state of one escaping sink; zero-initialise, then set write and context.
struct VASK_EscapeSink {
  VASK_WriteCallback write;
  void* context;
  uint32_t codePoint;  // the code point being assembled
  uint8_t seen;        // bytes of the open sequence seen so far
  uint8_t length;      // length of the open sequence, 0 when none is open
};

bool VASK_XML_EscapeWrite(size_t* count, void* sink, const void* bytes, size_t length);
bool VASK_JSON_EscapeWrite(size_t* count, void* sink, const void* bytes, size_t length);
bool VASK_XML_EscapeFinish(size_t* count, VASK_EscapeSink* sink);
bool VASK_JSON_EscapeFinish(size_t* count, VASK_EscapeSink* sink);

struct VASK_Base64Encoder {
  VASK_WriteCallback write;
  void* context;
  uint8_t position;  // 0, 1 or 2 in the current group of three bytes
  uint8_t carry;     // bits carried to the next output character
};
bool VASK_Base64_Encode(size_t* count, void* encoder, const void* bytes, size_t length);
bool VASK_Base64_EncodeFinish(size_t* count, VASK_Base64Encoder* encoder);

struct VASK_Base64Decoder {
  VASK_WriteCallback write;
  void* context;
  uint8_t state;  // 0-3 position in the group of four; 4 one "=" seen; 5 padding complete
  uint8_t carry;
};
bool VASK_Base64_Decode(size_t* count, void* decoder, const void* text, size_t length);
bool VASK_Base64_DecodeComplete(const VASK_Base64Decoder* decoder);
