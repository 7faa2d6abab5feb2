// The simulated log-upload service as a program, for the launcher.
//
//   sim_upload --address 127.0.0.83 --port 0 --access-id GUID --key BASE64
//
// Prints "port <n>" once it listens, and one line per upload.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "sim/upload/UploadPeer.h"

namespace {
// The handler does nothing but set this flag, since little else is permitted inside a signal
// handler; the loop in main polls it.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1";
  sim::upload::UploadSettings settings;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without its value fails this test and ends in the usage text with exit
    // code 2.
    if (arg == "--address" && i + 1 < argc) address = argv[++i];
    else if (arg == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (arg == "--access-id" && i + 1 < argc) settings.accessId = argv[++i];
    else if (arg == "--key" && i + 1 < argc) settings.signingKey = argv[++i];
    else {
      std::fprintf(stderr, "usage: sim_upload [--address A] [--port P] --access-id GUID --key BASE64\n");
      return 2;
    }
  }
  sim::upload::UploadPeer peer(address);
  // Settings go in before Start, so the first upload is already checked against them.
  peer.Set(settings);
  if (!peer.Start(static_cast<uint16_t>(port))) {
    std::fprintf(stderr, "sim_upload: cannot listen on %s\n", address.c_str());
    return 1;
  }
  std::printf("port %u\n", static_cast<unsigned>(peer.Port()));
  // Standard output to a pipe is block-buffered, so without the flush a launcher would wait for
  // the port line.
  std::fflush(stdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Index of the next upload to print; it outlives each pass, so an upload is printed once.
  size_t reported = 0;
  while (!g_stop) {
    usleep(200000);
    const std::vector<sim::upload::Upload> uploads = peer.Uploads();
    for (; reported < uploads.size(); ++reported)
      std::printf("upload %s: %d\n", uploads[reported].fileName.c_str(), uploads[reported].answered);
    std::fflush(stdout);
  }
  peer.Stop();
  return 0;
}
