// The virtual SystemConfiguration framework: the one function the library
// loads from the framework at run time. It reaches the simulated host of the
// process that loaded it through the framework map's service lookup.
#include "port/host/Frameworks.h"

namespace {
host::FrameworkServiceLookup g_lookup = nullptr;
}  // namespace

extern "C" void tcs_framework_attach(host::FrameworkServiceLookup lookup) { g_lookup = lookup; }

// Takes an SCNetworkInterfaceRef of the stand-in.
extern "C" bool SCNetworkInterfaceForceConfigurationRefresh(const void* interface) {
  auto entry = reinterpret_cast<bool (*)(const void*)>(
      g_lookup ? g_lookup("SCNetworkInterfaceForceConfigurationRefresh") : nullptr);
  return entry != nullptr && entry(interface);
}
