/*
 * Checks the table of setup page names in both directions, number to name and name to number,
 * including what lies outside it.
 */
#include "codes/SetupPage.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/TempRoots.h"

namespace {

TEST(SetupPage, NamesAtTheTableEndsAndOutsideIt) {
  EXPECT_EQ(test::Utf8(GetSetupPageName(0)), "PrepareSetupPage");
  EXPECT_EQ(test::Utf8(GetSetupPageName(26)), "ErrorPage");
  EXPECT_EQ(test::Utf8(GetSetupPageName(30)), "EulaPage");
  for (SetupPage outside : {-1, 31, -2, INT_MIN, INT_MAX})
    EXPECT_EQ(test::Utf8(GetSetupPageName(outside)), "(none)") << outside;
}

TEST(SetupPage, IndexByExactName) {
  EXPECT_EQ(GetSetupPageIndex("EulaPage"), 30);
  EXPECT_EQ(GetSetupPageIndex("PrepareSetupPage"), 0);
  EXPECT_EQ(GetSetupPageIndex("SuccessPage"), 24);
  // "(none)" is the answer for a number outside the table, not a page, so it must not be found
  // either.
  for (const char* other : {"eulapage", "EULAPAGE", "EulaPage ", "", "(none)", "Eula"})
    EXPECT_EQ(GetSetupPageIndex(other), -1) << '"' << other << '"';
}

TEST(SetupPage, EveryNameLeadsBackToItsNumber) {
  // This also proves the names distinct: a repeated one would lead back to a single number.
  for (SetupPage page = 0; page < Page::Count; ++page)
    EXPECT_EQ(GetSetupPageIndex(GetSetupPageName(page)), page);
}

}  // namespace
