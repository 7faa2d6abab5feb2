// sim_redirect: serves the maker's redirect host on a loopback address until
// it is told to stop (SIGINT or SIGTERM), printing each usage report.
//
//   sim_redirect [--address <127.x.y.z>] [--port <port>] [--update <url>]
//
// --update: the update service's check endpoint the update path sends on to.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/redirect/RedirectPeer.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr, "sim_redirect: %s\nusage: sim_redirect [--address <127.x.y.z>] [--port <port>] [--update <url>]\n", problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1", update;
  long port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage("an option without its value");
    const std::string value = argv[++i];
    if (option == "--address") address = value;
    else if (option == "--port") port = std::strtol(value.c_str(), nullptr, 10);
    else if (option == "--update") update = value;
    else return Usage("unknown option");
  }
  if (port < 0 || port > 65535) return Usage("no port");

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  sim::redirect::RedirectPeer peer(address);
  if (!update.empty()) peer.SetUpdateEndpoint(update);
  if (!peer.Start(static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "sim_redirect: cannot serve %s\n", address.c_str());
    return 1;
  }
  std::printf("sim_redirect: serving at %s\n", peer.Url().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  for (const sim::redirect::MetricsReport& report : peer.Reports()) {
    std::printf("report:");
    for (const auto& [name, value] : report.fields) std::printf(" %s=%s", name.c_str(), value.c_str());
    std::printf("\n");
  }
  peer.Stop();
  return 0;
}
