// The virtual private CaptiveNetwork framework: the one function the
// application calls, with the list of networks it handles itself. Each load
// and each list go to the simulated host of the process that loaded it
// (through the framework map's service lookup), which records them in the
// sim root.
#include "port/host/Frameworks.h"

namespace {
host::FrameworkServiceLookup g_lookup = nullptr;
}  // namespace

extern "C" void tcs_framework_attach(host::FrameworkServiceLookup lookup) {
  g_lookup = lookup;
  if (auto loaded = reinterpret_cast<void (*)()>(lookup("CaptiveNetworkLoaded"))) loaded();
}

// Takes a CFArrayRef of SSID strings of the stand-in.
extern "C" bool __CNSetSupportedSSIDs(const void* ssids) {
  auto entry = reinterpret_cast<bool (*)(const void*)>(g_lookup ? g_lookup("__CNSetSupportedSSIDs") : nullptr);
  return entry != nullptr && entry(ssids);
}
