// sim_router: serves one router of a simulated world until it is told to stop
// (SIGINT or SIGTERM).
//
//   sim_router --root <sim root> [--peer <name>] [--config <router.json>]
//              [--defaults <defaults.plist>] [--port <port>]
//              [--internet <127.x.y.z>]
//
// --peer: the LAN whose Peer it serves (default "router"); --config: a JSON
// object of router settings (RouterConfig.h); --defaults: the bundled
// defaults that hold the factory administrator password (default: this
// source tree's); --port: 80 unless given; --internet: also serves the
// Internet-check page on that loopback address and the same port, reachable
// while this router's WAN is connected.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/internet/InternetCheckPeer.h"
#include "sim/router/SimRouter.h"
#include "sim/world/SimRoot.h"

#ifndef TCS_SIM_DEFAULTS_PLIST
#error "TCS_SIM_DEFAULTS_PLIST names the bundled defaults"
#endif

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr, "sim_router: %s\nusage: sim_router --root <sim root> [--peer <name>] [--config <file>] "
                       "[--defaults <plist>] [--port <port>] [--internet <address>]\n", problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, peer = "router", configFile, defaults = TCS_SIM_DEFAULTS_PLIST, internet;
  long port = 80;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    const std::string value = argv[++i];
    if (option == "--root") root = value;
    else if (option == "--peer") peer = value;
    else if (option == "--config") configFile = value;
    else if (option == "--defaults") defaults = value;
    else if (option == "--port") port = std::strtol(value.c_str(), nullptr, 10);
    else if (option == "--internet") internet = value;
    else return Usage("unknown option");
  }
  if (root.empty()) return Usage("no sim root");
  if (port < 1 || port > 65535) return Usage("no port");

  sim::router::RouterConfig config;
  std::string error;
  if (!sim::router::LoadRouterDefaults(defaults, config, error)) return Usage(error.c_str());
  if (!configFile.empty()) {
    std::string text;
    if (!sim::ReadWholeFile(configFile, text)) return Usage("cannot read the configuration");
    if (!sim::router::ReadRouterConfigJson(text, config, error)) return Usage(error.c_str());
  }

  // The signals are taken by sigwait below, not by a handler.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::unique_ptr<sim::router::SimRouter> router = sim::router::SimRouter::ForPeer(root, peer, config, error);
  if (!router || !router->Start(error, static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "sim_router: %s\n", error.c_str());
    return 1;
  }
  std::printf("sim_router: serving \"%s\" at %s\n", peer.c_str(), router->Url().c_str());
  std::unique_ptr<sim::internet::InternetCheckPeer> check;
  if (!internet.empty()) {
    sim::router::Router& core = router->Core();
    check = std::make_unique<sim::internet::InternetCheckPeer>([&core] { return core.WanConnected(); },
                                                               sim::internet::Offline::Refuse, internet);
    if (!check->Start(static_cast<uint16_t>(port))) {
      std::fprintf(stderr, "sim_router: cannot serve the Internet check at %s\n", internet.c_str());
      router->Stop();
      return 1;
    }
    std::printf("sim_router: the Internet check at %s\n", check->Url().c_str());
  }
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  if (check) check->Stop();
  router->Stop();
  return 0;
}
