// The HTTP request layer: one protocol method call to a device over
// libcurl. Serialises the input struct (JSON or SOAP XML), posts it with the
// action and credential headers, parses the answer as it streams in, validates
// it and moves it into the caller's output struct, with one small result code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/Log.h"
#include "kit/core/Members.h"
#include "kit/core/ParseContext.h"
#include "kit/core/Schema.h"
#include "kit/core/Serialize.h"

// Result codes of a call.
typedef int VASK_CLIENT_Result;
enum : int {
  VASK_CLIENT_OK = 0,
  VASK_CLIENT_INVALID_INPUT = 1,        // input struct missing or invalid
  VASK_CLIENT_UNEXPECTED_RESPONSE = 2,  // unexpected structure, failed validation, partial transfer
  VASK_CLIENT_SERVER_ERROR = 3,         // HTTP 500
  VASK_CLIENT_PARSE_FAILED = 4,         // syntax error or invalid value in the response
  VASK_CLIENT_UNAUTHORIZED = 5,         // HTTP 401
  VASK_CLIENT_HTTP_STATUS = 6,          // any other status than 200, 401 and 500
  VASK_CLIENT_TRANSPORT = 7,            // could not connect, send or receive
  VASK_CLIENT_OUT_OF_MEMORY = 8,
  VASK_CLIENT_BAD_ARGUMENT = 9,
  VASK_CLIENT_FAILED = 10,
  VASK_CLIENT_TIMEOUT = 11,
  VASK_CLIENT_UNRESOLVED = 12,  // host name could not be resolved
  VASK_CLIENT_TLS = 13,         // TLS connection failure or server certificate refused
  VASK_CLIENT_RESULT_NOT_OK = 0x8000,  // per-method calls: the router's result is no success
};

// Method flags.
enum : uint32_t {
  VASK_CLIENT_METHOD_NO_CREDENTIALS = 1,
  VASK_CLIENT_METHOD_NO_BODY = 2,  // no request body and no content type
  VASK_CLIENT_METHOD_JSON = 4,     // else SOAP XML
  // Set on every method the router never refuses as a disallowed action (whose
  // results lack "_ErrorDisallowedAction"); carried in the tables, not read.
  VASK_CLIENT_METHOD_NEVER_DISALLOWED = 8,
};

// One method row of a module.
struct VASK_CLIENT_Method {
  const char* httpMethod;  // "GET" sends no body; every row holds "POST"
  const char* path;        // appended to the base URL; null or empty for none
  const char* action;      // action URI, null for none
  const void* reserved;
  const VASK_XML_Schema* inputSchema;  // the body's root element is the element of its row 0
  const int32_t* inputPath;            // null, or element numbers ended by -1: wrappers of the input struct
  int32_t inputRow;                    // row of the input struct's own element (not read here)
  const VASK_XML_Schema* outputSchema;
  const int32_t* outputPath;  // null, or element numbers ended by -1: response root to the output struct
  int32_t outputRow;          // not read here
  uint32_t flags;
  int32_t resultElement;    // element of the result member, -1 for none
  VASK_XML_Type resultType;  // the result member's enumeration type code
  int32_t okValue;           // index meaning success; also taken when the result member is missing
  int32_t okValue2;          // a second index meaning success
};

// A service: its URI and a null-terminated list of its method rows.
struct VASK_CLIENT_Service {
  const char* uri;  // null ends the table
  const VASK_CLIENT_Method* const* methods;
};

// A module: the service table (not read by the HTTP layer) and the method rows.
// methodCount bounds the method index of a call; an index outside gives 9.
struct VASK_CLIENT_Module {
  const VASK_CLIENT_Service* services;
  const VASK_CLIENT_Method* methods;
  size_t methodCount;
};

// TLS option flags.
enum : uint32_t {
  VASK_CLIENT_TLS_CHECK_HOST = 1,     // the host name must match the certificate
  VASK_CLIENT_TLS_NO_HOST_CHECK = 2,  // do not check the host name
  VASK_CLIENT_TLS_NO_PEER_CHECK = 4,  // do not verify the server's certificate
};

// TLS options; each text a NUL-terminated path (or the key password), null for none.
struct VASK_CLIENT_Options {
  uint32_t flags;
  const char* clientCertificate;
  const char* clientKey;
  const char* keyPassword;
  const char* caFile;
  const char* crlFile;
};

struct VASK_CLIENT_Request;

// Global libcurl start-up and shut-down (counted by libcurl, so others may call it too).
bool VASK_CLIENT_Init();
void VASK_CLIENT_Cleanup();

// The HTTP layer's own log callback, separate from the data core's; empty until set.
void VASK_CLIENT_SetLogCallback(VASK_LogFunction function, void* context);

// Safety net for tests and the simulated host: while on, no socket is opened to
// an address outside 127.0.0.0/8 and a URL (a followed redirect's too) whose
// host is not such an address literal is refused before any name lookup
// (result 7). Off by default; always on while the host backend is simulated
// (port/host/HostBackend.h), whatever the switch says. The getter tells
// whether the guard is on.
void VASK_CLIENT_SetLoopbackOnly(bool on);
bool VASK_CLIENT_GetLoopbackOnly();
// Puts the same guard on a libcurl easy handle made outside the kit (its
// socket and name-lookup callbacks; a refused lookup aborts the transfer).
// libcurl's code of the first option that could not be set, else 0.
int VASK_CLIENT_GuardHandle(void* curl);
// Whether the guard lets a request name the URL's host (always when off).
bool VASK_CLIENT_IsUrlAllowed(const char* url);

// The most memory an answer may make a call build: the allowance of the
// parse context that reads a 200 answer (20 bytes per struct, 12 per value and
// the value texts), which also bounds the answer's body bytes. Beyond it the
// answer is refused with the parse context's allowance error (result 4).
// 0 sets no allowance. Well above any router answer by default.
constexpr size_t VASK_CLIENT_DEFAULT_RESPONSE_ALLOWANCE = size_t{8} << 20;
void VASK_CLIENT_SetResponseAllowance(size_t bytes);
size_t VASK_CLIENT_GetResponseAllowance();

VASK_CLIENT_Request* VASK_CLIENT_Request_Create();
void VASK_CLIENT_Request_Destroy(VASK_CLIENT_Request* request);
// Empties the per-call state and applies the fixed options; run at creation and by every call.
VASK_CLIENT_Result VASK_CLIENT_Request_Reset(VASK_CLIENT_Request* request);
// One call; oneShot adds "Connection: close". Request_Call and Call run it.
VASK_CLIENT_Result VASK_CLIENT_Request_Execute(VASK_CLIENT_Request* request, bool oneShot, const char* baseUrl,
                                               const char* userName, const char* password,
                                               const VASK_CLIENT_Options* options, int timeoutSeconds,
                                               const VASK_CLIENT_Module* module, int method,
                                               const VASK_XML_Struct* input, VASK_XML_Struct* output);

// One call on a kept request (9 for a null request). The output struct is
// cleared first; on success it takes the response's output node (element and
// members). The input struct is left unchanged.
VASK_CLIENT_Result VASK_CLIENT_Request_Call(VASK_CLIENT_Request* request, const char* baseUrl, const char* userName,
                                            const char* password, const VASK_CLIENT_Options* options,
                                            int timeoutSeconds, const VASK_CLIENT_Module* module, int method,
                                            const VASK_XML_Struct* input, VASK_XML_Struct* output);
// A one-shot call: a request of its own, "Connection: close", destroyed afterwards.
VASK_CLIENT_Result VASK_CLIENT_Call(const char* baseUrl, const char* userName, const char* password,
                                    const VASK_CLIENT_Options* options, int timeoutSeconds,
                                    const VASK_CLIENT_Module* module, int method, const VASK_XML_Struct* input,
                                    VASK_XML_Struct* output);
VASK_CLIENT_Result VASK_CLIENT_CallWithoutOptions(const char* baseUrl, const char* userName, const char* password,
                                                  int timeoutSeconds, const VASK_CLIENT_Module* module, int method,
                                                  const VASK_XML_Struct* input, VASK_XML_Struct* output);

// False without a result element; else true when the response holds the result
// member and its index is one of the two OK values.
bool VASK_CLIENT_Method_IsResultOK(const VASK_CLIENT_Module* module, int method, const VASK_XML_Struct* response);

// Writes the body of a call (0, 1 or 8), wrapping the input as a call does.
VASK_CLIENT_Result VASK_CLIENT_SerializeRequest(size_t* count, VASK_WriteCallback write, void* context,
                                                const VASK_CLIENT_Module* module, int method,
                                                const VASK_XML_Struct* input, uint32_t serializeFlags);
// Parses a whole response body, maps the parse result and validates it into output.
VASK_CLIENT_Result VASK_CLIENT_ParseResponse(VASK_ReadCallback read, void* readContext,
                                             const VASK_CLIENT_Module* module, int method, VASK_XML_Struct* output,
                                             size_t contentLength);
// Validates a parsed response and moves its output node into output (freeing
// what output held).
VASK_CLIENT_Result VASK_CLIENT_ValidateOutput(const VASK_CLIENT_Method* method, VASK_XML_Struct* responseRoot,
                                              VASK_XML_Struct* output);

// Whether a router (JSON) call follows a redirect between these absolute URLs:
// the same host, and either the same scheme and port, or the move up from HTTP
// to HTTPS on the same port or from port 80 to port 443 (a port not written
// is its scheme's default).
bool VASK_CLIENT_IsSameOriginRedirect(const char* from, const char* to);

// The result for a libcurl error code (CURLcode as int).
VASK_CLIENT_Result VASK_CLIENT_MapCurlError(int curlCode);

// The text that replaces a credential header's value in the trace.
#define VASK_CLIENT_TRACE_MASK "********"
