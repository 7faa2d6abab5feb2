/*
 * Keeps the process's current backend in one mutex-guarded slot that starts with a NullHost;
 * readers get their own shared_ptr, so a replaced backend lives on until its last holder lets go.
 */
#include "port/host/HostBackend.h"

#include <mutex>
#include <utility>

namespace host {
namespace {

class NullHost final : public HostBackend {
 public:
  const char* Name() const override { return "NullHost"; }
  bool IsSimulated() const override { return false; }
};

struct Slot {
  std::mutex mutex;
  std::shared_ptr<HostBackend> backend = std::make_shared<NullHost>();
};

Slot& TheSlot() {
  static Slot slot;
  return slot;
}

}  // namespace

std::shared_ptr<HostBackend> ActiveHost() {
  Slot& slot = TheSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  return slot.backend;
}

std::shared_ptr<HostBackend> InstallHost(std::shared_ptr<HostBackend> backend) {
  if (!backend) backend = std::make_shared<NullHost>();
  Slot& slot = TheSlot();
  std::lock_guard<std::mutex> guard(slot.mutex);
  // The old backend leaves through the return value, so its destructor does not run under the
  // mutex.
  return std::exchange(slot.backend, std::move(backend));
}

bool HostIsSimulated() { return ActiveHost()->IsSimulated(); }

}  // namespace host
