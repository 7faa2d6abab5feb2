#pragma once
// The page of the maker's site that the Internet check fetches, on loopback:
// while the Internet is reached through the router (its WAN connected) a GET
// of the page answers 200 with the marker text; otherwise the peer either
// refuses connections or serves a captive-network page (200 without the
// marker). Under the virtual clock it follows the WAN at every sleep or
// advance; Sync makes it look again at once.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "sim/http/HttpServer.h"

namespace host {
class VirtualClock;
}

namespace sim::internet {

// The text the Internet check looks for.
inline constexpr const char* kMarker = "The answer is 42";

enum class Offline {
  Refuse,       // connecting is refused
  CaptivePage,  // 200 with a sign-in page and no marker
};

class InternetCheckPeer {
 public:
  // connected: whether the Internet is reachable now (called on the peer's
  // threads and the clock's; must not block). The address must be loopback.
  InternetCheckPeer(std::function<bool()> connected, Offline offline, std::string address = "127.0.0.1");
  ~InternetCheckPeer();
  InternetCheckPeer(const InternetCheckPeer&) = delete;
  InternetCheckPeer& operator=(const InternetCheckPeer&) = delete;

  // False when the address cannot be served.
  bool Start(uint16_t port = 0);
  void Stop();
  // Suspends or resumes the server as the connection now is.
  void Sync();

  // The page's address, "http://<address>:<port>/".
  std::string Url() const { return m_server.Url("/"); }
  std::vector<HttpRequest> Requests() const { return m_server.Requests(); }

 private:
  HttpResponse Serve(const HttpRequest& request);

  std::function<bool()> m_connected;
  Offline m_offline;
  HttpServer m_server;
  std::mutex m_syncMutex;
  bool m_started = false;
  host::VirtualClock* m_virtualClock = nullptr;
  uint64_t m_observer = 0;
};

}  // namespace sim::internet
