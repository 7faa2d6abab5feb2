/*
 * Routes each request by its path: the metrics path records a decoded report and gives the
 * configured answer, the update path redirects, and the received path confirms a followed
 * redirect. Serve runs as the server's handler while a test calls the setters and Reports, so
 * m_mutex guards the answer, the endpoint and the reports they share.
 */
#include "sim/redirect/RedirectPeer.h"

namespace sim::redirect {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// The first of duplicate names wins. An empty result may also mean an empty value; Has tells the
// two apart.
std::string MetricsReport::Field(const std::string& name) const {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return std::string();
}

bool MetricsReport::Has(const std::string& name) const {
  for (const auto& field : fields)
    if (field.first == name) return true;
  return false;
}

std::vector<std::string> MetricsReport::Names() const {
  std::vector<std::string> names;
  for (const auto& field : fields) names.push_back(field.first);
  return names;
}

bool DecodeQueryValue(const std::string& text, std::string& decoded) {
  decoded.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%') {
      // Two characters must follow the percent sign: "%4" has size 2 and fails at i = 0, while
      // "%41" has size 3 and passes, giving 4 * 16 + 1 = 65, "A".
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return true;
}

bool DecodeQuery(const std::string& target, std::vector<std::pair<std::string, std::string>>& fields) {
  fields.clear();
  const size_t question = target.find('?');
  if (question == std::string::npos) return true;
  const std::string query = target.substr(question + 1);
  size_t start = 0;
  // The last part sets start to size + 1, which ends the loop. Empty parts are skipped, so
  // "a=1&&b" yields a with "1" and b with an empty value.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      // The split comes before decoding, so an escaped "%26" or "%3D" stays part of the text. Only
      // the first equals sign separates: "a=b=c" gives a the value "b=c".
      const size_t equals = part.find('=');
      std::string name, value;
      if (!DecodeQueryValue(part.substr(0, equals), name)) return false;
      if (equals != std::string::npos && !DecodeQueryValue(part.substr(equals + 1), value)) return false;
      fields.emplace_back(name, value);
    }
    start = end + 1;
  }
  return true;
}

RedirectPeer::RedirectPeer(std::string address) : m_server(std::move(address)) {
  m_server.SetHandler([this](const HttpRequest& request) { return Serve(request); });
}

RedirectPeer::RedirectPeer(std::string address, TlsServerConfig tls) : m_server(std::move(address), std::move(tls)) {
  m_server.SetHandler([this](const HttpRequest& request) { return Serve(request); });
}

// The handler uses the mutex and the reports, which are declared after m_server and so destroyed
// before it; the server is stopped while they still exist.
RedirectPeer::~RedirectPeer() { Stop(); }

bool RedirectPeer::Start(uint16_t port) { return m_server.Start(port); }
void RedirectPeer::Stop() { m_server.Stop(); }

// The port is 0 until Start has bound one, so this is useful only afterwards.
std::string RedirectPeer::Domain() const { return m_server.Address() + ":" + std::to_string(m_server.Port()); }

void RedirectPeer::SetMetricsAnswer(MetricsAnswer answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answer = answer;
}

std::vector<MetricsReport> RedirectPeer::Reports() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_reports;
}

void RedirectPeer::SetUpdateEndpoint(const std::string& url) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_updateEndpoint = url;
}

HttpResponse RedirectPeer::Serve(const HttpRequest& request) {
  // Without a question mark find returns npos, and substr then takes the whole target.
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (path == kReceivedPath) return HttpResponse::Body(200, "received", "text/plain");
  if (path == kUpdatePath) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_updateEndpoint.empty()) return HttpResponse::Body(404, "not here", "text/plain");
    return HttpResponse::Redirect(307, m_updateEndpoint);
  }
  if (path != kMetricsPath || request.method != "GET") return HttpResponse::Body(404, "not here", "text/plain");
  MetricsReport report;
  report.path = path;
  // A malformed query gets 400 and leaves no report.
  if (!DecodeQuery(request.target, report.fields)) return HttpResponse::Body(400, "bad query", "text/plain");
  report.userAgent = request.Header("User-Agent");
  report.contentType = request.Header("Content-Type");
  report.tls = request.tls;
  MetricsAnswer answer;
  {
    // The report is stored before any answer is chosen, so even a dropped connection leaves one.
    // Copying the answer under the same lock lets the response be built without holding it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.push_back(report);
    answer = m_answer;
  }
  switch (answer) {
    case MetricsAnswer::Ok:
      return HttpResponse::Body(200, "ok", "text/plain");
    case MetricsAnswer::RedirectThenOk:
      // The client comes back on the received path, which is answered above without adding a
      // second report.
      return HttpResponse::Redirect(302, m_server.Url(kReceivedPath));
    case MetricsAnswer::ServerError:
      return HttpResponse::Body(500, "failed", "text/plain");
    case MetricsAnswer::RedirectOffLoopback:
      return HttpResponse::Redirect(302, "http://192.0.2.1/redir/metrics/received");
    case MetricsAnswer::Drop: {
      HttpResponse dropped;
      dropped.drop = true;
      return dropped;
    }
  }
  return HttpResponse::Body(500, "failed", "text/plain");
}

}  // namespace sim::redirect
