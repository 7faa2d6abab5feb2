#pragma once
// The built-in functions of binding expressions, and what the formatting
// functions need: the locale of an LCID and the reading of an ISO date-time.

#include <optional>
#include <vector>

#include "lib/util/WEXBindingExpression.h"
#include "platform/core/DateTime.h"
#include "platform/core/String.h"

namespace wex {

// Undefined for an unknown name or a wrong number of arguments.
ns::Ref<WEXBindingLiteral> evaluateBindingFunction(const Ryx::String& name,
                                               const std::vector<ns::Ref<WEXBindingExpression>>& arguments);

// "en_US" for 1033 and so on; empty for an LCID outside the table (the user's
// current locale is used then).
Ryx::String localeNameForLcid(int lcid);

// year-month-day "T" hours:minutes:seconds, read as the wall-clock time it
// names (local time at that date); nothing when the text gives no date.
std::optional<Ryx::DateTimeParts> readIsoDateTime(const Ryx::String& text);

enum class WEXDateStyle { None, Short, Long };
enum class WEXTimeStyle { None, Short, Long };

// The instant at which the system's time zone shows the wall-clock time.
Ryx::DateTime instantOfLocalTime(const Ryx::DateTimeParts& wallClock);

// The locale forms of a number and of a local wall-clock time; an empty locale
// name is the user's current locale.
Ryx::String formatNumberForLocale(int value, const Ryx::String& localeName);
Ryx::String formatDateTimeForLocale(const Ryx::DateTimeParts& wallClock, WEXDateStyle date, WEXTimeStyle time,
                                    const Ryx::String& localeName);

}  // namespace wex
