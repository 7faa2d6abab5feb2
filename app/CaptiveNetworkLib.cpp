#include "app/CaptiveNetworkLib.h"

namespace {

using SetSupportedSsidsFunction = bool (*)(cf::CFArrayRef ssids);

}  // namespace

CaptiveNetworkLib::CaptiveNetworkLib() : Ryx::DynLib(kCaptiveNetworkFrameworkPath) {}

// The handle goes with the last DynLib copy, and this object is the only one.
CaptiveNetworkLib::~CaptiveNetworkLib() = default;

bool CaptiveNetworkLib::SetSupportedSsids(cf::CFArrayRef ssids) {
  if (GetHandle() == nullptr) return false;
  auto function = reinterpret_cast<SetSupportedSsidsFunction>(GetSymbol(kSetSupportedSsidsSymbol));
  return function != nullptr && function(ssids);
}
