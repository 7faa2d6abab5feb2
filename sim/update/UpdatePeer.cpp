/*
 * Answers a software-update check over SOAP and serves the package and signature that the answer
 * leads to. Serve routes each request by method and path: POSTs on the two check paths go to
 * Check, which parses the body with expat, records it and builds the configured answer, while GETs
 * of the package or its signature are recorded and answered directly. The settings and both
 * records are shared under one mutex, so Set and the readers can be called while requests are
 * being served. Each request works on its own copy of the settings, taken once at its start.
 */
#include "sim/update/UpdatePeer.h"

#include <expat.h>

#include "sim/update/UpdatePackage.h"

namespace sim::update {

namespace {

constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
// 8 << 20 is 8,388,608 bytes of filler; the envelope around it takes the answer past 8 MiB.
constexpr size_t kOversizedAnswer = 8u << 20;

// Carried through the expat callbacks as user data. requestDepth is -1 until the request element
// opens, its depth while it is open, and -2 once it has closed. member is non-empty only while a
// direct child of the request is open.
struct ParseState {
  CheckRequest* request = nullptr;
  int depth = 0;
  int requestDepth = -1;  // depth of GetSoftwareByTypeRequest
  std::string member;
  std::string text;
};

// Expat gives "namespace local" names (the separator is a blank).
void SplitName(const char* name, std::string& space, std::string& local) {
  const std::string whole(name);
  const size_t blank = whole.rfind(' ');
  space = blank == std::string::npos ? std::string() : whole.substr(0, blank);
  local = blank == std::string::npos ? whole : whole.substr(blank + 1);
}

void XMLCALL OnStart(void* data, const char* name, const char** /*attributes*/) {
  auto* state = static_cast<ParseState*>(data);
  std::string space, local;
  SplitName(name, space, local);
  ++state->depth;
  // Only the first request element counts while it is open, because requestDepth is then no longer
  // negative. In a plain envelope, Envelope is depth 1, Body 2, the request 3 and its members 4,
  // so only elements at depth 4 start a member.
  if (local == "GetSoftwareByTypeRequest" && state->requestDepth < 0) {
    state->requestDepth = state->depth;
    state->request->requestNamespace = space;
  } else if (state->requestDepth >= 0 && state->depth == state->requestDepth + 1) {
    state->member = local;
    state->text.clear();
  }
}

void XMLCALL OnEnd(void* data, const char* /*name*/) {
  auto* state = static_cast<ParseState*>(data);
  // The depth still includes the closing element here, so it compares with the same value as in
  // OnStart. This is why the decrement comes last. A repeated member overwrites the earlier text.
  if (state->requestDepth >= 0 && state->depth == state->requestDepth + 1 && !state->member.empty()) {
    state->request->members[state->member] = state->text;
    state->member.clear();
  }
  if (state->depth == state->requestDepth) state->requestDepth = -2;  // one request only
  --state->depth;
}

void XMLCALL OnText(void* data, const char* text, int length) {
  auto* state = static_cast<ParseState*>(data);
  // Expat may deliver one run of text in several pieces, so they are appended. Text of elements
  // nested inside a member is added to that member too.
  if (!state->member.empty()) state->text.append(text, static_cast<size_t>(length));
}

// Needed for addresses placed in the answer: "p?a=1&b=2" must become "p?a=1&amp;b=2", or the bare
// ampersand would make the XML malformed.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Envelope(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:soap=\"") + kEnvelopeNamespace +
         "\"><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

}  // namespace

CheckRequest ParseCheckRequest(const std::string& body) {
  CheckRequest request;
  ParseState state;
  state.request = &request;
  XML_Parser parser = XML_ParserCreateNS("UTF-8", ' ');
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  // The final argument marks the body as complete, so a document cut short is an error.
  // Well-formed XML without a closed request element also leaves parsed false, as requestDepth
  // never reaches -2. Members read before an error stay in the result.
  request.parsed = XML_Parse(parser, body.data(), static_cast<int>(body.size()), 1) == XML_STATUS_OK &&
                   state.requestDepth == -2;
  XML_ParserFree(parser);
  return request;
}

UpdatePeer::UpdatePeer(std::string address) : m_server(std::move(address)) {}
UpdatePeer::UpdatePeer(std::string address, TlsServerConfig tls) : m_server(std::move(address), std::move(tls)) {}

bool UpdatePeer::Start(uint16_t port) {
  // The handler is set before the server starts, so that no request can arrive without one. It
  // captures this, so the peer must outlive the serving.
  m_server.SetHandler([this](const HttpRequest& request) { return Serve(request); });
  return m_server.Start(port);
}

void UpdatePeer::Set(const PeerSettings& settings) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_settings = settings;
}

std::string UpdatePeer::PackageUrl() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_server.Url(m_settings.packagePath);
}

std::vector<CheckRequest> UpdatePeer::Checks() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_checks;
}

std::vector<std::string> UpdatePeer::Downloads() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_downloads;
}

HttpResponse UpdatePeer::Serve(const HttpRequest& request) {
  PeerSettings settings;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied so that a Set in the middle of a request cannot mix two configurations in one answer,
    // and so that the lock is not held while the answer is built.
    settings = m_settings;
  }
  // Without a question mark, find gives npos and substr keeps the whole target.
  const std::string path = request.target.substr(0, request.target.find('?'));
  if (request.method == "POST" && (path == kEndpointPath || path == kRedirectPath)) return Check(request, settings);
  if (request.method != "GET") return HttpResponse::Body(405, "", "");
  if (path == settings.packagePath) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Recorded before the answer is chosen, so redirected, refused and truncated downloads are
      // listed as well.
      m_downloads.push_back(path);
    }
    if (!settings.packageRedirect.empty()) return HttpResponse::Redirect(302, settings.packageRedirect);
    if (settings.packageStatus != 200) return HttpResponse::Body(settings.packageStatus, "not here", "text/plain");
    // The default truncateTo is npos, which keeps the whole package; a limit beyond its size does
    // the same.
    std::string body = settings.package.substr(0, settings.truncateTo);
    return HttpResponse::Body(200, std::move(body), "application/zip");
  }
  if (path == settings.packagePath + ".sig") {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_downloads.push_back(path);
    }
    switch (settings.signatureFile) {
      case SignatureFile::Good:
        return HttpResponse::Body(200, settings.signature, "application/octet-stream");
      case SignatureFile::Missing:
        return HttpResponse::Body(404, "not here", "text/plain");
      case SignatureFile::Bad: {
        std::string bad = settings.signature;
        // XOR with a non-zero value is certain to change the byte, while the length stays right: a
        // 256-byte signature differs only at index 128. An empty signature is left empty, as it
        // has no byte to change.
        if (!bad.empty()) bad[bad.size() / 2] = static_cast<char>(bad[bad.size() / 2] ^ 0x5a);
        return HttpResponse::Body(200, bad, "application/octet-stream");
      }
      case SignatureFile::Oversized:
        return HttpResponse::Body(200, settings.signature + std::string(4096, 'x'), "application/octet-stream");
    }
  }
  return HttpResponse::Body(404, "not here", "text/plain");
}

HttpResponse UpdatePeer::Check(const HttpRequest& request, const PeerSettings& settings) {
  CheckRequest check = ParseCheckRequest(request.body);
  check.target = request.target;
  check.soapAction = request.Header("SOAPAction");
  check.authorization = request.Header("Authorization");
  check.contentType = request.Header("Content-Type");
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The check is kept even when its body did not parse; parsed tells the two apart.
    m_checks.push_back(check);
  }
  // The response element takes the namespace the request used, so the caller finds it under the
  // name it asked with. It is empty when no request element was found.
  const std::string space = check.requestNamespace;
  switch (settings.answer) {
    case CheckAnswer::Fault:
      return HttpResponse::Body(500,
                                Envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Service "
                                         "unavailable</faultstring></soap:Fault>"),
                                "text/xml; charset=utf-8");
    case CheckAnswer::InvalidXml:
      return HttpResponse::Body(200, "<soap:Envelope><unclosed>", "text/xml; charset=utf-8");
    case CheckAnswer::Oversized:
      return HttpResponse::Body(200, Envelope("<!--" + std::string(kOversizedAnswer, '-') + "x-->"),
                                "text/xml; charset=utf-8");
    case CheckAnswer::NoUpdate:
      return HttpResponse::Body(200, Envelope("<GetSoftwareByTypeResponse xmlns=\"" + space + "\"/>"),
                                "text/xml; charset=utf-8");
    case CheckAnswer::Update:
      break;
  }
  const std::string uri = settings.downloadUri.empty() ? m_server.Url(settings.packagePath) : settings.downloadUri;
  // Any override from 0 up is used, so 0 can be answered as a checksum. Otherwise the CRC covers
  // the whole package, not the part left by truncateTo, so a truncated download does not fit the
  // answer. The 64-bit type holds every unsigned CRC as well as the -1 marker.
  const int64_t checksum =
      settings.checksumOverride >= 0 ? settings.checksumOverride : static_cast<int64_t>(Crc32(settings.package));
  return HttpResponse::Body(200,
                            Envelope("<GetSoftwareByTypeResponse xmlns=\"" + space + "\"><DownloadURI>" +
                                     Escape(uri) + "</DownloadURI><Version>2.1</Version><Checksum>" +
                                     std::to_string(checksum) + "</Checksum></GetSoftwareByTypeResponse>"),
                            "text/xml; charset=utf-8");
}

}  // namespace sim::update
