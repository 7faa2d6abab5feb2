/*
 * Carries out one HTTP request on a libcurl easy handle and follows redirects by hand, so that
 * each hop passes the target checks before libcurl is given its URL. Perform runs that loop;
 * PerformOnce sets up the handle afresh for a hop, runs it and hands back the next URL. The header
 * callback marks a redirect's body through m_discardBody, and Write reads that mark before it
 * feeds the caller's sink. The CA file is shared by the whole process under a mutex, while an
 * object's own fields have no lock.
 */
#include "setup/WebTransfer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>

#include <mutex>

#include "kit/core/Http.h"

namespace {

std::mutex g_caMutex;
std::string g_caFile;

// Returns a copy made under the lock, so a transfer keeps its own path even when another thread
// sets a new one meanwhile.
std::string CaFile() {
  std::lock_guard<std::mutex> lock(g_caMutex);
  return g_caFile;
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Fills parts only when parsing and both lookups succeed. On failure a pointer may still be null,
// which curl_free accepts, so one cleanup path serves both outcomes.
bool ReadUrl(const std::string& url, UrlParts& parts) {
  CURLU* handle = curl_url();
  if (handle == nullptr) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  const bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                  curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) {
    parts.scheme = scheme;
    parts.host = host;
  }
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(handle);
  return ok;
}

bool IsLoopbackLiteral(const std::string& host) {
  in_addr address;
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

WebTransfer::WebTransfer() : m_curl(curl_easy_init()) {}

WebTransfer::~WebTransfer() {
  if (m_curl != nullptr) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

bool WebTransfer::IsAllowedTarget(const std::string& url, bool secure) {
  UrlParts parts;
  if (!ReadUrl(url, parts)) return false;
  if (strcasecmp(parts.scheme.c_str(), "https") == 0) return true;
  if (strcasecmp(parts.scheme.c_str(), "http") != 0) return false;
  return !secure || IsLoopbackLiteral(parts.host);
}

std::string WebTransfer::CodeText(int code) { return curl_easy_strerror(static_cast<CURLcode>(code)); }

void WebTransfer::SetCaFileForTesting(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_caMutex);
  g_caFile = path;
}

std::string WebTransfer::CaFileForTesting() { return CaFile(); }

size_t WebTransfer::Write(char* data, size_t size, size_t count, void* context) {
  auto* self = static_cast<WebTransfer*>(context);
  const size_t length = size * count;
  // Claiming the full length without passing the bytes on keeps the transfer running; any other
  // count would make libcurl stop with a write error.
  if (self->m_discardBody || !self->m_sink) return length;
  return self->m_sink(data, length) ? length : 0;
}

int WebTransfer::PerformOnce(const std::string& url, bool& redirected, std::string& next) {
  CURL* curl = static_cast<CURL*>(m_curl);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Clears the options of the previous hop, whose pointers led to strings and lists that are gone
  // by now. Live connections stay with the handle.
  curl_easy_reset(curl);
  curl_slist* headers = nullptr;
  for (const std::string& line : m_headers) headers = curl_slist_append(headers, line.c_str());
  const std::string ca = CaFile();
  CURLcode code = CURLE_OK;
  // The first failing option stays in code and turns the later calls into no-ops, so a
  // half-configured handle never reaches curl_easy_perform.
  const auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(curl, option, value);
  };
  set(CURLOPT_ERRORBUFFER, errorBuffer);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PROXY, "");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.empty()) set(CURLOPT_CAINFO, ca.c_str());
  curl_mime* form = nullptr;
  if (m_partFile.empty()) {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    form = curl_mime_init(curl);
    curl_mimepart* part = form != nullptr ? curl_mime_addpart(form) : nullptr;
    // A null part is reported through code, which also skips the two calls below that would use
    // it.
    if (part == nullptr) code = CURLE_OUT_OF_MEMORY;
    if (code == CURLE_OK) code = curl_mime_name(part, m_partName.c_str());
    if (code == CURLE_OK) code = curl_mime_filedata(part, m_partFile.c_str());
    set(CURLOPT_MIMEPOST, form);
  }
  set(CURLOPT_TIMEOUT, m_timeoutSeconds);
  if (!m_userAgent.empty()) set(CURLOPT_USERAGENT, m_userAgent.c_str());
  if (headers != nullptr) set(CURLOPT_HTTPHEADER, headers);
  set(CURLOPT_WRITEFUNCTION, &WebTransfer::Write);
  set(CURLOPT_WRITEDATA, static_cast<void*>(this));
  set(CURLOPT_HEADERFUNCTION, +[](char*, size_t size, size_t count, void* context) -> size_t {
    // Once the status line is in, a redirect's own body is not the answer.
    auto* self = static_cast<WebTransfer*>(context);
    // Runs for each header line, the status line included, so the flag is settled before body
    // bytes arrive: 302 sets it, 200 clears it.
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(self->m_curl), CURLINFO_RESPONSE_CODE, &status);
    self->m_discardBody = status >= 300 && status < 400;
    return size * count;
  });
  set(CURLOPT_HEADERDATA, static_cast<void*>(this));
  // Comes after the reset and the options, because a reset would wipe whatever was set on the
  // handle earlier.
  if (code == CURLE_OK) code = static_cast<CURLcode>(VASK_CLIENT_GuardHandle(curl));
  if (code == CURLE_OK) code = curl_easy_perform(curl);
  // libcurl does not copy the header list or the form, so both must live until the transfer has
  // ended.
  curl_slist_free_all(headers);
  curl_mime_free(form);

  redirected = false;
  if (code != CURLE_OK) {
    // The buffer holds the more detailed text when libcurl wrote one; otherwise the general text
    // for the code is used.
    m_error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    return code;
  }
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &m_status);
  char* location = nullptr;
  // libcurl gives the redirect target as an absolute URL, which the next hop can use as it is. The
  // string belongs to the handle, hence the copy into next. A 3xx answer without a target counts
  // as final.
  if (m_status >= 300 && m_status < 400 && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
      location != nullptr) {
    redirected = true;
    next = location;
  }
  return CURLE_OK;
}

int WebTransfer::Perform() {
  m_status = 0;
  m_error.clear();
  if (m_curl == nullptr) {
    m_error = curl_easy_strerror(CURLE_FAILED_INIT);
    return CURLE_FAILED_INIT;
  }
  std::string url = m_url;
  bool fromHttps = false;
  // With a limit of 10, hops 0 to 10 allow the first request and ten redirects; an eleventh
  // redirect ends in the error below the loop.
  for (int hop = 0; hop <= kMaximumRedirects; ++hop) {
    const bool https = strncasecmp(url.c_str(), "https:", 6) == 0;
    // Checked before anything is sent or looked up.
    if (!IsAllowedTarget(url, m_secure) || (fromHttps && !https)) {
      // An earlier hop may have left its 3xx status here, which must not pass for a final answer.
      m_status = 0;
      m_error = "Refused to request '" + url + "'";
      return CURLE_UNSUPPORTED_PROTOCOL;
    }
    if (!VASK_CLIENT_IsUrlAllowed(url.c_str())) {
      m_status = 0;
      m_error = "Refused to connect to '" + url + "': only loopback addresses are allowed";
      return CURLE_COULDNT_CONNECT;
    }
    // Once set, this stays set for the rest of the chain, so a later hop cannot go back to http.
    fromHttps = fromHttps || https;
    bool redirected = false;
    std::string next;
    m_discardBody = false;
    if (const int code = PerformOnce(url, redirected, next); code != CURLE_OK) return code;
    if (!redirected || !m_followRedirects) return CURLE_OK;
    url = next;
  }
  m_status = 0;
  m_error = curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS);
  return CURLE_TOO_MANY_REDIRECTS;
}
