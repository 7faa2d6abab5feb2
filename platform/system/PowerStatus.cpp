/*
 * Turns a power-source description into presence, charge and time to empty, and orders two such
 * states. Current() takes the first entry of the system's list and the constructor retains it in a
 * shared record. The getters look their keys up in that record through Value() on each call, and
 * all of them test IsPresent() first, so an empty handle gives the unknown results.
 */
#include "platform/system/PowerStatus.h"

#include <cmath>

#include "platform/core/CFRef.h"
#include "port/cf/CFArray.h"
#include "port/cf/CFBoolean.h"
#include "port/cf/CFNumber.h"
#include "port/host/PowerSources.h"
#include "port/host/SmallFiles.h"

namespace Ryx {

PowerStatus::Description::~Description() { cf::CFRelease(dictionary); }

PowerStatus::PowerStatus(cf::CFDictionaryRef description) {
  if (description == nullptr) return;
  // The record's destructor releases this reference, so it must be taken before the record is
  // made.
  cf::CFRetain(description);
  m_record = RefCounted<Description>::Make(description);
}

PowerStatus PowerStatus::Current() {
  CFRef<cf::CFTypeRef> blob(host::IOPSCopyPowerSourcesInfo());
  CFRef<cf::CFArrayRef> sources(host::IOPSCopyPowerSourcesList(blob));
  if (cf::CFArrayGetCount(sources) == 0) return PowerStatus();
  // The description belongs to the blob. The constructor retains it before the blob and the list
  // are released on return.
  return PowerStatus(host::IOPSGetPowerSourceDescription(blob, cf::CFArrayGetValueAtIndex(sources, 0)));
}

// The result is borrowed from the dictionary and stays valid only while a handle holds the record.
cf::CFTypeRef PowerStatus::Value(const char* key) const {
  if (m_record.IsNull()) return nullptr;
  CFRef<cf::CFStringRef> name(host::CreateStringFromSystemText(key));
  return cf::CFDictionaryGetValue(m_record->dictionary, name);
}

namespace {

bool NumberOf(cf::CFTypeRef value, double& number) {
  if (cf::CFGetTypeID(value) != cf::CFNumberGetTypeID()) return false;
  // The number is converted to double, so integer and floating capacities are handled alike. On
  // false the output is left untouched.
  cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberDoubleType, &number);
  return true;
}

}  // namespace

bool PowerStatus::IsPresent() const {
  const cf::CFTypeRef present = Value(host::kIOPSIsPresentKey);
  return cf::CFGetTypeID(present) == cf::CFBooleanGetTypeID() &&
         cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(present));
}

bool PowerStatus::IsOnBattery() const {
  if (!IsPresent()) return false;
  CFRef<cf::CFStringRef> battery(host::CreateStringFromSystemText(host::kIOPSBatteryPowerValue));
  return cf::CFEqual(Value(host::kIOPSPowerSourceStateKey), battery);
}

int64_t PowerStatus::GetTimeToEmpty() const {
  if (!IsPresent()) return UnknownTime;
  if (!IsOnBattery()) return UnlimitedTime;
  const cf::CFTypeRef value = Value(host::kIOPSTimeToEmptyKey);
  if (cf::CFGetTypeID(value) != cf::CFNumberGetTypeID()) return UnknownTime;
  // Starts negative so that a conversion that stores nothing ends as UnknownTime. The product is
  // widened first: 90 minutes give 5400000 ms, but above 35791 minutes it would not fit 32 bits.
  int32_t minutes = -1;
  cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt32Type, &minutes);
  return minutes < 0 ? UnknownTime : int64_t{minutes} * 60000;
}

uint8_t PowerStatus::GetBatteryPercent() const {
  if (!IsPresent()) return UnknownPercent;
  double current = 0;
  double maximum = 0;
  if (!NumberOf(Value(host::kIOPSMaxCapacityKey), maximum) ||
      !NumberOf(Value(host::kIOPSCurrentCapacityKey), current) || maximum == 0)
    return UnknownPercent;
  // The cap keeps the result within 0..100, clear of UnknownPercent (255). Below it, 4321 of 5000
  // is 86.42 and gives 86, while 1 of 200 is 0.5 and gives 1.
  if (current > maximum) return 100;
  return static_cast<uint8_t>(std::round(current / maximum * 100.0));  // halves away from zero
}

// Two absent sources tie on every rule and compare equal. An unknown percent is 255 here, so it
// ranks above every known charge.
int PowerStatus::Compare(const PowerStatus& other) const {
  if (IsPresent() != other.IsPresent()) return IsPresent() ? -1 : 1;
  if (IsOnBattery() != other.IsOnBattery()) return IsOnBattery() ? -1 : 1;
  const uint8_t percent = GetBatteryPercent();
  const uint8_t otherPercent = other.GetBatteryPercent();
  if (percent != otherPercent) return percent < otherPercent ? -1 : 1;
  const int64_t time = GetTimeToEmpty();
  const int64_t otherTime = other.GetTimeToEmpty();
  if (time == otherTime) return 0;
  if (time == UnknownTime) return -1;
  if (otherTime == UnknownTime) return 1;
  return time < otherTime ? -1 : 1;
}

}  // namespace Ryx
