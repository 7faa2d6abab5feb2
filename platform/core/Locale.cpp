/*
 * Turns locale names into checked locale values through ICU, picks the user's locale from the
 * system preferences, and translates between names and Windows LCIDs. Every non-null locale is
 * made by FromName, which keeps the caller's spelling for identity and table lookups and ICU's
 * normalized name for all ICU queries. Two process-wide states, the LCID table and the list of
 * installed locales, are filled on first use under their own locks. Traces that arise under a lock
 * are collected and sent once it is released.
 */
#include "platform/core/Locale.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/CFRef.h"
#include "platform/core/LcidTable.h"
#include "platform/core/LocaleInternal.h"
#include "platform/core/Map.h"
#include "platform/core/TraceHook.h"
#include "port/cf/CFArray.h"
#include "port/host/Preferences.h"

namespace Ryx {

namespace {

constexpr int kInfo = 2;
constexpr int kWarning = 1;

// Locale identifiers are invariant ASCII; anything else is no identifier.
std::string AsciiOf(const String& text) {
  // The empty result travels on as a failure: FromName turns it into the null locale, and
  // UserPreferred falls back to Current.
  if (text.IsEmpty() || !text.IsPrintableAscii()) return std::string();
  std::string result(static_cast<size_t>(text.Length()), '\0');
  for (int i = 0; i < text.Length(); ++i) result[static_cast<size_t>(i)] = static_cast<char>(text.At(i));
  return result;
}

String StringOf(const std::string& ascii) { return String(ascii.c_str(), static_cast<int>(ascii.size())); }

String Decimal(unsigned long value) { return StringOf(std::to_string(value)); }

// One uloc_get* part of an ICU name; empty on any trouble.
using PartGetter = int32_t (*)(const char*, char*, int32_t, UErrorCode*);
std::string Part(PartGetter getter, const std::string& name) {
  char buffer[ULOC_FULLNAME_CAPACITY];
  // ICU functions do nothing when handed a status that already holds an error, so each call starts
  // with a fresh one.
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = getter(name.c_str(), buffer, sizeof buffer, &status);
  // A result that exactly fills the buffer comes back unterminated with only a warning, which
  // U_FAILURE does not catch, so it is tested by name.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
    return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string IcuNameOf(const std::string& identifier) { return Part(uloc_getName, identifier); }

// A display name, or empty when ICU has none: it then answers with its
// "using default" warning, or gives the code itself back.
using DisplayGetter = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);
String DisplayName(DisplayGetter getter, const std::string& name, const char* displayLocale,
                   const std::string& code) {
  // This is how a name without a country fails in FromName: for "de" the country code is empty, so
  // no display name is looked up.
  if (code.empty()) return String();
  UChar buffer[256];
  UErrorCode status = U_ZERO_ERROR;
  // The capacity counts UTF-16 units, not bytes, hence 256 and not sizeof buffer.
  const int32_t length = getter(name.c_str(), displayLocale, buffer, 256, &status);
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING ||
      status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
    return String();
  const String result = String::FromUtf16(buffer, length);
  return result == StringOf(code) ? String() : result;
}

String LanguageName(const std::string& name, const char* displayLocale) {
  return DisplayName(uloc_getDisplayLanguage, name, displayLocale, Part(uloc_getLanguage, name));
}

String CountryName(const std::string& name, const char* displayLocale) {
  return DisplayName(uloc_getDisplayCountry, name, displayLocale, Part(uloc_getCountry, name));
}

// ---- The user's locale, from the global preferences

String StringPreference(const char* key) {
  // A preference of any type other than string is treated like one that is not set, so the caller
  // moves on to its next source.
  CFRef<cf::CFTypeRef> value(host::CopyGlobalPreference(key));
  if (cf::CFGetTypeID(value) != cf::CFStringGetTypeID()) return String();
  return String::FromCFString(static_cast<cf::CFStringRef>(value.Get()));
}

// "AppleLocale", else the machine's LANG setting, else en_US.
String CurrentIdentifier() {
  String identifier = StringPreference(host::kAppleLocaleKey);
  if (identifier.IsEmpty()) identifier = StringOf(host::MachineLocaleName());
  if (identifier.IsEmpty()) identifier = String("en_US");
  return identifier;
}

// ICU's default locale is set by us, once, so ICU never reads the environment.
void SetIcuDefaultLocale() {
  static std::once_flag once;
  std::call_once(once, [] {
    // This works from CurrentIdentifier and not from Current, because Current goes through
    // FromName, which calls this function again; entering the same call_once from inside itself
    // would deadlock.
    std::string name = IcuNameOf(AsciiOf(CurrentIdentifier()));
    if (name.empty()) name = "en_US";
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(name.c_str(), &status);
  });
}

// The preferred languages, rewritten: a "-" with at most three characters
// after it becomes "_" (en-GB, but not zh-Hans), then the first "419" becomes
// "AR" (es-419 ends as es_AR). An entry that is not a string stays empty.
std::vector<String> PreferredLanguages() {
  std::vector<String> languages;
  CFRef<cf::CFTypeRef> value(host::CopyGlobalPreference(host::kAppleLanguagesKey));
  if (cf::CFGetTypeID(value) != cf::CFArrayGetTypeID()) return languages;
  const auto* array = static_cast<cf::CFArrayRef>(value.Get());
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(array); ++i) {
    // The entry is borrowed from the array and is valid only while value holds that array; it must
    // not be released here.
    cf::CFTypeRef entry = cf::CFArrayGetValueAtIndex(array, i);
    String language;
    if (cf::CFGetTypeID(entry) == cf::CFStringGetTypeID())
      language = String::FromCFString(static_cast<cf::CFStringRef>(entry));
    // Only the first dash counts. en-GB has 5 - 2 - 1 = 2 characters after it and becomes en_GB;
    // zh-Hans has 7 - 2 - 1 = 4 and stays; zh-Hans-CN has 7 and stays too.
    const int dash = language.IndexOf(U'-');
    if (dash >= 0 && language.Length() - dash - 1 <= 3)
      language = language.Substring(0, dash) + U'_' + language.Substring(dash + 1);
    // 419 is the UN region code for Latin America, not a country, and the LCID table has no row
    // for it, while es_AR has one.
    const int region = language.IndexOf(String("419"));
    if (region >= 0)
      language = language.Substring(0, region) + String("AR") + language.Substring(region + 3);
    // Entries that are not strings are pushed as well, so the positions match the preference array
    // and UserPreferred can see that the first choice was unusable.
    languages.push_back(language);
  }
  return languages;
}

// ---- The LCID table

bool IsAcceptedLcid(unsigned long lcid) { return lcid >= 1024 && (lcid & 0x3FF) != 0; }

// The mutex guards the map for reading as well as writing, because Lcid and FromLcid add rows
// while the program runs. The built flag only says that the fixed rows are in.
struct LcidTableState {
  std::recursive_mutex mutex;
  Map<String, unsigned long> map;
  std::atomic<bool> built{false};
};

LcidTableState& LcidTable() {
  static LcidTableState state;
  return state;
}

struct PendingTrace {
  int level;
  String message;
};

// Traces are sent after the table's lock is given up, so a trace listener
// may use locales itself.
void SendTraces(const std::vector<PendingTrace>& traces) {
  for (const PendingTrace& trace : traces) TraceMessage(trace.level, trace.message);
}

// ---- Installed locales

struct InstalledState {
  std::mutex mutex;
  Array<Locale> locales;
  std::atomic<bool> built{false};
};

InstalledState& Installed() {
  static InstalledState state;
  return state;
}

}  // namespace

// The pointer belongs to the locale's record, so the caller must keep the locale alive while using
// it. The null locale gives an empty name, which ICU takes as its root locale.
const char* IcuLocaleName(const Locale& locale) {
  return locale.IsNull() ? "" : locale.m_record->icuName.c_str();
}

// ---- Values

String Locale::Identifier() const { return IsNull() ? String() : m_record->identifier; }

// The codes are read from the ICU name, where case and separators are normalized, so en-gb and
// en_GB both answer en here.
String Locale::LanguageCode() const {
  return IsNull() ? String() : StringOf(Part(uloc_getLanguage, m_record->icuName));
}

String Locale::CountryCode() const {
  return IsNull() ? String() : StringOf(Part(uloc_getCountry, m_record->icuName));
}

String Locale::ScriptCode() const {
  if (IsNull()) return String();
  std::string script = Part(uloc_getScript, m_record->icuName);
  if (!script.empty() && script.back() == ';') script.pop_back();
  return StringOf(script);
}

// The locale's own name also serves as the display language, so de_DE answers Deutsch, while the
// English variant below answers German.
String Locale::LanguageDisplayName() const {
  return IsNull() ? String() : LanguageName(m_record->icuName, m_record->icuName.c_str());
}

String Locale::CountryDisplayName() const {
  return IsNull() ? String() : CountryName(m_record->icuName, m_record->icuName.c_str());
}

String Locale::LanguageDisplayNameInEnglish() const {
  return IsNull() ? String() : LanguageName(m_record->icuName, "en_US");
}

String Locale::CountryDisplayNameInEnglish() const {
  return IsNull() ? String() : CountryName(m_record->icuName, "en_US");
}

// Null locales and ICU errors count as left to right.
bool Locale::IsRightToLeft() const {
  if (IsNull()) return false;
  UErrorCode status = U_ZERO_ERROR;
  const ULayoutType layout = uloc_getCharacterOrientation(m_record->icuName.c_str(), &status);
  return U_SUCCESS(status) && layout == ULOC_LAYOUT_RTL;
}

// Equality is exact equality of the given spelling: en-GB and en_GB differ although ICU normalizes
// both to the same name. Two null locales are equal, since both identifiers are empty.
bool Locale::operator==(const Locale& other) const { return Identifier() == other.Identifier(); }

bool Locale::LessByIdentifier(const Locale& a, const Locale& b) {
  return a.Identifier().Compare(b.Identifier()) < 0;
}

// ---- Factories

Locale Locale::FromName(const String& identifier) {
  const std::string ascii = AsciiOf(identifier);
  if (ascii.empty()) return Locale();
  // This has to come before the display name lookups below, which fall back to ICU's default
  // locale when the requested one has no data.
  SetIcuDefaultLocale();
  std::string name = IcuNameOf(ascii);
  if (name.empty()) return Locale();
  // The usability test: a language and a country, both with a name.
  if (LanguageName(name, name.c_str()).IsEmpty()) return Locale();
  if (CountryName(name, name.c_str()).IsEmpty()) return Locale();
  Locale locale;
  // The identifier is stored as the caller wrote it, because Lcid looks it up in the table by
  // exact text.
  locale.m_record = RefCounted<Record>::Make(Record{identifier, std::move(name)});
  return locale;
}

// The result can still be null, when the configured identifier does not pass FromName's test.
Locale Locale::Current() { return FromName(CurrentIdentifier()); }

// The system locale is the null locale: its codes and display names are empty and its Lcid is 0.
Locale Locale::System() { return Locale(); }

// Only the first preferred language is considered. With a country it is used as it stands; without
// one it borrows the country of the current locale, so "fr" under en_CH becomes fr_CH. Whatever
// fails on the way leaves the identifier empty or unusable, and the result is Current.
Locale Locale::UserPreferred() {
  const std::vector<String> languages = PreferredLanguages();
  if (languages.empty() || languages.front().IsEmpty()) return Current();

  const String& entry = languages.front();
  const std::string name = IcuNameOf(AsciiOf(entry));
  const std::string language = Part(uloc_getLanguage, name);
  String identifier;
  if (!language.empty() && !Part(uloc_getCountry, name).empty()) {
    identifier = entry;
  } else if (!language.empty()) {
    const String country = Current().CountryCode();
    if (!country.IsEmpty()) {
      // The components joined again, with the current locale's country.
      std::string composed = language;
      // ICU expects the order language, script, country, variant: zh-Hans under en_US becomes
      // zh_Hans_US.
      for (const std::string& part : {Part(uloc_getScript, name), AsciiOf(country), Part(uloc_getVariant, name)})
        if (!part.empty()) composed.append(1, '_').append(part);
      identifier = StringOf(composed);
    }
  }
  const Locale preferred = FromName(identifier);
  return preferred.IsNull() ? Current() : preferred;
}

Array<Locale> Locale::InstalledLocales() {
  InstalledState& state = Installed();
  // The acquire load pairs with the release store below, so a thread that sees true also sees the
  // complete, sorted list.
  if (state.built.load(std::memory_order_acquire)) return state.locales;

  std::vector<PendingTrace> traces;
  Array<Locale> locales;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    // Another thread may have built the list while this one waited for the lock; building again
    // would append every locale twice.
    if (!state.built.load(std::memory_order_relaxed)) {
      const int32_t count = uloc_countAvailable();
      for (int32_t i = 0; i < count; ++i) {
        // FromName runs with the mutex held and the mutex is not recursive, so FromName must never
        // come to call InstalledLocales. ICU entries that are only a language, such as "de", drop
        // out here for want of a country.
        const Locale locale = FromName(String(uloc_getAvailable(i)));
        if (locale.IsNull()) continue;
        const std::string variant = Part(uloc_getVariant, locale.m_record->icuName);
        if (!variant.empty()) {
          traces.push_back({kInfo, String::Format("Locale '%1' has variant '%2'...Ignoring as an installed locale!",
                                                  locale.Identifier(), StringOf(variant))});
          continue;
        }
        state.locales.Append(locale);
      }
      state.locales.Sort(LessByIdentifier);
      // The flag is set last, since from then on other threads read the list without the lock.
      state.built.store(true, std::memory_order_release);
    }
    locales = state.locales;
  }
  SendTraces(traces);
  return locales;
}

// Tries the user's preferred locale first and the current locale only if no candidate shares the
// preferred language. Within one target an identical identifier wins at once, then the first
// candidate with the same language and country, then the first with the same language. The
// fallback is returned when neither target finds a candidate.
Locale Locale::BestMatch(const Array<Locale>& available, const Locale& fallback) {
  const Locale targets[] = {UserPreferred(), Current()};
  Locale pick;
  for (const Locale& target : targets) {
    const String language = target.LanguageCode();
    const String country = target.CountryCode();
    TraceMessage(kInfo, String::Format("targetLocale '%1-%2' (%3)", language, country,
                                       target.Identifier()));
    bool found = false;
    for (const Locale& candidate : available) {
      TraceMessage(kInfo, String::Format("locale '%1-%2' (%3)", candidate.LanguageCode(),
                                         candidate.CountryCode(), candidate.Identifier()));
      if (candidate == pick) continue;
      if (candidate.LanguageCode() != language) continue;
      if (candidate.CountryCode() == country) {
        if (candidate.Identifier() == target.Identifier()) {
          pick = candidate;
          found = true;
          break;
        }
        // A match on language and country replaces a pick that shares only the language. For
        // target fr_CH and the list fr_FR, fr_CA, fr-CH, fr_FR is picked first, fr_CA is passed
        // over, and fr-CH takes its place.
        if (pick.CountryCode() != country) {
          pick = candidate;
          found = true;
        }
      } else if (pick.LanguageCode() != language) {
        pick = candidate;
        found = true;
      }
    }
    // A match on language alone is enough to stop, so the current locale cannot override the
    // preferred language.
    if (found) break;
  }
  return pick.IsNull() ? fallback : pick;
}

// ---- LCIDs

void Locale::BuildLcidTable() {
  LcidTableState& table = LcidTable();
  if (table.built.load(std::memory_order_acquire)) return;
  std::lock_guard<std::recursive_mutex> lock(table.mutex);
  // The second check, under the lock, keeps a thread that waited from filling the table again.
  if (table.built.load(std::memory_order_relaxed)) return;
  for (const LcidTableRow& row : kLcidTable) table.map[String(row.identifier)] = row.lcid;
  table.built.store(true, std::memory_order_release);
}

// The table is asked first and ICU only for names it lacks. A null locale, or an ICU answer that
// fails IsAcceptedLcid, gives 0.
unsigned long Locale::Lcid() const {
  if (IsNull()) return 0;
  BuildLcidTable();
  LcidTableState& table = LcidTable();
  std::vector<PendingTrace> traces;
  unsigned long code = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    const auto known = table.map.Find(m_record->identifier);
    if (known != table.map.end()) return known->second;

    code = uloc_getLCID(m_record->icuName.c_str());
    if (!IsAcceptedLcid(code)) return 0;
    const String& identifier = m_record->identifier;
    traces.push_back({kWarning, String::Format("Ryx didn't know about the locale id %1 with lcid %2",
                                               identifier, Decimal(code))});
    // A new name is added only if its LCID is not in the table yet. FromLcid takes the first key
    // in order among names with the same LCID, so adding a second name could change its answer.
    // The code is returned either way.
    const auto same = table.map.FindByValue(code);
    if (same == table.map.end()) {
      traces.push_back({kWarning, String::Format("Dynamically adding locale id %1 with lcid %2 to know values",
                                                 identifier, Decimal(code))});
      table.map[identifier] = code;
    } else {
      traces.push_back({kWarning, String::Format("NSLocale thinks locale id %1 has lcid %2, but %3 also does",
                                                 identifier, Decimal(code), same->first)});
    }
  }
  SendTraces(traces);
  return code;
}

// The reverse of Lcid: table first, then ICU, with new pairs remembered. The name found still has
// to pass FromName, so even a known LCID can give the null locale.
Locale Locale::FromLcid(unsigned long lcid) {
  if (!IsAcceptedLcid(lcid)) return Locale();
  BuildLcidTable();
  LcidTableState& table = LcidTable();
  std::vector<PendingTrace> traces;
  String identifier;
  {
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    // In key order: of the names that share an LCID, the one that sorts first.
    const auto known = table.map.FindByValue(lcid);
    // For 1164, shared by prs_AF and fa_AF, this yields fa_AF.
    if (known != table.map.end()) {
      identifier = known->first;
    } else {
      char buffer[ULOC_FULLNAME_CAPACITY];
      UErrorCode status = U_ZERO_ERROR;
      const int32_t length =
          uloc_getLocaleForLCID(static_cast<uint32_t>(lcid), buffer, sizeof buffer, &status);
      if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
        return Locale();
      const std::string answer(buffer, static_cast<size_t>(length));
      if (answer == "root") return Locale();  // ICU's name for no locale
      identifier = StringOf(answer);
      traces.push_back({kWarning, String::Format("Ryx didn't know about the locale id %1 with lcid %2",
                                                 identifier, Decimal(lcid))});
      // The LCID was not in the table, but ICU's name for it may be, under another number. That
      // row is kept and the name is still used, so Lcid on the returned locale then gives the
      // table's number and not the one passed in.
      const auto same = table.map.Find(identifier);
      if (same == table.map.end()) {
        traces.push_back({kWarning, String::Format("Dynamically adding locale id %1 with lcid %2 to know values",
                                                   identifier, Decimal(lcid))});
        table.map[identifier] = lcid;
      } else {
        traces.push_back({kWarning, String::Format("NSLocale thinks lcid %2 is for locale id %1, but %3 is",
                                                   identifier, Decimal(lcid), Decimal(same->second))});
      }
    }
  }
  SendTraces(traces);
  return FromName(identifier);
}

// ---- The shipped languages

Locale Locale::ViVN() { return FromName("vi_VN"); }
// Each call builds a new locale through FromName, so nothing is cached here, and the result is
// null if ICU cannot name the language or country. Separate results still compare equal, because
// equality goes by identifier.
Locale Locale::ArSA() { return FromName("ar_SA"); }
Locale Locale::BgBG() { return FromName("bg_BG"); }
// The names carry no script because the table rows do not either: zh_CN finds 2052 and zh_TW 1028,
// whereas zh_Hans_CN would miss the table and be asked of ICU.
Locale Locale::ZhCN() { return FromName("zh_CN"); }
Locale Locale::ZhTW() { return FromName("zh_TW"); }
Locale Locale::CsCZ() { return FromName("cs_CZ"); }
Locale Locale::DaDK() { return FromName("da_DK"); }
Locale Locale::NlNL() { return FromName("nl_NL"); }
Locale Locale::EnGB() { return FromName("en_GB"); }
Locale Locale::EnUS() { return FromName("en_US"); }
Locale Locale::FaIR() { return FromName("fa_IR"); }
Locale Locale::FiFI() { return FromName("fi_FI"); }
Locale Locale::FrCA() { return FromName("fr_CA"); }
Locale Locale::FrFR() { return FromName("fr_FR"); }
Locale Locale::DeDE() { return FromName("de_DE"); }
Locale Locale::ElGR() { return FromName("el_GR"); }
Locale Locale::HeIL() { return FromName("he_IL"); }
Locale Locale::HiIN() { return FromName("hi_IN"); }
Locale Locale::HuHU() { return FromName("hu_HU"); }
Locale Locale::IdID() { return FromName("id_ID"); }
Locale Locale::ItIT() { return FromName("it_IT"); }
Locale Locale::JaJP() { return FromName("ja_JP"); }
Locale Locale::KoKR() { return FromName("ko_KR"); }
Locale Locale::NbNO() { return FromName("nb_NO"); }
Locale Locale::NnNO() { return FromName("nn_NO"); }
Locale Locale::PlPL() { return FromName("pl_PL"); }
Locale Locale::PtBR() { return FromName("pt_BR"); }
Locale Locale::PtPT() { return FromName("pt_PT"); }
Locale Locale::RoRO() { return FromName("ro_RO"); }
Locale Locale::RuRU() { return FromName("ru_RU"); }
Locale Locale::SlSI() { return FromName("sl_SI"); }
Locale Locale::EsAR() { return FromName("es_AR"); }
// The plain name has LCID 3082; 1034 belongs to the es_ES-tr and es_ES-TR rows.
Locale Locale::EsES() { return FromName("es_ES"); }
Locale Locale::SvSE() { return FromName("sv_SE"); }
Locale Locale::ThTH() { return FromName("th_TH"); }
Locale Locale::TrTR() { return FromName("tr_TR"); }

}  // namespace Ryx
