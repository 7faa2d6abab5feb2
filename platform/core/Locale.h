#pragma once
// A user-interface language and region such as en_US (ICU stands in for
// CFLocale). A handle shares one immutable record (atomic count), so handles
// may be copied and read from several threads.
//
// Every non-null locale has passed the usability test: it has a language and
// a country, and both have display names in the locale's own language (ICU's
// "using default" answer, or the code given back, is no name). So "en" alone
// is null. A locale keeps the identifier it was made from ("es_ES-tr",
// "az-Cyrl_AZ"), which the LCID table is keyed on; ICU's canonical form is
// used only to ask ICU.
//
// The user's locale and languages come from the global preferences
// (port/host/Preferences.h): "AppleLocale", else the machine's LANG setting,
// else en_US; "AppleLanguages" for the preferred languages.

#include <string>

#include "platform/core/Array.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {

class Locale {
 public:
  Locale() = default;  // null

  // ---- Values (the empty string for a null locale)
  bool IsNull() const { return m_record.IsNull(); }
  String Identifier() const;
  String LanguageCode() const;
  String CountryCode() const;
  String ScriptCode() const;
  // The names written in the locale's own language, and in en_US.
  String LanguageDisplayName() const;
  String CountryDisplayName() const;
  String LanguageDisplayNameInEnglish() const;
  String CountryDisplayNameInEnglish() const;
  // False for a null locale.
  bool IsRightToLeft() const;

  // By identifier; two null locales are equal.
  bool operator==(const Locale& other) const;
  bool operator!=(const Locale& other) const { return !(*this == other); }
  // Ordinal order of identifiers.
  static bool LessByIdentifier(const Locale& a, const Locale& b);

  // ---- Factories (a usable locale or null)
  static Locale FromName(const String& identifier);
  // The user's locale.
  static Locale Current();
  // The system locale is ICU's root, which has no language: always null.
  static Locale System();
  // The locale of the user's first preferred language.
  static Locale UserPreferred();
  // Every installed locale without a variant, by identifier; built once and
  // returned shared (callers copy before changing it).
  static Array<Locale> InstalledLocales();
  // The available locale that serves the user best (the preferred locale
  // first, then the current one: the same identifier, else the same language
  // and country, else the same language), else the fallback.
  static Locale BestMatch(const Array<Locale>& available, const Locale& fallback);

  // ---- Windows LCIDs: the built-in table first, then ICU (whose answers
  // are added to the table). An LCID is taken only when it is at least 1024
  // and its low 10 bits are not zero.
  static Locale FromLcid(unsigned long lcid);
  // 0 when neither knows the locale.
  unsigned long Lcid() const;
  // Fills the table once; every lookup calls it first.
  static void BuildLcidTable();

  // ---- The shipped languages
  static Locale ViVN();
  static Locale ArSA();
  static Locale BgBG();
  static Locale ZhCN();
  static Locale ZhTW();
  static Locale CsCZ();
  static Locale DaDK();
  static Locale NlNL();
  static Locale EnGB();
  static Locale EnUS();
  static Locale FaIR();
  static Locale FiFI();
  static Locale FrCA();
  static Locale FrFR();
  static Locale DeDE();
  static Locale ElGR();
  static Locale HeIL();
  static Locale HiIN();
  static Locale HuHU();
  static Locale IdID();
  static Locale ItIT();
  static Locale JaJP();
  static Locale KoKR();
  static Locale NbNO();
  static Locale NnNO();
  static Locale PlPL();
  static Locale PtBR();
  static Locale PtPT();
  static Locale RoRO();
  static Locale RuRU();
  static Locale SlSI();
  static Locale EsAR();
  static Locale EsES();
  static Locale SvSE();
  static Locale ThTH();
  static Locale TrTR();

 private:
  struct Record {
    String identifier;    // as the locale was made
    std::string icuName;  // ICU's form of it, for asking ICU
  };

  // ICU's name of the locale, for the other ICU users of this library
  // (case mapping, collation, number and date formats); "" for null.
  friend const char* IcuLocaleName(const Locale& locale);

  RefCounted<Record> m_record;
};

}  // namespace Ryx
