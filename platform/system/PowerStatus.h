#pragma once
// The state of the machine's first power source (battery present, on battery,
// charge, time to empty), read from its power-source description. A handle
// shares one record; copies are cheap.

#include <cstdint>

#include "platform/core/RefCounted.h"
#include "port/cf/CFDictionary.h"

namespace Ryx {

class PowerStatus {
 public:
  static constexpr int64_t UnknownTime = INT64_MIN;     // not present, or still being calculated
  static constexpr int64_t UnlimitedTime = INT64_MAX;   // not on battery
  static constexpr uint8_t UnknownPercent = 255;

  PowerStatus() = default;  // no description: nothing present
  // A description as the power-source calls give it (retained; null: none).
  explicit PowerStatus(cf::CFDictionaryRef description);

  // The first source of the system's power-source list, or no description.
  static PowerStatus Current();

  // A description exists and its "Is Present" is true.
  bool IsPresent() const;
  // Present, and its "Power Source State" is "Battery Power".
  bool IsOnBattery() const;
  // Milliseconds: "Time to Empty" (minutes) x 60000 on battery; UnlimitedTime
  // when present but not on battery; UnknownTime when not present, or when the
  // value is missing or negative.
  int64_t GetTimeToEmpty() const;
  // "Current Capacity" / "Max Capacity" x 100, rounded half away from zero;
  // 100 when the current exceeds the maximum; UnknownPercent when not present,
  // either is missing, or the maximum is 0.
  uint8_t GetBatteryPercent() const;

  // -1, 0 or 1, the first rule that decides: the present one is less, then the
  // one on battery, then the smaller percent; equal times to empty give 0; an
  // unknown time is less; then the smaller time.
  int Compare(const PowerStatus& other) const;
  bool operator<(const PowerStatus& other) const { return Compare(other) < 0; }
  bool operator>(const PowerStatus& other) const { return Compare(other) > 0; }
  bool operator==(const PowerStatus& other) const { return Compare(other) == 0; }

 private:
  struct Description {
    explicit Description(cf::CFDictionaryRef retained) : dictionary(retained) {}
    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;
    ~Description();
    cf::CFDictionaryRef dictionary;  // owned
  };

  cf::CFTypeRef Value(const char* key) const;

  RefCounted<Description> m_record;
};

}  // namespace Ryx
