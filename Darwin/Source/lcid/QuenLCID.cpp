/*
 * Translates between numeric LCIDs and identifiers through four maps built together from one
 * constant table, and matches them against the folders installed in the bundle. The user's
 * languages and the resource folder come through two replaceable providers, which a mutex guards
 * while they are copied or replaced. A preferred language is first compared with the identifiers
 * of the installed folders, then looked up by its language code; display names come from ICU. Only
 * the maps are kept between calls: folders and languages are asked for again, so an answer can
 * change while the program runs.
 */
#include "Darwin/Source/lcid/QuenLCID.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <utility>

#include "Darwin/Source/lcid/PreferredLanguages.h"
#include "app/BundleLocator.h"
#include "platform/core/Locale.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"

namespace {

struct TableRow {
  int lcid;
  const char* identifier;
};

// Row order counts: the first row of a language also supplies its bare code, unless
// kLanguageDefaults names another.
constexpr TableRow kTable[] = {
    {1025, "ar_SA"}, {1026, "bg_BG"}, {1028, "zh_TW"}, {1029, "cs_CZ"},  {1030, "da_DK"}, {1031, "de_DE"},
    {1032, "el_GR"}, {1033, "en_US"}, {1034, "es_ES"}, {1035, "fi_FI"},  {1036, "fr_FR"}, {1037, "he_IL"},
    {1038, "hu_HU"}, {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"},  {1043, "nl_NL"}, {1044, "nb_NO"},
    {1045, "pl_PL"}, {1046, "pt_BR"}, {1048, "ro_RO"}, {1049, "ru_RU"},  {1053, "sv_SE"}, {1054, "th_TH"},
    {1055, "tr_TR"}, {1057, "id_ID"}, {1060, "sl_SI"}, {1065, "fa_IR"},  {1066, "vi_VN"}, {2052, "zh_CN"},
    {2068, "nn_NO"}, {2070, "pt_PT"}, {3084, "fr_CA"}, {11274, "es_AR"},
};
static_assert(sizeof kTable / sizeof kTable[0] == 34);

// The bare codes of the languages with two rows (en and it have one, and
// keep it).
constexpr TableRow kLanguageDefaults[] = {
    {1033, "en"}, {1034, "es"}, {1036, "fr"}, {1040, "it"}, {2052, "zh"}, {2070, "pt"},
};

struct Mappings {
  std::map<int, Ryx::String> lcidToLocale;
  std::map<Ryx::String, int> localeToLcid;
  std::map<Ryx::String, Ryx::String> lcidToLanguage;
  std::map<Ryx::String, Ryx::String> lcidToRegion;
};

Mappings BuildMappings() {
  Mappings mappings;
  for (const TableRow& row : kTable) {
    const Ryx::String identifier(row.identifier);
    const Ryx::String key = Ryx::String::FromInt(row.lcid);
    // For {3084, "fr_CA"} the underscore is at 2, giving the language "fr" and the region "CA";
    // the bare "fr" stays 1036, since emplace leaves an existing key alone.
    const int underscore = identifier.IndexOf(U'_');
    const Ryx::String language = underscore < 0 ? identifier : identifier.Substring(0, underscore);
    mappings.lcidToLocale[row.lcid] = identifier;
    mappings.localeToLcid[identifier] = row.lcid;
    mappings.localeToLcid.emplace(language, row.lcid);  // the first row; defaults below
    mappings.lcidToLanguage[key] = language;
    if (underscore >= 0) mappings.lcidToRegion[key] = identifier.Substring(underscore + 1);
  }
  // Plain assignment, so it overrides what the first row gave: zh goes from 1028 to 2052 and pt
  // from 1046 to 2070. The other four rows confirm the value already there.
  for (const TableRow& row : kLanguageDefaults) mappings.localeToLcid[Ryx::String(row.identifier)] = row.lcid;
  return mappings;
}

// Built on first use; a function-local static is initialised exactly once
// even when several threads get here together.
const Mappings& TheMappings() {
  static const Mappings mappings = BuildMappings();
  return mappings;
}

// ---- Seams

std::mutex g_seamMutex;
// Both providers are read and written under g_seamMutex only; while one is empty, the built-in
// source is used.
QuenLCID::LanguagesProvider g_languagesProvider;
QuenLCID::ResourcesFolderProvider g_resourcesFolderProvider;

std::vector<Ryx::String> UserLanguages() {
  QuenLCID::LanguagesProvider provider;
  {
    // The provider is copied under the lock and called after its release, so a slow provider, or
    // one that calls a setter itself, does not hold up or deadlock on the mutex.
    std::lock_guard<std::mutex> lock(g_seamMutex);
    provider = g_languagesProvider;
  }
  return provider ? provider() : getPreferredLanguages();
}

Ryx::String ResourcesFolder() {
  QuenLCID::ResourcesFolderProvider provider;
  {
    std::lock_guard<std::mutex> lock(g_seamMutex);
    provider = g_resourcesFolderProvider;
  }
  return provider ? provider() : BundleLocator().GetResourcesFolder();
}

// ---- Text

// A folder name read as a C integer is: blanks, an optional sign, then as
// many digits as there are (none gives 0); clamped to the int range.
int LeadingInt(const Ryx::String& text) {
  int i = 0;
  while (i < text.Length() && (text.At(i) == ' ' || (text.At(i) >= '\t' && text.At(i) <= '\r'))) ++i;
  bool negative = false;
  if (i < text.Length() && (text.At(i) == '+' || text.At(i) == '-')) negative = text.At(i++) == '-';
  long long value = 0;
  for (; i < text.Length() && text.At(i) >= '0' && text.At(i) <= '9'; ++i) {
    value = value * 10 + (text.At(i) - '0');
    // Stops once the value passes 2147483648, the magnitude of INT_MIN, so a long row of digits
    // cannot overflow the long long. "-2147483648" still comes out exact, while "99999999999"
    // stops after ten digits and is clamped to INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// ICU is handed printable ASCII only; anything else is no identifier.
std::string AsciiOf(const Ryx::String& text) {
  if (text.IsEmpty() || !text.IsPrintableAscii()) return std::string();
  return text.ToUtf8String();
}

// The language code of an identifier ("fr" of "fr_CA" and of "fr-CA").
Ryx::String LanguageCodeOf(const Ryx::String& identifier) {
  const std::string name = AsciiOf(identifier);
  if (name.empty()) return Ryx::String();
  char buffer[ULOC_LANG_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getLanguage(name.c_str(), buffer, sizeof buffer, &status);
  // ICU reports a result that leaves no room for the terminator as a warning, which U_FAILURE does
  // not catch, so it is tested apart.
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return Ryx::String();
  return Ryx::String(buffer, length);
}

// Brings an identifier into ICU's canonical form ("en-us" becomes "en_US"); empty when the input
// is empty or ICU fails.
std::string IcuNameOf(const std::string& identifier) {
  if (identifier.empty()) return std::string();
  char buffer[ULOC_FULLNAME_CAPACITY];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getName(identifier.c_str(), buffer, sizeof buffer, &status);
  if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

// The name of the locale written in displayLocale; empty when ICU has none
// (it then falls back to its root data, or gives the identifier back).
Ryx::String DisplayNameIn(const std::string& name, const std::string& displayLocale) {
  if (name.empty() || displayLocale.empty()) return Ryx::String();
  UChar buffer[256];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uloc_getDisplayName(name.c_str(), displayLocale.c_str(), buffer, 256, &status);
  // U_USING_DEFAULT_WARNING is a success code, but it means that no data of the asked display
  // language was used, so the text is dropped and the caller can try another language.
  if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || status == U_STRING_NOT_TERMINATED_WARNING ||
      length <= 0)
    return Ryx::String();
  const Ryx::String result = Ryx::String::FromUtf16(buffer, length);
  return result == Ryx::String(name.c_str()) ? Ryx::String() : result;
}

// Lists the folder anew on every call; a caller with several LCIDs to test should keep one list,
// as findPreferredLcid does.
bool IsInstalled(int lcid) {
  const std::vector<int> installed = QuenLCID::installedLcids();
  return std::find(installed.begin(), installed.end(), lcid) != installed.end();
}

}  // namespace

void QuenLCID::setLanguagesProvider(LanguagesProvider provider) {
  std::lock_guard<std::mutex> lock(g_seamMutex);
  g_languagesProvider = std::move(provider);
}

void QuenLCID::setResourcesFolderProvider(ResourcesFolderProvider provider) {
  std::lock_guard<std::mutex> lock(g_seamMutex);
  g_resourcesFolderProvider = std::move(provider);
}

// ---- Installed and preferred languages

std::vector<int> QuenLCID::installedLcids() {
  std::vector<int> lcids;
  const Ryx::String resources = ResourcesFolder();
  if (resources.IsEmpty()) return lcids;
  const Ryx::Array<Ryx::String> folders =
      Ryx::Folder::List(Ryx::Path::Combine(resources, "lcid"), Ryx::String(), Ryx::ListFlags::Folders);
  for (const Ryx::String& folder : folders) {
    // A name without leading digits reads as 0 and "-5" as -5, and the test below drops both.
    // Folders "1036" and "1036x" together put 1036 in the list twice.
    const int lcid = LeadingInt(Ryx::Path::GetFileName(folder));
    if (lcid > 0) lcids.push_back(lcid);
  }
  return lcids;
}

int QuenLCID::userLcid() {
  const int lcid = findPreferredLcid();
  // 1033 is given without a look at the folders, so this answer, and preferredUserLcid's when it
  // falls back here, need not be installed.
  return lcid != 0 ? lcid : 1033;
}

int QuenLCID::preferredUserLcid(int lcid) { return lcid != 0 && IsInstalled(lcid) ? lcid : userLcid(); }

int QuenLCID::systemLcid() {
  const std::vector<Ryx::String> languages = UserLanguages();
  if (languages.empty()) return 0;
  // What is installed plays no part here: "de-AT" becomes "de_AT", which is not in the table, and
  // its language code gives 1031 with or without such a folder.
  return lcidForLocale(languages.front().Replace(U'-', U'_'));
}

int QuenLCID::findPreferredLcid() {
  const std::vector<Ryx::String> languages = UserLanguages();
  if (languages.empty()) return 0;
  // "es-419" becomes "es_ar", which matches es_AR (11274) below because case is ignored. Where
  // 11274 is not installed, the language step goes on with "es" and wants 1034.
  Ryx::String language = languages.front().Replace(U'-', U'_').Replace(Ryx::String("419"), Ryx::String("ar"));
  const std::vector<int> installed = installedLcids();
  // The full identifier is tried before the bare language, so "fr-CA" picks 3084 where it is
  // installed and falls to 1036 only otherwise. A folder whose number is not in the table has an
  // empty identifier and is passed over.
  for (const int lcid : installed) {
    const Ryx::String identifier = localeForLcid(lcid);
    if (!identifier.IsEmpty() && identifier.CompareIgnoreCase(language) == 0) return lcid;
  }
  const int underscore = language.IndexOf(U'_');
  // Cutting at the first underscore drops script and region together: "zh_Hans_CN" becomes "zh",
  // which the table maps to 2052.
  if (underscore >= 0) language = language.Substring(0, underscore);
  const int wanted = lcidForLocale(language);
  // An unknown language makes wanted 0, which installedLcids never lists, so the answer is 0 as
  // well.
  return std::find(installed.begin(), installed.end(), wanted) != installed.end() ? wanted : 0;
}

// ---- The table

Ryx::String QuenLCID::localeForLcid(int lcid) {
  const auto& table = TheMappings().lcidToLocale;
  const auto found = table.find(lcid);
  return found == table.end() ? Ryx::String() : found->second;
}

Ryx::String QuenLCID::languageCodeForLcid(int lcid) {
  const auto& table = TheMappings().lcidToLanguage;
  const auto found = table.find(Ryx::String::FromInt(lcid));
  return found == table.end() ? Ryx::String() : found->second;
}

Ryx::String QuenLCID::regionCodeForLcid(int lcid) {
  const auto& table = TheMappings().lcidToRegion;
  const auto found = table.find(Ryx::String::FromInt(lcid));
  return found == table.end() ? Ryx::String() : found->second;
}

int QuenLCID::lcidForLocale(const Ryx::String& identifier) {
  const auto& table = TheMappings().localeToLcid;
  auto found = table.find(identifier);
  // A direct hit needs the table's own spelling with "_". "fr-CA" misses, ICU reads its language
  // as "fr", and the answer is 1036 rather than 3084; this is why the callers above replace the
  // hyphen first.
  if (found != table.end()) return found->second;
  const Ryx::String language = LanguageCodeOf(identifier);
  if (language.IsEmpty()) return 0;
  found = table.find(language);
  return found == table.end() ? 0 : found->second;
}

Ryx::String QuenLCID::displayNameForLcid(int lcid) {
  // An LCID outside the table has an empty identifier, which the helpers pass on as empty strings,
  // so 9999 ends as the text "9999".
  const std::string name = IcuNameOf(AsciiOf(localeForLcid(lcid)));
  Ryx::String display = DisplayNameIn(name, name);
  if (display.IsEmpty()) display = DisplayNameIn(name, IcuNameOf(AsciiOf(Ryx::Locale::Current().Identifier())));
  if (!display.IsEmpty()) return display;
  // Reached only when ICU had no name in either language.
  if (lcid == 1057) return Ryx::String("Bahasa Indonesia (Indonesia)");
  return Ryx::String::FromInt(lcid);
}

Ryx::String QuenLCID::resourcePathForLcid(int lcid) { return Ryx::String("lcid/") + Ryx::String::FromInt(lcid); }

// These references lead into the one static Mappings object, so they stay valid after the call and
// need no lock.
const std::map<int, Ryx::String>& QuenLCID::lcidToLocaleMapping() { return TheMappings().lcidToLocale; }
const std::map<Ryx::String, int>& QuenLCID::localeToLcidMapping() { return TheMappings().localeToLcid; }
const std::map<Ryx::String, Ryx::String>& QuenLCID::lcidToLanguageCodeMapping() {
  return TheMappings().lcidToLanguage;
}
const std::map<Ryx::String, Ryx::String>& QuenLCID::lcidToRegionCodeMapping() { return TheMappings().lcidToRegion; }
