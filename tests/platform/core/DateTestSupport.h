#pragma once
// Helpers shared by the date-time and time-zone tests.

#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/String.h"

// Its own namespace: tests/support has a test::Utf8 that encodes in full.
namespace test::dates {

// The text unit by unit as chars: enough for the ASCII texts these tests compare.
inline std::string Utf8(const Ryx::String& text) {
  std::string out;
  for (int i = 0; i < text.Length(); ++i) out += static_cast<char>(text.At(i));
  return out;
}

inline Ryx::DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0) {
  return Ryx::DateTime::FromParts(
      Ryx::DateTimeParts::Make(year, month, day, hour, minute, second, millisecond));
}

}  // namespace test::dates
