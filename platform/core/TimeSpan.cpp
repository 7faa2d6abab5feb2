#include "platform/core/TimeSpan.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/DateTime.h"

namespace Ryx {

namespace {

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;
// More days than the limit holds; numbers are read saturating at this value.
constexpr int64_t kDaysCap = 3000000000;

struct Fields {
  bool negative = false;
  int64_t days = 0, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};

Fields Split(int64_t milliseconds) {
  if (milliseconds > TimeSpan::Limit) milliseconds = TimeSpan::Limit;
  if (milliseconds < -TimeSpan::Limit) milliseconds = -TimeSpan::Limit;
  Fields f;
  f.negative = milliseconds < 0;
  const int64_t magnitude = f.negative ? -milliseconds : milliseconds;
  f.days = magnitude / kDay;
  f.hours = magnitude / kHour % 24;
  f.minutes = magnitude / kMinute % 60;
  f.seconds = magnitude / kSecond % 60;
  f.milliseconds = magnitude % 1000;
  return f;
}

// Negates when asked and applies the limits of the data model.
int64_t Finish(bool negative, int64_t days, int64_t hours, int64_t minutes, int64_t seconds,
               int64_t milliseconds) {
  int64_t value = days * kDay + hours * kHour + minutes * kMinute + seconds * kSecond + milliseconds;
  if (negative) value = -value;
  if (value >= TimeSpan::Limit) return INT64_MAX;
  if (value <= -TimeSpan::Limit) return INT64_MIN;
  return value;
}

String FromAscii(const std::string& text) {
  return String(text.c_str(), static_cast<int>(text.size()));
}

// The marks of a text form. Both write the largest non-zero field and every
// smaller one down to the seconds, and milliseconds when there are any.
struct Notation {
  const char* start;  // after the sign
  const char* dayMark;
  const char* timeStart;
  const char* hourMark;
  const char* minuteMark;
  const char* end;
  int digits;          // minimum digits of hours, minutes and seconds
  bool dropsZeroTime;  // whole days alone have no time part
};

// [-][d.][hh:][mm:]ss[.mmm]
constexpr Notation kPlainNotation{"", ".", "", ":", ":", "", 2, false};
// [-]P[dD][T[hH][mM]s[.mmm]S]
constexpr Notation kIsoNotation{"P", "D", "T", "H", "M", "S", 1, true};

String FormatSpan(int64_t milliseconds, const Notation& notation) {
  const Fields f = Split(milliseconds);
  std::string text = f.negative ? "-" : "";
  text += notation.start;
  char buffer[32];
  auto put = [&](int64_t value, int digits, const char* mark) {
    std::snprintf(buffer, sizeof buffer, "%0*lld", digits, static_cast<long long>(value));
    text += buffer;
    text += mark;
  };
  if (f.days > 0) put(f.days, 1, notation.dayMark);
  const bool timeIsZero =
      f.hours == 0 && f.minutes == 0 && f.seconds == 0 && f.milliseconds == 0;
  if (notation.dropsZeroTime && f.days > 0 && timeIsZero) return FromAscii(text);
  text += notation.timeStart;
  if (f.hours > 0 || f.days > 0) put(f.hours, notation.digits, notation.hourMark);
  if (f.minutes > 0 || f.hours > 0 || f.days > 0)
    put(f.minutes, notation.digits, notation.minuteMark);
  put(f.seconds, notation.digits, "");
  if (f.milliseconds > 0) {
    text += '.';
    put(f.milliseconds, 3, "");
  }
  text += notation.end;
  return FromAscii(text);
}

bool IsDigit(int unit) { return unit >= '0' && unit <= '9'; }

bool TwoDigits(const String& text, int start, int64_t& value) {
  if (!IsDigit(text.At(start)) || !IsDigit(text.At(start + 1))) return false;
  value = (text.At(start) - '0') * 10 + (text.At(start + 1) - '0');
  return true;
}

// An ISO duration number at `index`: digits without a leading zero unless the
// number is a single 0. `present` tells whether there were digits at all.
bool ReadIsoNumber(const String& text, int& index, bool& present, int64_t& value) {
  const int length = text.Length();
  const int start = index;
  value = 0;
  while (index < length && IsDigit(text.At(index))) {
    value = value * 10 + (text.At(index) - '0');
    if (value > kDaysCap) value = kDaysCap;
    ++index;
  }
  present = index > start;
  return !(index - start > 1 && text.At(start) == '0');
}

}  // namespace

TimeSpan TimeSpan::Between(const DateTime& from, const DateTime& to) {
  if (from.IsInvalid()) return TimeSpan(to.IsInvalid() ? 0 : INT64_MAX);
  if (to.IsInvalid()) return TimeSpan(INT64_MIN);
  const double difference = (to.Seconds() - from.Seconds()) * 1000.0;
  if (std::isnan(difference)) return TimeSpan(0);
  return TimeSpan(static_cast<int64_t>(difference));
}

String TimeSpan::ToText() const { return FormatSpan(m_milliseconds, kPlainNotation); }

// Read from the right: ss or ss.mmm, then optionally :mm, :hh and days.
int64_t TimeSpan::Parse(const String& text) {
  const int length = text.Length();
  if (length < 2) return ParseFailure;
  const bool negative = text.At(0) == '-';
  const int first = negative ? 1 : 0;
  int end = length;  // everything from `end` on has been read
  int64_t days = 0, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;

  if (end - first >= 6 && text.At(end - 4) == '.' && IsDigit(text.At(end - 3)) &&
      IsDigit(text.At(end - 2)) && IsDigit(text.At(end - 1)) &&
      TwoDigits(text, end - 6, seconds)) {
    milliseconds = (text.At(end - 3) - '0') * 100 + (text.At(end - 2) - '0') * 10 +
                   (text.At(end - 1) - '0');
    end -= 6;
  } else if (end - first >= 2 && TwoDigits(text, end - 2, seconds)) {
    end -= 2;
  } else {
    return ParseFailure;
  }
  if (seconds >= 60) return ParseFailure;

  if (end - first >= 3 && text.At(end - 1) == ':') {
    if (!TwoDigits(text, end - 3, minutes) || minutes >= 60) return ParseFailure;
    end -= 3;
    if (end - first >= 3 && text.At(end - 1) == ':') {
      if (!TwoDigits(text, end - 3, hours) || hours > 23) return ParseFailure;
      end -= 3;
    }
  }

  if (end - first >= 2 && text.At(end - 1) == '.') {
    const int digits = end - 1 - first;
    if (digits > 10 || text.At(first) == '0') return ParseFailure;
    for (int i = first; i < end - 1; ++i) {
      if (!IsDigit(text.At(i))) return ParseFailure;
      days = days * 10 + (text.At(i) - '0');
    }
    end = first;
  }
  if (end != first) return ParseFailure;
  return Finish(negative, days, hours, minutes, seconds, milliseconds);
}

String TimeSpan::ToIsoText() const { return FormatSpan(m_milliseconds, kIsoNotation); }

int64_t TimeSpan::ParseIso(const String& text) {
  const int length = text.Length();
  if (length <= 2) return ParseFailure;
  int index = 0;
  const bool negative = text.At(0) == '-';
  if (negative) ++index;
  if (text.At(index) != 'P') return ParseFailure;
  ++index;
  int64_t days = 0, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  bool present = false;
  int64_t number = 0;

  // Days: a number must be followed by "D".
  if (!ReadIsoNumber(text, index, present, number)) return ParseFailure;
  if (index < length && text.At(index) == 'D') {
    days = number;
    ++index;
  } else if (present) {
    return ParseFailure;
  }

  if (index < length) {
    if (text.At(index) != 'T') return ParseFailure;
    ++index;
    int stage = 0;  // 1 after hours, 2 after minutes: the order is H, M, S
    while (true) {
      if (!ReadIsoNumber(text, index, present, number)) return ParseFailure;
      const int unit = index < length ? text.At(index) : 0;
      if (unit == 'H' && stage < 1) {
        if (number > 23) return ParseFailure;
        hours = number;
        stage = 1;
        ++index;
      } else if (unit == 'M' && stage < 2) {
        if (number > 59) return ParseFailure;
        minutes = number;
        stage = 2;
        ++index;
      } else if (unit == 'S' || unit == '.') {
        if (number > 59) return ParseFailure;
        seconds = number;
        ++index;
        // Then nothing, or exactly three millisecond digits and an optional "S".
        int digits = 0;
        while (index + digits < length && IsDigit(text.At(index + digits))) ++digits;
        if (digits == 3) {
          milliseconds = (text.At(index) - '0') * 100 + (text.At(index + 1) - '0') * 10 +
                         (text.At(index + 2) - '0');
          index += 3;
          if (index < length && text.At(index) == 'S') ++index;
        } else if (digits != 0) {
          return ParseFailure;
        }
        break;
      } else if (present || unit != 0) {
        return ParseFailure;  // a number without its designator, or out of order
      } else {
        break;
      }
    }
  }
  if (index != length) return ParseFailure;
  return Finish(negative, days, hours, minutes, seconds, milliseconds);
}

}  // namespace Ryx
