#pragma once
// One simulated router served over HTTP: Omra on POST /OMRA/ at its LAN's
// gateway address (127.A.B.1), port 80 inside the test network namespace.
// A restart suspends the server (connecting is refused at once) and the
// router comes back on its own: under a virtual clock at the very sleep or
// advance that passes its time (a clock observer), under the real clock on
// a timer thread of its own.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/http/HttpServer.h"
#include "sim/router/Router.h"

namespace host {
class VirtualClock;
}

namespace sim::router {

class SimRouter final : public RouterPort {
 public:
  // world may be null: then nothing outside the router changes.
  SimRouter(RouterConfig config, RouterLan lan, std::unique_ptr<RouterWorld> world);
  ~SimRouter() override;
  SimRouter(const SimRouter&) = delete;
  SimRouter& operator=(const SimRouter&) = delete;

  // The router of a sim root's LAN whose Peer is the name, changing that world.
  static std::unique_ptr<SimRouter> ForPeer(const std::string& simRoot, const std::string& peer, RouterConfig config,
                                            std::string& error);

  // Starts the router and serves it; false, with the reason, when the
  // configuration is refused or the address cannot be bound.
  bool Start(std::string& error, uint16_t port = 80);
  void Stop();

  Router& Core() { return m_router; }
  // "http://<gateway>:<port>" of the address it serves now.
  std::string Url();
  uint16_t Port() const { return m_port; }

  // ---- RouterPort (the router's own calls)
  void Close() override;
  bool Open(const std::string& address) override;

 private:
  HttpResponse Serve(const HttpRequest& request);
  void TimerLoop();

  std::unique_ptr<RouterWorld> m_world;
  Router m_router;
  uint16_t m_port = 80;
  bool m_started = false;

  std::mutex m_serversMutex;
  std::map<std::string, std::unique_ptr<HttpServer>> m_servers;  // by address; the old ones stay suspended
  std::string m_active;
  bool m_stopping = false;  // no server opens any more

  host::VirtualClock* m_virtualClock = nullptr;
  uint64_t m_observer = 0;
  std::thread m_timer;
  std::mutex m_timerMutex;
  std::condition_variable m_timerWake;
  bool m_timerStop = false;
  bool m_timerPoke = false;
};

}  // namespace sim::router
