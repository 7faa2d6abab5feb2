// Parsing requests and responses. One parse context per message,
// fed chunk by chunk (JSON through the kit's parser, XML through expat), builds
// the member tree under a schema, enforces an allowance and keeps the first error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/JsonParser.h"
#include "kit/core/Members.h"
#include "kit/core/Schema.h"
#include "kit/core/Serialize.h"

struct XML_ParserStruct;  // expat's parser

typedef uint32_t VASK_XML_ParseResult;
enum : uint32_t {
  VASK_XML_PARSE_OK = 0,
  VASK_XML_PARSE_OUT_OF_MEMORY = 1,
  VASK_XML_PARSE_SYNTAX = 2,
  VASK_XML_PARSE_UNEXPECTED = 3,
  VASK_XML_PARSE_INVALID_VALUE = 4,
  VASK_XML_PARSE_READ_FAILED = 5,
  VASK_XML_PARSE_SHORT_CONTENT = 6,
};

// Parse flags.
enum : uint32_t {
  VASK_XML_PARSE_FLAG_BARE = 1,
  VASK_XML_PARSE_FLAG_APPEND = 2,
  VASK_XML_PARSE_FLAG_JSON = 4,
};

constexpr int VASK_XML_PARSE_STACK_SIZE = 16;

struct VASK_XML_ParseContext {
  XML_ParserStruct* xml;     // exactly one of the two parsers
  VASK_JSON_Parser* json;
  const VASK_XML_Schema* schema;
  VASK_XML_ParseResult result;  // sticky
  int state;                    // 0 nothing seen, 1 nothing seen (append), 2 inside, 3 top element ended
  VASK_XML_Struct* stack[VASK_XML_PARSE_STACK_SIZE];  // a null entry: an element being skipped
  int depth;
  int32_t row;       // the current schema row
  int32_t startRow;
  VASK_Buffer text;  // the current value text; after a failure, the message
  size_t fed;        // bytes fed so far
  size_t used;       // allocation used and allowance (0 = none), bytes
  size_t allowance;
  uint32_t flags;
  bool endDelivered;  // the end of input is delivered only once
  // The child rows of the rows met (JSON member names and array items), by row modulo 16, and per
  // stack level the row the last member name there was found at (where the next search starts).
  // Kept small: allocating a block above about 1 KiB makes glibc merge all its small free blocks first.
  struct ChildRows {
    int32_t row;  // -1: none looked up yet
    int32_t first, end;
    bool found;
    bool distinctNames;  // no two of the rows have elements of the same local name
  } children[16];
  int32_t lastMemberRow[VASK_XML_PARSE_STACK_SIZE];
};

// The whole-message read callback: true with fewer bytes than asked means the end.
typedef bool (*VASK_ReadCallback)(size_t* count, void* context, void* buffer, size_t size);
struct VASK_MemoryReader {
  const void* data;
  size_t size;
  size_t position;
};
bool VASK_Memory_Read(size_t* count, void* reader, void* buffer, size_t size);

VASK_XML_ParseContext* VASK_XML_ParseContext_Create(const VASK_XML_Schema* schema, VASK_XML_Struct* output,
                                                    uint32_t flags, int32_t startRow, size_t allowance);
VASK_XML_ParseContext* VASK_XML_ParseContext_CreateDefault(const VASK_XML_Schema* schema, VASK_XML_Struct* output);
VASK_XML_ParseResult VASK_XML_ParseContext_FeedEx(VASK_XML_ParseContext* context, const void* data, size_t length,
                                                  bool final);
VASK_XML_ParseResult VASK_XML_ParseContext_Feed(VASK_XML_ParseContext* context, const void* data, size_t length);
VASK_XML_ParseResult VASK_XML_ParseContext_Destroy(VASK_XML_ParseContext* context);
VASK_XML_ParseResult VASK_XML_ParseContext_GetResult(const VASK_XML_ParseContext* context);
// The message of the failure, or "" (valid until the next feed or the destroy).
const char* VASK_XML_ParseContext_GetMessage(const VASK_XML_ParseContext* context);

// The element handlers shared by both bindings.
void VASK_XML_Parse_StartElement(VASK_XML_ParseContext* context, const char* namespaceUri, const char* localName,
                                 bool attribute);
void VASK_XML_Parse_Text(VASK_XML_ParseContext* context, const char* bytes, size_t length);
void VASK_XML_Parse_EndElement(VASK_XML_ParseContext* context);
// Formats into a heap buffer (256 bytes, doubled until the text fits), logs it
// at level 0 with a line feed and stores it in the buffer in place of its content.
void VASK_XML_Parse_SetMessage(VASK_Buffer* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

VASK_XML_ParseResult VASK_XML_Parse(VASK_ReadCallback read, void* readContext, const VASK_XML_Schema* schema,
                                    VASK_XML_Struct* output, size_t contentLength, uint32_t flags, int32_t startRow,
                                    size_t allowance, char* message, size_t messageSize);
VASK_XML_ParseResult VASK_XML_Parse_Stream(VASK_ReadCallback read, void* readContext, const VASK_XML_Schema* schema,
                                           VASK_XML_Struct* output, size_t contentLength, uint32_t flags,
                                           int32_t startRow, size_t allowance);
VASK_XML_ParseResult VASK_XML_Parse_Simple(VASK_ReadCallback read, void* readContext, const VASK_XML_Schema* schema,
                                           VASK_XML_Struct* output, size_t contentLength);

// Internal, between the context and its bindings.
void vask_parse_fail(VASK_XML_ParseContext* context, VASK_XML_ParseResult result, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void vask_parse_begin_known(VASK_XML_ParseContext* context, int32_t element, const char* localName, bool attribute);
// The same for an element that is already known to be the given child row of the current row.
void vask_parse_begin_child(VASK_XML_ParseContext* context, int32_t childRow, int32_t element, const char* localName);
bool vask_parse_bind_json(VASK_XML_ParseContext* context);
bool vask_parse_bind_xml(VASK_XML_ParseContext* context);
VASK_XML_ParseResult vask_parse_feed_xml(VASK_XML_ParseContext* context, const char* data, size_t length, bool final);
void vask_parse_free_xml(VASK_XML_ParseContext* context);
// The JSON parser's memory suite: the C library, through the kit's allocation hook.
extern const VASK_JSON_MemorySuite vask_json_memory_suite;
