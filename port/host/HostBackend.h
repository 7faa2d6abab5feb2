#pragma once
// The one host backend of the process: what stands behind every stand-in of a
// Mac facility (SystemConfiguration, the routing table, later CoreWLAN and the
// keychain). NullHost answers until another backend is installed: it has no
// facility, so every stand-in call takes its documented failure. The
// simulated host (sim/world) installs itself here.
//
// A facility is an interface of its port layer (sc::Backend, RoutingTableBackend
// ...); a backend offers it by deriving from it, and the stand-in finds it with
// ActiveFacility. So one switch chooses everything, and port never depends on
// the backend's code.
//
// Choose the backend before Ryx::Initialize and before other threads start;
// calls that are running keep the backend they started with.

#include <memory>
#include <string>

namespace host {

class HostBackend {
 public:
  HostBackend() = default;
  HostBackend(const HostBackend&) = delete;
  HostBackend& operator=(const HostBackend&) = delete;
  virtual ~HostBackend() = default;

  virtual const char* Name() const = 0;
  // True when everything the process reaches is simulated: then nothing may
  // leave loopback (the simulated host holds the HTTP layer's guard on).
  virtual bool IsSimulated() const = 0;
  // Where the machine's run-time sockets live (the privileged daemon's):
  // empty means /var/run under the machine root. A simulated host keeps
  // them in its own private folder.
  virtual std::string RunFolder() const { return {}; }
};

// Never null: NullHost when nothing else is installed.
std::shared_ptr<HostBackend> ActiveHost();
// Installs the backend (null: NullHost again); returns the previous one.
std::shared_ptr<HostBackend> InstallHost(std::shared_ptr<HostBackend> backend);
bool HostIsSimulated();

// The active backend as a facility, or null when it does not offer it.
template <class Facility>
std::shared_ptr<Facility> ActiveFacility() {
  return std::dynamic_pointer_cast<Facility>(ActiveHost());
}

}  // namespace host
