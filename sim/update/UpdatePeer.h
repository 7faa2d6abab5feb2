#pragma once
// The maker's software-update service on loopback: the SOAP 1.1 check
// endpoint (GetSoftwareByTypeRequest, read with expat), and the download
// server with the package and its detached signature (<package>.sig). Every
// check is recorded with the request's members as text, for assertions; the
// answers and the files served follow the peer's settings, which a test
// changes between runs.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/http/HttpServer.h"

namespace sim::update {

// What the check endpoint answers.
enum class CheckAnswer {
  Update,      // DownloadURI and Checksum
  NoUpdate,    // the response element without members
  Fault,       // 500 with a SOAP fault
  InvalidXml,  // 200 with a body that is not XML
  Oversized,   // 200 with an answer longer than any client allows (8 MiB)
};

enum class SignatureFile { Good, Missing, Bad, Oversized };

struct PeerSettings {
  CheckAnswer answer = CheckAnswer::Update;
  std::string package;    // the zip's bytes
  std::string signature;  // the detached signature served for Good
  SignatureFile signatureFile = SignatureFile::Good;
  std::string packagePath = "/downloads/TovelConnectSetup-2.1.zip";
  // The address answered as DownloadURI; empty: this peer's packagePath.
  std::string downloadUri;
  // Answered as Checksum instead of the package's CRC-32 (-1: none given).
  int64_t checksumOverride = -1;
  int packageStatus = 200;
  size_t truncateTo = std::string::npos;  // serve only this many bytes of the package
  std::string packageRedirect;  // when set: the package's GET answers a 302 there
};

struct CheckRequest {
  std::string target;
  std::string soapAction;
  std::string authorization;
  std::string contentType;
  std::string requestNamespace;  // of GetSoftwareByTypeRequest
  std::map<std::string, std::string> members;  // local name to text
  bool parsed = false;
};

class UpdatePeer {
 public:
  explicit UpdatePeer(std::string address = "127.0.0.1");
  UpdatePeer(std::string address, TlsServerConfig tls);
  UpdatePeer(const UpdatePeer&) = delete;
  UpdatePeer& operator=(const UpdatePeer&) = delete;

  bool Start(uint16_t port = 0);
  void Stop() { m_server.Stop(); }
  void Set(const PeerSettings& settings);

  // The check endpoint; also answered at the redirect service's update path.
  std::string EndpointUrl() const { return m_server.Url(kEndpointPath); }
  std::string PackageUrl() const;
  std::string BaseUrl() const { return m_server.Url(); }
  uint16_t Port() const { return m_server.Port(); }
  static constexpr const char* kEndpointPath = "/update/soap";
  static constexpr const char* kRedirectPath = "/redir/update/dorvo/hubfront/";

  std::vector<CheckRequest> Checks() const;
  // The GETs of the package and of its signature, by path.
  std::vector<std::string> Downloads() const;
  std::vector<HttpRequest> Requests() const { return m_server.Requests(); }

 private:
  HttpResponse Serve(const HttpRequest& request);
  HttpResponse Check(const HttpRequest& request, const PeerSettings& settings);

  HttpServer m_server;
  mutable std::mutex m_mutex;
  PeerSettings m_settings;
  std::vector<CheckRequest> m_checks;
  std::vector<std::string> m_downloads;
};

// The request's members read from its SOAP text (exposed for the peer's tests).
CheckRequest ParseCheckRequest(const std::string& body);

}  // namespace sim::update
