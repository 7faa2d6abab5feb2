// The streaming JSON parser. Input in pieces of any size, UTF-8,
// UTF-16 or UTF-32 (detected or set), a table-driven LL(1) grammar over a byte
// stack, and ten handlers called as values and structures complete.
#pragma once

#include <cstddef>
#include <cstdint>

struct VASK_JSON_Parser;

// Each handler gets the user data first; non-zero goes on, zero aborts the parse.
struct VASK_JSON_Handlers {
  int (*null)(void* userData);
  int (*boolean)(void* userData, int value);
  int (*string)(void* userData, const char* bytes, size_t length, uint32_t stringFlags);
  int (*number)(void* userData, double value, int64_t integer, uint32_t numberFlags);
  int (*objectStart)(void* userData);
  int (*objectEnd)(void* userData);
  int (*memberName)(void* userData, const char* bytes, size_t length, uint32_t stringFlags);
  int (*arrayStart)(void* userData);
  int (*arrayEnd)(void* userData);
  int (*arrayItem)(void* userData);
};

// String flags and number flags.
enum : uint32_t {
  VASK_JSON_STRING_HAS_NUL = 1,
  VASK_JSON_STRING_HAS_CONTROL = 2,
  VASK_JSON_STRING_HAS_NON_ASCII = 4,
  VASK_JSON_STRING_HAS_NON_BMP = 8,
  VASK_JSON_NUMBER_INEXACT = 1,
  VASK_JSON_NUMBER_OVERFLOW = 2,
};

// The parser passes itself first (null when it allocates or frees itself).
struct VASK_JSON_MemorySuite {
  void* (*allocate)(VASK_JSON_Parser* parser, size_t size);
  void* (*reallocate)(VASK_JSON_Parser* parser, void* block, size_t size);
  void (*free)(VASK_JSON_Parser* parser, void* block);
};

typedef int VASK_JSON_Encoding;
enum : int {
  VASK_JSON_ENCODING_DETECT = 0,
  VASK_JSON_ENCODING_UTF8 = 1,
  VASK_JSON_ENCODING_UTF16LE = 2,
  VASK_JSON_ENCODING_UTF16BE = 3,
  VASK_JSON_ENCODING_UTF32LE = 4,
  VASK_JSON_ENCODING_UTF32BE = 5,
};

typedef int VASK_JSON_Error;
enum : int {
  VASK_JSON_ERROR_NONE = 0,
  VASK_JSON_ERROR_OUT_OF_MEMORY = 1,
  VASK_JSON_ERROR_FINISHED = 2,
  VASK_JSON_ERROR_ABORTED = 3,
  VASK_JSON_ERROR_INCOMPLETE = 4,
  VASK_JSON_ERROR_TRAILING_GARBAGE = 5,
  VASK_JSON_ERROR_SYNTAX = 6,
  VASK_JSON_ERROR_UNKNOWN_SYMBOL = 7,
  VASK_JSON_ERROR_UNKNOWN_KEYWORD = 8,
  VASK_JSON_ERROR_INVALID_NUMBER = 9,
  VASK_JSON_ERROR_INVALID_ESCAPE = 10,
  VASK_JSON_ERROR_CONTROL_CHARACTER = 11,
  VASK_JSON_ERROR_LONE_HIGH_SURROGATE = 12,
  VASK_JSON_ERROR_LONE_LOW_SURROGATE = 13,
  VASK_JSON_ERROR_INVALID_UTF8 = 14,
  VASK_JSON_ERROR_INCOMPLETE_UTF8 = 15,
  VASK_JSON_ERROR_OVERLONG_UTF8 = 16,
  VASK_JSON_ERROR_ENCODED_SURROGATE = 17,
  VASK_JSON_ERROR_OUT_OF_RANGE = 18,
};

const char* VASK_JSON_ErrorString(VASK_JSON_Error code);

VASK_JSON_Parser* VASK_JSON_Parser_Create(const VASK_JSON_Handlers* handlers, const VASK_JSON_MemorySuite* suite);
void VASK_JSON_Parser_Free(VASK_JSON_Parser* parser);
void VASK_JSON_Parser_Reset(VASK_JSON_Parser* parser);
void VASK_JSON_Parser_SetUserData(VASK_JSON_Parser* parser, void* userData);
void* VASK_JSON_Parser_GetUserData(const VASK_JSON_Parser* parser);
bool VASK_JSON_Parser_SetEncoding(VASK_JSON_Parser* parser, VASK_JSON_Encoding encoding);
VASK_JSON_Encoding VASK_JSON_Parser_GetEncoding(const VASK_JSON_Parser* parser);
bool VASK_JSON_Parser_Started(const VASK_JSON_Parser* parser);
bool VASK_JSON_Parser_Finished(const VASK_JSON_Parser* parser);
VASK_JSON_Error VASK_JSON_Parser_GetError(const VASK_JSON_Parser* parser);
size_t VASK_JSON_Parser_GetErrorPosition(const VASK_JSON_Parser* parser);
size_t VASK_JSON_Parser_GetTokenPosition(const VASK_JSON_Parser* parser);
bool VASK_JSON_Parser_Parse(VASK_JSON_Parser* parser, const void* bytes, size_t length, bool final);
