// The built-in LCID rows: their count and keys, the shared LCIDs, the rows
// that differ from the standard names, and a cross-check of every other row
// against ICU's own LCID mapping.

#include "platform/core/LcidTable.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Ryx::kLcidTable;

std::map<std::string, unsigned long> Rows() {
  std::map<std::string, unsigned long> rows;
  for (const Ryx::LcidTableRow& row : kLcidTable) rows[row.identifier] = row.lcid;
  return rows;
}

TEST(LcidTable, HasTwoHundredTwentyEightDistinctKeysInTheirOrder) {
  EXPECT_EQ(Rows().size(), 228u);
  EXPECT_STREQ(kLcidTable[0].identifier, "af_ZA");
  EXPECT_STREQ(kLcidTable[227].identifier, "zu_ZA");
  // Case matters: these are two keys.
  EXPECT_EQ(Rows().count("es_ES-tr"), 1u);
  EXPECT_EQ(Rows().count("es_ES-TR"), 1u);
}

TEST(LcidTable, ThreeLcidsAreSharedByTwoNamesEach) {
  std::map<unsigned long, std::set<std::string>> byLcid;
  for (const Ryx::LcidTableRow& row : kLcidTable) byLcid[row.lcid].insert(row.identifier);
  std::map<unsigned long, std::set<std::string>> shared;
  for (const auto& [lcid, names] : byLcid)
    if (names.size() > 1) shared[lcid] = names;
  const std::map<unsigned long, std::set<std::string>> expected = {
      {1034, {"es_ES-tr", "es_ES-TR"}},
      {9225, {"en_029", "en_VI"}},
      {1164, {"prs_AF", "fa_AF"}},
  };
  EXPECT_EQ(shared, expected);
}

TEST(LcidTable, RowsThatAreNotTheStandardNames) {
  const std::map<std::string, unsigned long> rows = Rows();
  const std::vector<std::pair<std::string, unsigned long>> cases = {
      {"es_ES", 3082},    {"es_ES-tr", 1034}, {"es_ES-TR", 1034}, {"en_029", 9225},
      {"en_VI", 9225},    {"prs_AF", 1164},   {"fa_AF", 1164},    {"so_ET", 1143},
      {"chr_US", 1116},   {"se_FI-in", 9275}, {"se_FI-lu", 8251}, {"se_NO-lu", 4155},
      {"se_NO-so", 6203}, {"se_SE-lu", 5179}, {"se_SE-so", 7227},
  };
  for (const auto& [name, lcid] : cases) {
    ASSERT_EQ(rows.count(name), 1u) << name;
    EXPECT_EQ(rows.at(name), lcid) << name;
  }
}

TEST(LcidTable, RowsWithAScript) {
  const std::map<std::string, unsigned long> rows = Rows();
  const std::vector<std::pair<std::string, unsigned long>> cases = {
      {"az-Cyrl_AZ", 2092}, {"az-Latn_AZ", 1068},  {"bs-Cyrl_BA", 8218}, {"bs-Latn_BA", 5146},
      {"ha-Latn_NG", 1128}, {"iu-Cans_CA", 1117},  {"iu-Latn_CA", 2141}, {"mn-Mong_CN", 2128},
      {"sr-Cyrl_BA", 7194}, {"sr-Cyrl_CS", 3098},  {"sr-Cyrl_ME", 12314}, {"sr-Cyrl_RS", 10266},
      {"sr-Latn_BA", 6170}, {"sr-Latn_CS", 2074},  {"sr-Latn_ME", 11290}, {"sr-Latn_RS", 9242},
      {"tg-Cyrl_TJ", 1064}, {"tzm-Latn_DZ", 2143}, {"uz-Cyrl_UZ", 2115}, {"uz-Latn_UZ", 1091},
  };
  for (const auto& [name, lcid] : cases) {
    ASSERT_EQ(rows.count(name), 1u) << name;
    EXPECT_EQ(rows.at(name), lcid) << name;
  }
}

TEST(LcidTable, EveryLcidPassesTheReverseLookupsAcceptanceRule) {
  for (const Ryx::LcidTableRow& row : kLcidTable) {
    EXPECT_GE(row.lcid, 1024u) << row.identifier;
    EXPECT_NE(row.lcid & 0x3FF, 0u) << row.identifier;
  }
}

// Where ICU knows a row's name, it gives the same LCID, except for the rows
// that name a sort or a Sami language by a variant, and Somali in Ethiopia.
TEST(LcidTable, AgreesWithIcuWhereIcuKnowsTheName) {
  const std::map<std::string, unsigned long> knownDifferences = {
      {"es_ES-tr", 3082}, {"es_ES-TR", 3082},  // ICU: the modern sort
      {"se_FI-in", 3131}, {"se_FI-lu", 3131},  // ICU: Northern Sami of the country
      {"se_NO-lu", 1083}, {"se_NO-so", 1083},
      {"se_SE-lu", 2107}, {"se_SE-so", 2107},
      {"so_ET", 119},                          // ICU: the bare language
  };
  int compared = 0;
  for (const Ryx::LcidTableRow& row : kLcidTable) {
    char name[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_getName(row.identifier, name, sizeof name, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << row.identifier;
    const uint32_t icu = uloc_getLCID(name);
    if (icu == 0) continue;  // ICU has no LCID for it (prs_AF)
    ++compared;
    const auto difference = knownDifferences.find(row.identifier);
    if (difference != knownDifferences.end())
      EXPECT_EQ(icu, difference->second) << row.identifier;
    else
      EXPECT_EQ(icu, row.lcid) << row.identifier;
  }
  EXPECT_GE(compared, 200);  // the check really ran
}

}  // namespace
