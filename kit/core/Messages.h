// Every message text of the kit's data core in one place, verbatim, typos and
// double blanks included. Macros, so that printf-style calls keep their
// compile-time format checks.
#pragma once

// ---- value texts and member lookups ----
#define VASK_MSG_DESERIALIZE_BLOB        "Failed to deserialize blob value:\n%s\n"
#define VASK_MSG_DESERIALIZE_BOOL        "Failed to deserialize Bool value:\n%s\n"
#define VASK_MSG_DESERIALIZE_DATETIME    "Failed to deserialize DateTime value:\n%s\n"
#define VASK_MSG_DESERIALIZE_INT         "Failed to deserialize Int value:\n%s\n"
#define VASK_MSG_DESERIALIZE_LONG        "Failed to deserialize Long value:\n%s\n"
#define VASK_MSG_DESERIALIZE_IPADDRESS   "Failed to deserialize IPAddress value:\n%s\n"
#define VASK_MSG_DESERIALIZE_MACADDRESS  "Failed to deserialize MACAddress value:\n%s\n"
#define VASK_MSG_DESERIALIZE_UUID        "Failed to deserialize UUID value:\n%s\n"
#define VASK_MSG_DESERIALIZE_IPV6ADDRESS "Failed to deserialize IPv6Address value:\n%s\n"
#define VASK_MSG_DESERIALIZE_ENUM        "Failed to deserialize enum value:\n%s\n"
#define VASK_MSG_GET_MEMBER_MISMATCH \
  "VASK_XML_Get_Member() found a member matching the requested element, but with a different type than requested.  Verify the type and element parameters are correct.\n"
// Ours: an enumeration index outside its list is refused with a warning.
#define VASK_MSG_ENUM_INDEX_OUT_OF_RANGE "Enumeration index %d is outside the value list of enumeration %d\n"

// ---- validation ----
#define VASK_MSG_VALIDATE_CHILDLESS  "Validation failed due to child element in child-less element \"%s\""
#define VASK_MSG_VALIDATE_COUNT      "Validation of element \"%s\" failed due to unexpected count (%u) of child element \"%s\""
#define VASK_MSG_VALIDATE_TYPE       "Encountered child element \"%s\" of element \"%s\" with unexpected type %d\n"
#define VASK_MSG_VALIDATE_DISALLOWED "Validation of element \"%s\" failed due to disallowed child element \"%s\""

// ---- parse context ----
#define VASK_MSG_CREATED_JSON_PARSER     "[%p] Created JSON parser\n"
#define VASK_MSG_CREATED_XML_PARSER      "[%p] Created XML parser\n"
#define VASK_MSG_CREATE_JSON_FAILED      "Failed to create JSON parser\n"
#define VASK_MSG_CREATE_XML_FAILED       "Failed to create XML parser\n"
#define VASK_MSG_DESTROYING_PARSER       "[%p] Destroying parser\n"
#define VASK_MSG_ELEMENT_AFTER_END       "Encountered element \"%s\" after output struct already populated"
#define VASK_MSG_UNEXPECTED_INITIAL      "Encountered unexpected initial element \"%s\""
#define VASK_MSG_INITIAL_NON_STRUCT      "Unexpected error: initial non-struct"
#define VASK_MSG_ALLOWANCE_EXCEEDED      "Maximum parsing allocation (%u bytes) exeeded"
#define VASK_MSG_UNEXPECTED_ELEMENT      "Encountered unexpected element \"%s\""
#define VASK_MSG_DESERIALIZE_INTO        "Failed to deserialize value %s into element \"%s\""
#define VASK_MSG_INVALID_NULL            "Invalid null member value for element \"%s\""
#define VASK_MSG_INVALID_BOOLEAN         "Invalid boolean member value for element \"%s\""
#define VASK_MSG_STRING_EMBEDDED_NUL     "Invalid string value (string contains embedded null character) for element \"%s\""
#define VASK_MSG_INVALID_STRING          "Invalid string member value for element \"%s\""
#define VASK_MSG_NUMBER_OVERFLOW         "Invalid number value (integer overflow) for element \"%s\""
#define VASK_MSG_NUMBER_FRACTIONAL       "Invalid number value (number contains a fractional component) for element \"%s\""
#define VASK_MSG_INVALID_NUMBER          "Invalid number member value for element \"%s\""
#define VASK_MSG_INVALID_OBJECT          "Invalid object member value for element \"%s\""
#define VASK_MSG_INVALID_MEMBER_NAME     "Invalid member name for element \"%s\""
#define VASK_MSG_DUPLICATE_MEMBER        "Encountered duplicate member element \"%s\""
#define VASK_MSG_UNEXPECTED_MEMBER       "Encountered unexpected member \"%s\" for element \"%s\""
#define VASK_MSG_INVALID_ARRAY           "Invalid array member value for element \"%s\""
#define VASK_MSG_UNEXPECTED_ARRAY_ITEM   "Encountered unexpected array item for element \"%s\""
#define VASK_MSG_INVALID_JSON            "Invalid JSON at byte %u: %s"
#define VASK_MSG_XML_FAILED              "XML data parsing failed at byte %u: %s"
#define VASK_MSG_XML_EXCERPT             "[%p] XML data parsing failed with parser error %d ('%s') at line %lu, column %lu:\n%s\n"
#define VASK_MSG_READ_FAILED             "Failed to read %u bytes from input stream"
#define VASK_MSG_BARE_ALLOWANCE          "Exceeded maximum allocation allowance"
#define VASK_MSG_INPUT_INCOMPLETE        "Input is incomplete"
#define VASK_MSG_OUT_OF_MEMORY           "Out of memory"
#define VASK_MSG_CONTENT_LENGTH          "Content length %u differs from expected %u"

// ---- streaming JSON parser error texts, codes 0 to 18 ----
#define VASK_JSON_ERROR_TEXTS                                                              \
  "no error",                                                                              \
  "the parser ran out of memory",                                                          \
  "no more input can be parsed because parsing finished during a previous call",          \
  "parsing was aborted by a callback",                                                     \
  "the input is incomplete",                                                               \
  "the input has trailing garbage",                                                        \
  "the input contains a syntax error",                                                     \
  "the input contains an unknown symbol",                                                  \
  "the input contains an unknown keyword",                                                 \
  "the input contains an invalid number",                                                  \
  "the input contains an invalid escape sequence",                                         \
  "the string value contains an unescaped control character (U+0000 - U+001F)",            \
  "the input contains a Unicode high surrogate that is not followed by a low surrogate",   \
  "the input contains a Unicode low surrogate that is not preceded by a high surrogate",   \
  "the input contains an invalid UTF-8 sequence",                                          \
  "the input contains an incomplete UTF-8 sequence",                                       \
  "the input contains an overlong UTF-8 sequence",                                         \
  "the input contains an encoded Unicode surrogate codepoint",                             \
  "the input contains a codepoint outside the Unicode range (U+0000 - U+10FFFF)"
