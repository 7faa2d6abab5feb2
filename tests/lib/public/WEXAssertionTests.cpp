/*
 * Checks that a failed assertion goes to the innermost recording handler and that leaving a
 * handler's scope puts the previous one back. What inner records must not reach outer, which ends
 * with 2 reports because a condition that holds adds none. The final call reads the handler left
 * after both scopes: none.
 */
#include <gtest/gtest.h>

#include "lib/public/WEXAssertion.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

TEST(WEXAssertionHandler, IgnoredByDefaultRecordedWhileInstalledRestoredAfter) {
  wex::reportAssertion("lib/x", 1, "nobody hears this");
  {
    wex_test::RecordingAssertionHandler outer;
    {
      wex_test::RecordingAssertionHandler inner;
      WEX_REPORT("lib/util/Inner", "one");
      EXPECT_EQ(inner.sourcedMessages(), std::vector<std::string>{"lib/util/Inner: one"});
    }
    WEX_ASSERT(1 + 1 == 2, "lib/util/Outer", "holds");
    WEX_ASSERT(1 + 1 == 3, "lib/util/Outer", "fails");
    wex::reportAssertionInFunction("void f()", "lib/public/F", 7, "in a function");
    ASSERT_EQ(outer.reports().size(), 2u);
    EXPECT_EQ(outer.sourcedMessages()[0], "lib/util/Outer: fails");
    EXPECT_EQ(wex_test::Utf8(outer.reports()[1].function), "void f()");
    EXPECT_EQ(outer.reports()[1].line, 7);
  }
  EXPECT_EQ(ns::AssertionHandler::setCurrentHandler(nullptr), nullptr);
}

}  // namespace
