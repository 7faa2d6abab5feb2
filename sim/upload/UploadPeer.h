#pragma once
// The maker's log-upload service on loopback: takes the multipart POST of an
// error-report archive, checks the service type, the access identifier and
// the signed authorization (the HMAC-SHA1 recomputed with OpenSSL from the
// configured key), opens the archive with minizip, and answers 200; or what
// the test sets (500, a redirect). Every upload is recorded.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/http/HttpServer.h"

namespace sim::upload {

struct UploadSettings {
  std::string accessId;     // 36-character GUID text
  std::string signingKey;   // its Base64 text, as the application holds it
  int status = 200;         // answered to a valid upload
  std::string redirectTo;   // when set: a 307 there instead
};

struct Upload {
  std::string target;
  std::map<std::string, std::string> query;  // keys to URL-decoded values, in the address's order below
  std::vector<std::string> queryKeys;        // in order
  std::string serviceType;
  std::string accessId;
  std::string authorization;                 // URL-decoded
  std::vector<std::string> baseString;       // its five fields
  bool signatureValid = false;
  std::string partName;
  std::string fileName;
  std::vector<std::string> zipEntries;       // empty when the part is no readable zip
  int answered = 0;
};

class UploadPeer {
 public:
  explicit UploadPeer(std::string address = "127.0.0.1");
  UploadPeer(const UploadPeer&) = delete;
  UploadPeer& operator=(const UploadPeer&) = delete;

  bool Start(uint16_t port = 0);
  void Stop() { m_server.Stop(); }
  void Set(const UploadSettings& settings);
  // "http://address:port", what the application's host setting holds.
  std::string HostUrl() const { return m_server.Url(); }
  uint16_t Port() const { return m_server.Port(); }
  static constexpr const char* kPath = "/upload-service/rest/uploads";

  std::vector<Upload> Uploads() const;
  std::vector<HttpRequest> Requests() const { return m_server.Requests(); }

 private:
  HttpResponse Serve(const HttpRequest& request);

  HttpServer m_server;
  mutable std::mutex m_mutex;
  UploadSettings m_settings;
  std::vector<Upload> m_uploads;
};

// The helpers the peer checks with, independent of the application's own.
std::string PercentDecode(const std::string& text);
// Letters and digits stay; every other byte becomes %XX (upper case).
std::string PercentEncodeStrict(const std::string& text);
std::string Base64(const std::string& bytes);
std::string Unbase64(const std::string& text);
std::string HmacSha1(const std::string& key, const std::string& data);

}  // namespace sim::upload
