// The simulated update service as a program, for the launcher: serves the
// check endpoint and a package made of the given bundle entries, signed with
// the given key, until stopped.
//
//   sim_update --address 127.0.0.82 --port 0 --key signing.pem [--no-update]
//
// Prints "port <n>" once it listens.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "sim/update/UpdatePackage.h"
#include "sim/update/UpdatePeer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1", keyFile;
  int port = 0;
  bool noUpdate = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--address" && i + 1 < argc) address = argv[++i];
    else if (arg == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (arg == "--key" && i + 1 < argc) keyFile = argv[++i];
    else if (arg == "--no-update") noUpdate = true;
    else {
      std::fprintf(stderr, "usage: sim_update [--address A] [--port P] [--key PEM] [--no-update]\n");
      return 2;
    }
  }
  sim::update::PeerSettings settings;
  settings.answer = noUpdate ? sim::update::CheckAnswer::NoUpdate : sim::update::CheckAnswer::Update;
  settings.package = sim::update::MakeZip(sim::update::BundleEntries());
  if (!keyFile.empty()) {
    std::ifstream in(keyFile);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    settings.signature = sim::update::SignSha256(settings.package, pem);
  }
  if (settings.signature.empty()) settings.signatureFile = sim::update::SignatureFile::Missing;
  sim::update::UpdatePeer peer(address);
  peer.Set(settings);
  if (!peer.Start(static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "sim_update: cannot listen on %s\n", address.c_str());
    return 1;
  }
  std::printf("port %u\n", static_cast<unsigned>(peer.Port()));
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) pause();
  peer.Stop();
  return 0;
}
