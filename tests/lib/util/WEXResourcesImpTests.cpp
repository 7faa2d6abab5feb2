/*
 * Loads fixture files into resource sets and checks what lookups by Id return: own values, values
 * taken over from bases, colours, bindings and, for failures, the reports made. The fixture class
 * fills a fresh set from Styles.prc before each of its tests, so no test sees another's
 * replacements. The plain tests build their own set because they need a broken file, the base
 * class or a host. Where reports matter, a RecordingAssertionHandler must be in place before the
 * call that makes them.
 */
#include <gtest/gtest.h>

#include "lib/util/WEXBinding.h"
#include "lib/util/WEXResourcesImp.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using cg::Color;
using wex::Value;
using wex::WEXResourcesImp;

Ryx::String fixture(const char* name) { return Ryx::String::FromUtf8((std::string(WEX_FIXTURES) + "/" + name).c_str()); }

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};

class WEXResourcesImpTest : public ::testing::Test {
 protected:
  void SetUp() override { resources->addResourcesFromURL(fixture("Styles.prc")); }
  // The property comes first and the Id second, while the case rows below list the Id first. Both
  // are C strings, so a swap compiles and shows up only as a nil result.
  Value value(const char* property, const char* id) { return resources->valueForPropertyInResource(property, id); }

  ns::Ref<WEXResourcesImp> resources = ns::make<WEXResourcesImp>(nullptr);
};

TEST_F(WEXResourcesImpTest, EntriesAndBasesLaterBaseWins) {
  struct Case {
    const char* id;
    const char* property;
    // A default Value() is nil, which a lookup gives for an unknown Id as well as for a property
    // the Id lacks.
    Value expected;
  };
  const Case cases[] = {
      {"A", "Color", kRed},
      {"A", "FontSize", Value::integer(10)},
      {"C", "Color", kBlue},             // Base A, B: B's value beats A's
      {"C", "FontSize", Value::integer(10)},  // only A has it
      {"C", "Opacity", Value::integer(7)},
      {"C", "Title", "C's title"},
      {"COwn", "Color", kGreen},         // its own value beats both bases
      {"D", "FontSize", Value::integer(10)},  // the missing base and the empty item are skipped
      {"Qualified", "MinWidth", Value::integer(12)},
      {"Nested", "Visible", Value::boolean(false)},  // entries count wherever they stand
      {"C", "Id", Value()},              // Id and Base are not values
      {"C", "Base", Value()},
      {"Nowhere", "Color", Value()},
      {"A", "Missing", Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "." + c.property);
    EXPECT_EQ(value(c.property, c.id), c.expected);
  }
  EXPECT_EQ(wex_test::Utf8(resources->defaultsForId("C")->name()), "C");
  EXPECT_EQ(resources->defaultsForId("C"), resources->defaultsForId("C"));  // resolved once
  EXPECT_FALSE(resources->defaultsForId("Nowhere"));
  // A has values but is no image, so a known Id alone is not enough here.
  EXPECT_FALSE(resources->imageForId("A"));
}

TEST_F(WEXResourcesImpTest, ColourEntriesAreMatchedWithTheirExactCase) {
  EXPECT_EQ(resources->colorForId("Warning"), kRed);
  EXPECT_FALSE(resources->colorForId("warning"));
  // The channels are 51, 102 and 153 of 255, that is 0.2, 0.4 and 0.6.
  EXPECT_EQ(resources->colorForId("Calm"), (Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}));
  // A resource colour cannot name another one.
  EXPECT_EQ(resources->colorForId("Bad"), ns::Color::blackColor());
  // The set's own property parser resolves colour Ids.
  EXPECT_EQ(resources->propertyParser().parseColor("Warning"), kRed);
}

// Resolving has to stop when a chain of bases returns to an Id already being resolved, or these
// lookups would never end. The values found up to that point still count.
TEST_F(WEXResourcesImpTest, BaseCyclesEndAsMissingBases) {
  EXPECT_EQ(value("MinWidth", "Loop1"), Value::integer(2));
  EXPECT_EQ(value("Opacity", "Loop1"), Value::integer(1));
  EXPECT_EQ(value("MinHeight", "Self"), Value::integer(3));
  EXPECT_EQ(value("Opacity", "Self"), Value());
}

TEST_F(WEXResourcesImpTest, ValuesAreParsedWhenTheEntryIsFirstUsed) {
  // SetUp has already read the file once, before this handler existed, so the messages compared
  // below come from the second reading alone.
  wex_test::RecordingAssertionHandler handler;
  // Reading parses the Color entries only (the one naming another colour fails).
  resources->addResourcesFromURL(fixture("Styles.prc"));
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/util/WEXPropertyParser: Failed to parse Warning for property Color"});
  handler.clear();
  // This first lookup in Broken triggers the parse and its report. The unreadable enumerated value
  // becomes 0, not nil.
  EXPECT_EQ(value("HorizontalAlignment", "Broken"), Value::integer(0));
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{
                "lib/util/WEXPropertyParser: Failed to parse middle for enumerated property HorizontalAlignment"});
}

TEST_F(WEXResourcesImpTest, ALaterFileReplacesAnIdEvenAfterItWasResolved) {
  // This lookup must come before the second file is read: it makes the set resolve Title, so a
  // stale resolved copy would show up below as "first".
  EXPECT_EQ(value("Text", "Title"), "first");
  resources->addResourcesFromURL(fixture("Later.prc"));
  EXPECT_EQ(value("Text", "Title"), "second");
  EXPECT_EQ(resources->colorForId("Warning"), kGreen);
  EXPECT_EQ(value("Color", "A"), kRed);  // the rest stays
}

TEST(WEXResourcesImp, AFileThatFailsKeepsWhatWasReadAndSaysSo) {
  const auto resources = ns::make<WEXResourcesImp>(nullptr);
  wex_test::RecordingAssertionHandler handler;
  resources->addResourcesFromURL(fixture("Broken.prc"));
  EXPECT_EQ(resources->valueForPropertyInResource("Text", "BeforeTheError"), "kept");
  resources->addResourcesFromURL(fixture("NoSuchFile.prc"));
  // One report comes from the broken file and one from the file that does not exist; reading goes
  // on to neither throw nor stop the test.
  ASSERT_EQ(handler.reports().size(), 2u);
  for (const auto& report : handler.reports()) {
    EXPECT_EQ(wex_test::Utf8(report.source), "lib/util/WEXResourcesImp");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(wex_test::Utf8(report.message).rfind("Error parsing resource file: ", 0), 0u);
  }
}

TEST(WEXResources, TheAbstractSetOnlyReports) {
  wex_test::RecordingAssertionHandler handler;
  const auto bare = ns::make<wex::WEXResources>();
  bare->addResourcesFromURL(fixture("Styles.prc"));
  EXPECT_TRUE(bare->valueForPropertyInResource("Color", "A").isNil());
  EXPECT_FALSE(bare->colorForId("Warning"));
  EXPECT_FALSE(bare->imageForId("A"));
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>(4, "lib/public/WEXResources: This is an abstract base class"));
}

TEST(WEXResourcesImp, StyleBindingsResolveThroughTheHost) {
  // The set receives a plain pointer to the host. Declared first, the host is destroyed last and
  // outlives the set and its bindings.
  wex_test::TestHost host;
  host.bindings["Name"] = "World";
  const auto resources = ns::make<WEXResourcesImp>(&host);
  resources->addResourcesFromURL(fixture("Styles.prc"));
  const Value title = resources->valueForPropertyInResource("Title", "Bound");
  ASSERT_TRUE(title.isBinding());
  EXPECT_EQ(title.binding()->delegate(), &host);
  // The lookup hands out the binding itself; the text is put together only on evaluation, with
  // Name giving "World".
  EXPECT_EQ(title.binding()->evaluate(), Ryx::String("Hello World"));
  EXPECT_EQ(resources->valueForPropertyInResource("Visible", "Bound").binding()->evaluate(), Ryx::String("undefined"));
}

}  // namespace
