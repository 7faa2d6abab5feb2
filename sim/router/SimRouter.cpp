/*
 * Serves a simulated router over HTTP and drives its timed events. Requests pass from the server's
 * handler through Serve to the router core, which calls back through Open and Close to move or
 * suspend its server. Start chooses what wakes the core: an observer on a virtual clock, or a
 * timer thread otherwise. The servers and the timer flags have separate mutexes, and Stop cuts off
 * the wake-ups before it stops the servers.
 */
#include "sim/router/SimRouter.h"

#include "port/clock/Clock.h"
#include "sim/router/WorldLink.h"

namespace sim::router {

// The router keeps a raw pointer to the world, so m_world must stay declared before m_router: it
// is then built first and destroyed last.
SimRouter::SimRouter(RouterConfig config, RouterLan lan, std::unique_ptr<RouterWorld> world)
    : m_world(std::move(world)), m_router(std::move(config), std::move(lan), m_world.get(), this) {}

SimRouter::~SimRouter() { Stop(); }

std::unique_ptr<SimRouter> SimRouter::ForPeer(const std::string& simRoot, const std::string& peer, RouterConfig config,
                                              std::string& error) {
  std::unique_ptr<WorldLink> world = WorldLink::Open(simRoot, peer, error);
  if (!world) return nullptr;
  RouterLan lan;
  if (!world->OwnLan(lan)) {
    error = "no LAN of the world has the peer \"" + peer + "\"";
    return nullptr;
  }
  return std::make_unique<SimRouter>(std::move(config), std::move(lan), std::move(world));
}

bool SimRouter::Start(std::string& error, uint16_t port) {
  if (m_started) return true;
  m_port = port;
  {
    std::lock_guard<std::mutex> lock(m_serversMutex);
    // Must be cleared before the router starts, because Open refuses while it is set.
    m_stopping = false;
  }
  if (!m_router.Start(error)) return false;
  const std::string address = m_router.GatewayAddress();
  if (!Open(address)) {
    error = "cannot serve on " + address + " port " + std::to_string(port);
    return false;
  }
  m_started = true;
  m_virtualClock = dynamic_cast<host::VirtualClock*>(&host::CurrentClock());
  if (m_virtualClock) {
    m_observer = m_virtualClock->AddObserver([this](int64_t) { m_router.Advance(); });
  } else {
    // The listener only sets a flag and wakes the timer thread, which then asks the router for its
    // next event again.
    m_router.SetScheduleListener([this] {
      {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        m_timerPoke = true;
      }
      m_timerWake.notify_all();
    });
    m_timer = std::thread(&SimRouter::TimerLoop, this);
  }
  return true;
}

void SimRouter::Stop() {
  if (!m_started) return;
  m_started = false;
  // First nothing may call into the router any more, then the servers go
  // (their threads may be waiting for the router).
  if (m_virtualClock) m_virtualClock->RemoveObserver(m_observer);
  m_virtualClock = nullptr;
  if (m_timer.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_timerMutex);
      m_timerStop = true;
    }
    m_timerWake.notify_all();
    m_timer.join();
  }
  m_router.SetScheduleListener(nullptr);
  // The servers are taken out under the lock but stopped after it is released. A request thread
  // may be inside Open or Close waiting for this mutex, and stopping its server with the lock held
  // could hang.
  std::map<std::string, std::unique_ptr<HttpServer>> servers;
  {
    std::lock_guard<std::mutex> lock(m_serversMutex);
    servers.swap(m_servers);
    m_active.clear();
    m_stopping = true;
  }
  for (auto& [address, server] : servers) server->Stop();
}

std::string SimRouter::Url() { return "http://" + m_router.GatewayAddress() + ":" + std::to_string(m_port); }

void SimRouter::Close() {
  std::lock_guard<std::mutex> lock(m_serversMutex);
  // With no active address nothing is found and the call does nothing.
  auto found = m_servers.find(m_active);
  if (found != m_servers.end()) found->second->Suspend();
}

bool SimRouter::Open(const std::string& address) {
  std::lock_guard<std::mutex> lock(m_serversMutex);
  if (m_stopping) return false;
  auto found = m_servers.find(address);
  // A server made earlier for this address is resumed rather than bound again, as when the router
  // returns to a former LAN.
  if (found != m_servers.end()) {
    m_active = address;
    return found->second->Resume();
  }
  auto server = std::make_unique<HttpServer>(address);
  server->SetHandler([this](const HttpRequest& request) { return Serve(request); });
  if (!server->Start(m_port)) return false;
  m_servers[address] = std::move(server);
  m_active = address;
  return true;
}

HttpResponse SimRouter::Serve(const HttpRequest& request) {
  RouterRequest asked;
  asked.httpMethod = request.method;
  asked.target = request.target;
  asked.action = request.Header("X-OMRA-Action");
  asked.authorization = request.Header("X-OMRA-Authorization");
  asked.body = request.body;
  RouterReply reply = m_router.Handle(asked);
  HttpResponse response;
  if (reply.drop) {
    response.drop = true;
    return response;
  }
  response = HttpResponse::Body(reply.status, reply.body, reply.body.empty() ? std::string() : "application/json");
  response.close = !m_router.Config().keepAlive;
  return response;
}

void SimRouter::TimerLoop() {
  std::unique_lock<std::mutex> lock(m_timerMutex);
  while (!m_timerStop) {
    // Cleared before NextEvent is asked, so a schedule change during that call sets it again and
    // the loop asks anew instead of sleeping on an old time.
    m_timerPoke = false;
    // Released around calls into the router, since the schedule listener takes this same mutex.
    lock.unlock();
    const int64_t next = m_router.NextEvent();
    lock.lock();
    if (m_timerStop) break;
    if (m_timerPoke) continue;
    // INT64_MAX means no event is due, so the wait then ends only by a stop or a poke.
    host::WaitUntil(lock, m_timerWake, next == INT64_MAX ? host::kNoDeadline : next,
                    [this] { return m_timerStop || m_timerPoke; });
    if (m_timerStop) break;
    lock.unlock();
    m_router.Advance();
    lock.lock();
  }
}

}  // namespace sim::router
