// Parsing and formatting the value texts of the built-in types.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Members.h"
#include "kit/core/Messages.h"
#include "kit/core/TextFilters.h"
#include "kit/core/ValueTexts.h"

namespace {

// The fixed white-space set of the C locale, whatever the process locale is.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Returns -1 for a non-digit, including the terminating NUL, which lets the parsers stop at the
// end of the text without a length check.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}
// True when only white space is left.
bool atEnd(const char* p) { return *skipBlanks(p) == '\0'; }

// Decimal integer with optional sign; out of [low, high] fails.
bool parseInteger(const char* text, int64_t low, int64_t high, int64_t* out) {
  const char* p = skipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!isDigit(*p)) return false;
  uint64_t magnitude = 0;
  // The magnitude of low is one larger than int64_t can hold when low is INT64_MIN, so it is
  // computed from low + 1 and the 1 is added back in unsigned arithmetic.
  const uint64_t limit = negative ? uint64_t(-(low + 1)) + 1 : uint64_t(high);
  for (; isDigit(*p); ++p) {
    uint64_t digit = uint64_t(*p - '0');
    // Tests before multiplying, so magnitude can't overflow. With limit 2147483647 and magnitude
    // 214748364, digit 7 passes because (limit - 7) / 10 is 214748364, while digit 8 gives
    // 214748363 and fails.
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  if (!atEnd(p)) return false;
  *out = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  return true;
}

// Exactly `digits` decimal digits.
bool fixedDigits(const char*& p, int digits, int* out) {
  // On failure p may already stand past some digits and out is untouched, so callers give up
  // rather than try another reading from p.
  int value = 0;
  for (int i = 0; i < digits; ++i, ++p) {
    if (!isDigit(*p)) return false;
    value = value * 10 + (*p - '0');
  }
  *out = value;
  return true;
}

// Four dotted groups of one to three digits, each at most 255; p is advanced.
bool parseDotted(const char*& p, uint8_t* bytes) {
  for (int group = 0; group < 4; ++group) {
    if (group && *p++ != '.') return false;
    int value = 0, digits = 0;
    // Stops after three digits so that the next test can refuse a fourth. Leading zeros are read
    // as decimal: "010" is 10.
    for (; isDigit(*p) && digits < 3; ++p, ++digits) value = value * 10 + (*p - '0');
    if (digits == 0 || isDigit(*p) || value > 255) return false;
    bytes[group] = static_cast<uint8_t>(value);
  }
  return true;
}

// Empty or blank text is accepted as 0.0.0.0. The result is written only after the whole text has
// been checked.
bool parseIPv4(const char* text, VASK_XML_IPAddress* out) {
  const char* p = skipBlanks(text);
  VASK_XML_IPAddress value = {};
  if (*p && (!parseDotted(p, value.bytes) || !atEnd(p))) return false;
  *out = value;
  return true;
}

// Six pairs of hex digits in either case, separated by colons. Empty or blank text gives the
// all-zero address, as for IPv4.
bool parseMAC(const char* text, VASK_XML_MACAddress* out) {
  const char* p = skipBlanks(text);
  VASK_XML_MACAddress value = {};
  if (*p) {
    for (int i = 0; i < 6; ++i) {
      if (i && *p++ != ':') return false;
      int hi = hexValue(p[0]);
      // The second digit is read only when the first is valid, so a text that ends here is not
      // read past its NUL.
      int lo = hi < 0 ? -1 : hexValue(p[1]);
      if (lo < 0) return false;
      value.bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
      p += 2;
    }
    if (!atEnd(p)) return false;
  }
  *out = value;
  return true;
}

// Unlike the address parsers this one refuses empty text, because the first group must supply its
// digits. Bytes are stored in the order they are written, with no swapping of the first groups,
// and braces are not accepted.
bool parseUUID(const char* text, VASK_XML_UUID* out) {
  // Digits per group; all are even, so each group is a whole number of bytes and the total of 32
  // digits fills the 16 bytes.
  static constexpr int kGroupDigits[5] = {8, 4, 4, 4, 12};
  const char* p = skipBlanks(text);
  VASK_XML_UUID value = {};
  int byte = 0;
  for (int group = 0; group < 5; ++group) {
    if (group && *p++ != '-') return false;
    for (int i = 0; i < kGroupDigits[group]; i += 2, p += 2) {
      int hi = hexValue(p[0]);
      int lo = hi < 0 ? -1 : hexValue(p[1]);
      if (lo < 0) return false;
      value.bytes[byte++] = static_cast<uint8_t>(hi << 4 | lo);
    }
  }
  if (!atEnd(p)) return false;
  *out = value;
  return true;
}

// A run of decimal digits followed by "." starts an embedded IPv4 address.
bool dottedAhead(const char* p) {
  while (isDigit(*p)) ++p;
  return *p == '.';
}

// Collects the bytes before "::" in head and those after it in tail, then sets tail against the
// end of the address so that the gap stays zero. "2001:db8::1" gives head 20 01 0d b8 and tail 00
// 01, leaving bytes 4 to 13 zero. Empty or blank text gives the all-zero address.
bool parseIPv6(const char* text, VASK_XML_IPv6Address* out) {
  const char* p = skipBlanks(text);
  VASK_XML_IPv6Address value = {};
  if (!*p) {
    *out = value;
    return true;
  }
  uint8_t head[16], tail[16];
  int headBytes = 0, tailBytes = 0;
  bool compressed = false;
  // A leading "::" is taken here because the loop expects a group first; a single leading colon
  // therefore fails there for want of digits.
  if (p[0] == ':' && p[1] == ':') {
    compressed = true;
    p += 2;
  }
  while (true) {
    if (compressed && tailBytes == 0 && (*p == '\0' || isBlank(*p))) break;  // text ends with "::"
    uint8_t* bytes = compressed ? tail : head;
    int& used = compressed ? tailBytes : headBytes;
    // Each pass adds at least two bytes, so this keeps both arrays within 16 and refuses a ninth
    // group.
    if (headBytes + tailBytes > 14) return false;
    if (dottedAhead(p)) {
      if (headBytes + tailBytes > 12 || !parseDotted(p, bytes + used)) return false;
      used += 4;
      break;
    }
    int group = 0, digits = 0;
    // Reads up to five digits although four are allowed, so that a group that is too long is
    // noticed on the next line.
    for (int v; digits < 5 && (v = hexValue(*p)) >= 0; ++p, ++digits) group = group << 4 | v;
    if (digits == 0 || digits > 4) return false;
    bytes[used++] = static_cast<uint8_t>(group >> 8);
    bytes[used++] = static_cast<uint8_t>(group);
    if (*p != ':') break;
    if (p[1] == ':') {
      // A second "::" would make the size of each gap ambiguous.
      if (compressed) return false;
      compressed = true;
      p += 2;
    } else {
      // After a single colon the loop demands another group, so a text ending in ":" fails.
      ++p;
    }
  }
  int total = headBytes + tailBytes;
  if (total == 0 || !atEnd(p)) return false;
  // With "::" at most seven groups may be written, so the gap stands for at least one zero group;
  // without it all 16 bytes must be present.
  if (compressed ? total > 14 : total != 16) return false;
  std::memcpy(value.bytes, head, size_t(headBytes));
  std::memcpy(value.bytes + 16 - tailBytes, tail, size_t(tailBytes));
  *out = value;
  return true;
}

// Reads YYYY-MM-DDThh:mm:ss with an optional fraction and an optional zone, and gives seconds
// since 1970. Without "Z" or an offset the fields are taken as local time, so the result then
// depends on the process time zone.
bool parseDateTime(const char* text, int32_t* out) {
  const char* p = skipBlanks(text);
  int year, month, day, hour, minute, second;
  // The chain stops at the first mismatch; a NUL fails its comparison, so nothing behind it is
  // read.
  if (!fixedDigits(p, 4, &year) || *p++ != '-' || !fixedDigits(p, 2, &month) || *p++ != '-' ||
      !fixedDigits(p, 2, &day) || *p++ != 'T' || !fixedDigits(p, 2, &hour) || *p++ != ':' ||
      !fixedDigits(p, 2, &minute) || *p++ != ':' || !fixedDigits(p, 2, &second))
    return false;
  // The field holds whole seconds, so the fraction is skipped and not rounded.
  if (*p == '.') {
    ++p;
    while (isDigit(*p)) ++p;
  }
  bool utc = false;
  int64_t offset = 0;
  if (*p == 'Z') {
    utc = true;
    ++p;
  } else if (*p == '+' || *p == '-') {
    int sign = *p++ == '-' ? -1 : 1;
    int offsetHours, offsetMinutes;
    if (!fixedDigits(p, 2, &offsetHours) || *p++ != ':' || !fixedDigits(p, 2, &offsetMinutes)) return false;
    utc = true;
    // The offset says how far the written clock is ahead of UTC, so it is subtracted after the
    // fields have been converted as UTC: 10:00:00+02:00 is 08:00:00Z.
    offset = sign * (int64_t{offsetHours} * 3600 + int64_t{offsetMinutes} * 60);
  }
  if (!atEnd(p)) return false;
  int64_t time;
  if (!vask_make_time(year, month, day, hour, minute, second, utc, &time)) return false;
  time -= offset;
  // the 32-bit field must hold the value; no silent wrap.
  if (time < INT32_MIN || time > INT32_MAX) return false;
  *out = static_cast<int32_t>(time);
  return true;
}

// One row per fixed-size type: its failure text and its parser over the value union.
struct FixedRow {
  // Passed to the log together with the rejected text when parse returns false.
  const char* failure;
  bool (*parse)(const char* text, VASK_XML_Member* node);
};

// Matches the exact lower-case words. Surrounding blanks, "1" and "True" fail, although the other
// fixed-size parsers skip blanks.
bool parseBoolInto(const char* t, VASK_XML_Member* n) {
  if (std::strcmp(t, "true") == 0) n->value.i32 = 1;
  else if (std::strcmp(t, "false") == 0) n->value.i32 = 0;
  else return false;
  return true;
}
bool parseDateTimeInto(const char* t, VASK_XML_Member* n) { return parseDateTime(t, &n->value.i32); }
// Parsed in 64 bits with 32-bit bounds, so the narrowing below can't lose anything.
bool parseIntInto(const char* t, VASK_XML_Member* n) {
  int64_t v;
  if (!parseInteger(t, INT32_MIN, INT32_MAX, &v)) return false;
  n->value.i32 = static_cast<int32_t>(v);
  return true;
}
bool parseLongInto(const char* t, VASK_XML_Member* n) { return parseInteger(t, INT64_MIN, INT64_MAX, &n->value.i64); }
bool parseIPv4Into(const char* t, VASK_XML_Member* n) { return parseIPv4(t, &n->value.ip); }
bool parseMACInto(const char* t, VASK_XML_Member* n) { return parseMAC(t, &n->value.mac); }
bool parseUUIDInto(const char* t, VASK_XML_Member* n) { return parseUUID(t, &n->value.uuid); }
bool parseIPv6Into(const char* t, VASK_XML_Member* n) { return parseIPv6(t, &n->value.ip6); }

// Returns null for types without a fixed-size parser, such as strings and blobs, and for values
// outside the table.
const FixedRow* fixedRow(VASK_XML_Type type) {
  // Indexed directly by the type value, so the rows must stay in the order of the type constants,
  // and a new type needs a row even when it has no parser.
  static const FixedRow kRows[VASK_XML_TYPE_COUNT] = {
      {nullptr, nullptr},                                   // 0 Struct
      {nullptr, nullptr},                                   // 1 Blank
      {nullptr, nullptr},                                   // 2 Blob
      {VASK_MSG_DESERIALIZE_BOOL, parseBoolInto},           // 3 Bool
      {VASK_MSG_DESERIALIZE_DATETIME, parseDateTimeInto},   // 4 DateTime
      {VASK_MSG_DESERIALIZE_INT, parseIntInto},             // 5 Int
      {VASK_MSG_DESERIALIZE_LONG, parseLongInto},           // 6 Long
      {nullptr, nullptr},                                   // 7 String
      {VASK_MSG_DESERIALIZE_IPADDRESS, parseIPv4Into},      // 8 IPAddress
      {VASK_MSG_DESERIALIZE_MACADDRESS, parseMACInto},      // 9 MACAddress
      {VASK_MSG_DESERIALIZE_UUID, parseUUIDInto},           // 10 UUID
      {VASK_MSG_DESERIALIZE_IPV6ADDRESS, parseIPv6Into},    // 11 IPv6Address
  };
  return type >= 0 && type < VASK_XML_TYPE_COUNT && kRows[type].parse ? &kRows[type] : nullptr;
}

// The count includes the NUL when one is written, and it is set even on failure, to what the
// callback reported as taken.
bool writeAll(size_t* count, VASK_WriteCallback write, void* context, const char* text, size_t length,
              bool terminate) {
  size_t total = 0, taken = 0;
  bool ok = write(&taken, context, text, length);
  total += taken;
  if (ok && terminate) {
    taken = 0;
    // The empty literal is one byte long, its NUL, and that byte is the terminator.
    ok = write(&taken, context, "", 1);
    total += taken;
  }
  if (count) *count = total;
  return ok;
}

// The text of a fixed-size value node, into a buffer of 64 bytes; -1 for another type.
int formatFixed(char* out, const VASK_XML_Member* node) {
  // Must match the buffer of the caller. The longest fixed layout here is the IPv6 text, 39
  // characters and a NUL.
  const size_t n = 64;
  // The byte-array types share the start of the value union, so one pointer serves the IPv4, MAC,
  // UUID and IPv6 cases.
  const uint8_t* b = node->value.ip6.bytes;
  switch (node->type) {
    case VASK_XML_TYPE_BOOL: return std::snprintf(out, n, "%s", node->value.i32 ? "true" : "false");
    // Written in UTC with "Z", so parsing the text again gives the same value whatever the local
    // time zone is.
    case VASK_XML_TYPE_DATETIME: {
      struct tm t;
      if (!VASK_XML_UTCTime(node->value.i32, &t)) return -1;
      return std::snprintf(out, n, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                           t.tm_hour, t.tm_min, t.tm_sec);
    }
    case VASK_XML_TYPE_INT: return std::snprintf(out, n, "%d", node->value.i32);
    case VASK_XML_TYPE_LONG: return std::snprintf(out, n, "%lld", static_cast<long long>(node->value.i64));
    case VASK_XML_TYPE_IPADDRESS: return std::snprintf(out, n, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    case VASK_XML_TYPE_MACADDRESS:
      return std::snprintf(out, n, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    case VASK_XML_TYPE_UUID:
      return std::snprintf(out, n, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                           b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                           b[15]);
    // Writes all eight groups with four digits each and never shortens with "::". The result is
    // longer than the usual form, but parseIPv6 reads it back.
    case VASK_XML_TYPE_IPV6ADDRESS: {
      int length = 0;
      for (int g = 0; g < 8; ++g)
        length += std::snprintf(out + length, n - size_t(length), g ? ":%02x%02x" : "%02x%02x", b[2 * g], b[2 * g + 1]);
      return length;
    }
    default: return -1;
  }
}

// A type that formatFixed doesn't handle, or a time it can't convert, fails before anything
// reaches the callback, with a count of 0.
bool formatNodeTerminated(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node,
                          bool terminate) {
  char text[64];
  int length = formatFixed(text, node);
  if (length < 0) {
    if (count) *count = 0;
    return false;
  }
  return writeAll(count, write, context, text, size_t(length), terminate);
}

// Base64 of bytes, optionally NUL-terminated.
bool formatBlob(size_t* count, VASK_WriteCallback write, void* context, const uint8_t* data, size_t size,
                bool terminate) {
  // The encoder writes straight to the callback, so no buffer for the whole text is needed. On
  // failure part of the text may already have been written.
  VASK_Base64Encoder encoder = {write, context, 0, 0};
  size_t body = 0, tail = 0;
  bool ok = VASK_Base64_Encode(&body, &encoder, data, size) && VASK_Base64_EncodeFinish(&tail, &encoder);
  size_t total = body + tail;
  // The body and padding are already in total, so tail can be reused here for the terminator
  // alone.
  if (ok && terminate) ok = writeAll(&tail, write, context, "", 1, false), total += tail;
  if (count) *count = total;
  return ok;
}

// Decodes base64 text into destination (or only counts when null); size gets the decoded size.
bool decodeBase64(const char* text, uint8_t* destination, size_t* size) {
  // Size has two roles: on entry it is the room at destination, on success the decoded length. It
  // stays unchanged on failure. A null destination selects the counting callback, which ignores
  // its context.
  VASK_BoundedSink bounded = {reinterpret_cast<char*>(destination), destination ? *size : 0, 0};
  VASK_Base64Decoder decoder = {destination ? VASK_Bounded_Write : VASK_Counting_Write,
                                destination ? static_cast<void*>(&bounded) : nullptr, 0, 0};
  size_t decoded = 0;
  if (!VASK_Base64_Decode(&decoded, &decoder, text, std::strlen(text)) || !VASK_Base64_DecodeComplete(&decoder))
    return false;
  *size = decoded;
  return true;
}

// Wraps a plain value in a temporary node so that the node handlers serve the plain functions too.
// T must be no larger than the value union. The node is zeroed first and belongs to no tree.
template <typename T>
VASK_XML_Member stackNode(VASK_XML_Type type, const T& value) {
  VASK_XML_Member node;
  std::memset(&node, 0, sizeof node);
  node.type = type;
  std::memcpy(&node.value, &value, sizeof value);
  return node;
}

}  // namespace

// ---- handlers of the type table ----

bool vask_parse_fixed_node(VASK_XML_Member* node, const char* text) {
  // The type already set in the node selects the parser; a type without one fails here without a
  // log entry.
  const FixedRow* row = fixedRow(node->type);
  if (!row) return false;
  VASK_XML_Member scratch = *node;  // the node stays unchanged on failure
  if (!row->parse(text, &scratch)) {
    vask_log(VASK_LOG_ERROR, row->failure, text);
    return false;
  }
  node->value = scratch.value;
  return true;
}

bool vask_format_fixed_node(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node) {
  return formatNodeTerminated(count, write, context, node, false);
}

// The copy is made before the old text is released, so the node keeps its value when memory runs
// out, and text may even be the node's own string.
bool vask_parse_string_node(VASK_XML_Member* node, const char* text) {
  char* copy = vask_strndup(text, std::strlen(text));
  if (!copy) return false;
  vask_free_text_wiped(node->value.text);
  node->value.text = copy;
  return true;
}

// A null text is written as an empty string, so it can't be told from an empty one in the output.
bool vask_format_string_node(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node) {
  const char* text = node->value.text ? node->value.text : "";
  return writeAll(count, write, context, text, std::strlen(text), false);
}

// Decodes twice: a first pass checks the text and counts the bytes, a second fills a block of
// exactly that size. The old data is released only once both have succeeded.
bool vask_parse_blob_node(VASK_XML_Member* node, const char* text) {
  size_t size = 0;
  if (!decodeBase64(text, nullptr, &size)) {
    vask_log(VASK_LOG_ERROR, VASK_MSG_DESERIALIZE_BLOB, text);
    return false;
  }
  uint8_t* data = nullptr;
  // Empty text is a valid blob of size 0 and gets no allocation; its data pointer is null.
  if (size && !(data = static_cast<uint8_t*>(vask_malloc(size)))) return false;
  if (size && !decodeBase64(text, data, &size)) {
    vask_free(data);
    return false;
  }
  vask_free(node->value.blob.data);
  node->value.blob.data = data;
  node->value.blob.size = size;
  return true;
}

bool vask_format_blob_node(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node) {
  return formatBlob(count, write, context, node->value.blob.data, node->value.blob.size, false);
}

// ---- sinks ----

bool VASK_Counting_Write(size_t* count, void*, const void*, size_t length) {
  // Takes everything and stores nothing, which lets any formatter be run once just to learn the
  // size of its output.
  if (count) *count = length;
  return true;
}

// Copies as much as fits and returns false when something was left out, so the buffer then holds a
// truncated start. Position carries over between calls, and no NUL is added; the terminate flag of
// the formatters supplies one.
bool VASK_Bounded_Write(size_t* count, void* context, const void* bytes, size_t length) {
  auto* sink = static_cast<VASK_BoundedSink*>(context);
  // Guards the unsigned subtraction, which would wrap to a huge room if position were beyond size.
  size_t room = sink->size > sink->position ? sink->size - sink->position : 0;
  size_t copied = length < room ? length : room;
  if (copied) std::memcpy(sink->buffer + sink->position, bytes, copied);
  sink->position += copied;
  if (count) *count = copied;
  return copied == length;
}

// ---- plain value conversions ----

#define VASK_XML_DEFINE_PLAIN_PARSE(Name, CType, Code)                     bool VASK_XML_Parse_##Name(CType* value, const char* text) {               VASK_XML_Member node = stackNode(Code, *value);                          if (!vask_parse_fixed_node(&node, text)) return false;                   std::memcpy(value, &node.value, sizeof *value);                          return true;                                                           }
// Generates one VASK_XML_Parse_ function per fixed-size type in the list. Each parses into a
// temporary node and copies the result out, so the caller's value is unchanged on failure.
VASK_XML_FIXED_VALUE_TYPES(VASK_XML_DEFINE_PLAIN_PARSE)
#undef VASK_XML_DEFINE_PLAIN_PARSE

bool VASK_XML_Parse_Blob(uint8_t* destination, size_t* size, const char* text) {
  // Call with a null destination to learn the size, then with a buffer. For well-formed text size
  // receives the decoded length even when the buffer is too small, so the caller can allocate and
  // try again.
  size_t decoded = 0;
  if (!decodeBase64(text, nullptr, &decoded)) {
    vask_log(VASK_LOG_ERROR, VASK_MSG_DESERIALIZE_BLOB, text);
    return false;
  }
  // The room has to be saved before size is overwritten with the decoded length.
  size_t room = *size;
  *size = decoded;
  if (!destination) return true;
  if (room < decoded) return false;
  return decodeBase64(text, destination, &room);
}

#define VASK_XML_DEFINE_PLAIN_FORMAT(Name, CType, Code)                                                      bool VASK_XML_Format_##Name(size_t* count, VASK_WriteCallback write, void* context, CType value,                                        bool terminate) {                                                                VASK_XML_Member node = stackNode(Code, value);                                                             return formatNodeTerminated(count, write, context, &node, terminate);                                    }
// The formatting counterpart, from the same type list, so a type added there gets both directions.
VASK_XML_FIXED_VALUE_TYPES(VASK_XML_DEFINE_PLAIN_FORMAT)
#undef VASK_XML_DEFINE_PLAIN_FORMAT

bool VASK_XML_Format_Blob(size_t* count, VASK_WriteCallback write, void* context, const uint8_t* data, size_t size,
                          bool terminate) {
  return formatBlob(count, write, context, data, size, terminate);
}

bool VASK_XML_Format_String(size_t* count, VASK_WriteCallback write, void* context, const char* value,
                            bool terminate) {
  // Null is written as empty text; with terminate set the output is then a single NUL.
  const char* text = value ? value : "";
  return writeAll(count, write, context, text, std::strlen(text), terminate);
}

// ---- time ----

bool VASK_XML_LocalTime(int64_t time, struct tm* out) {
  // The _r functions fill the caller's struct and not a shared static one, so threads don't
  // overwrite each other's result.
  time_t t = static_cast<time_t>(time);
  return localtime_r(&t, out) != nullptr;
}

bool VASK_XML_UTCTime(int64_t time, struct tm* out) {
  time_t t = static_cast<time_t>(time);
  return gmtime_r(&t, out) != nullptr;
}

// Second 60 is let through for leap seconds; the conversion carries it into the next minute, so
// 23:59:60 becomes midnight of the following day. That is why the day check further down applies
// just to seconds below 60.
bool vask_make_time(int year, int month, int day, int hour, int minute, int second, bool utc, int64_t* out) {
  // fields out of range fail instead of being normalised.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60)
    return false;
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // Leaves it to mktime to decide whether daylight saving time applies to the local time.
  fields.tm_isdst = -1;
  fields.tm_wday = -1;  // stays -1 only when the conversion failed
  time_t t = utc ? timegm(&fields) : mktime(&fields);
  // The return value can't signal failure, since -1 is also a real time, 1969-12-31T23:59:59Z; a
  // successful conversion sets tm_wday to 0 to 6.
  if (fields.tm_wday == -1) return false;
  // A day beyond the month's end (31 April) was normalised into the next month.
  if (second < 60 && (fields.tm_mon != month - 1 || fields.tm_mday != day)) return false;
  *out = static_cast<int64_t>(t);
  return true;
}

// Gives -1 for invalid fields, the same number as the last second of 1969 in UTC. Code that must
// tell the two apart needs the bool of vask_make_time.
int64_t VASK_XML_MakeDateTime(int year, int month, int day, int hour, int minute, int second, bool utc) {
  int64_t t;
  return vask_make_time(year, month, day, hour, minute, second, utc, &t) ? t : -1;
}
