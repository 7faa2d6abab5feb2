/*
 * Answers page requests according to a connectivity callback, which is consulted in two places.
 * Sync suspends or resumes the whole server, driven by Start, by a virtual clock's observer or by
 * a direct call; Serve asks again for each request that gets through. m_syncMutex keeps the
 * started flag and the suspend or resume decision together.
 */
#include "sim/internet/InternetCheckPeer.h"

#include <utility>

#include "port/clock/Clock.h"

namespace sim::internet {

namespace {

// The paragraph has to contain kMarker's text, and the captive page below must not.
const char kConnectedPage[] =
    "<!DOCTYPE html>\n<html><head><title>Tovel</title></head>\n"
    "<body><p>The answer is 42</p></body></html>\n";
const char kCaptivePage[] =
    "<!DOCTYPE html>\n<html><head><title>Sign in</title></head>\n"
    "<body><p>Sign in to use this network.</p></body></html>\n";

}  // namespace

InternetCheckPeer::InternetCheckPeer(std::function<bool()> connected, Offline offline, std::string address)
    : m_connected(std::move(connected)), m_offline(offline), m_server(std::move(address)) {
  m_server.SetHandler([this](const HttpRequest& request) { return Serve(request); });
}

InternetCheckPeer::~InternetCheckPeer() { Stop(); }

bool InternetCheckPeer::Start(uint16_t port) {
  if (!m_server.Start(port)) return false;
  {
    std::lock_guard<std::mutex> lock(m_syncMutex);
    m_started = true;
  }
  // With any other clock the cast gives null, and after Start only direct calls to Sync follow the
  // connection.
  m_virtualClock = dynamic_cast<host::VirtualClock*>(&host::CurrentClock());
  if (m_virtualClock != nullptr) m_observer = m_virtualClock->AddObserver([this](int64_t) { Sync(); });
  Sync();
  return true;
}

void InternetCheckPeer::Stop() {
  // The observer goes first, then the flag: a Sync that still arrives finds m_started false and
  // returns without touching the server. The nulled pointer lets Stop run twice.
  if (m_virtualClock != nullptr) m_virtualClock->RemoveObserver(m_observer);
  m_virtualClock = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_syncMutex);
    m_started = false;
  }
  m_server.Stop();
}

void InternetCheckPeer::Sync() {
  std::lock_guard<std::mutex> lock(m_syncMutex);
  if (!m_started) return;
  // In CaptivePage mode this is always false, so the server keeps listening and Serve picks the
  // page.
  const bool refuse = m_offline == Offline::Refuse && !m_connected();
  if (refuse && !m_server.IsSuspended()) m_server.Suspend();
  if (!refuse && m_server.IsSuspended()) m_server.Resume();
}

HttpResponse InternetCheckPeer::Serve(const HttpRequest& request) {
  if (request.method != "GET") return HttpResponse::Body(405, std::string(), "text/plain");
  if (m_connected()) return HttpResponse::Body(200, kConnectedPage, "text/html");
  if (m_offline == Offline::CaptivePage) return HttpResponse::Body(200, kCaptivePage, "text/html");
  // Went offline between two looks: this connection gets nothing.
  HttpResponse nothing;
  nothing.drop = true;
  return nothing;
}

}  // namespace sim::internet
