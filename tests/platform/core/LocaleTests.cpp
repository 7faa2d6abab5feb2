// Locales: the usability test, names, the user's locale and languages from the
// global preferences, the best match, installed locales, and the LCID lookups
// with their ties and run-time additions.

#include "platform/core/Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/LcidTable.h"
#include "platform/system/Trace.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TraceCapture.h"

namespace {

using Ryx::Locale;
using Ryx::String;
using test::Utf8;

// Fresh roots (so the preferences are the test's own) and a trace listener.
class LocaleTest : public test::TempRootsTest {
 protected:
  void SetUp() override { Ryx::AddTraceCallback(&trace); }
  // Runs before the fixture and its trace member are destroyed, so the registered pointer does not
  // outlive the object it points to.
  void TearDown() override { Ryx::RemoveAllTraceCallbacks(); }

  // The global preferences with the given entries of their dictionary.
  void WritePreferences(const std::string& entries) {
    // A failing ASSERT leaves only this helper, not the test that called it. The entries are
    // inserted as raw XML, so callers pass complete key and value elements.
    ASSERT_TRUE(test::WriteFileAt(
        roots.Home() + "/.config/.GlobalPreferences.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
            "</dict>\n</plist>\n"));
  }
  // An empty list still writes the key with an empty array, which is a different case from leaving
  // the key out.
  static std::string Languages(const std::vector<std::string>& languages) {
    std::string xml = "<key>AppleLanguages</key><array>";
    for (const std::string& language : languages) xml += "<string>" + language + "</string>";
    return xml + "</array>\n";
  }
  static std::string AppleLocale(const std::string& identifier) {
    return "<key>AppleLocale</key><string>" + identifier + "</string>\n";
  }
  // Captured lines start with a level digit and a space. Those of level 1 are kept, with the
  // two-character prefix cut off; lines such as "2 locale ..." are skipped.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> lines;
    for (const std::string& line : trace.Utf8Lines())
      if (line.rfind("1 ", 0) == 0) lines.push_back(line.substr(2));
    return lines;
  }

  // Collects lines from SetUp on. Tests call Clear() when only the lines of a later step matter.
  test::TraceCapture trace;
};

// Keeps the given order, which matters to BestMatch: among locales that share only the language,
// the first one wins. EXPECT is used because gtest's ASSERT cannot appear in a function that
// returns a value.
Ryx::Array<Locale> Locales(const std::vector<const char*>& identifiers) {
  Ryx::Array<Locale> locales;
  for (const char* identifier : identifiers) {
    const Locale locale = Locale::FromName(identifier);
    EXPECT_FALSE(locale.IsNull()) << identifier;
    locales.Append(locale);
  }
  return locales;
}

// ---- Usability and values

TEST_F(LocaleTest, OnlyLocalesWithANamedLanguageAndCountryAreUsable) {
  // A code must be known as well as present: "xx_YY" has the right shape and still fails. A
  // script, a sort suffix or a keyword such as "@collation=phonebook" does not make a locale
  // unusable.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"", false},       {"en", false},         // no country
      {"xx_YY", false},  {"en_QQ", false},      // codes without names
      {"qut_GT", false},                        // no name in its own language
      {"en_US", true},   {"fr_FR", true},       {"es_ES-tr", true},
      {"az-Cyrl_AZ", true}, {"en_029", true},   {"de_DE@collation=phonebook", true},
  };
  for (const auto& [identifier, usable] : cases)
    EXPECT_EQ(!Locale::FromName(identifier).IsNull(), usable) << identifier;
  // The two escaped bytes are one non-ASCII letter behind an otherwise usable "fr_FR".
  EXPECT_TRUE(Locale::FromName(String::FromUtf8("fr_FR\xC3\xA9")).IsNull());
  EXPECT_TRUE(Locale::System().IsNull());  // the root locale has no language
}

TEST_F(LocaleTest, KeepsTheIdentifierItWasMadeFrom) {
  const Locale traditional = Locale::FromName("es_ES-tr");
  // The identifier comes back unchanged, suffix and hyphen included, while the codes are picked
  // out of it: "es_ES-tr" gives the country "ES", without "-tr".
  EXPECT_EQ(Utf8(traditional.Identifier()), "es_ES-tr");
  EXPECT_EQ(Utf8(traditional.LanguageCode()), "es");
  EXPECT_EQ(Utf8(traditional.CountryCode()), "ES");

  const Locale cyrillic = Locale::FromName("az-Cyrl_AZ");
  EXPECT_EQ(Utf8(cyrillic.Identifier()), "az-Cyrl_AZ");
  EXPECT_EQ(Utf8(cyrillic.LanguageCode()), "az");
  EXPECT_EQ(Utf8(cyrillic.ScriptCode()), "Cyrl");
  EXPECT_EQ(Utf8(cyrillic.CountryCode()), "AZ");
  // No script in the identifier means an empty code, not a script deduced from the language.
  EXPECT_EQ(Utf8(Locale::EnUS().ScriptCode()), "");
}

TEST_F(LocaleTest, DisplayNames) {
  const Locale french = Locale::FromName("fr_FR");
  // The literal is split because a hex escape takes every hex digit that follows: the "a" of "ais"
  // would otherwise become part of \xA7.
  EXPECT_EQ(Utf8(french.LanguageDisplayName()), "fran\xC3\xA7" "ais");
  EXPECT_EQ(Utf8(french.CountryDisplayName()), "France");
  EXPECT_EQ(Utf8(french.LanguageDisplayNameInEnglish()), "French");
  EXPECT_EQ(Utf8(french.CountryDisplayNameInEnglish()), "France");
  const Locale german = Locale::DeDE();
  EXPECT_EQ(Utf8(german.LanguageDisplayName()), "Deutsch");
  EXPECT_EQ(Utf8(german.CountryDisplayName()), "Deutschland");
  EXPECT_EQ(Utf8(german.CountryDisplayNameInEnglish()), "Germany");
}

TEST_F(LocaleTest, RightToLeft) {
  EXPECT_TRUE(Locale::ArSA().IsRightToLeft());
  EXPECT_TRUE(Locale::HeIL().IsRightToLeft());
  EXPECT_TRUE(Locale::FaIR().IsRightToLeft());
  EXPECT_FALSE(Locale::EnUS().IsRightToLeft());
  // A null locale has no direction to report and must answer false.
  EXPECT_FALSE(Locale().IsRightToLeft());
}

TEST_F(LocaleTest, ANullLocaleGivesEmptyValues) {
  const Locale none;
  EXPECT_TRUE(none.IsNull());
  for (const String& value :
       {none.Identifier(), none.LanguageCode(), none.CountryCode(), none.ScriptCode(),
        none.LanguageDisplayName(), none.CountryDisplayName(), none.LanguageDisplayNameInEnglish(),
        none.CountryDisplayNameInEnglish()})
    EXPECT_TRUE(value.IsEmpty());
  // Zero stands for "no LCID" as well, so this result alone does not show that a locale is null.
  EXPECT_EQ(none.Lcid(), 0u);
}

TEST_F(LocaleTest, EqualityAndOrderAreByIdentifier) {
  EXPECT_EQ(Locale::FromName("en_US"), Locale::EnUS());
  EXPECT_EQ(Locale(), Locale());
  EXPECT_NE(Locale(), Locale::EnUS());
  // Two keys that share LCID 1034 are still different locales, because equality looks at the
  // identifier and its case.
  EXPECT_NE(Locale::FromName("es_ES-tr"), Locale::FromName("es_ES-TR"));
  EXPECT_TRUE(Locale::LessByIdentifier(Locale::EnGB(), Locale::EnUS()));
  EXPECT_FALSE(Locale::LessByIdentifier(Locale::EnUS(), Locale::EnGB()));
  // Plain character order puts "T" (0x54) before "t" (0x74). The same order makes "es_ES-TR" the
  // answer for LCID 1034 in the reverse lookup.
  EXPECT_TRUE(Locale::LessByIdentifier(Locale::FromName("es_ES-TR"), Locale::FromName("es_ES-tr")));

  const Locale copy = Locale::EnUS();
  Locale assigned;
  assigned = copy;
  // Self-assignment has to leave the identifier intact.
  assigned = assigned;
  EXPECT_EQ(Utf8(assigned.Identifier()), "en_US");
}

TEST_F(LocaleTest, TheShippedLanguages) {
  // Function pointers, so each locale is made inside the loop and a failure is reported with its
  // identifier.
  const std::vector<std::pair<Locale (*)(), const char*>> constants = {
      {Locale::ViVN, "vi_VN"}, {Locale::ArSA, "ar_SA"}, {Locale::BgBG, "bg_BG"}, {Locale::ZhCN, "zh_CN"},
      {Locale::ZhTW, "zh_TW"}, {Locale::CsCZ, "cs_CZ"}, {Locale::DaDK, "da_DK"}, {Locale::NlNL, "nl_NL"},
      {Locale::EnGB, "en_GB"}, {Locale::EnUS, "en_US"}, {Locale::FaIR, "fa_IR"}, {Locale::FiFI, "fi_FI"},
      {Locale::FrCA, "fr_CA"}, {Locale::FrFR, "fr_FR"}, {Locale::DeDE, "de_DE"}, {Locale::ElGR, "el_GR"},
      {Locale::HeIL, "he_IL"}, {Locale::HiIN, "hi_IN"}, {Locale::HuHU, "hu_HU"}, {Locale::IdID, "id_ID"},
      {Locale::ItIT, "it_IT"}, {Locale::JaJP, "ja_JP"}, {Locale::KoKR, "ko_KR"}, {Locale::NbNO, "nb_NO"},
      {Locale::NnNO, "nn_NO"}, {Locale::PlPL, "pl_PL"}, {Locale::PtBR, "pt_BR"}, {Locale::PtPT, "pt_PT"},
      {Locale::RoRO, "ro_RO"}, {Locale::RuRU, "ru_RU"}, {Locale::SlSI, "sl_SI"}, {Locale::EsAR, "es_AR"},
      {Locale::EsES, "es_ES"}, {Locale::SvSE, "sv_SE"}, {Locale::ThTH, "th_TH"}, {Locale::TrTR, "tr_TR"},
  };
  // Fails when a row is added or dropped without adjusting the count.
  EXPECT_EQ(constants.size(), 36u);
  for (const auto& [make, identifier] : constants) {
    const Locale locale = make();
    EXPECT_FALSE(locale.IsNull()) << identifier;
    EXPECT_EQ(Utf8(locale.Identifier()), identifier);
  }
}

// ---- The user's locale and languages

TEST_F(LocaleTest, TheCurrentLocale) {
  // The sources are added from the weakest to the strongest, and the earlier files stay in place.
  // Each step therefore shows that the new source overrides those before it, and that the answer
  // is read afresh on each call.
  EXPECT_EQ(Utf8(Locale::Current().Identifier()), "en_US");  // nothing set anywhere

  // Comment lines and quotes are coped with, and the encoding is cut off: "fr_CA.UTF-8" gives
  // "fr_CA".
  ASSERT_TRUE(test::WriteFileAt(roots.Root() + "/etc/default/locale", "# set by the installer\nLANG=\"fr_CA.UTF-8\"\n"));
  EXPECT_EQ(Utf8(Locale::Current().Identifier()), "fr_CA");
  ASSERT_TRUE(test::WriteFileAt(roots.Root() + "/etc/locale.conf", "LANG=de_AT.UTF-8@euro\n"));
  EXPECT_EQ(Utf8(Locale::Current().Identifier()), "de_AT");  // locale.conf comes first
  // "C" names no usable locale, so the search moves on to /etc/default/locale, which still says
  // fr_CA.
  ASSERT_TRUE(test::WriteFileAt(roots.Root() + "/etc/locale.conf", "LANG=C.UTF-8\n"));
  EXPECT_EQ(Utf8(Locale::Current().Identifier()), "fr_CA");

  WritePreferences(AppleLocale("de_CH"));
  EXPECT_EQ(Utf8(Locale::Current().Identifier()), "de_CH");  // the user's choice wins
  // Unlike the "C" above, an unusable choice by the user does not fall through to the system
  // files, although fr_CA is still there.
  WritePreferences(AppleLocale("de"));
  EXPECT_TRUE(Locale::Current().IsNull());  // not usable: no country
}

TEST_F(LocaleTest, TheUserPreferredLocale) {
  struct Case {
    std::string preferences;
    const char* expected;
  };
  // The first language decides. "de-DE" becomes "de_DE" and AppleLocale is ignored, while "pt" has
  // no country and borrows BR from "pt_BR". In "es-419" the region is a number rather than a
  // country code, and the result is es_AR.
  const std::vector<Case> cases = {
      {Languages({"es-419", "en"}), "es_AR"},
      {Languages({"en-GB", "fr"}), "en_GB"},
      {Languages({"pt"}) + AppleLocale("pt_BR"), "pt_BR"},
      // Four characters after "-": not rewritten, no country, so the current one's.
      {Languages({"zh-Hans"}) + AppleLocale("en_US"), "zh_Hans_US"},
      {Languages({"zh-Hant-TW"}), "zh-Hant-TW"},
      {Languages({"de-DE"}) + AppleLocale("fr_FR"), "de_DE"},
      {Languages({"xx"}) + AppleLocale("fr_FR"), "fr_FR"},  // unusable: the current locale
      {Languages({}) + AppleLocale("de_DE"), "de_DE"},      // empty list
      {AppleLocale("it_IT"), "it_IT"},                      // no list
      {"<key>AppleLanguages</key><array><integer>7</integer></array>" + AppleLocale("ja_JP"), "ja_JP"},
  };
  for (const Case& c : cases) {
    // Writes the whole file anew, so an AppleLocale from an earlier row does not leak into a row
    // without one.
    WritePreferences(c.preferences);
    EXPECT_EQ(Utf8(Locale::UserPreferred().Identifier()), c.expected) << c.preferences;
  }
}

// ---- The best match

TEST_F(LocaleTest, BestMatchServesThePreferredLocaleThenTheCurrentOne) {
  struct Case {
    std::string preferences;
    std::vector<const char*> available;
    const char* expected;
  };
  // The whole list is tried for the preferred locale before the current one gets a turn. With
  // ja-JP preferred and de_DE current, {en_GB, de_AT} holds no Japanese, so the second round picks
  // de_AT for its language.
  const std::vector<Case> cases = {
      {Languages({"fr-CA"}), {"en_GB", "en_US", "fr_FR"}, "fr_FR"},
      {Languages({"en-US"}), {"en_GB", "en_US", "fr_FR"}, "en_US"},
      {Languages({"en-AU"}), {"fr_FR", "en_GB", "en_US"}, "en_GB"},  // the first of the language
      {Languages({"ja-JP"}) + AppleLocale("de_DE"), {"en_GB", "fr_FR"}, "en_US"},  // the fallback
      {Languages({"ja-JP"}) + AppleLocale("de_DE"), {"en_GB", "de_AT"}, "de_AT"},
      // The same country beats the first of the language; the same identifier beats both.
      {Languages({"de-DE"}), {"de_AT", "de_DE@collation=phonebook", "de_CH"}, "de_DE@collation=phonebook"},
      {Languages({"de-DE"}), {"de_AT", "de_DE@collation=phonebook", "de_DE"}, "de_DE"},
      {Languages({"de-DE"}), {}, "en_US"},
  };
  for (const Case& c : cases) {
    WritePreferences(c.preferences);
    // The fallback need not be on the list: {en_GB, fr_FR} has neither Japanese nor German and
    // yields en_US.
    const Locale match = Locale::BestMatch(Locales(c.available), Locale::EnUS());
    EXPECT_EQ(Utf8(match.Identifier()), c.expected) << c.preferences;
  }
}

TEST_F(LocaleTest, BestMatchTracesEveryTargetAndCandidate) {
  WritePreferences(Languages({"fr-CA"}) + AppleLocale("en_US"));
  // The complete list of lines is compared below, so earlier ones must go. The candidates are
  // built after this point, which means that making them may not trace anything either.
  trace.Clear();
  Locale::BestMatch(Locales({"en_GB", "fr_FR"}), Locale::EnUS());
  // The target comes first, then the candidates in list order. The current locale en_US does not
  // appear as a second target, because fr_FR already serves French.
  const std::vector<std::string> expected = {
      "2 targetLocale 'fr-CA' (fr_CA)",
      "2 locale 'en-GB' (en_GB)",
      "2 locale 'fr-FR' (fr_FR)",
  };
  EXPECT_EQ(trace.Utf8Lines(), expected);
}

// ---- Installed locales

TEST_F(LocaleTest, InstalledLocalesAreUsableSortedWithoutVariantsAndBuiltOnce) {
  const Ryx::Array<Locale> installed = Locale::InstalledLocales();
  // A lower bound only, since the exact number depends on the ICU data.
  ASSERT_GT(installed.Size(), 100);
  for (int i = 0; i < installed.Size(); ++i) {
    EXPECT_FALSE(installed[i].IsNull());
    EXPECT_FALSE(installed[i].CountryCode().IsEmpty());
    if (i > 0) {
      // Strictly less, so this rules out duplicates as well as a wrong order.
      EXPECT_TRUE(Locale::LessByIdentifier(installed[i - 1], installed[i]));
    }
  }
  bool hasUs = false;
  bool hasPosix = false;
  for (const Locale& locale : installed) {
    hasUs = hasUs || locale == Locale::EnUS();
    hasPosix = hasPosix || Utf8(locale.Identifier()) == "en_US_POSIX";
  }
  EXPECT_TRUE(hasUs);
  EXPECT_FALSE(hasPosix);
  // The skipped variant is traced while the list is being built. The second call below traces
  // nothing, so the line has to come from the first call in this test.
  bool traced = false;
  for (const std::string& line : trace.Utf8Lines())
    traced = traced || line == "2 Locale 'en_US_POSIX' has variant 'POSIX'...Ignoring as an installed locale!";
  EXPECT_TRUE(traced);

  trace.Clear();
  const Ryx::Array<Locale> again = Locale::InstalledLocales();
  // Equal begin() pointers mean the same storage, not merely equal contents.
  EXPECT_EQ(again.begin(), installed.begin());  // the same shared array
  EXPECT_TRUE(trace.messages.empty());
}

// ---- LCIDs

TEST_F(LocaleTest, TheReverseLookupTakesTheFirstNameInKeyOrder) {
  // Where two names share an LCID, the smaller key wins: 0x040A is 1034 and gives "es_ES-TR"
  // before "es_ES-tr", 0x2409 is 9225 and gives "en_029" before "en_VI", and 0x048C is 1164 and
  // gives "fa_AF" before "prs_AF".
  const std::vector<std::pair<unsigned long, const char*>> cases = {
      {1033, "en_US"}, {0x040A, "es_ES-TR"}, {0x2409, "en_029"}, {0x048C, "fa_AF"},
      {3082, "es_ES"}, {2092, "az-Cyrl_AZ"}, {9275, "se_FI-in"},
  };
  for (const auto& [lcid, identifier] : cases)
    EXPECT_EQ(Utf8(Locale::FromLcid(lcid).Identifier()), identifier) << lcid;
  // An answer from ICU would leave a warning, so silence shows that the table gave these names.
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocaleTest, TheForwardLookupFindsTheTableRows) {
  const std::vector<std::pair<const char*, unsigned long>> cases = {
      {"en_US", 0x0409}, {"es_ES-tr", 0x040A}, {"es_ES-TR", 0x040A}, {"es_ES", 3082},
      {"az-Cyrl_AZ", 2092}, {"en_VI", 9225}, {"fa_AF", 1164},
  };
  for (const auto& [identifier, lcid] : cases)
    EXPECT_EQ(Locale::FromName(identifier).Lcid(), lcid) << identifier;
  // Round trip through a shared LCID: the name that comes back may be the other one of the pair,
  // but its LCID is the same.
  EXPECT_EQ(Locale::FromLcid(0x040A).Lcid(), 0x040Au);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocaleTest, EveryUsableRowFindsItsOwnLcid) {
  int usable = 0;
  for (const Ryx::LcidTableRow& row : Ryx::kLcidTable) {
    const Locale locale = Locale::FromName(row.identifier);
    // Some rows name locales that are not usable here, and a null locale would report 0 instead of
    // the row's LCID.
    if (locale.IsNull()) continue;
    ++usable;
    EXPECT_EQ(locale.Lcid(), row.lcid) << row.identifier;
  }
  // Guards against a run that skips nearly all rows and so checks nothing.
  EXPECT_GT(usable, 200);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocaleTest, LcidsOutsideTheAcceptedRangeAreNullWithoutALookup) {
  // The first three are below 1024. The others have no bits set in the low ten: 0x0800 & 0x3FF is
  // 0.
  for (unsigned long lcid : {0ul, 9ul, 1023ul, 0x0400ul, 0x0800ul, 0x1000ul})
    EXPECT_TRUE(Locale::FromLcid(lcid).IsNull()) << lcid;
  // Not even an informational line, so the values are turned down before anything is looked up.
  EXPECT_TRUE(trace.messages.empty());
}

TEST_F(LocaleTest, KeysAreExact) {
  // The script joined with "_" is not the table's az-Cyrl_AZ: ICU answers,
  // and the row that has its LCID already stays.
  EXPECT_EQ(Locale::FromName("az_Cyrl_AZ").Lcid(), 2092u);
  // First the miss, then the clash over 2092. No "Dynamically adding" line follows, so the table
  // stays as it was.
  const std::vector<std::string> expected = {
      "Ryx didn't know about the locale id az_Cyrl_AZ with lcid 2092",
      "NSLocale thinks locale id az_Cyrl_AZ has lcid 2092, but az-Cyrl_AZ also does",
  };
  EXPECT_EQ(Warnings(), expected);
}

TEST_F(LocaleTest, AnLcidFromIcuIsAddedToTheTable) {
  // The table has no dz_BT, so the first request goes to ICU and leaves two warnings.
  EXPECT_EQ(Locale::FromName("dz_BT").Lcid(), 3153u);
  std::vector<std::string> expected = {
      "Ryx didn't know about the locale id dz_BT with lcid 3153",
      "Dynamically adding locale id dz_BT with lcid 3153 to know values",
  };
  EXPECT_EQ(Warnings(), expected);
  // From here on, silence proves that the added row answers, by name and by LCID.
  trace.Clear();
  EXPECT_EQ(Locale::FromName("dz_BT").Lcid(), 3153u);
  EXPECT_EQ(Utf8(Locale::FromLcid(3153).Identifier()), "dz_BT");
  EXPECT_TRUE(Warnings().empty());

  // The same in the other direction: an unknown LCID brings in the name ICU has for it, and the
  // forward lookup then finds that name without a warning.
  EXPECT_EQ(Utf8(Locale::FromLcid(2151).Identifier()), "ff_Latn_SN");
  expected = {
      "Ryx didn't know about the locale id ff_Latn_SN with lcid 2151",
      "Dynamically adding locale id ff_Latn_SN with lcid 2151 to know values",
  };
  EXPECT_EQ(Warnings(), expected);
  trace.Clear();
  EXPECT_EQ(Locale::FromName("ff_Latn_SN").Lcid(), 2151u);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocaleTest, AnIcuAnswerForANameTheTableHasChangesNothing) {
  // 1084 is Scottish Gaelic's old LCID; the table has gd_GB with 1169.
  EXPECT_EQ(Utf8(Locale::FromLcid(1084).Identifier()), "gd_GB");
  const std::vector<std::string> expected = {
      "Ryx didn't know about the locale id gd_GB with lcid 1084",
      "NSLocale thinks lcid 1084 is for locale id gd_GB, but 1169 is",
  };
  EXPECT_EQ(Warnings(), expected);
  // The name keeps the LCID of its row, even after ICU has tied it to 1084.
  EXPECT_EQ(Locale::FromName("gd_GB").Lcid(), 1169u);
}

TEST_F(LocaleTest, UnknownEverywhereGivesZeroAndNull) {
  EXPECT_EQ(Locale::FromName("en_ZZ").Lcid(), 0u);  // usable, but no LCID
  // 0x05FF passes the range test, being 1535 with 0x1FF in its low ten bits, so this null comes
  // from the lookups themselves.
  EXPECT_TRUE(Locale::FromLcid(0x05FF).IsNull());
  // A warning needs an answer from ICU to report; finding nothing is silent.
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(LocaleTest, LookupsFromSeveralThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, so the threads share no slot. The counts are checked on the main
  // thread after the joins.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (const Ryx::LcidTableRow& row : Ryx::kLcidTable) {
        const Locale locale = Locale::FromLcid(row.lcid);
        if (locale.IsNull()) continue;
        // Compares LCIDs, not names, because a shared one may return the other name: 1034 leads to
        // "es_ES-TR" and back to 1034.
        if (Locale::FromName(locale.Identifier()).Lcid() != row.lcid) ++wrong[static_cast<size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int count : wrong) EXPECT_EQ(count, 0);
}

}  // namespace
