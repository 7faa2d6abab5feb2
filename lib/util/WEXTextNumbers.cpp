/*
 * Turns the start of a text into an integer, a double or a boolean, and a double into an int or a
 * text. The three readers take the same path: skip white space, accept at most one sign, then scan
 * by index until a character that doesn't fit or the end. They report no failure, so a caller
 * can't tell a text without digits from a real zero. Doubles pass through from_chars and to_chars,
 * which ignore the locale, so the decimal mark stays a point.
 */
#include "lib/util/WEXTextNumbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace wex {
namespace {

int skipWhiteSpace(const Ryx::String& text, int at) {
  const int length = text.Length();
  while (at < length && Ryx::String::IsWhiteSpace(static_cast<char32_t>(text.At(at)))) ++at;
  return at;
}

bool isDigit(int unit) { return unit >= '0' && unit <= '9'; }

}  // namespace

int leadingInteger(const Ryx::String& text) {
  const int length = text.Length();
  int at = skipWhiteSpace(text, 0);
  bool negative = false;
  if (at < length && (text.At(at) == '-' || text.At(at) == '+')) negative = text.At(at++) == '-';
  int64_t value = 0;
  for (; at < length && isDigit(text.At(at)); ++at) {
    value = value * 10 + (text.At(at) - '0');
    // The cap is one past INT_MAX, the magnitude of INT_MIN, so it serves both signs. Capping
    // after each digit keeps the 64-bit product from overflowing however long the text is:
    // "99999999999" sticks at 2147483648.
    if (value > int64_t(INT_MAX) + 1) value = int64_t(INT_MAX) + 1;  // saturated
  }
  if (negative) return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

double leadingDouble(const Ryx::String& text) {
  const int length = text.Length();
  int at = skipWhiteSpace(text, 0);
  // Gathers the number without its sign: from_chars rejects a leading plus, and the minus is
  // applied at the end.
  std::string number;
  bool negative = false;
  if (at < length && (text.At(at) == '-' || text.At(at) == '+')) negative = text.At(at++) == '-';
  bool digits = false;
  for (; at < length && isDigit(text.At(at)); ++at, digits = true) number += char(text.At(at));
  if (at < length && text.At(at) == '.') {
    number += '.';
    for (++at; at < length && isDigit(text.At(at)); ++at, digits = true) number += char(text.At(at));
  }
  if (!digits) return 0.0;
  if (at < length && (text.At(at) == 'e' || text.At(at) == 'E')) {
    // The exponent is held apart until a digit confirms it, so "2em" reads as 2 and "2e3" as 2000.
    std::string exponent = "e";
    int next = at + 1;
    if (next < length && (text.At(next) == '-' || text.At(next) == '+')) exponent += char(text.At(next++));
    if (next < length && isDigit(text.At(next))) {
      for (; next < length && isDigit(text.At(next)); ++next) exponent += char(text.At(next));
      number += exponent;
    }
  }
  if (number.front() == '.') number.insert(0, 1, '0');
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; an exponent too large or too small.
    value = number.find("e-") != std::string::npos ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

bool leadingBoolean(const Ryx::String& text) {
  const int length = text.Length();
  int at = skipWhiteSpace(text, 0);
  if (at < length && (text.At(at) == '-' || text.At(at) == '+')) ++at;
  while (at < length && text.At(at) == '0') ++at;
  if (at >= length) return false;
  const int c = text.At(at);
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int truncatedInteger(double value) {
  if (std::isnan(value)) return 0;
  // Clamping comes before the cast, since casting a double outside the int range is undefined.
  // Infinities end here too.
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

Ryx::String doubleText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating NUL, so the length comes from its end pointer.
  return Ryx::String(buffer, static_cast<int>(result.ptr - buffer));
}

}  // namespace wex
