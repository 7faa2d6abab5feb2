// Kit value types and member lists. Every request and response is
// a tree of typed member nodes; one table of handlers per type code creates,
// frees, copies, parses and formats the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "kit/core/Log.h"

// Type codes; a negative code -k names enumeration k of the schema's enum table.
typedef int32_t VASK_XML_Type;
enum : int32_t {
  VASK_XML_TYPE_STRUCT = 0,
  VASK_XML_TYPE_BLANK = 1,
  VASK_XML_TYPE_BLOB = 2,
  VASK_XML_TYPE_BOOL = 3,
  VASK_XML_TYPE_DATETIME = 4,
  VASK_XML_TYPE_INT = 5,
  VASK_XML_TYPE_LONG = 6,
  VASK_XML_TYPE_STRING = 7,
  VASK_XML_TYPE_IPADDRESS = 8,
  VASK_XML_TYPE_MACADDRESS = 9,
  VASK_XML_TYPE_UUID = 10,
  VASK_XML_TYPE_IPV6ADDRESS = 11,
  VASK_XML_TYPE_COUNT = 12,
};

// Fixed-size address values, first octet first.
struct VASK_XML_IPAddress { uint8_t bytes[4]; };
struct VASK_XML_MACAddress { uint8_t bytes[6]; };
struct VASK_XML_UUID { uint8_t bytes[16]; };
struct VASK_XML_IPv6Address { uint8_t bytes[16]; };

// A member node: header (element, type, next) and the value, laid out by type.
struct VASK_XML_Member {
  int32_t element;  // index into the schema's element table, -1 for none
  VASK_XML_Type type;
  VASK_XML_Member* next;
  union {
    struct { VASK_XML_Member* head; VASK_XML_Member* tail; } list;  // Struct
    struct { uint8_t* data; size_t size; } blob;                     // Blob
    int32_t i32;                                                     // Bool, DateTime, Int, enumeration index
    int64_t i64;                                                     // Long
    char* text;                                                      // String
    VASK_XML_IPAddress ip;
    VASK_XML_MACAddress mac;
    VASK_XML_UUID uuid;
    VASK_XML_IPv6Address ip6;
  } value;
};

// A struct node is a member node of type 0.
typedef VASK_XML_Member VASK_XML_Struct;

// The enum table: one entry per enumeration, each a null-terminated list of value texts.
typedef const char* const* VASK_XML_EnumValues;

// The sink every formatter and serialiser writes through: true when it took the bytes.
typedef bool (*VASK_WriteCallback)(size_t* count, void* context, const void* bytes, size_t length);

// Sinks of counting (takes everything) and bounded (a caller's fixed buffer).
bool VASK_Counting_Write(size_t* count, void* context, const void* bytes, size_t length);
struct VASK_BoundedSink {
  char* buffer;
  size_t size;
  size_t position;
};
bool VASK_Bounded_Write(size_t* count, void* context, const void* bytes, size_t length);

// One row of the type table.
struct VASK_XML_TypeInfo {
  VASK_XML_Member* (*New)();
  void (*Free)(VASK_XML_Member* node);
  bool (*Copy)(VASK_XML_Member* destination, const VASK_XML_Member* source);
  bool (*Parse)(VASK_XML_Member* node, const char* text);
  bool (*Format)(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node);
};
extern const VASK_XML_TypeInfo VASK_XML_TypeTable[VASK_XML_TYPE_COUNT];

// ---- Value operations by type code (built-in types and enumerations) ----
VASK_XML_Member* VASK_XML_New_Value(VASK_XML_Type type);
void VASK_XML_Free_Value(VASK_XML_Type type, VASK_XML_Member* node);
bool VASK_XML_Copy_Value(VASK_XML_Type type, VASK_XML_Member* destination, const VASK_XML_Member* source);
bool VASK_XML_Parse_Value(VASK_XML_Type type, const VASK_XML_EnumValues* enums, VASK_XML_Member* node,
                          const char* text);
bool VASK_XML_Format_Value(VASK_XML_Type type, const VASK_XML_EnumValues* enums, size_t* count,
                           VASK_WriteCallback write, void* context, const VASK_XML_Member* node);
void VASK_XML_Append_Node(VASK_XML_Struct* parent, VASK_XML_Member* node, int32_t element, VASK_XML_Type type);

const void* VASK_XML_Get_Value(const VASK_XML_Member* node, VASK_XML_Type type);
const int32_t* VASK_XML_Value_Bool(const VASK_XML_Member* node);
const int32_t* VASK_XML_Value_DateTime(const VASK_XML_Member* node);
const int32_t* VASK_XML_Value_Int(const VASK_XML_Member* node);
const int64_t* VASK_XML_Value_Long(const VASK_XML_Member* node);
const VASK_XML_IPAddress* VASK_XML_Value_IPAddress(const VASK_XML_Member* node);
const VASK_XML_MACAddress* VASK_XML_Value_MACAddress(const VASK_XML_Member* node);
const VASK_XML_UUID* VASK_XML_Value_UUID(const VASK_XML_Member* node);
const VASK_XML_IPv6Address* VASK_XML_Value_IPv6Address(const VASK_XML_Member* node);
const char* VASK_XML_Value_String(const VASK_XML_Member* node);
const uint8_t* VASK_XML_Value_Blob(const VASK_XML_Member* node, size_t* size);

// ---- Text conversion of plain values ----
bool VASK_XML_Parse_Bool(int32_t* value, const char* text);
bool VASK_XML_Parse_DateTime(int32_t* value, const char* text);
bool VASK_XML_Parse_Int(int32_t* value, const char* text);
bool VASK_XML_Parse_Long(int64_t* value, const char* text);
bool VASK_XML_Parse_IPAddress(VASK_XML_IPAddress* value, const char* text);
bool VASK_XML_Parse_IPv6Address(VASK_XML_IPv6Address* value, const char* text);
bool VASK_XML_Parse_MACAddress(VASK_XML_MACAddress* value, const char* text);
bool VASK_XML_Parse_UUID(VASK_XML_UUID* value, const char* text);
struct VASK_XML_Schema;
bool VASK_XML_Parse_Enum(int32_t* index, const VASK_XML_Schema* schema, VASK_XML_Type enumType, const char* text);
bool VASK_XML_Parse_Blob(uint8_t* destination, size_t* size, const char* text);

bool VASK_XML_Format_Blob(size_t* count, VASK_WriteCallback write, void* context, const uint8_t* data, size_t size,
                          bool terminate);
bool VASK_XML_Format_Bool(size_t* count, VASK_WriteCallback write, void* context, int32_t value, bool terminate);
bool VASK_XML_Format_DateTime(size_t* count, VASK_WriteCallback write, void* context, int32_t value, bool terminate);
bool VASK_XML_Format_Int(size_t* count, VASK_WriteCallback write, void* context, int32_t value, bool terminate);
bool VASK_XML_Format_Long(size_t* count, VASK_WriteCallback write, void* context, int64_t value, bool terminate);
bool VASK_XML_Format_String(size_t* count, VASK_WriteCallback write, void* context, const char* value, bool terminate);
bool VASK_XML_Format_IPAddress(size_t* count, VASK_WriteCallback write, void* context, VASK_XML_IPAddress value,
                               bool terminate);
bool VASK_XML_Format_IPv6Address(size_t* count, VASK_WriteCallback write, void* context, VASK_XML_IPv6Address value,
                                 bool terminate);
bool VASK_XML_Format_MACAddress(size_t* count, VASK_WriteCallback write, void* context, VASK_XML_MACAddress value,
                                bool terminate);
bool VASK_XML_Format_UUID(size_t* count, VASK_WriteCallback write, void* context, VASK_XML_UUID value, bool terminate);

// C library conversions of a DateTime value (thread-safe forms).
bool VASK_XML_LocalTime(int64_t time, struct tm* out);
bool VASK_XML_UTCTime(int64_t time, struct tm* out);
// Calendar fields to seconds since 1970, or -1 on failure. Note that -1 is also
// the valid instant 1969-12-31T23:59:59Z; the kit itself uses vask_make_time.
int64_t VASK_XML_MakeDateTime(int year, int month, int day, int hour, int minute, int second, bool utc);
// Internal: the same with the failure reported apart from the value.
bool vask_make_time(int year, int month, int day, int hour, int minute, int second, bool utc, int64_t* out);

bool VASK_XML_Equal_IPAddress(const VASK_XML_IPAddress* a, const VASK_XML_IPAddress* b);
bool VASK_XML_Equal_MACAddress(const VASK_XML_MACAddress* a, const VASK_XML_MACAddress* b);
bool VASK_XML_Equal_UUID(const VASK_XML_UUID* a, const VASK_XML_UUID* b);
bool VASK_XML_Equal_IPv6Address(const VASK_XML_IPv6Address* a, const VASK_XML_IPv6Address* b);
uint32_t VASK_XML_IPAddress_ToInt(VASK_XML_IPAddress value);
VASK_XML_IPAddress VASK_XML_IPAddress_FromInt(uint32_t value);

// ---- Struct and member operations ----
void VASK_XML_Struct_Init(VASK_XML_Struct* node);
void VASK_XML_Struct_Clear(VASK_XML_Struct* node);
void VASK_XML_Struct_Free(VASK_XML_Struct* node);
VASK_XML_Member* VASK_XML_Get_Member(const VASK_XML_Struct* node, int32_t element, VASK_XML_Type type);
VASK_XML_Struct* VASK_XML_Get_Struct(const VASK_XML_Struct* node, int32_t element);
VASK_XML_Struct* VASK_XML_Member_AsStruct(VASK_XML_Member* node);
bool VASK_XML_Remove_Member(VASK_XML_Struct* node, VASK_XML_Member* member);
VASK_XML_Member* VASK_XML_Append_Member(VASK_XML_Struct* node, int32_t element, const VASK_XML_Member* source);
VASK_XML_Member* VASK_XML_Set_Member(VASK_XML_Struct* node, int32_t element, const VASK_XML_Member* source);
VASK_XML_Struct* VASK_XML_Append_Struct(VASK_XML_Struct* node, int32_t element);
VASK_XML_Struct* VASK_XML_Set_Struct(VASK_XML_Struct* node, int32_t element);
void VASK_XML_Append_Blank(VASK_XML_Struct* node, int32_t element);
void VASK_XML_Set_Blank(VASK_XML_Struct* node, int32_t element);

// Typed accessors for the fixed-size value types, declared from one list.
#define VASK_XML_FIXED_VALUE_TYPES(X)                   \
  X(Bool, int32_t, VASK_XML_TYPE_BOOL)                  \
  X(DateTime, int32_t, VASK_XML_TYPE_DATETIME)          \
  X(Int, int32_t, VASK_XML_TYPE_INT)                    \
  X(Long, int64_t, VASK_XML_TYPE_LONG)                  \
  X(IPAddress, VASK_XML_IPAddress, VASK_XML_TYPE_IPADDRESS) \
  X(MACAddress, VASK_XML_MACAddress, VASK_XML_TYPE_MACADDRESS) \
  X(UUID, VASK_XML_UUID, VASK_XML_TYPE_UUID)            \
  X(IPv6Address, VASK_XML_IPv6Address, VASK_XML_TYPE_IPV6ADDRESS)

#define VASK_XML_DECLARE_ACCESSORS(Name, CType, Code)                                       \
  const CType* VASK_XML_Get_##Name(const VASK_XML_Struct* node, int32_t element);            \
  CType VASK_XML_GetEx_##Name(const VASK_XML_Struct* node, int32_t element, CType fallback); \
  VASK_XML_Member* VASK_XML_Append_##Name(VASK_XML_Struct* node, int32_t element, CType value); \
  VASK_XML_Member* VASK_XML_Set_##Name(VASK_XML_Struct* node, int32_t element, CType value);
VASK_XML_FIXED_VALUE_TYPES(VASK_XML_DECLARE_ACCESSORS)
#undef VASK_XML_DECLARE_ACCESSORS

const char* VASK_XML_Get_String(const VASK_XML_Struct* node, int32_t element);
const char* VASK_XML_GetEx_String(const VASK_XML_Struct* node, int32_t element, const char* fallback);
VASK_XML_Member* VASK_XML_Append_String(VASK_XML_Struct* node, int32_t element, const char* value);
VASK_XML_Member* VASK_XML_Set_String(VASK_XML_Struct* node, int32_t element, const char* value);

const uint8_t* VASK_XML_Get_Blob(const VASK_XML_Struct* node, int32_t element, size_t* size);
const uint8_t* VASK_XML_GetEx_Blob(const VASK_XML_Struct* node, int32_t element, const uint8_t* fallback,
                                   size_t* size);
VASK_XML_Member* VASK_XML_Append_Blob(VASK_XML_Struct* node, int32_t element, const uint8_t* data, size_t size);
VASK_XML_Member* VASK_XML_Set_Blob(VASK_XML_Struct* node, int32_t element, const uint8_t* data, size_t size);

const int32_t* VASK_XML_Get_Enum(const VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType);
int32_t VASK_XML_GetEx_Enum(const VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType, int32_t fallback);
VASK_XML_Member* VASK_XML_Append_Enum(VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType, int32_t value);
VASK_XML_Member* VASK_XML_Set_Enum(VASK_XML_Struct* node, int32_t element, VASK_XML_Type enumType, int32_t value);
