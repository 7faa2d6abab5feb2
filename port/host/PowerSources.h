#pragma once
// The IOKit power-source calls over Linux's power-supply class: every
// supply folder of type "Battery" (or "UPS") under /sys/class/power_supply
// is one power source, in the order of their names. A test points the folder
// at a fake tree of its own.
//
// Each source's description holds, as the Mac's does:
//   "Name"                the supply's folder name (BAT0)
//   "Type"                "InternalBattery" or "UPS"
//   "Is Present"          its "present" file (true when there is none)
//   "Power Source State"  "Battery Power" while its status is "Discharging", else "AC Power"
//   "Is Charging"         status "Charging"
//   "Current Capacity", "Max Capacity"
//                         capacity and 100; else charge_now and charge_full, or
//                         energy_now and energy_full, in thousandths (mAh, mWh)
//   "Time to Empty"       minutes, while discharging only: time_to_empty_now,
//                         else energy_now / power_now or charge_now / current_now;
//                         -1 while it cannot be told

#include <cstdint>
#include <string>

#include "port/cf/CFArray.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFRunLoop.h"

namespace host {

inline constexpr const char* kDefaultPowerSupplyFolder = "/sys/class/power_supply";
// Empty: back to the default.
void SetPowerSupplyFolder(const std::string& folder);

inline constexpr const char* kIOPSNameKey = "Name";
inline constexpr const char* kIOPSTypeKey = "Type";
inline constexpr const char* kIOPSIsPresentKey = "Is Present";
inline constexpr const char* kIOPSPowerSourceStateKey = "Power Source State";
inline constexpr const char* kIOPSIsChargingKey = "Is Charging";
inline constexpr const char* kIOPSCurrentCapacityKey = "Current Capacity";
inline constexpr const char* kIOPSMaxCapacityKey = "Max Capacity";
inline constexpr const char* kIOPSTimeToEmptyKey = "Time to Empty";
inline constexpr const char* kIOPSBatteryPowerValue = "Battery Power";
inline constexpr const char* kIOPSACPowerValue = "AC Power";
inline constexpr const char* kIOPSInternalBatteryType = "InternalBattery";
inline constexpr const char* kIOPSUPSType = "UPS";

// The state of every source now (the caller releases it); never null.
cf::CFTypeRef IOPSCopyPowerSourcesInfo();
// The sources of that state, in order (the caller releases the array).
cf::CFArrayRef IOPSCopyPowerSourcesList(cf::CFTypeRef blob);
// One source's description; the caller does not own it. Null for a source
// that is not in blob.
cf::CFDictionaryRef IOPSGetPowerSourceDescription(cf::CFTypeRef blob, cf::CFTypeRef ps);

// A source (the caller owns it) that calls back on the loop it is added to
// whenever any description changed. It looks at the folder every
// kPowerSourcePollMilliseconds of the host clock.
inline constexpr int64_t kPowerSourcePollMilliseconds = 2000;
using IOPowerSourceCallbackType = void (*)(void* context);
cf::CFRunLoopSourceRef IOPSNotificationCreateRunLoopSource(IOPowerSourceCallbackType callback,
                                                           void* context);

// For tests: the notification sources that exist now.
int PowerSourceNotificationCount();

}  // namespace host
