// Every message text of the kit's data core in one place. Logs are read by
// people and tools that match these texts, so each stays exactly as it is,
// misspellings and double blanks included. Macros, so that printf-style calls
// keep their compile-time format checks.
#pragma once

// ---- value texts and member lookups ----
#define VASK_MSG_DESERIALIZE_BLOB        "Failed to deserialize blob value:\n%s\n"
// The value messages from the blob one down to the enum one share one shape: a single %s on a line
// of its own, then a line feed. Each needs exactly one NUL-terminated string.
#define VASK_MSG_DESERIALIZE_BOOL        "Failed to deserialize Bool value:\n%s\n"
#define VASK_MSG_DESERIALIZE_DATETIME    "Failed to deserialize DateTime value:\n%s\n"
#define VASK_MSG_DESERIALIZE_INT         "Failed to deserialize Int value:\n%s\n"
#define VASK_MSG_DESERIALIZE_LONG        "Failed to deserialize Long value:\n%s\n"
#define VASK_MSG_DESERIALIZE_IPADDRESS   "Failed to deserialize IPAddress value:\n%s\n"
#define VASK_MSG_DESERIALIZE_MACADDRESS  "Failed to deserialize MACAddress value:\n%s\n"
#define VASK_MSG_DESERIALIZE_UUID        "Failed to deserialize UUID value:\n%s\n"
#define VASK_MSG_DESERIALIZE_IPV6ADDRESS "Failed to deserialize IPv6Address value:\n%s\n"
#define VASK_MSG_DESERIALIZE_ENUM        "Failed to deserialize enum value:\n%s\n"
// Takes no arguments. The two blanks after "requested." belong to the text.
#define VASK_MSG_GET_MEMBER_MISMATCH \
  "VASK_XML_Get_Member() found a member matching the requested element, but with a different type than requested.  Verify the type and element parameters are correct.\n"
// Ours: an enumeration index outside its list is refused with a warning.
#define VASK_MSG_ENUM_INDEX_OUT_OF_RANGE "Enumeration index %d is outside the value list of enumeration %d\n"

// ---- validation ----
#define VASK_MSG_VALIDATE_CHILDLESS  "Validation failed due to child element in child-less element \"%s\""
// The arguments are parent, count, child. The count is read as unsigned int, so a size_t has to be
// cast. With "A", 2 and "B" it names "A" as the failing element and "B" as the child met twice.
#define VASK_MSG_VALIDATE_COUNT      "Validation of element \"%s\" failed due to unexpected count (%u) of child element \"%s\""
// Here the child comes first and the parent second, the reverse of the messages around it. Both
// are %s, so the compile-time format check does not notice a swap. It also carries its own line
// feed, which the other three do not.
#define VASK_MSG_VALIDATE_TYPE       "Encountered child element \"%s\" of element \"%s\" with unexpected type %d\n"
// Parent first, then the child that is not allowed in it.
#define VASK_MSG_VALIDATE_DISALLOWED "Validation of element \"%s\" failed due to disallowed child element \"%s\""

// ---- parse context ----
#define VASK_MSG_CREATED_JSON_PARSER     "[%p] Created JSON parser\n"
// Has the same arguments as the JSON text, because context creation picks one of the two with a
// conditional and passes a single void pointer to whichever it gets.
#define VASK_MSG_CREATED_XML_PARSER      "[%p] Created XML parser\n"
// This text and the XML one must stay free of conversions: they are logged through one call that
// passes no arguments.
#define VASK_MSG_CREATE_JSON_FAILED      "Failed to create JSON parser\n"
#define VASK_MSG_CREATE_XML_FAILED       "Failed to create XML parser\n"
// Prints the same context pointer as the creation line, so the two can be paired in a log. It is
// written after the end of input is delivered, so a failure found there is logged before it.
#define VASK_MSG_DESTROYING_PARSER       "[%p] Destroying parser\n"
// The texts that end up as a context's or caller's message have no line feed of their own, since
// the function that stores them adds one when it logs. One added here would show up twice in the
// log and also inside the returned message.
#define VASK_MSG_ELEMENT_AFTER_END       "Encountered element \"%s\" after output struct already populated"
#define VASK_MSG_UNEXPECTED_INITIAL      "Encountered unexpected initial element \"%s\""
// Raised when the first element matches the start row but that row holds a plain value and the
// context was not opened for appending.
#define VASK_MSG_INITIAL_NON_STRUCT      "Unexpected error: initial non-struct"
// The %u is the allowance, not the amount used, and is cast down from size_t at the call.
#define VASK_MSG_ALLOWANCE_EXCEEDED      "Maximum parsing allocation (%u bytes) exeeded"
// Goes with result 3: the element is not valid at this place in the schema and the current row
// does not permit skipping it.
#define VASK_MSG_UNEXPECTED_ELEMENT      "Encountered unexpected element \"%s\""
// The value text comes first and stands without quotes, then the element name. The message buffer
// grows to fit, so a long value is not cut.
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
// Two strings of the same type: the unexpected member first, then the element that contains it.
#define VASK_MSG_UNEXPECTED_MEMBER       "Encountered unexpected member \"%s\" for element \"%s\""
#define VASK_MSG_INVALID_ARRAY           "Invalid array member value for element \"%s\""
#define VASK_MSG_UNEXPECTED_ARRAY_ITEM   "Encountered unexpected array item for element \"%s\""
// Byte position first, then one of the parser error texts. It is not used when a callback aborted
// the parser, because the callback's own message is already stored by then.
#define VASK_MSG_INVALID_JSON            "Invalid JSON at byte %u: %s"
#define VASK_MSG_XML_FAILED              "XML data parsing failed at byte %u: %s"
// Shaped as a log line, with a leading pointer and a closing line feed, unlike its neighbours.
// Line and column are %lu and need unsigned long arguments.
#define VASK_MSG_XML_EXCERPT             "[%p] XML data parsing failed with parser error %d ('%s') at line %lu, column %lu:\n%s\n"
// The number is what was asked for in the failing read, not the whole message. With a content
// length of 1500 the first read asks for 1024 bytes and the second for 476, so a failure in the
// second reports 476.
#define VASK_MSG_READ_FAILED             "Failed to read %u bytes from input stream"
// Used when a value is collected without a parser. Unlike the other allowance text it takes no
// number.
#define VASK_MSG_BARE_ALLOWANCE          "Exceeded maximum allocation allowance"
// Set when delivering the end of input is what first brings up a failure. It replaces the more
// detailed message the context held.
#define VASK_MSG_INPUT_INCOMPLETE        "Input is incomplete"
// Filled in at one place at the end of whole-message parsing, because the steps that run out of
// memory set just the result code.
#define VASK_MSG_OUT_OF_MEMORY           "Out of memory"
// The first number is the announced content length and the second the bytes actually read: 100
// announced and 80 read gives "Content length 100 differs from expected 80".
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

// ---- HTTP request layer ----
#define VASK_MSG_CURL_INIT_FAILED       "curl_global_init() failed with error %d ('%s')\n"
#define VASK_MSG_CREATED_REQUEST        "Created request %p\n"
// There is no error code to print: curl_easy_init() reports failure only by returning null.
#define VASK_MSG_CURL_EASY_INIT_FAILED  "curl_easy_init() failed\n"
#define VASK_MSG_DESTROYING_REQUEST     "Destroying request %p\n"
#define VASK_MSG_COPY_URL_FAILED        "failed to allocate memory to copy URL '%s'\n"
#define VASK_MSG_VALIDATE_INPUT_FAILED  "Failed to validate the input structure for request %p\n"
#define VASK_MSG_INPUT_NOT_PROVIDED     "Input struct not provided for request %p\n"
#define VASK_MSG_VALIDATE_OUTPUT_FAILED "Failed to validate the output structure\n"
#define VASK_MSG_INCONSISTENT_PATH      "Failed to validate output due to inconsistent element path and schema\n"
#define VASK_MSG_DISABLE_EXPECT_FAILED  "failed to disable \"Expect\" header\n"
// The OS error is %ld because libcurl hands out CURLINFO_OS_ERRNO as a long, while the CURL error
// is an int-sized code.
#define VASK_MSG_PERFORM_FAILED \
  "curl_easy_perform(%p) failed with CURL error %d ('%s') and OS error %ld ('%s')\n"
#define VASK_MSG_GETINFO_STATUS_FAILED "curl_easy_getinfo(%p, CURLINFO_RESPONSE_CODE) failed with error %d ('%s')\n"
// The arguments are pointer, string, double and long, in that order. %f prints six decimals, so a
// quarter of a second reads 0.250000.
#define VASK_MSG_REQUEST_COMPLETED     "HTTP request %p for '%s' completed in %f seconds with STATUS %ld\n"

// Each option message starts with the handle and ends with the error number and its text. Where
// the option's value is printed too, it sits between them, so the argument count is three or four
// depending on the message.
#define VASK_MSG_SETOPT_PROTOCOLS \
  "curl_easy_setopt(%p, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_REDIR_PROTOCOLS \
  "curl_easy_setopt(%p, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_FOLLOWLOCATION "curl_easy_setopt(%p, CURLOPT_FOLLOWLOCATION) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_POSTREDIR      "curl_easy_setopt(%p, CURLOPT_POSTREDIR) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_SSLCERTTYPE    "curl_easy_setopt(%p, CURLOPT_SSLCERTTYPE) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_VERBOSE        "curl_easy_setopt(%p, CURLOPT_VERBOSE) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_DEBUGFUNCTION  "curl_easy_setopt(%p, CURLOPT_DEBUGFUNCTION) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_URL            "curl_easy_setopt(%p, CURLOPT_URL, %s) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_POST           "curl_easy_setopt(%p, CURLOPT_POST, %u) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_HTTPGET        "curl_easy_setopt(%p, CURLOPT_HTTPGET, %u) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_TIMEOUT        "curl_easy_setopt(%p, CURLOPT_TIMEOUT, %u) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_SSLCERT        "curl_easy_setopt(%p, CURLOPT_SSLCERT, %s) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_SSLKEY         "curl_easy_setopt(%p, CURLOPT_SSLKEY, %s) failed with error %d ('%s')\n"
// Only the option is named; the passphrase itself stays out of the log, whereas the certificate
// and key messages above do print their values.
#define VASK_MSG_SETOPT_SSLKEYPASSWD   "curl_easy_setopt(%p, CURLOPT_SSLKEYPASSWD) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_VERIFYPEER     "curl_easy_setopt(%p, CURLOPT_SSL_VERIFYPEER, %d) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_CAINFO         "curl_easy_setopt(%p, CURLOPT_CAINFO, %s) failed with error %d ('%s')\n"
// %ld here but %d for the peer check: the argument types differ, so the two formats cannot be
// swapped.
#define VASK_MSG_SETOPT_VERIFYHOST     "curl_easy_setopt(%p, CURLOPT_SSL_VERIFYHOST, %ld) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_CRLFILE        "curl_easy_setopt(%p, CURLOPT_CRLFILE, %s) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_POSTFIELDSIZE  "curl_easy_setopt(%p, CURLOPT_POSTFIELDSIZE, %u) failed with error %d ('%s')\n"
// Prints the address of the body, not its content, so request data does not reach the log through
// this text.
#define VASK_MSG_SETOPT_POSTFIELDS     "curl_easy_setopt(%p, CURLOPT_POSTFIELDS, %p) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_WRITEHEADER    "curl_easy_setopt(%p, CURLOPT_WRITEHEADER) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_HEADERFUNCTION "curl_easy_setopt(%p, CURLOPT_HEADERFUNCTION) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_WRITEDATA      "curl_easy_setopt(%p, CURLOPT_WRITEDATA) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_WRITEFUNCTION  "curl_easy_setopt(%p, CURLOPT_WRITEFUNCTION) failed with error %d ('%s')\n"
// Again an address, that of the header list. The headers themselves can include an authorization
// line.
#define VASK_MSG_SETOPT_HTTPHEADER     "curl_easy_setopt(%p, CURLOPT_HTTPHEADER, %p) failed with error %d ('%s')\n"
// The SOAP credentials: the option is named, the credentials never.
#define VASK_MSG_SETOPT_USERPWD        "curl_easy_setopt(%p, CURLOPT_USERPWD) failed with error %d ('%s')\n"
// Ours: the options that keep credentials on their host and off proxies, the loopback guard.
#define VASK_MSG_SETOPT_PROXY          "curl_easy_setopt(%p, CURLOPT_PROXY) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_MAXREDIRS      "curl_easy_setopt(%p, CURLOPT_MAXREDIRS) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_OPENSOCKET     "curl_easy_setopt(%p, CURLOPT_OPENSOCKETFUNCTION) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_RESOLVER_START \
  "curl_easy_setopt(%p, CURLOPT_RESOLVER_START_FUNCTION) failed with error %d ('%s')\n"
#define VASK_MSG_SETOPT_NOSIGNAL       "curl_easy_setopt(%p, CURLOPT_NOSIGNAL) failed with error %d ('%s')\n"
#define VASK_MSG_LOOPBACK_ONLY         "Refused to connect to '%s': only loopback addresses are allowed\n"
// Names the address the redirect came from, not its target. The status is a long, as libcurl
// returns it.
#define VASK_MSG_REDIRECT_REFUSED      "Not following redirect from '%s' with STATUS %ld: another origin\n"

// HTTP header texts.
#define VASK_HDR_OMRA_ACTION        "X-OMRA-Action: "
// The trailing blank is part of the prefix: the value is meant to follow directly.
#define VASK_HDR_SOAP_ACTION        "SOAPAction: "
// Already contains the scheme and its blank, so what follows is just the encoded credentials.
#define VASK_HDR_OMRA_AUTHORIZATION "X-OMRA-Authorization: Basic "
// A complete header line, not a prefix; the quotes around the charset are sent as they stand.
#define VASK_HDR_CONTENT_TYPE_JSON  "Content-Type: application/json; charset=\"utf-8\""
#define VASK_HDR_CONTENT_TYPE_XML   "Content-Type: text/xml; charset=\"utf-8\""
// A name with a colon and nothing after it tells libcurl to leave out a header it would add by
// itself, here the "Expect: 100-continue" of larger uploads.
#define VASK_HDR_NO_EXPECT          "Expect:"
#define VASK_HDR_NO_CONTENT_TYPE    "Content-Type:"  // ours: removes libcurl's default
#define VASK_HDR_CONNECTION_CLOSE   "Connection: close"
// Base URL of a device: https "s" or "", host, port.
#define VASK_URL_FORMAT             "http%s://%s:%u"
