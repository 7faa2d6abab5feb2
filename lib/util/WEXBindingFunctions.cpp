/*
 * Evaluates the built-in functions of binding expressions and formats their numbers and dates for
 * a locale. evaluateBindingFunction picks a helper by name; apart from IsDefined, which works on
 * the expression node itself, the helpers receive arguments already reduced to literals. Misuse is
 * reported by answering the undefined literal. The date path runs from ISO text through
 * readIsoDateTime to wall-clock parts, then through instantOfLocalTime to an instant, and from
 * there to localized text. An empty locale name travels through all formatting steps as the sign
 * for the current locale.
 */
#include "lib/util/WEXBindingFunctions.h"

#include "platform/core/Locale.h"
#include "platform/core/StringBuilder.h"
#include "platform/core/TimeZone.h"
#include "port/cf/CFTimeZone.h"

namespace wex {
namespace {

using Arguments = std::vector<ns::Ref<WEXBindingLiteral>>;

ns::Ref<WEXBindingLiteral> undefined() { return WEXBindingExpression::undefinedExpression(); }

// Takes the unevaluated expressions, because the test concerns the identifier node: it resolves
// the name and checks the outcome for nil. A single argument that is not an identifier, such as a
// literal, gives undefined rather than false.
ns::Ref<WEXBindingLiteral> isDefined(const std::vector<ns::Ref<WEXBindingExpression>>& arguments) {
  if (arguments.size() != 1) return undefined();
  const auto* identifier = dynamic_cast<const WEXBindingIdentifier*>(arguments[0].get());
  if (!identifier) return undefined();
  return WEXBindingLiteral::booleanLiteral(!identifier->resolve().isNil());
}

ns::Ref<WEXBindingLiteral> concat(const Arguments& a) {
  Ryx::StringBuilder text;
  for (const auto& argument : a) text.Append(argument->stringValue());
  return WEXBindingLiteral::stringLiteral(text.ToString());
}

// Compares as integers, starting from the first argument, so the empty list has to be turned away
// before a[0] is read. For 3, 7, 5 with largest set, result goes from 3 to 7 and stays there.
ns::Ref<WEXBindingLiteral> extreme(const Arguments& a, bool largest) {
  if (a.empty()) return undefined();
  int result = a[0]->intValue();
  for (const auto& argument : a) {
    const int value = argument->intValue();
    if (largest ? value > result : value < result) result = value;
  }
  return WEXBindingLiteral::numberLiteral(result);
}

// Here which selects the test: 0 for the start, 1 for the end, and any other value for a match at
// any position.
ns::Ref<WEXBindingLiteral> textTest(const Arguments& a, int which) {
  if (a.size() != 2) return undefined();
  const Ryx::String text = a[0]->stringValue();
  const Ryx::String part = a[1]->stringValue();
  // An empty part is answered with false for all three tests, before any of the string searches is
  // asked.
  if (part.IsEmpty()) return WEXBindingLiteral::booleanLiteral(false);
  switch (which) {
    case 0: return WEXBindingLiteral::booleanLiteral(text.StartsWith(part));
    case 1: return WEXBindingLiteral::booleanLiteral(text.EndsWith(part));
    default: return WEXBindingLiteral::booleanLiteral(text.IndexOf(part) >= 0);
  }
}

// The dots count towards the limit, so the result is never longer than it. "Hello world" has 11
// characters: a limit of 8 keeps 5 and gives "Hello...", while a limit of 3 leaves no room for
// text beside the dots and gives the bare cut "Hel". A negative limit counts as 0 and gives an
// empty text.
ns::Ref<WEXBindingLiteral> ellipsis(const Arguments& a) {
  if (a.size() != 2) return undefined();
  const Ryx::String text = a[0]->stringValue();
  int limit = a[1]->intValue();
  if (limit < 0) limit = 0;
  if (text.Length() <= limit) return WEXBindingLiteral::stringLiteral(text);
  if (limit > 3) return WEXBindingLiteral::stringLiteral(text.Substring(0, limit - 3) + Ryx::String("..."));
  return WEXBindingLiteral::stringLiteral(text.Substring(0, limit));
}

// The locale of an optional LCID argument: the user's current one when absent,
// not a number, or outside the table.
Ryx::String localeArgument(const Arguments& a, size_t index) {
  if (a.size() <= index || a[index]->type() == WEXBindingLiteralTypeUndefined) return {};
  return localeNameForLcid(a[index]->intValue());
}

ns::Ref<WEXBindingLiteral> formatNumber(const Arguments& a) {
  if (a.empty() || a.size() > 2) return undefined();
  return WEXBindingLiteral::stringLiteral(formatNumberForLocale(a[0]->intValue(), localeArgument(a, 1)));
}

// The second argument is a style name whose meaning depends on withDate. With a date, "LongDate"
// selects the long date, any other style the short one, and the time stays short. Without a date,
// "HoursMinutesSeconds" selects the long time. The third argument is the LCID.
ns::Ref<WEXBindingLiteral> formatIso(const Arguments& a, bool withDate) {
  if (a.empty() || a.size() > 3) return undefined();
  const auto parts = readIsoDateTime(a[0]->stringValue());
  if (!parts) return undefined();
  const Ryx::String style = a.size() > 1 ? a[1]->stringValue() : Ryx::String();
  WEXDateStyle date = WEXDateStyle::None;
  WEXTimeStyle time = WEXTimeStyle::Short;
  if (withDate) {
    date = style == Ryx::String("LongDate") ? WEXDateStyle::Long : WEXDateStyle::Short;
  } else if (style == Ryx::String("HoursMinutesSeconds")) {
    time = WEXTimeStyle::Long;
  }
  return WEXBindingLiteral::stringLiteral(formatDateTimeForLocale(*parts, date, time, localeArgument(a, 2)));
}

// Reads digits at `at`; false when there are none or more than `most`.
bool readNumber(const Ryx::String& text, int& at, int most, int64_t& value) {
  const int start = at;
  value = 0;
  // Stops after most digits even if more follow; the check in the return then refuses the number.
  // With most at 4, "12345" stops before the 5 and fails, while "987" passes, since fewer digits
  // are allowed.
  while (at < text.Length() && text.At(at) >= '0' && text.At(at) <= '9' && at - start < most)
    value = value * 10 + (text.At(at++) - '0');
  return at > start && !(at < text.Length() && text.At(at) >= '0' && text.At(at) <= '9');
}

// Moves the position only when the mark matches, so a successful call leaves it on the first
// character of the next field.
bool readMark(const Ryx::String& text, int& at, char mark) {
  if (at >= text.Length() || text.At(at) != mark) return false;
  ++at;
  return true;
}

}  // namespace

ns::Ref<WEXBindingLiteral> evaluateBindingFunction(const Ryx::String& name,
                                               const std::vector<ns::Ref<WEXBindingExpression>>& arguments) {
  // Has to come before the loop below, which replaces each expression by its value and so loses
  // the identifier that isDefined looks for.
  if (name == Ryx::String("IsDefined")) return isDefined(arguments);
  Arguments a;
  for (const auto& argument : arguments) {
    ns::Ref<WEXBindingLiteral> value = argument->evaluate();
    // A null result becomes the undefined literal, so the helpers can dereference each argument
    // without a check.
    a.push_back(value ? value : undefined());
  }
  const auto is = [&name](const char* candidate) { return name == Ryx::String(candidate); };
  if (is("Concat")) return concat(a);
  if (is("Max")) return extreme(a, true);
  if (is("Min")) return extreme(a, false);
  if (is("GetLength")) return a.size() == 1 ? WEXBindingLiteral::numberLiteral(a[0]->stringValue().Length()) : undefined();
  if (is("BeginsWith")) return textTest(a, 0);
  if (is("EndsWith")) return textTest(a, 1);
  if (is("Contains")) return textTest(a, 2);
  if (is("ToString")) return a.size() == 1 ? a[0]->coerceToString() : undefined();
  if (is("ToNumber")) return a.size() == 1 ? a[0]->coerceToInteger() : undefined();
  if (is("ToBoolean")) return a.size() == 1 ? a[0]->coerceToBoolean() : undefined();
  if (is("FormatNumber")) return formatNumber(a);
  if (is("FormatIso8061Date")) return formatIso(a, true);
  if (is("FormatIso8061Time")) return formatIso(a, false);
  if (is("FormatStringWithEllipsis")) return ellipsis(a);
  return undefined();
}

Ryx::String localeNameForLcid(int lcid) {
  static const struct {
    int lcid;
    const char* locale;
  } table[] = {
      {1025, "ar_SA"}, {1026, "bg_BG"}, {1028, "zh_TW"}, {1029, "cs_CZ"}, {1030, "da_DK"},
      {1031, "de_DE"}, {1032, "el_GR"}, {1033, "en_US"}, {1034, "es_ES"}, {1035, "fi_FI"},
      {1036, "fr_FR"}, {1037, "he_IL"}, {1038, "hu_HU"}, {1040, "it_IT"}, {1041, "ja_JP"},
      {1042, "ko_KR"}, {1043, "nl_NL"}, {1044, "nb_NO"}, {1045, "pl_PL"}, {1046, "pt_BR"},
      {1048, "ro_RO"}, {1049, "ru_RU"}, {1053, "sv_SE"}, {1054, "th_TH"}, {1055, "tr_TR"},
      {1057, "id_ID"}, {1060, "sl_SI"}, {1065, "fa_IR"}, {1066, "vi_VN"}, {2052, "zh_CN"},
      {2068, "nn_NO"}, {2070, "pt_PT"}, {3084, "fr_CA"}, {11274, "es_AR"},
  };
  for (const auto& entry : table)
    if (entry.lcid == lcid) return entry.locale;
  return {};
}

std::optional<Ryx::DateTimeParts> readIsoDateTime(const Ryx::String& text) {
  // With the T turned into a space, one set of marks reads both "2024-03-05T14:30:00" and the same
  // text with a space in the middle.
  const Ryx::String spaced = text.Replace(U'T', U' ');
  int at = 0;
  int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The && chain keeps the reads in order, each starting where the last one stopped, and ends at
  // the first failure. The closing length test refuses anything after the seconds, such as a "Z"
  // or a fraction.
  const bool read = readNumber(spaced, at, 4, year) && readMark(spaced, at, '-') &&
                    readNumber(spaced, at, 2, month) && readMark(spaced, at, '-') &&
                    readNumber(spaced, at, 2, day) && readMark(spaced, at, ' ') &&
                    readNumber(spaced, at, 2, hour) && readMark(spaced, at, ':') &&
                    readNumber(spaced, at, 2, minute) && readMark(spaced, at, ':') &&
                    readNumber(spaced, at, 2, second) && at == spaced.Length();
  if (!read) return std::nullopt;
  const Ryx::DateTimeParts parts = Ryx::DateTimeParts::Make(year, month, day, hour, minute, second, 0);
  // Digits in the right places can still name no valid date, so the parts are checked once more
  // after reading.
  if (parts.IsInvalid()) return std::nullopt;
  return parts;
}

namespace {

Ryx::Locale localeNamed(const Ryx::String& name) {
  return name.IsEmpty() ? Ryx::Locale::Current() : Ryx::Locale::FromName(name);
}

// The long style has no flag of its own: 0 asks for neither omission nor shortening. timeFlags
// follows the same scheme.
unsigned dateFlags(WEXDateStyle style) {
  switch (style) {
    case WEXDateStyle::None: return Ryx::LocalizedTextFlags::Omit;
    case WEXDateStyle::Short: return Ryx::LocalizedTextFlags::Short;
    default: return 0;
  }
}

unsigned timeFlags(WEXTimeStyle style) {
  switch (style) {
    case WEXTimeStyle::None: return Ryx::LocalizedTextFlags::Omit;
    case WEXTimeStyle::Short: return Ryx::LocalizedTextFlags::Short;
    default: return 0;
  }
}

}  // namespace

Ryx::String formatNumberForLocale(int value, const Ryx::String& localeName) {
  return Ryx::String::FormatNumber(value, localeNamed(localeName));
}

Ryx::DateTime instantOfLocalTime(const Ryx::DateTimeParts& wallClock) {
  const Ryx::DateTime wall = Ryx::DateTime::FromParts(wallClock);
  if (wall.IsInvalid()) return wall;
  // The zone's offset at that date, not today's: once at the wall-clock time
  // taken as UTC, then again at the instant that gives.
  const Ryx::TimeZone local = Ryx::TimeZone::Local();
  const cf::CFTimeZoneRef zone = local.ToCFTimeZone();
  // Without a zone there is no offset to ask for, so the wall-clock time is returned as if it were
  // UTC.
  if (!zone) return wall;
  // The second lookup matters near a clock change. Take a zone that goes from +1 to +2 hours at
  // 01:00 UTC, and a wall time of 01:30 that day. Read as UTC, 01:30 lies after the change, so the
  // offset is +2 and the guess is 23:30 the day before. At that instant the offset is +1, which
  // gives the right answer, 00:30 UTC.
  const double guess = wall.Seconds() - cf::CFTimeZoneGetSecondsFromGMT(zone, wall.Seconds());
  return Ryx::DateTime(wall.Seconds() - cf::CFTimeZoneGetSecondsFromGMT(zone, guess));
}

Ryx::String formatDateTimeForLocale(const Ryx::DateTimeParts& wallClock, WEXDateStyle date, WEXTimeStyle time,
                                    const Ryx::String& localeName) {
  return instantOfLocalTime(wallClock).ToLocalizedText(localeNamed(localeName), dateFlags(date), timeFlags(time));
}

}  // namespace wex
