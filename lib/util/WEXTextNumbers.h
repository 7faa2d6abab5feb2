#pragma once
// Numbers read from the start of a text, the way the markup reads them: leading
// white space and a sign are allowed, reading stops at the first other
// character, and a text without digits reads as 0.

#include "platform/core/String.h"

namespace wex {

// A decimal integer; beyond the 32-bit range, the largest or smallest value.
int leadingInteger(const Ryx::String& text);
// A decimal number with optional fraction and exponent.
double leadingDouble(const Ryx::String& text);
// True when, after white space, an optional sign and zeros, the text goes on with
// "Y", "y", "T", "t" or a digit 1 to 9.
bool leadingBoolean(const Ryx::String& text);
// A double as a 32-bit integer, truncated toward zero and clamped; NaN gives 0.
int truncatedInteger(double value);
// The shortest decimal text that reads back as the same double ("12.5", "0").
Ryx::String doubleText(double value);

}  // namespace wex
