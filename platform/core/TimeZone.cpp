/*
 * Answers which offset and daylight state a zone has at a given time, and moves wall-clock values
 * between zones. A handle points to a counted record that is filled in before it is handed out and
 * not changed afterwards. Named and local zones rest on Core Foundation's data; a zone with its
 * own rules has a fixed base offset, and its rules become UTC instants of one year when a question
 * is asked. Offset texts are parsed down to FromOffset, which checks rules and range. The process
 * default is chosen under a mutex before Local copies it.
 */
#include "platform/core/TimeZone.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/core/CFRef.h"
#include "port/host/Folders.h"
#include "port/host/SmallFiles.h"

namespace Ryx {

// ---- The shared record

struct TimeZone::Record {
  // Takes over one reference without retaining it, so a caller that needs to keep its own must
  // retain first.
  explicit Record(cf::CFTimeZoneRef zone) : base(zone) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    cf::CFRelease(base);
    cf::CFRelease(daylight);
  }

  cf::CFTimeZoneRef base;  // owned
  // A fixed zone of the standard offset plus the bias; only with rules of our own.
  cf::CFTimeZoneRef daylight = nullptr;  // owned
  DaylightRule start;
  DaylightRule end;
  int16_t bias = 0;
  // Starts at 1 for the handle that receives the new record, which is why Adopt does not count up.
  std::atomic<int32_t> references{1};

  // Testing the start rule is enough, because FromOffset stores both rules or neither.
  bool HasRules() const { return !start.IsInvalid(); }
};

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;

// CFTimeZoneGetSecondsFromGMT in whole seconds.
int32_t SecondsFromGmt(cf::CFTimeZoneRef zone, double seconds) {
  // The seconds go in as a CFAbsoluteTime, counted from 1 January 2001 GMT, so DateTime::Seconds
  // has to use that epoch too.
  return static_cast<int32_t>(cf::CFTimeZoneGetSecondsFromGMT(zone, seconds));
}

int CurrentUtcYear() { return static_cast<int>(DateTime::Now().ToParts().year); }

// The caller owns the zone it gets. The last argument turns off the lookup by abbreviation.
cf::CFTimeZoneRef CreateNamed(const String& name) {
  if (name.IsEmpty()) return nullptr;
  return cf::CFTimeZoneCreateWithName(cf::kCFAllocatorDefault, name.ToCFString(), false);
}

// ---- The default zone

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  // The second search cannot fail once the first has found a character. For " UTC\n" the first is
  // 1 and the last 3, which gives 3 characters.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool IsKnownName(const std::string& name) {
  CFRef<cf::CFTimeZoneRef> zone(CreateNamed(String::FromUtf8(name.c_str(), static_cast<int>(name.size()))));
  return zone.Get() != nullptr;
}

// /etc/timezone, else the /etc/localtime link's target below ".../zoneinfo/",
// else UTC; both files under the machine root.
std::string SystemZoneName() {
  std::string name;
  host::ReadSmallFile(host::MachinePath("/etc/timezone"), name, 4096);
  // Without a newline find gives npos, and the whole text is kept. An empty name fails
  // IsKnownName, so an empty file leads on to the link.
  name = Trimmed(name.substr(0, name.find('\n')));
  if (IsKnownName(name)) return name;

  char target[1024];
  const ssize_t length =
      readlink(host::MachinePath("/etc/localtime").c_str(), target, sizeof target - 1);
  if (length > 0) {
    // readlink writes no terminating zero, so the string is built from the returned length; an
    // error gives -1 and skips this block.
    const std::string link(target, static_cast<size_t>(length));
    const size_t at = link.find("zoneinfo/");
    if (at != std::string::npos) {
      // 9 is the length of "zoneinfo/": "/usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin".
      name = link.substr(at + 9);
      // These subtrees of the tz database repeat the zone names below a prefix that is not part of
      // the name.
      for (const char* prefix : {"posix/", "right/"})
        if (name.rfind(prefix, 0) == 0) name = name.substr(std::char_traits<char>::length(prefix));
      if (IsKnownName(name)) return name;
    }
  }
  return "UTC";
}

// Guards g_defaultChosen and the change of the process default. It is not recursive, so
// ChooseDefault must not lock it again.
std::mutex g_defaultMutex;
bool g_defaultChosen = false;

// Under g_defaultMutex. The stand-in's default, and with it ICU's, follows
// ours, so ICU never looks at TZ.
void ChooseDefault(const String& name) {
  // Set even when the name gives no zone, so that EnsureDefaultChosen does not read the files
  // again on each call.
  g_defaultChosen = true;
  CFRef<cf::CFTimeZoneRef> zone(CreateNamed(name));
  if (zone.Get()) cf::CFTimeZoneSetDefault(zone);
}

// Reads the machine's files at the first need. A name set earlier through SetDefaultName has
// already raised the flag and is kept.
void EnsureDefaultChosen() {
  std::lock_guard<std::mutex> guard(g_defaultMutex);
  if (!g_defaultChosen) {
    const std::string name = SystemZoneName();
    ChooseDefault(String::FromUtf8(name.c_str(), static_cast<int>(name.size())));
  }
}

}  // namespace

// ---- DaylightRule

bool DaylightRule::IsInvalid() const {
  // A week above 5 passes, since InstantInYear treats it as the last one.
  return month == 0 || month > 12 || dayOfWeek == 0 || week == 0 || hour > 23 || minute > 59;
}

// The order goes by instant but == goes by fields, so two different rules that fall on the same
// instant are neither less nor equal.
bool DaylightRule::operator<(const DaylightRule& other) const {
  return InstantThisYear() < other.InstantThisYear();
}

String DaylightRule::ToText() const {
  if (IsInvalid()) return String();
  char text[64];
  std::snprintf(text, sizeof text, "M%d.%d.%d/%02d:%02d:00", int{month}, int{week},
                dayOfWeek == 7 ? 0 : int{dayOfWeek}, int{hour}, int{minute});
  return String(text);
}

DaylightRule DaylightRule::Parse(const String& text) {
  const int length = text.Length();
  int index = 0;
  // Gives -1 past the end as well as for a non-digit, so the checks below need no length test of
  // their own before reading a digit.
  auto digit = [&](int at) {
    return at < length && text.At(at) >= '0' && text.At(at) <= '9' ? text.At(at) - '0' : -1;
  };
  auto twoDigits = [&](int at) {
    return digit(at) >= 0 && digit(at + 1) >= 0 ? digit(at) * 10 + digit(at + 1) : -1;
  };

  DaylightRule rule;
  if (length < 1 || text.At(0) != 'M' || digit(1) < 0) return DaylightRule();
  int month = digit(1);
  index = 2;
  // A second digit makes a two-digit month: "M10" gives 1 * 10 + 0 = 10, and the dot is then
  // expected at index 3 instead of 2.
  if (digit(2) >= 0) {
    month = month * 10 + digit(2);
    if (month < 1 || month > 12) return DaylightRule();
    index = 3;
  }
  if (index >= length || text.At(index) != '.') return DaylightRule();
  const int week = digit(index + 1);
  if (week < 1 || week > 5 || index + 2 >= length || text.At(index + 2) != '.')
    return DaylightRule();
  const int weekday = digit(index + 3);
  if (weekday < 0 || weekday > 6) return DaylightRule();
  index += 4;
  rule.month = static_cast<uint8_t>(month);
  rule.week = week;
  // The text counts Sunday as 0 and the rule as 7; ToText maps it back.
  rule.dayOfWeek = weekday == 0 ? 7 : weekday;
  rule.hour = 2;
  if (index == length) return rule;

  if (text.At(index) != '/') return DaylightRule();
  const int hour = twoDigits(index + 1);
  if (hour < 0 || hour > 23 || index + 3 >= length || text.At(index + 3) != ':')
    return DaylightRule();
  const int minute = twoDigits(index + 4);
  if (minute < 0 || minute > 59) return DaylightRule();
  index += 6;
  // Seconds must be two digits that end the text. They are then dropped, as a rule has no field
  // for them.
  if (index != length) {
    if (text.At(index) != ':' || twoDigits(index + 1) < 0 || index + 3 != length)
      return DaylightRule();
  }
  rule.hour = static_cast<uint8_t>(hour);
  rule.minute = static_cast<uint8_t>(minute);
  return rule;
}

// Finds the day from the weekday of one known date, the last of the month or the first. Both
// weekdays must use the rule's numbering, 1 Monday to 7 Sunday.
DateTime DaylightRule::InstantInYear(int64_t year) const {
  if (IsInvalid()) return DateTime();
  const int d = dayOfWeek;
  int64_t day;
  if (week >= 5) {
    const int last = DateTime::DaysInMonth(year, month);
    if (last == 0) return DateTime();
    const int w = DateTime::FromParts(DateTimeParts::Make(year, month, last, 0, 0, 0, 0)).DayOfWeek();
    // Steps back from the last day to the wanted weekday. 31 October 2024 is a Thursday (4), so
    // the last Sunday (7) is 31 - 4 + 7 - 7 = 27.
    day = w >= d ? last - w + d : last - w + d - 7;
  } else {
    const int64_t s = 7 * int64_t{week} - 6;
    const int w = DateTime::FromParts(DateTimeParts::Make(year, month, 1, 0, 0, 0, 0)).DayOfWeek();
    // s is the first day the week-th weekday can fall on, 8 for week 2. 1 March 2024 is a Friday
    // (5), so the second Sunday is 8 + 7 - 5 = 10 and the second Monday 8 + 1 - 5 + 7 = 11.
    day = d >= w ? s + d - w : s + d - w + 7;
  }
  return DateTime::FromParts(DateTimeParts::Make(year, month, day, hour, minute, 0, 0));
}

DateTime DaylightRule::InstantThisYear() const { return InstantInYear(CurrentUtcYear()); }

// ---- Handles

TimeZone::TimeZone(const TimeZone& other) : m_record(other.m_record) {
  // Relaxed order is enough, because the handle being copied already keeps the record alive.
  if (m_record) m_record->references.fetch_add(1, std::memory_order_relaxed);
}

TimeZone& TimeZone::operator=(const TimeZone& other) {
  if (m_record != other.m_record) {
    // The new record is counted before the old one is let go; the old one leaves with copy's
    // destructor.
    TimeZone copy(other);
    std::swap(m_record, copy.m_record);
  }
  return *this;
}

TimeZone& TimeZone::operator=(TimeZone&& other) noexcept {
  if (this != &other) {
    // Moving out first leaves this handle null, so after the swap other is null, and the previous
    // record is released when old goes out of scope.
    TimeZone old(std::move(*this));
    std::swap(m_record, other.m_record);
  }
  return *this;
}

TimeZone::~TimeZone() {
  // The thread that brings the count to 0 must see what the others did with the record before it
  // deletes it, hence acquire and release.
  if (m_record && m_record->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete m_record;
}

// ---- Construction

TimeZone::TimeZone(cf::CFTimeZoneRef zone) {
  if (zone == nullptr) return;
  // The record releases its zone at the end, so it needs a reference besides the caller's.
  cf::CFRetain(zone);
  m_record = new Record(zone);
}

TimeZone TimeZone::Adopt(Record* record) {
  TimeZone zone;
  zone.m_record = record;
  return zone;
}

cf::CFTimeZoneRef TimeZone::ToCFTimeZone() const { return m_record ? m_record->base : nullptr; }

TimeZone TimeZone::Local() {
  // Must come before the copy, or Core Foundation would pick a default of its own. The handle
  // returned keeps its zone when the default changes later.
  EnsureDefaultChosen();
  CFRef<cf::CFTimeZoneRef> zone(cf::CFTimeZoneCopyDefault());
  return TimeZone(zone.Get());
}

TimeZone TimeZone::FromName(const String& name) {
  CFRef<cf::CFTimeZoneRef> zone(CreateNamed(name));
  return TimeZone(zone.Get());
}

Array<String> TimeZone::KnownNames() {
  Array<String> names;
  CFRef<cf::CFArrayRef> all(cf::CFTimeZoneCopyKnownNames());
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(all); ++i) {
    const String name =
        String::FromCFString(static_cast<cf::CFStringRef>(cf::CFArrayGetValueAtIndex(all, i)));
    if (!name.IsEmpty()) names.Append(name);
  }
  return names;
}

TimeZone TimeZone::FromOffset(int offsetMinutes, const DaylightRule& start,
                              const DaylightRule& end, int16_t biasMinutes) {
  const bool startValid = !start.IsInvalid();
  const bool endValid = !end.IsInvalid();
  // Equal rules would leave daylight time no length.
  if (startValid && endValid && start == end) return TimeZone();
  if (startValid != endValid) return TimeZone();
  if (offsetMinutes < -OffsetLimit || offsetMinutes > OffsetLimit) return TimeZone();

  Record* record = new Record(
      cf::CFTimeZoneCreateWithTimeIntervalFromGMT(cf::kCFAllocatorDefault, offsetMinutes * 60.0));
  // Valid rules with a bias of 0 are dropped and leave a plain fixed zone, so HasRules implies a
  // bias other than 0.
  if (biasMinutes != 0 && startValid && endValid) {
    record->start = start;
    record->end = end;
    record->bias = biasMinutes;
    const DateTime reference = end.InstantThisYear().AddMilliseconds(kMillisecondsPerDay);
    const int standard = SecondsFromGmt(record->base, reference.Seconds()) / 60;
    record->daylight = cf::CFTimeZoneCreateWithTimeIntervalFromGMT(
        cf::kCFAllocatorDefault, (standard + biasMinutes) * 60.0);
  }
  return Adopt(record);
}

TimeZone TimeZone::Utc() {
  // Made once and never freed, so the log can still write during shut-down.
  static const TimeZone* const utc = new TimeZone(FromOffset(0));
  return *utc;
}

TimeZone TimeZone::FromOffsetText(const String& text, const DaylightRule& start,
                                  const DaylightRule& end, int16_t biasMinutes) {
  const int length = text.Length();
  if (length == 0) return TimeZone();
  // "Z" gives the shared UTC zone and ignores the rules and the bias.
  if (length == 1 && text.At(0) == 'Z') return Utc();
  const int sign = text.At(0);
  if (sign != '+' && sign != '-') return TimeZone();
  auto digit = [&](int at) {
    return at < length && text.At(at) >= '0' && text.At(at) <= '9' ? text.At(at) - '0' : -1;
  };
  if (digit(1) < 0) return TimeZone();
  int hours = digit(1);
  int index = 2;
  if (digit(2) >= 0) {
    hours = hours * 10 + digit(2);
    index = 3;
  }
  int minutes = 0;
  if (index != length) {
    if (text.At(index) != ':' || digit(index + 1) < 0 || digit(index + 2) < 0 ||
        index + 3 != length)
      return TimeZone();
    minutes = digit(index + 1) * 10 + digit(index + 2);
    if (minutes > 59) return TimeZone();
  }
  // The sign covers hours and minutes together: "-03:30" gives -(3 * 60 + 30) = -210. "+18:00" is
  // 1080 and just passes the limit, "+18:01" does not.
  const int offset = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
  if (offset < -OffsetLimit || offset > OffsetLimit) return TimeZone();
  return FromOffset(offset, start, end, biasMinutes);
}

TimeZone TimeZone::FromUtcText(const String& text, const DaylightRule& start,
                               const DaylightRule& end, int16_t biasMinutes) {
  if (!text.StartsWith(String("UTC"))) return TimeZone();
  if (text.Length() == 3) return Utc();
  // Nine characters leave six for the offset, which only the full form +hh:mm fills; "UTC+5" is
  // refused although FromOffsetText reads "+5".
  if (text.Length() != 9) return TimeZone();
  return FromOffsetText(text.Substring(3), start, end, biasMinutes);
}

// ---- Queries

int16_t TimeZone::OffsetMinutes() const {
  if (!m_record) return 0;
  // Decision: a zone without rules of its own answers at the current moment
  // (StandardTimeReference would be +infinity).
  const DateTime at = m_record->HasRules() ? StandardTimeReference() : DateTime::Now();
  // With rules the base is a fixed zone and gives the same offset at any moment; a named zone's
  // answer can change during the year.
  return static_cast<int16_t>(SecondsFromGmt(m_record->base, at.Seconds()) / 60);
}

DateTime TimeZone::StandardTimeReference() const {
  if (!m_record) return DateTime();
  // A day past the end rule lies clear of the change itself.
  return m_record->end.InstantThisYear().AddMilliseconds(kMillisecondsPerDay);
}

DateTime TimeZone::DaylightTimeReference() const {
  if (!m_record) return DateTime();
  return m_record->start.InstantThisYear().AddMilliseconds(kMillisecondsPerDay);
}

DaylightRule TimeZone::DaylightStartRule() const {
  return m_record ? m_record->start : DaylightRule();
}

DaylightRule TimeZone::DaylightEndRule() const {
  return m_record ? m_record->end : DaylightRule();
}

int16_t TimeZone::DaylightBias() const { return m_record ? m_record->bias : 0; }

bool TimeZone::IsDaylightSavingTimeUtc(const DateTime& utc) const {
  if (!m_record) return false;
  const double t = utc.Seconds();
  if (!m_record->HasRules()) {
    const int offset = OffsetMinutes();
    const bool atStandard = cf::CFTimeZoneIsDaylightSavingTime(m_record->base, t + offset * 60.0);
    const bool atDaylight = cf::CFTimeZoneIsDaylightSavingTime(m_record->base, t + (offset + m_record->bias) * 60.0);
    if (atStandard == atDaylight) return atStandard;
  }
  // The rules hold UTC digits, so the year must come from the UTC value as well.
  const int64_t year = utc.ToParts().year;
  const DateTime s = m_record->start.InstantInYear(year);
  const DateTime e = m_record->end.InstantInYear(year);
  if (s.IsInvalid() || e.IsInvalid() || s == e) return false;
  // The start instant itself is still standard time and the end instant still daylight time.
  if (e > s) return s < utc && utc <= e;
  // With a start in October and an end in April, 1 January is before e and gives true, while 1
  // July is past e but not past s and gives false.
  return utc <= e || utc > s;  // daylight time across the new year
}

bool TimeZone::IsDaylightSavingTime(const DateTime& wallClock) const {
  if (!m_record) return false;
  const double t = wallClock.Seconds();
  if (!m_record->HasRules()) return cf::CFTimeZoneIsDaylightSavingTime(m_record->base, t);

  // Adding o turns a rule's UTC instant into the standard wall clock, and adding b as well into
  // the daylight one.
  const double o = OffsetMinutes() * 60.0;
  const double b = m_record->bias * 60.0;
  const int64_t year = wallClock.ToParts().year;
  const double s = m_record->start.InstantInYear(year).Seconds();
  const double e = m_record->end.InstantInYear(year).Seconds();
  // With offset 60, bias 60 and both rules at 01:00 UTC, the clock skips 02:00 to 03:00 at the
  // start and runs through it twice at the end.
  if (b > 0) {
    if (t >= s + o && t < s + o + b) return false;  // the hour skipped at the start
    if (t > e + o && t <= e + o + b) return true;   // the hour repeated at the end
  } else {
    // A negative bias sets the clock back at the start and forward at the end, so the skipped and
    // repeated spans change places.
    if (t >= e + o + b && t < e + o) return false;
    if (t > s + o + b && t <= s + o) return true;
  }
  // Taking off the standard offset alone is enough, even in daylight time: the spans where the
  // bias would change the answer were settled above.
  return IsDaylightSavingTimeUtc(DateTime(t - o));
}

int16_t TimeZone::OffsetMinutesAt(const DateTime& wallClock) const {
  // The bias is 0 without own rules, so such a zone gives its current offset for any wall clock.
  return static_cast<int16_t>(OffsetMinutes() +
                              (IsDaylightSavingTime(wallClock) ? DaylightBias() : 0));
}

DateTime TimeZone::Convert(const DateTime& dateTime, const TimeZone& from, const TimeZone& to) {
  if (dateTime.IsInvalid() || from.IsNull() || to.IsNull()) return DateTime();
  const int fromOffset = from.OffsetMinutesAt(dateTime);
  const int toOffset = to.OffsetMinutesAt(dateTime);
  // From +01:00 to +05:30 this adds (330 - 60) * 60000 = 16200000 ms, or 4 h 30 min.
  return dateTime.AddMilliseconds(int64_t{toOffset - fromOffset} * 60000);
}

DateTime TimeZone::NowIn(const TimeZone& zone) { return Convert(DateTime::Now(), Utc(), zone); }

DateTime TimeZone::LocalNow() { return NowIn(Local()); }

bool TimeZone::operator==(const TimeZone& other) const {
  if (!m_record) return other.m_record == nullptr;
  // Compares answers, not names: two named zones that share an offset at this moment are equal,
  // and may not be later in the year.
  return OffsetMinutes() == other.OffsetMinutes() &&
         DaylightStartRule() == other.DaylightStartRule() &&
         DaylightEndRule() == other.DaylightEndRule() && DaylightBias() == other.DaylightBias();
}

String TimeZone::OffsetText(unsigned flags) const {
  if (!m_record) return String();
  int offset = OffsetMinutes();
  if (flags & IsoFlags::AddDaylightBias) offset += DaylightBias();
  // Tested after the bias is added, so -60 with a bias of 60 gives "Z", whatever the minutes flag
  // says.
  if (offset == 0) return String("Z");
  const int magnitude = offset < 0 ? -offset : offset;
  char text[24];
  if (magnitude % 60 != 0 || (flags & IsoFlags::AlwaysOffsetMinutes))
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
  else
    std::snprintf(text, sizeof text, "%c%02d", offset < 0 ? '-' : '+', magnitude / 60);
  return String(text);
}

String TimeZone::ToText(bool withBias) const {
  if (!m_record) return String();
  if (OffsetMinutes() == 0) return String("UTC");
  // Minutes are always asked for, so 330 gives "UTC+05:30", the nine-character form that
  // FromUtcText reads.
  return String("UTC") +
         OffsetText(IsoFlags::AlwaysOffsetMinutes | (withBias ? IsoFlags::AddDaylightBias : 0));
}

bool TimeZone::SetDefaultName(const String& name) {
  std::lock_guard<std::mutex> guard(g_defaultMutex);
  if (name.IsEmpty()) {
    const std::string system = SystemZoneName();
    ChooseDefault(String::FromUtf8(system.c_str(), static_cast<int>(system.size())));
    return true;
  }
  // Checked first because ChooseDefault reports no failure; an unknown name leaves the default and
  // the flag as they were.
  CFRef<cf::CFTimeZoneRef> zone(CreateNamed(name));
  if (!zone.Get()) return false;
  ChooseDefault(name);
  return true;
}

}  // namespace Ryx
