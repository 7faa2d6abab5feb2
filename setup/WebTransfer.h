#pragma once
// The one way the engine opens a libcurl request of its own (the Internet
// check, the usage metrics; later the download and the upload). Every
// request: no signals, no proxy, http and https only, TLS verification on,
// the kit's loopback guard on the handle and on every redirect target before
// it is connected, redirects followed here one by one and never from https
// down to http. A request that carries facts of this computer or its router
// (secure) goes as plain http only to a literal 127/8 host, at every hop.
// The body goes to the caller's sink as it arrives, and no further.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class WebTransfer {
 public:
  // Bytes of the final answer's body; false stops the transfer (libcurl's
  // write error).
  using BodySink = std::function<bool(const char* bytes, size_t length)>;

  static constexpr int kMaximumRedirects = 10;

  WebTransfer();
  ~WebTransfer();
  WebTransfer(const WebTransfer&) = delete;
  WebTransfer& operator=(const WebTransfer&) = delete;

  // False when libcurl could not make the request (Perform then gives 2).
  bool IsValid() const { return m_curl != nullptr; }

  void SetUrl(const std::string& url) { m_url = url; }
  void SetSecure(bool secure) { m_secure = secure; }
  void SetTimeoutSeconds(long seconds) { m_timeoutSeconds = seconds; }
  void SetUserAgent(const std::string& agent) { m_userAgent = agent; }
  void AddHeader(const std::string& line) { m_headers.push_back(line); }
  void SetBodySink(BodySink sink) { m_sink = std::move(sink); }
  // A POST of one multipart/form-data part holding the file, in place of
  // the GET.
  void SetMultipartFile(const std::string& name, const std::string& path) {
    m_partName = name;
    m_partFile = path;
  }
  // When off, a redirect answer ends the transfer with its own status.
  void SetFollowRedirects(bool follow) { m_followRedirects = follow; }

  // One GET (or the multipart POST), following redirects: libcurl's code (0 for a transfer that got
  // an answer; 1 for a scheme or host this request may not go to, 7 for one
  // the loopback guard refuses, 47 for too many redirects).
  int Perform();
  // The final answer's HTTP status; 0 when none came.
  long Status() const { return m_status; }
  // libcurl's error text of the failed transfer (or ours); empty otherwise.
  std::string ErrorText() const { return m_error; }

  // Whether a request may go to the URL: http or https, and for a secure one
  // plain http only to a literal 127/8 host.
  static bool IsAllowedTarget(const std::string& url, bool secure);
  // libcurl's text for its code.
  static std::string CodeText(int code);
  // Tests: the certificate authorities to trust instead of the system's.
  static void SetCaFileForTesting(const std::string& path);
  // That file ("" when none): the engine's kit requests to the maker's
  // services trust the same.
  static std::string CaFileForTesting();

 private:
  static size_t Write(char* data, size_t size, size_t count, void* context);
  int PerformOnce(const std::string& url, bool& redirected, std::string& next);

  void* m_curl = nullptr;
  std::string m_url;
  bool m_secure = false;
  long m_timeoutSeconds = 0;
  std::string m_userAgent;
  std::vector<std::string> m_headers;
  BodySink m_sink;
  long m_status = 0;
  std::string m_error;
  bool m_discardBody = false;
  std::string m_partName;
  std::string m_partFile;
  bool m_followRedirects = true;
};
