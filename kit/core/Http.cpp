// The HTTP request layer over libcurl's easy interface.
#include "kit/core/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/core/Alloc.h"
#include "kit/core/Messages.h"
#include "kit/core/TextFilters.h"
#include "port/host/HostBackend.h"

// Performs one SOAP or JSON protocol exchange at a time over a reusable libcurl handle. Execute
// builds the URL, resets the request, sets credentials, headers and TLS, serializes the input tree
// into the body, then runs the transfer while the write callback streams a 200 answer into an
// XML/JSON parser. The answer is validated and its members are moved into the caller's output
// node. JSON calls follow redirects in their own loop, SOAP calls leave them to libcurl.
// Process-wide settings hold the log callback, the loopback guard and the response allowance;
// libcurl must be initialized before a request is created.
struct VASK_CLIENT_Request {
  CURL* curl;
  char* url;
  // Owned here. libcurl keeps only the pointer given to CURLOPT_HTTPHEADER, so the list must
  // outlive the transfer.
  curl_slist* headers;
  char* userPassword;  // "user:password" for SOAP basic authentication
  // Set for GET rows. It is not the same as the row's NO_BODY flag: a POST row with that flag
  // still sends a body, of length zero.
  bool noBody;
  // Whether the header that suppresses "Expect" is already in the list; a followed JSON redirect
  // performs the same request again and must not add it twice.
  bool expectDisabled;
  bool guardRefused;  // the loopback guard stopped a name lookup of this call
  // The serialized input. CURLOPT_POSTFIELDS does not copy, so these bytes must stay unchanged
  // until the last redirect hop is done.
  VASK_Buffer body;
};

namespace {

// A null function means logging is off; both http_log and the trace callback test for it first.
VASK_LogCallback g_log = {nullptr, nullptr};
std::atomic<bool> g_loopbackOnly{false};
// Limit in bytes for one answer body, 0 for none; read once at the start of each call, so a change
// affects only later calls.
std::atomic<size_t> g_responseAllowance{VASK_CLIENT_DEFAULT_RESPONSE_ALLOWANCE};
constexpr long kMaxRedirects = 5;

void http_log(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void http_log(int32_t level, const char* format, ...) {
  if (!g_log.function) return;
  va_list args;
  va_start(args, format);
  vask_log_to(&g_log, level, format, args);
  va_end(args);
}

// Secrets are overwritten before their memory goes back.
void free_secret(char** text) {
  vask_free_text_wiped(*text);
  *text = nullptr;
}

// The header list may hold the Basic credential line.
void free_headers(curl_slist** list) {
  // Wiping has to come first, because curl_slist_free_all releases the strings without clearing
  // them.
  for (curl_slist* item = *list; item; item = item->next) vask_wipe(item->data, std::strlen(item->data));
  curl_slist_free_all(*list);
  *list = nullptr;
}

// Appends a copy of the line, so the caller may free or wipe its own text at once. On failure
// curl_slist_append returns null and leaves the old list intact, which is why the result is
// checked before it replaces the head.
bool add_header(VASK_CLIENT_Request* request, const char* line) {
  curl_slist* list = curl_slist_append(request->headers, line);
  if (!list) return false;
  request->headers = list;
  return true;
}

// Gives the text of an errno value, empty for 0. The result may point into the caller's buffer, so
// it is valid only as long as that buffer.
const char* os_error_text(long error, char* buffer, size_t size) {
  if (error == 0) return "";
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  // The GNU strerror_r returns the text itself and may leave the buffer unused; the POSIX one in
  // the other branch returns a status and fills the buffer.
  return strerror_r(static_cast<int>(error), buffer, size);
#else
  if (strerror_r(static_cast<int>(error), buffer, size) != 0) return "";
  return buffer;
#endif
}

// ---- loopback guard ----

// On by the switch below, and always while the simulated host is the backend.
bool guard_on() { return g_loopbackOnly.load() || host::HostIsSimulated(); }

bool is_loopback_v4(const in_addr& address) { return (ntohl(address.s_addr) >> 24) == 127; }

// libcurl calls this for each connection it opens, with the address already resolved, so the check
// holds for whatever a name turned into. With the guard on, a refused address yields
// CURL_SOCKET_BAD, which libcurl reports as a failed connection.
curl_socket_t open_socket(void*, curlsocktype, curl_sockaddr* address) {
  if (guard_on()) {
    bool allowed = false;
    if (address->family == AF_INET && address->addrlen >= sizeof(sockaddr_in)) {
      allowed = is_loopback_v4(reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr);
    } else if (address->family == AF_INET6 && address->addrlen >= sizeof(sockaddr_in6)) {
      const in6_addr& a6 = reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
      allowed = IN6_IS_ADDR_V4MAPPED(&a6) && a6.s6_addr[12] == 127;
    }
    if (!allowed) return CURL_SOCKET_BAD;
  }
  // SOCK_CLOEXEC keeps the connection from being inherited by programs this process starts.
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The parts of a URL that make its origin; false when it does not parse.
struct Origin {
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  // Also releases the parts that were read before a later one failed; curl_free accepts null.
  ~Origin() {
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  bool Read(const char* url) {
    CURLU* handle = curl_url();
    if (!handle) return false;
    bool ok = curl_url_set(handle, CURLUPART_URL, url, 0) == CURLUE_OK &&
              curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
              curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
    curl_url_cleanup(handle);
    return ok;
  }
};

// With the guard on, only a literal address in 127.0.0.0/8 may be named, so
// that not even a name lookup leaves the machine.
bool url_allowed(const char* url) {
  if (!guard_on()) return true;
  Origin origin;
  in_addr address;
  return origin.Read(url) && inet_pton(AF_INET, origin.host, &address) == 1 && is_loopback_v4(address);
}

// Accepts the text only when it is a number to its last character: "8080" gives 8080, while an
// empty text or "80a" gives -1.
long port_number(const char* port) {
  char* end = nullptr;
  long number = std::strtol(port, &end, 10);
  return end != port && *end == '\0' ? number : -1;
}

// The colon belongs to the comparison, so a longer scheme that merely starts with "https" does not
// match.
bool is_https(const char* url) { return strncasecmp(url, "https:", 6) == 0; }

// Runs before every name lookup, a followed redirect's included: with the
// guard on, only the literal loopback host of the URL now in use passes.
int resolver_start(void*, void*, void* context) {
  if (!guard_on()) return 0;
  auto* request = static_cast<VASK_CLIENT_Request*>(context);
  char* url = nullptr;
  // The effective URL follows redirects made inside libcurl, whereas request->url still holds the
  // URL this layer set.
  curl_easy_getinfo(request->curl, CURLINFO_EFFECTIVE_URL, &url);
  if (url && url_allowed(url)) return 0;
  http_log(VASK_LOG_ERROR, VASK_MSG_LOOPBACK_ONLY, url ? url : "");
  // A nonzero return makes libcurl report an unresolved host. This flag lets Perform tell that
  // case from a real lookup failure and return TRANSPORT.
  request->guardRefused = true;
  return 1;
}

// The same for a handle of another layer, whose context is the handle.
int resolver_start_handle(void*, void*, void* context) {
  if (!guard_on()) return 0;
  char* url = nullptr;
  curl_easy_getinfo(static_cast<CURL*>(context), CURLINFO_EFFECTIVE_URL, &url);
  if (url && url_allowed(url)) return 0;
  http_log(VASK_LOG_ERROR, VASK_MSG_LOOPBACK_ONLY, url ? url : "");
  return 1;
}

}  // namespace

// A router redirect is followed only on the same host: to the same port
// keeping the scheme, or up from HTTP to HTTPS, on the same port or from
// HTTP's default port to HTTPS's (the port as written, else the scheme's),
// so that its credential header never reaches another origin.
bool VASK_CLIENT_IsSameOriginRedirect(const char* from, const char* to) {
  Origin a, b;
  if (!from || !to || !a.Read(from) || !b.Read(to)) return false;
  if (strcasecmp(a.host, b.host) != 0) return false;
  long fromPort = port_number(a.port), toPort = port_number(b.port);
  if (fromPort < 0 || toPort < 0) return false;
  if (strcasecmp(a.scheme, b.scheme) == 0) return fromPort == toPort;
  bool upgrade = strcasecmp(a.scheme, "http") == 0 && strcasecmp(b.scheme, "https") == 0;
  return upgrade && (fromPort == toPort || (fromPort == 80 && toPort == 443));
}

namespace {

// ---- trace ----

bool is_credential_header(const char* line, size_t length) {
  static const char* const names[] = {"Authorization", "X-OMRA-Authorization", "Proxy-Authorization"};
  // The data from libcurl is not null-terminated, so the search is bounded by the length. A line
  // without a colon, such as the request or status line, is never a credential line.
  const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
  if (!colon) return false;
  size_t nameLength = static_cast<size_t>(colon - line);
  for (const char* name : names) {
    // The lengths must agree as well as the letters, so a header whose name only begins with
    // "Authorization" is not masked. Header names are compared without regard to case.
    if (std::strlen(name) == nameLength && strncasecmp(line, name, nameLength) == 0) return true;
  }
  return false;
}

// Logs one header line, ending it with the line break it came with or with "\n" if it had none.
// When masked, only the name before the colon and the fixed mask are printed, so not even the
// length of the credential shows.
void trace_line(const char* line, size_t length, bool mask) {
  const char* ending = "\n";
  size_t endingLength = 0;
  if (length && line[length - 1] == '\n') {
    endingLength = (length >= 2 && line[length - 2] == '\r') ? 2 : 1;
    // For "Authorization: Basic abc\r\n", 26 bytes long, the ending is 2 bytes and starts at
    // offset 24.
    ending = line + length - endingLength;
  }
  if (mask) {
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    int nameLength = colon ? static_cast<int>(colon - line) : 0;
    http_log(VASK_LOG_VERBOSE, "%.*s: " VASK_CLIENT_TRACE_MASK "%.*s", nameLength, line,
             static_cast<int>(endingLength ? endingLength : 1), ending);
  } else {
    // The printed length already includes the line's own break, so "\n" is added only when there
    // was none.
    http_log(VASK_LOG_VERBOSE, "%.*s%s", static_cast<int>(length), line, endingLength ? "" : "\n");
  }
}

// Only header lines are passed on, credential lines masked (with their folded
// continuations); bodies, TLS records and libcurl's own texts are never logged.
int trace(CURL*, curl_infotype type, char* data, size_t size, void*) {
  if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  if (!g_log.function) return 0;
  size_t position = 0;
  bool masking = false;
  // One call may carry a whole header block, so it is cut into lines here; the last one may lack a
  // newline.
  while (position < size) {
    const char* line = data + position;
    const char* newline = static_cast<const char*>(std::memchr(line, '\n', size - position));
    size_t length = newline ? static_cast<size_t>(newline - line) + 1 : size - position;
    bool continuation = length && (line[0] == ' ' || line[0] == '\t');
    // A folded line belongs to the header above it and keeps that header's masking state. If the
    // header was masked, its continuations are dropped entirely, since they would carry the rest
    // of the value.
    if (!continuation) masking = is_credential_header(line, length);
    if (!(continuation && masking)) trace_line(line, length, masking);
    position += length;
  }
  return 0;
}

// ---- the transfer ----

struct ResponseSink {
  CURL* curl;
  VASK_XML_ParseContext* parser;
  VASK_XML_ParseResult stored;  // the first failure the parser reported
  // Set when feed_parser ends the transfer itself. Perform needs it to tell this from a write
  // error that is a genuine transfer failure.
  bool refused;
  size_t allowance;  // 0 for none
  size_t received;   // body bytes of the answer so far
};

// Claims all bytes as handled; a smaller count would make libcurl abort the transfer.
size_t ignore_header(char*, size_t size, size_t count, void*) { return size * count; }

// Only a 200 answer is a protocol answer; other bodies are read and dropped.
size_t feed_parser(char* data, size_t size, size_t count, void* context) {
  auto* sink = static_cast<ResponseSink*>(context);
  size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
  // Returning the full length lets the transfer run to its end, so the status of an error answer
  // still reaches the caller.
  if (status != 200 || sink->refused) return length;
  // A text or a token is held whole before the parser charges it: the body's
  // own size is bounded by the allowance too.
  if (sink->allowance && length > sink->allowance - sink->received) {
    // The parser is told of the failure too, and the whole block is refused without any of it
    // being parsed.
    vask_parse_fail(sink->parser, VASK_XML_PARSE_SYNTAX, VASK_MSG_ALLOWANCE_EXCEEDED, unsigned(sink->allowance));
    sink->stored = VASK_XML_PARSE_SYNTAX;
    sink->refused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  sink->received += length;
  VASK_XML_ParseResult result = VASK_XML_ParseContext_Feed(sink->parser, data, length);
  if (result != VASK_XML_PARSE_OK) {
    sink->stored = result;
    sink->refused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return length;
}

}  // namespace

// Sets one option and, on failure, logs it and returns the mapped code from the enclosing
// function. Use it only where the return type is VASK_CLIENT_Result, and only when everything
// allocated so far is owned by the request or by a local with a destructor. The format receives
// the handle, then the extra arguments, then the curl code and its text.
#define VASK_SETOPT(handle, option, value, format, ...)                                                   \
  do {                                                                                                    \
    CURLcode code_ = curl_easy_setopt(handle, option, value);                                             \
    if (code_ != CURLE_OK) {                                                                              \
      http_log(VASK_LOG_ERROR, format, static_cast<void*>(handle) __VA_OPT__(, ) __VA_ARGS__,             \
               static_cast<int>(code_), curl_easy_strerror(code_));                                       \
      return VASK_CLIENT_MapCurlError(code_);                                                             \
    }                                                                                                     \
  } while (0)

// Codes without a case fall to FAILED, for instance libcurl's "too many redirects" (47). A refused
// lookup arrives here as 6 too, so Perform checks guardRefused before it calls this.
VASK_CLIENT_Result VASK_CLIENT_MapCurlError(int curlCode) {
  switch (curlCode) {
    case 0:
      return VASK_CLIENT_OK;
    case 3:   // URL_MALFORMAT
    case 43:  // BAD_FUNCTION_ARGUMENT
    case 58:  // SSL_CERTPROBLEM
    case 77:  // SSL_CACERT_BADFILE
    case 82:  // SSL_CRL_BADFILE
      return VASK_CLIENT_BAD_ARGUMENT;
    case 6:  // COULDNT_RESOLVE_HOST
      return VASK_CLIENT_UNRESOLVED;
    case 7:   // COULDNT_CONNECT
    case 55:  // SEND_ERROR
    case 56:  // RECV_ERROR
      return VASK_CLIENT_TRANSPORT;
    case 18:  // PARTIAL_FILE
      return VASK_CLIENT_UNEXPECTED_RESPONSE;
    case 27:  // OUT_OF_MEMORY
      return VASK_CLIENT_OUT_OF_MEMORY;
    case 28:  // OPERATION_TIMEDOUT
      return VASK_CLIENT_TIMEOUT;
    case 35:  // SSL_CONNECT_ERROR
    case 51:  // PEER_FAILED_VERIFICATION (older numbering)
    case 60:  // SSL_CACERT / PEER_FAILED_VERIFICATION
    case 83:  // SSL_ISSUER_ERROR
      return VASK_CLIENT_TLS;
    default:
      return VASK_CLIENT_FAILED;
  }
}

// Must succeed before any request is created. libcurl counts these calls, so each success is to be
// matched by one VASK_CLIENT_Cleanup.
bool VASK_CLIENT_Init() {
  CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
  if (code != CURLE_OK) {
    http_log(VASK_LOG_ERROR, VASK_MSG_CURL_INIT_FAILED, static_cast<int>(code), curl_easy_strerror(code));
    return false;
  }
  return true;
}

// Call it only after every request object has been destroyed.
void VASK_CLIENT_Cleanup() { curl_global_cleanup(); }

void VASK_CLIENT_SetLogCallback(VASK_LogFunction function, void* context) {
  g_log.function = function;
  // Removing the function also drops the context, so no pointer to a dead object is kept.
  g_log.context = function ? context : nullptr;
}

void VASK_CLIENT_SetLoopbackOnly(bool on) { g_loopbackOnly.store(on); }
// Reports the effective state: it can be true after SetLoopbackOnly(false) when the simulated host
// is the backend.
bool VASK_CLIENT_GetLoopbackOnly() { return guard_on(); }

// Puts the guard on a curl handle that this layer did not create. It returns a CURLcode, not a kit
// result, and stops at the first option that fails. The callbacks read the switch when they run,
// so the guard may be turned on or off afterwards; curl_easy_reset on the handle removes them.
int VASK_CLIENT_GuardHandle(void* handle) {
  CURL* curl = static_cast<CURL*>(handle);
  if (!curl) return CURLE_BAD_FUNCTION_ARGUMENT;
  CURLcode code = curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &open_socket);
  if (code == CURLE_OK) code = curl_easy_setopt(curl, CURLOPT_RESOLVER_START_FUNCTION, &resolver_start_handle);
  if (code == CURLE_OK) code = curl_easy_setopt(curl, CURLOPT_RESOLVER_START_DATA, handle);
  return static_cast<int>(code);
}

bool VASK_CLIENT_IsUrlAllowed(const char* url) { return url && url_allowed(url); }

void VASK_CLIENT_SetResponseAllowance(size_t bytes) { g_responseAllowance.store(bytes); }
size_t VASK_CLIENT_GetResponseAllowance() { return g_responseAllowance.load(); }

// Empties the per-call state and applies the fixed options.
VASK_CLIENT_Result VASK_CLIENT_Request_Reset(VASK_CLIENT_Request* request) {
  if (!request) return VASK_CLIENT_BAD_ARGUMENT;
  CURL* curl = request->curl;
  // Comes before the frees below, so the handle no longer refers to the header list or the body
  // when they are released or wiped. Open connections survive a reset, which is what makes a kept
  // request object worth reusing.
  curl_easy_reset(curl);
  free_headers(&request->headers);
  vask_free(request->url);
  request->url = nullptr;
  free_secret(&request->userPassword);
  // The body may carry the secrets a call sets; its memory is kept for the next call.
  vask_wipe(request->body.data, request->body.length);
  request->body.length = 0;
  request->noBody = false;
  request->expectDisabled = false;
  request->guardRefused = false;

  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  VASK_SETOPT(curl, CURLOPT_NOSIGNAL, 1L, VASK_MSG_SETOPT_NOSIGNAL);
  VASK_SETOPT(curl, CURLOPT_PROTOCOLS_STR, "http,https", VASK_MSG_SETOPT_PROTOCOLS);
  VASK_SETOPT(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https", VASK_MSG_SETOPT_REDIR_PROTOCOLS);
  VASK_SETOPT(curl, CURLOPT_FOLLOWLOCATION, 1L, VASK_MSG_SETOPT_FOLLOWLOCATION);
  VASK_SETOPT(curl, CURLOPT_MAXREDIRS, kMaxRedirects, VASK_MSG_SETOPT_MAXREDIRS);
  // Without this, libcurl turns a POST into a GET on a 301 or 302 and the body would be lost.
  VASK_SETOPT(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302),
              VASK_MSG_SETOPT_POSTREDIR);
  // No proxy, whatever the environment says.
  VASK_SETOPT(curl, CURLOPT_PROXY, "", VASK_MSG_SETOPT_PROXY);
  VASK_SETOPT(curl, CURLOPT_OPENSOCKETFUNCTION, &open_socket, VASK_MSG_SETOPT_OPENSOCKET);
  VASK_SETOPT(curl, CURLOPT_RESOLVER_START_FUNCTION, &resolver_start, VASK_MSG_SETOPT_RESOLVER_START);
  VASK_SETOPT(curl, CURLOPT_RESOLVER_START_DATA, static_cast<void*>(request), VASK_MSG_SETOPT_RESOLVER_START);
  VASK_SETOPT(curl, CURLOPT_SSLCERTTYPE, "PEM", VASK_MSG_SETOPT_SSLCERTTYPE);
  // libcurl calls the debug function only in verbose mode; with that function set, nothing is
  // written to stderr.
  VASK_SETOPT(curl, CURLOPT_VERBOSE, 1L, VASK_MSG_SETOPT_VERBOSE);
  VASK_SETOPT(curl, CURLOPT_DEBUGFUNCTION, &trace, VASK_MSG_SETOPT_DEBUGFUNCTION);
  VASK_SETOPT(curl, CURLOPT_DEBUGDATA, static_cast<void*>(request), VASK_MSG_SETOPT_DEBUGFUNCTION);
  return VASK_CLIENT_OK;
}

namespace {

char* build_url(const char* base, const char* path) {
  if (!path || !*path) return vask_strndup(base, std::strlen(base));
  size_t baseLength = std::strlen(base);
  const char* separator = (baseLength && base[baseLength - 1] == '/') ? "" : "/";
  if (*path == '/') ++path;
  size_t size = baseLength + std::strlen(separator) + std::strlen(path) + 1;
  char* url = static_cast<char*>(vask_malloc(size));
  if (url) std::snprintf(url, size, "%s%s%s", base, separator, path);
  return url;
}

// The JSON credential header: the prefix, then base64 of "user:password".
VASK_CLIENT_Result add_json_credentials(VASK_CLIENT_Request* request, const char* user, const char* password) {
  const char* name = user ? user : "";
  const char* secret = password ? password : "";
  const char prefix[] = VASK_HDR_OMRA_AUTHORIZATION;
  // Room for the whole line from the start: a buffer that grew would leave
  // an unwiped copy of the credentials behind.
  size_t plain = std::strlen(name) + 1 + std::strlen(secret);
  // Base64 takes 4 characters for every 3 bytes begun. "admin" and "secret" make 5 + 1 + 6 = 12
  // bytes, so (12 + 2) / 3 * 4 = 16 characters; sizeof prefix already counts a terminator. The
  // upper bound on plain keeps the multiplication from overflowing.
  size_t needed = plain < SIZE_MAX / 2 ? sizeof prefix + (plain + 2) / 3 * 4 + 1 : 0;
  VASK_Buffer line;
  VASK_Buffer_Init(&line, needed > 128 ? needed : 128);
  // Wipes and frees the line on every return path, the failed ones included. The copy in the
  // header list is wiped later by free_headers.
  struct Wiper {
    VASK_Buffer* buffer;
    ~Wiper() {
      vask_wipe(buffer->data, buffer->length);
      VASK_Buffer_Destroy(buffer);
    }
  } wiper{&line};
  size_t count = 0;
  if (!VASK_Buffer_Write(&count, &line, prefix, sizeof prefix - 1)) return VASK_CLIENT_OUT_OF_MEMORY;
  VASK_Base64Encoder encoder = {&VASK_Buffer_Write, &line, 0, 0};
  // The encoder carries leftover bits from one call to the next, so the three pieces come out as a
  // single base64 text; the finishing call writes what is left.
  if (!VASK_Base64_Encode(&count, &encoder, name, std::strlen(name)) ||
      !VASK_Base64_Encode(&count, &encoder, ":", 1) ||
      !VASK_Base64_Encode(&count, &encoder, secret, std::strlen(secret)) ||
      !VASK_Base64_EncodeFinish(&count, &encoder)) {
    return VASK_CLIENT_FAILED;
  }
  return add_header(request, line.data) ? VASK_CLIENT_OK : VASK_CLIENT_OUT_OF_MEMORY;
}

// Expects userPassword to be null, as Reset leaves it, because the pointer is overwritten without
// being freed. Null names and passwords count as empty.
VASK_CLIENT_Result set_soap_credentials(VASK_CLIENT_Request* request, const char* user, const char* password) {
  const char* name = user ? user : "";
  const char* secret = password ? password : "";
  // The extra 2 are for the colon and the terminator.
  size_t size = std::strlen(name) + std::strlen(secret) + 2;
  request->userPassword = static_cast<char*>(vask_malloc(size));
  if (!request->userPassword) return VASK_CLIENT_OUT_OF_MEMORY;
  std::snprintf(request->userPassword, size, "%s:%s", name, secret);
  VASK_SETOPT(request->curl, CURLOPT_USERPWD, request->userPassword, VASK_MSG_SETOPT_USERPWD);
  return VASK_CLIENT_OK;
}

VASK_CLIENT_Result add_action(VASK_CLIENT_Request* request, const char* prefix, const char* action) {
  // The extra 3 are for the two quotes and the terminator.
  size_t size = std::strlen(prefix) + std::strlen(action) + 3;
  char* line = static_cast<char*>(vask_malloc(size));
  if (!line) return VASK_CLIENT_OUT_OF_MEMORY;
  std::snprintf(line, size, "%s\"%s\"", prefix, action);
  bool added = add_header(request, line);
  vask_free(line);
  return added ? VASK_CLIENT_OK : VASK_CLIENT_OUT_OF_MEMORY;
}

// Applies the caller's TLS choices over libcurl's defaults. When Execute receives no options this
// is skipped, and the defaults, which verify both peer and host name, stay in force.
VASK_CLIENT_Result apply_tls(CURL* curl, const VASK_CLIENT_Options* options) {
  uint32_t flags = options->flags;
  // Asking for the host check and for its absence at once is a contradiction, so the call is
  // rejected instead of one flag winning silently.
  if ((flags & VASK_CLIENT_TLS_CHECK_HOST) && (flags & VASK_CLIENT_TLS_NO_HOST_CHECK)) return VASK_CLIENT_BAD_ARGUMENT;
  // Certificate and key are used only as a pair; if just one is given, neither is set and no error
  // is reported.
  if (options->clientCertificate && options->clientKey) {
    VASK_SETOPT(curl, CURLOPT_SSLCERT, options->clientCertificate, VASK_MSG_SETOPT_SSLCERT, options->clientCertificate);
    VASK_SETOPT(curl, CURLOPT_SSLKEY, options->clientKey, VASK_MSG_SETOPT_SSLKEY, options->clientKey);
  }
  if (options->keyPassword) VASK_SETOPT(curl, CURLOPT_KEYPASSWD, options->keyPassword, VASK_MSG_SETOPT_SSLKEYPASSWD);
  int verifyPeer = (flags & VASK_CLIENT_TLS_NO_PEER_CHECK) ? 0 : 1;
  VASK_SETOPT(curl, CURLOPT_SSL_VERIFYPEER, static_cast<long>(verifyPeer), VASK_MSG_SETOPT_VERIFYPEER, verifyPeer);
  if (options->caFile) VASK_SETOPT(curl, CURLOPT_CAINFO, options->caFile, VASK_MSG_SETOPT_CAINFO, options->caFile);
  // In libcurl 2 demands that the certificate match the host name and 0 turns the comparison off.
  // It is independent of the peer check above.
  long verifyHost = (flags & VASK_CLIENT_TLS_NO_HOST_CHECK) ? 0L : 2L;
  VASK_SETOPT(curl, CURLOPT_SSL_VERIFYHOST, verifyHost, VASK_MSG_SETOPT_VERIFYHOST, verifyHost);
  if (options->crlFile) VASK_SETOPT(curl, CURLOPT_CRLFILE, options->crlFile, VASK_MSG_SETOPT_CRLFILE, options->crlFile);
  return VASK_CLIENT_OK;
}

// Guards each use of module->methods[method]. The sign is tested before the cast, since a negative
// index would turn into a huge size_t.
bool valid_method(const VASK_CLIENT_Module* module, int method) {
  return module && module->methods && method >= 0 && static_cast<size_t>(method) < module->methodCount;
}

// Writes the body: a wrapper of the input schema's root element, the
// input path's structs inside it, and the input struct's members borrowed
// by the innermost for the time of the writing.
VASK_CLIENT_Result VASK_CLIENT_SerializeInput(size_t* count, VASK_WriteCallback write, void* context,
                                   const VASK_CLIENT_Method* method, const VASK_XML_Struct* input, uint32_t flags,
                                   const void* request) {
  if (count) *count = 0;
  // Checked before the input, so a row without a body may be called with a null input.
  if (method->flags & VASK_CLIENT_METHOD_NO_BODY) return VASK_CLIENT_OK;
  if (!input) {
    http_log(VASK_LOG_ERROR, VASK_MSG_INPUT_NOT_PROVIDED, request);
    return VASK_CLIENT_INVALID_INPUT;
  }
  const VASK_XML_Schema* schema = method->inputSchema;
  if (!schema || schema->nodeCount == 0) return VASK_CLIENT_BAD_ARGUMENT;

  // Gives the borrowed members back on every way out, then frees the wrappers.
  struct Wrapper {
    VASK_XML_Struct root;
    VASK_XML_Struct* inner = nullptr;
    ~Wrapper() {
      // inner is set only after the members were borrowed. Emptying its list first means the clear
      // below frees the wrappers alone; otherwise it would free members that still belong to the
      // caller's input.
      if (inner) {
        inner->value.list.head = nullptr;
        inner->value.list.tail = nullptr;
      }
      VASK_XML_Struct_Clear(&root);
    }
  } wrapper;
  VASK_XML_Struct_Init(&wrapper.root);
  wrapper.root.element = schema->nodes[0].element;
  VASK_XML_Struct* inner = &wrapper.root;
  // The path ends with -1. A path of {a, b, -1} gives root > a > b with the input's members inside
  // b; a null path puts them directly in the root.
  for (const int32_t* step = method->inputPath; step && *step != -1; ++step) {
    inner = VASK_XML_Set_Struct(inner, *step);
    if (!inner) return VASK_CLIENT_OUT_OF_MEMORY;
  }
  // Copies only the head and tail pointers, so for a while two nodes refer to the same members.
  // Nothing may return between this line and the next, or the wrapper would free them.
  inner->value.list = input->value.list;
  wrapper.inner = inner;

  // The whole wrapped tree is checked before anything is written, so invalid input produces no
  // partial body.
  if (!VASK_XML_Validate(schema, &wrapper.root, false)) {
    http_log(VASK_LOG_ERROR, VASK_MSG_VALIDATE_INPUT_FAILED, request);
    return VASK_CLIENT_INVALID_INPUT;
  }
  if (!VASK_XML_Serialize_Root(count, write, context, schema, &wrapper.root, flags)) return VASK_CLIENT_OUT_OF_MEMORY;
  return VASK_CLIENT_OK;
}

// Runs one transfer with the options already on the handle. OK means that an HTTP answer arrived,
// whatever its status; *status is written only then. For a redirected JSON call it runs once per
// hop with the same body and headers.
VASK_CLIENT_Result VASK_CLIENT_Request_Perform(long* status, VASK_CLIENT_Request* request, ResponseSink* sink) {
  CURL* curl = request->curl;
  if (!request->noBody) {
    long size = static_cast<long>(request->body.length);
    // The explicit size keeps libcurl from using strlen on the body, which need not end in a zero
    // byte.
    VASK_SETOPT(curl, CURLOPT_POSTFIELDSIZE, size, VASK_MSG_SETOPT_POSTFIELDSIZE, static_cast<unsigned>(size));
    // Never a null pointer: libcurl would then read the body from its default reader.
    const char* data = request->body.data ? request->body.data : "";
    VASK_SETOPT(curl, CURLOPT_POSTFIELDS, data, VASK_MSG_SETOPT_POSTFIELDS, static_cast<const void*>(data));
    if (!request->expectDisabled) {
      if (!add_header(request, VASK_HDR_NO_EXPECT)) {
        http_log(VASK_LOG_ERROR, VASK_MSG_DISABLE_EXPECT_FAILED);
        return VASK_CLIENT_OUT_OF_MEMORY;
      }
      request->expectDisabled = true;
    }
  }
  VASK_SETOPT(curl, CURLOPT_HEADERDATA, static_cast<void*>(nullptr), VASK_MSG_SETOPT_WRITEHEADER);
  VASK_SETOPT(curl, CURLOPT_HEADERFUNCTION, &ignore_header, VASK_MSG_SETOPT_HEADERFUNCTION);
  VASK_SETOPT(curl, CURLOPT_WRITEDATA, static_cast<void*>(sink), VASK_MSG_SETOPT_WRITEDATA);
  VASK_SETOPT(curl, CURLOPT_WRITEFUNCTION, &feed_parser, VASK_MSG_SETOPT_WRITEFUNCTION);
  // Set after the last add_header, because the first line added to an empty list changes its head.
  VASK_SETOPT(curl, CURLOPT_HTTPHEADER, request->headers, VASK_MSG_SETOPT_HTTPHEADER,
              static_cast<const void*>(request->headers));

  CURLcode code = curl_easy_perform(curl);
  // A transfer that the write callback ended counts as finished: the status decides.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && sink->refused)) {
    long osError = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
    char text[128];
    http_log(VASK_LOG_ERROR, VASK_MSG_PERFORM_FAILED, static_cast<void*>(curl), static_cast<int>(code),
             curl_easy_strerror(code), osError, os_error_text(osError, text, sizeof text));
    // Refused by the guard like a first URL, not an unknown name.
    return request->guardRefused ? VASK_CLIENT_TRANSPORT : VASK_CLIENT_MapCurlError(code);
  }
  long responseCode = 0;
  CURLcode info = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
  if (info != CURLE_OK) {
    http_log(VASK_LOG_ERROR, VASK_MSG_GETINFO_STATUS_FAILED, static_cast<void*>(curl), static_cast<int>(info),
             curl_easy_strerror(info));
    return VASK_CLIENT_MapCurlError(info);
  }
  curl_off_t micros = 0;
  curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &micros);
  char* effective = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  http_log(VASK_LOG_INFO, VASK_MSG_REQUEST_COMPLETED, static_cast<void*>(curl), effective ? effective : "",
           static_cast<double>(micros) / 1e6, responseCode);
  *status = responseCode;
  return VASK_CLIENT_OK;
}

// Called only with a parse failure, so OK has no case of its own.
VASK_CLIENT_Result map_parse_result(VASK_XML_ParseResult result) {
  switch (result) {
    case VASK_XML_PARSE_OUT_OF_MEMORY:
      return VASK_CLIENT_OUT_OF_MEMORY;
    case VASK_XML_PARSE_UNEXPECTED:
      return VASK_CLIENT_UNEXPECTED_RESPONSE;
    case VASK_XML_PARSE_SYNTAX:
    case VASK_XML_PARSE_INVALID_VALUE:
      return VASK_CLIENT_PARSE_FAILED;
    default:
      return VASK_CLIENT_FAILED;
  }
}

// 303 is left out: it asks for a GET of another resource, while a hop here repeats the original
// request.
bool is_followed_redirect(long status) { return status == 301 || status == 302 || status == 307 || status == 308; }

// A router redirect that may be followed: the next URL, or null.
char* same_origin_target(VASK_CLIENT_Request* request, long status) {
  char* location = nullptr;
  // libcurl gives the target as an absolute URL, also when the server sent a relative one, so it
  // can be compared with the current URL directly.
  if (!is_followed_redirect(status) || curl_easy_getinfo(request->curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
      !location) {
    return nullptr;
  }
  // request->url is updated at every hop, so each redirect is compared with the URL that sent it.
  if (!VASK_CLIENT_IsSameOriginRedirect(request->url, location)) {
    http_log(VASK_LOG_WARNING, VASK_MSG_REDIRECT_REFUSED, request->url, status);
    return nullptr;
  }
  // The text belongs to the curl handle and may vanish with its next use, hence the copy. If the
  // copy fails, the null result ends the loop and the caller gets the redirect status as
  // HTTP_STATUS.
  return vask_strndup(location, std::strlen(location));
}

// Everything a call sets after its URL: credentials, action, content type, timeout, TLS and the body.
VASK_CLIENT_Result prepare(VASK_CLIENT_Request* request, bool oneShot, const char* user, const char* password,
                           const VASK_CLIENT_Options* options, int timeout, const VASK_CLIENT_Method* method,
                           const VASK_XML_Struct* input) {
  CURL* curl = request->curl;
  bool json = method->flags & VASK_CLIENT_METHOD_JSON;
  VASK_CLIENT_Result result = VASK_CLIENT_OK;
  if (!(method->flags & VASK_CLIENT_METHOD_NO_CREDENTIALS)) {
    // The JSON credential is a custom header that libcurl would send along to any redirect target,
    // so such redirects are checked by this layer. SOAP credentials go through CURLOPT_USERPWD,
    // which libcurl by default withholds from other hosts.
    result = json ? add_json_credentials(request, user, password) : set_soap_credentials(request, user, password);
    if (result != VASK_CLIENT_OK) return result;
  }
  if (method->action) {
    result = add_action(request, json ? VASK_HDR_OMRA_ACTION : VASK_HDR_SOAP_ACTION, method->action);
    if (result != VASK_CLIENT_OK) return result;
  }
  // Without a body no content type at all: the empty header also removes libcurl's form default.
  const char* contentType = (method->flags & VASK_CLIENT_METHOD_NO_BODY)
                                ? VASK_HDR_NO_CONTENT_TYPE
                                : (json ? VASK_HDR_CONTENT_TYPE_JSON : VASK_HDR_CONTENT_TYPE_XML);
  if (!add_header(request, contentType)) return VASK_CLIENT_OUT_OF_MEMORY;
  // Zero or less becomes 0, which is no limit in libcurl. The limit applies to each perform: a
  // JSON call with 10 seconds and 5 redirects may take up to 60, while redirects inside libcurl
  // share a single limit.
  unsigned seconds = timeout > 0 ? static_cast<unsigned>(timeout) : 0;
  VASK_SETOPT(curl, CURLOPT_TIMEOUT, static_cast<long>(seconds), VASK_MSG_SETOPT_TIMEOUT, seconds);
  if (options) {
    result = apply_tls(curl, options);
    if (result != VASK_CLIENT_OK) return result;
  }
  // A one-shot request is destroyed after the call, so its connection has no further use.
  if (oneShot && !add_header(request, VASK_HDR_CONNECTION_CLOSE)) return VASK_CLIENT_OUT_OF_MEMORY;
  if (json) {
    // Router redirects are checked and followed here, one origin only.
    VASK_SETOPT(curl, CURLOPT_FOLLOWLOCATION, 0L, VASK_MSG_SETOPT_FOLLOWLOCATION);
  } else if (is_https(request->url)) {
    // Never from HTTPS down to HTTP.
    VASK_SETOPT(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https", VASK_MSG_SETOPT_REDIR_PROTOCOLS);
  }
  // The body may carry secrets (a new password): it grows as a secret buffer.
  return VASK_CLIENT_SerializeInput(nullptr, &VASK_Buffer_WriteSecret, &request->body, method, input,
                         json ? uint32_t{VASK_XML_SERIALIZE_JSON} : 0u, request);
}

}  // namespace

// The common path of all calls. The output is cleared before the input is read, so the two must
// not share nodes. On every failure the output stays empty.
VASK_CLIENT_Result VASK_CLIENT_Request_Execute(VASK_CLIENT_Request* request, bool oneShot, const char* baseUrl,
                                               const char* user, const char* password,
                                               const VASK_CLIENT_Options* options, int timeout,
                                               const VASK_CLIENT_Module* module, int methodIndex,
                                               const VASK_XML_Struct* input, VASK_XML_Struct* output) {
  // A failed call never leaves an earlier answer behind.
  if (output) VASK_XML_Struct_Clear(output);
  if (!request || !baseUrl || !valid_method(module, methodIndex)) return VASK_CLIENT_BAD_ARGUMENT;
  const VASK_CLIENT_Method* method = &module->methods[methodIndex];
  bool json = method->flags & VASK_CLIENT_METHOD_JSON;

  // Built before the reset, so running out of memory here leaves the request as it was.
  char* url = build_url(baseUrl, method->path);
  if (!url) {
    http_log(VASK_LOG_ERROR, VASK_MSG_COPY_URL_FAILED, baseUrl);
    return VASK_CLIENT_OUT_OF_MEMORY;
  }
  VASK_CLIENT_Result result = VASK_CLIENT_Request_Reset(request);
  if (result != VASK_CLIENT_OK) {
    vask_free(url);
    return result;
  }
  // From here the request owns the URL, so the early returns below, those hidden in VASK_SETOPT
  // included, do not leak it; the next reset or the destroy frees it.
  request->url = url;
  CURL* curl = request->curl;
  // Checked before any option is applied, so that a refused call does no network work at all.
  if (!url_allowed(url)) {
    http_log(VASK_LOG_ERROR, VASK_MSG_LOOPBACK_ONLY, url);
    return VASK_CLIENT_TRANSPORT;
  }
  VASK_SETOPT(curl, CURLOPT_URL, url, VASK_MSG_SETOPT_URL, url);
  // Only the exact text "GET" selects a GET; a null or any other method text is sent as a POST.
  if (method->httpMethod && std::strcmp(method->httpMethod, "GET") == 0) {
    request->noBody = true;
    VASK_SETOPT(curl, CURLOPT_HTTPGET, 1L, VASK_MSG_SETOPT_HTTPGET, 1u);
  } else {
    VASK_SETOPT(curl, CURLOPT_POST, 1L, VASK_MSG_SETOPT_POST, 1u);
  }
  // Needs request->url to be set already, because the redirect rule for SOAP depends on its
  // scheme.
  result = prepare(request, oneShot, user, password, options, timeout, method, input);
  if (result != VASK_CLIENT_OK) return result;

  VASK_XML_Struct response;
  VASK_XML_Struct_Init(&response);
  // Frees what is left of the answer on every return. After a success the members have moved to
  // the output, so only the remains are released.
  struct Freer {
    VASK_XML_Struct* node;
    ~Freer() { VASK_XML_Struct_Clear(node); }
  } freer{&response};

  long status = 0;
  VASK_XML_ParseResult parsed = VASK_XML_PARSE_OK;
  const size_t allowance = VASK_CLIENT_GetResponseAllowance();
  // Hop 0 is the original request. SOAP leaves after one pass; JSON follows at most kMaxRedirects
  // = 5 redirects, thus 6 transfers, and a sixth redirect is returned as its HTTP status.
  for (int hops = 0;; ++hops) {
    VASK_XML_Struct_Clear(&response);
    VASK_XML_ParseContext* parser = VASK_XML_ParseContext_Create(
        method->outputSchema, &response, json ? uint32_t{VASK_XML_PARSE_FLAG_JSON} : 0u, 0, allowance);
    if (!parser) return VASK_CLIENT_OUT_OF_MEMORY;
    ResponseSink sink = {curl, parser, VASK_XML_PARSE_OK, false, allowance, 0};
    result = VASK_CLIENT_Request_Perform(&status, request, &sink);
    // Runs before the result is looked at, so the parser is freed on failures too. It also ends
    // the parsing and gives the final verdict.
    VASK_XML_ParseResult final = VASK_XML_ParseContext_Destroy(parser);
    if (result != VASK_CLIENT_OK) return result;
    // The first failure seen during the transfer wins over the verdict at the end.
    parsed = sink.stored != VASK_XML_PARSE_OK ? sink.stored : final;
    if (!json || hops >= kMaxRedirects) break;
    char* next = same_origin_target(request, status);
    if (!next) break;
    vask_free(request->url);
    request->url = next;
    VASK_SETOPT(curl, CURLOPT_URL, next, VASK_MSG_SETOPT_URL, next);
  }

  // The status comes before the parse result: a non-200 body was never fed to the parser, so its
  // verdict says nothing about such an answer.
  if (status == 401) return VASK_CLIENT_UNAUTHORIZED;
  if (status == 500) return VASK_CLIENT_SERVER_ERROR;
  if (status != 200) return VASK_CLIENT_HTTP_STATUS;
  if (parsed != VASK_XML_PARSE_OK) return map_parse_result(parsed);
  return VASK_CLIENT_ValidateOutput(method, &response, output);
}

VASK_CLIENT_Request* VASK_CLIENT_Request_Create() {
  auto* request = static_cast<VASK_CLIENT_Request*>(vask_malloc(sizeof(VASK_CLIENT_Request)));
  if (!request) return nullptr;
  // The reset below frees the URL, headers and credentials, so those pointers must start as null.
  std::memset(request, 0, sizeof *request);
  VASK_Buffer_Init(&request->body, 256);
  request->curl = curl_easy_init();
  if (!request->curl) {
    http_log(VASK_LOG_ERROR, VASK_MSG_CURL_EASY_INIT_FAILED);
    vask_free(request);
    return nullptr;
  }
  if (VASK_CLIENT_Request_Reset(request) != VASK_CLIENT_OK) {
    curl_easy_cleanup(request->curl);
    vask_free(request);
    return nullptr;
  }
  http_log(VASK_LOG_VERBOSE, VASK_MSG_CREATED_REQUEST, static_cast<void*>(request->curl));
  return request;
}

// Accepts null. Credentials and body are wiped, not merely freed.
void VASK_CLIENT_Request_Destroy(VASK_CLIENT_Request* request) {
  if (!request) return;
  http_log(VASK_LOG_VERBOSE, VASK_MSG_DESTROYING_REQUEST, static_cast<void*>(request->curl));
  vask_free(request->url);
  free_headers(&request->headers);
  curl_easy_cleanup(request->curl);
  free_secret(&request->userPassword);
  VASK_Buffer_DestroyWiped(&request->body);
  vask_free(request);
}

// For a request object that is kept between calls, so connections can be reused. One request must
// not serve two calls at the same time, since both would change the same handle, headers and body.
VASK_CLIENT_Result VASK_CLIENT_Request_Call(VASK_CLIENT_Request* request, const char* baseUrl, const char* userName,
                                            const char* password, const VASK_CLIENT_Options* options,
                                            int timeoutSeconds, const VASK_CLIENT_Module* module, int method,
                                            const VASK_XML_Struct* input, VASK_XML_Struct* output) {
  return VASK_CLIENT_Request_Execute(request, false, baseUrl, userName, password, options, timeoutSeconds, module,
                                     method, input, output);
}

// Creates a request for this call alone and destroys it afterwards, so each call opens its own
// connection. A request that cannot be created gives FAILED, whatever the cause.
VASK_CLIENT_Result VASK_CLIENT_Call(const char* baseUrl, const char* userName, const char* password,
                                    const VASK_CLIENT_Options* options, int timeoutSeconds,
                                    const VASK_CLIENT_Module* module, int method, const VASK_XML_Struct* input,
                                    VASK_XML_Struct* output) {
  // Cleared even when no request can be made, so that no earlier answer is read.
  if (output) VASK_XML_Struct_Clear(output);
  VASK_CLIENT_Request* request = VASK_CLIENT_Request_Create();
  if (!request) return VASK_CLIENT_FAILED;
  VASK_CLIENT_Result result = VASK_CLIENT_Request_Execute(request, true, baseUrl, userName, password, options,
                                                          timeoutSeconds, module, method, input, output);
  VASK_CLIENT_Request_Destroy(request);
  return result;
}

VASK_CLIENT_Result VASK_CLIENT_CallWithoutOptions(const char* baseUrl, const char* userName, const char* password,
                                                  int timeoutSeconds, const VASK_CLIENT_Module* module, int method,
                                                  const VASK_XML_Struct* input, VASK_XML_Struct* output) {
  return VASK_CLIENT_Call(baseUrl, userName, password, nullptr, timeoutSeconds, module, method, input, output);
}

// True only if the result element is present and equals one of the row's two accepted values. A
// row without a result element (-1), a missing element, a bad index or a null response all give
// false.
bool VASK_CLIENT_Method_IsResultOK(const VASK_CLIENT_Module* module, int method, const VASK_XML_Struct* response) {
  if (!valid_method(module, method) || !response) return false;
  const VASK_CLIENT_Method* row = &module->methods[method];
  if (row->resultElement == -1) return false;
  const int32_t* index = VASK_XML_Get_Enum(response, row->resultElement, row->resultType);
  return index && (*index == row->okValue || *index == row->okValue2);
}

// Produces the body that a call would send, without a request or a network. Unlike Execute, it
// takes the serialize flags from the caller and does not derive JSON from the method row.
VASK_CLIENT_Result VASK_CLIENT_SerializeRequest(size_t* count, VASK_WriteCallback write, void* context,
                                                const VASK_CLIENT_Module* module, int method,
                                                const VASK_XML_Struct* input, uint32_t serializeFlags) {
  if (!valid_method(module, method) || !write) return VASK_CLIENT_BAD_ARGUMENT;
  return VASK_CLIENT_SerializeInput(count, write, context, &module->methods[method], input, serializeFlags, nullptr);
}

// The counterpart for answers from any source: it parses and validates as Execute does, but there
// is no HTTP status to consider.
VASK_CLIENT_Result VASK_CLIENT_ParseResponse(VASK_ReadCallback read, void* readContext,
                                             const VASK_CLIENT_Module* module, int method, VASK_XML_Struct* output,
                                             size_t contentLength) {
  if (output) VASK_XML_Struct_Clear(output);
  if (!valid_method(module, method) || !read) return VASK_CLIENT_BAD_ARGUMENT;
  const VASK_CLIENT_Method* row = &module->methods[method];
  VASK_XML_Struct response;
  VASK_XML_Struct_Init(&response);
  uint32_t flags = (row->flags & VASK_CLIENT_METHOD_JSON) ? uint32_t{VASK_XML_PARSE_FLAG_JSON} : 0u;
  VASK_XML_ParseResult parsed =
      VASK_XML_Parse_Stream(read, readContext, row->outputSchema, &response, contentLength, flags, 0, 0);
  VASK_CLIENT_Result result =
      parsed == VASK_XML_PARSE_OK ? VASK_CLIENT_ValidateOutput(row, &response, output) : map_parse_result(parsed);
  VASK_XML_Struct_Clear(&response);
  return result;
}

// Checks the parsed answer and moves the part named by the output path into the output. A null
// output gives BAD_ARGUMENT even when the answer is valid.
VASK_CLIENT_Result VASK_CLIENT_ValidateOutput(const VASK_CLIENT_Method* method, VASK_XML_Struct* responseRoot,
                                              VASK_XML_Struct* output) {
  if (!method || !responseRoot) return VASK_CLIENT_BAD_ARGUMENT;
  VASK_XML_Struct* node = responseRoot;
  // Walks down to the struct the caller wants, stopping at -1; node becomes null when a step is
  // missing. That is reported only after validation, so an answer that breaks the schema is named
  // as such first.
  for (const int32_t* step = method->outputPath; node && step && *step != -1; ++step) {
    node = VASK_XML_Get_Struct(node, *step);
  }
  bool errorMode = false;
  if (node && method->resultElement != -1) {
    int32_t index = VASK_XML_GetEx_Enum(responseRoot, method->resultElement, method->resultType, method->okValue);
    errorMode = index != method->okValue && index != method->okValue2;
  }
  if (!VASK_XML_Validate(method->outputSchema, responseRoot, errorMode)) {
    http_log(VASK_LOG_ERROR, VASK_MSG_VALIDATE_OUTPUT_FAILED);
    return VASK_CLIENT_UNEXPECTED_RESPONSE;
  }
  if (!node) {
    http_log(VASK_LOG_ERROR, VASK_MSG_INCONSISTENT_PATH);
    return VASK_CLIENT_BAD_ARGUMENT;
  }
  if (!output) return VASK_CLIENT_BAD_ARGUMENT;
  VASK_XML_Struct_Clear(output);
  output->element = node->element;
  output->type = VASK_XML_TYPE_STRUCT;
  // The members move without being copied. The source list is emptied right after, so clearing the
  // answer later does not free what the output now owns.
  output->value.list = node->value.list;
  node->value.list.head = nullptr;
  node->value.list.tail = nullptr;
  return VASK_CLIENT_OK;
}
