#pragma once
// The maker's redirect host on loopback: its usage-metrics path,
// "/redir/metrics/dorvo/dorvosetup", and its update-check path, which sends
// the check on to the update service. Every report is recorded with its query
// decoded here (not by the engine's encoder), and answered as the test
// chooses: 200, a 302 to a page of its own that answers 200, 500, or a
// dropped connection.

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sim/http/HttpServer.h"

namespace sim::redirect {

inline constexpr const char* kMetricsPath = "/redir/metrics/dorvo/dorvosetup";
inline constexpr const char* kReceivedPath = "/redir/metrics/received";
inline constexpr const char* kUpdatePath = "/redir/update/dorvo/hubfront/";

enum class MetricsAnswer { Ok, RedirectThenOk, ServerError, Drop, RedirectOffLoopback };

struct MetricsReport {
  std::string path;
  std::vector<std::pair<std::string, std::string>> fields;  // in the query's order, decoded
  std::string userAgent;
  std::string contentType;
  bool tls = false;

  // The first value of the field; "" when absent.
  std::string Field(const std::string& name) const;
  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;
};

// "%41" and "+" as a query decoder reads them; false for a malformed escape.
bool DecodeQueryValue(const std::string& text, std::string& decoded);
// The fields of the query after "?", in order.
bool DecodeQuery(const std::string& target, std::vector<std::pair<std::string, std::string>>& fields);

class RedirectPeer {
 public:
  // The address must be loopback; with tls the server speaks https.
  explicit RedirectPeer(std::string address = "127.0.0.1");
  RedirectPeer(std::string address, TlsServerConfig tls);
  ~RedirectPeer();
  RedirectPeer(const RedirectPeer&) = delete;
  RedirectPeer& operator=(const RedirectPeer&) = delete;

  bool Start(uint16_t port = 0);
  void Stop();

  // "address:port", what debug.plist's "RedirDomainOverride" names.
  std::string Domain() const;
  uint16_t Port() const { return m_server.Port(); }
  std::string Url(const std::string& path = std::string()) const { return m_server.Url(path); }

  void SetMetricsAnswer(MetricsAnswer answer);
  // The update check's path answers a 307 (the client keeps its POST) to
  // this address, the update service's endpoint; "" : 404.
  void SetUpdateEndpoint(const std::string& url);
  std::vector<MetricsReport> Reports() const;
  // Every request, the followed redirects' too.
  std::vector<HttpRequest> Requests() const { return m_server.Requests(); }

 private:
  HttpResponse Serve(const HttpRequest& request);

  HttpServer m_server;
  mutable std::mutex m_mutex;
  MetricsAnswer m_answer = MetricsAnswer::Ok;
  std::string m_updateEndpoint;
  std::vector<MetricsReport> m_reports;
};

}  // namespace sim::redirect
