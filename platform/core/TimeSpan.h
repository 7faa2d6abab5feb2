#pragma once
// A signed length of time in milliseconds, and its two texts: the compact form
// [-][days.]hh:mm:ss[.mmm] and the ISO 8601 duration [-]P[nD][T[nH][nM]n[.mmm]S].

#include <cstdint>

#include "platform/core/String.h"

namespace Ryx {

class DateTime;

class TimeSpan {
 public:
  // 2^31 days less one millisecond. The texts clamp to -Limit..Limit; the parsers
  // answer INT64_MAX for Limit or more and INT64_MIN for -Limit or less.
  static constexpr int64_t Limit = 185542587187199999;
  // What the parsers answer for a text they cannot read.
  static constexpr int64_t ParseFailure = INT64_MIN;

  constexpr explicit TimeSpan(int64_t milliseconds = 0) : m_milliseconds(milliseconds) {}

  constexpr int64_t Milliseconds() const { return m_milliseconds; }
  constexpr bool operator==(const TimeSpan&) const = default;

  // (to - from) x 1000 truncated; INT64_MIN when only `to` is invalid, INT64_MAX
  // when only `from` is, 0 when both are (and for a NaN difference).
  static TimeSpan Between(const DateTime& from, const DateTime& to);

  // 1 day 2 h 3 min 4.005 s: "1.02:03:04.005"; 3 min 4 s: "03:04"; zero: "00".
  String ToText() const;
  static int64_t Parse(const String& text);

  // Zero: "PT0S"; one day: "P1D"; 90 s: "PT1M30S"; 1.5 s: "PT1.500S".
  String ToIsoText() const;
  static int64_t ParseIso(const String& text);

 private:
  int64_t m_milliseconds;
};

}  // namespace Ryx
