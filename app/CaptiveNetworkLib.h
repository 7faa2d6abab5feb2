#pragma once
// The system's private captive-network framework, loaded for one call: it is
// told which networks the application handles itself, so that the system
// shows no captive-portal login for them.

#include "platform/system/DynLib.h"
#include "port/cf/CFArray.h"

inline constexpr const char* kCaptiveNetworkFrameworkPath =
    "/System/Library/PrivateFrameworks/CaptiveNetwork.framework/Versions/A/CaptiveNetwork";
inline constexpr const char* kSetSupportedSsidsSymbol = "__CNSetSupportedSSIDs";

class CaptiveNetworkLib : public Ryx::DynLib {
 public:
  // A failed load leaves it unloaded (and traced by DynLib).
  CaptiveNetworkLib();
  CaptiveNetworkLib(const CaptiveNetworkLib&) = delete;
  CaptiveNetworkLib& operator=(const CaptiveNetworkLib&) = delete;
  ~CaptiveNetworkLib() override;

  // Hands the framework the whole list (an array of SSID strings); its
  // answer, or false when the framework or the function is missing.
  bool SetSupportedSsids(cf::CFArrayRef ssids);
};
