/*
 * Answers one fixed query by checking the arguments, asking the active backend for the bytes and
 * copying them out; nothing is cached, so a size call and the data call after it may see tables of
 * different lengths.
 */
#include "port/host/Sysctl.h"

#include <cerrno>
#include <cstring>

#include "port/host/HostBackend.h"

namespace host {

int sysctl(const int* name, unsigned namelen, void* oldp, size_t* oldlenp, const void* newp, size_t newlen) {
  const int wanted[] = {kCtlNet, kPfRoute, 0, kAfInet, kNetRtFlags, kRtfLlinfo};
  int error = 0;
  std::vector<uint8_t> messages;
  if (newp != nullptr || newlen != 0) {
    error = EPERM;
  } else if (oldlenp == nullptr) {
    error = EINVAL;
  } else if (name == nullptr || namelen != 6 || std::memcmp(name, wanted, sizeof wanted) != 0) {
    error = ENOENT;
  } else if (auto backend = ActiveFacility<RoutingTableBackend>()) {
    error = backend->CopyRoutingTable(name, namelen, messages);
  } else {
    error = ENOENT;
  }
  if (error == 0) {
    if (oldp == nullptr) {
      *oldlenp = messages.size();
    } else {
      // With 200 bytes to give and room for 150, 150 are copied and the call fails with ENOMEM.
      const size_t copied = messages.size() < *oldlenp ? messages.size() : *oldlenp;
      if (copied > 0) std::memcpy(oldp, messages.data(), copied);
      if (copied < messages.size()) error = ENOMEM;
      *oldlenp = copied;
    }
  }
  if (error == 0) return 0;
  errno = error;
  return -1;
}

}  // namespace host
