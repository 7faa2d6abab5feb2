/*
 * Checks the layered lookup of property defaults and the small object cache that goes with them. A
 * lookup tries a set's own values first and then its bases, starting with the one added last. The
 * global set rests on a single base of type defaults, which supplies a zero value for properties
 * the global set leaves out. Sets made by hand have no such base and answer nil for what they
 * lack.
 */
#include <gtest/gtest.h>

#include <climits>

#include "lib/util/WEXAnimationScript.h"
#include "lib/util/WEXDefaults.h"
#include "lib/util/WEXPropertyParser.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using cg::Color;
using wex::Value;
using wex::WEXDefaults;
using wex::WEXPropertyParser;

TEST(WEXDefaults, TheGlobalDefaults) {
  const std::vector<std::pair<const char*, Value>> expected = {
      {"AllowUnicodeCharacters", Value::boolean(true)},
      {"AnimationFrames", Value::integer(1)},
      {"BackgroundColor", ns::Color::clearColor()},
      {"BorderColor", ns::Color::clearColor()},
      {"CanClose", Value::boolean(true)},
      {"CanMaximize", Value::boolean(true)},
      {"CanMinimize", Value::boolean(true)},
      {"CanResize", Value::boolean(false)},
      {"DefaultColumnHorizontalAlignment", Value::integer(0)},
      {"DefaultColumnMaxWidth", Value::integer(1000000)},
      {"DefaultRowMaxHeight", Value::integer(1000000)},
      {"DefaultRowVerticalAlignment", Value::integer(0)},
      {"DisabledTextColor", ns::Color::disabledControlTextColor()},
      {"FontSize", Value::integer(13)},
      {"FontWeight", "Normal"},
      {"HighlightedBackgroundColor", ns::Color::selectedControlColor()},
      {"HighlightedTextColor", ns::Color::whiteColor()},
      {"HorizontalAlignment", Value::integer(0)},
      {"HorizontalStretchMode", Value::integer(0)},
      {"IconTextPadding", Value::integer(4)},
      {"LayoutDirection", Value::integer(0)},
      {"MaxHeight", Value::integer(1000000)},
      {"MaxItemsVisible", Value::integer(1000000)},
      {"MaxWidth", Value::integer(1000000)},
      {"MinItemsVisible", Value::integer(1)},
      {"Opacity", Value::integer(255)},
      {"SelectedIndex", Value::integer(-1)},
      {"TextColor", ns::Color::textColor()},
      {"TintColor", ns::Color::clearColor()},
      {"VerticalAlignment", Value::integer(0)},
      {"VerticalStretchMode", Value::integer(0)},
      {"Visible", Value::boolean(true)},
      {"WordWrap", Value::boolean(true)},
  };
  WEXDefaults& global = WEXDefaults::globalDefaults();
  EXPECT_EQ(expected.size(), 33u);
  // The loop below visits only the names in the list, so this count is what catches a global
  // default missing from it.
  EXPECT_EQ(global.properties().size(), 33u);
  EXPECT_EQ(wex_test::Utf8(global.name()), "global");
  for (const auto& [name, value] : expected) {
    const Value stored = global.objectForKey(name);
    EXPECT_EQ(stored, value) << name;
    // Checked separately, so the test does not depend on whether Value equality tells an integer
    // from a boolean or a float.
    EXPECT_EQ(stored.type(), value.type()) << name;
  }
  // Stops the test if there is no base, since the next line indexes the first one.
  ASSERT_EQ(global.baseDefaults().size(), 1u);
  EXPECT_EQ(wex_test::Utf8(global.baseDefaults()[0]->name()), "type");
}

TEST(WEXDefaults, TypeDefaultsAnswerTheZeroOfEachType) {
  wex_test::RecordingAssertionHandler handler;
  WEXDefaults& global = WEXDefaults::globalDefaults();
  // Asks the type defaults directly, past the global value of 13. The answer is a Float, although
  // the global default is stored as an Integer.
  const Value fontSize = ns::make<wex::WEXTypeDefaults>()->objectForKey("FontSize");
  EXPECT_EQ(fontSize.type(), Value::Type::Float);
  EXPECT_EQ(fontSize.doubleValue(), 0.0);
  const Value opacity = ns::make<wex::WEXTypeDefaults>()->objectForKey("Opacity");
  EXPECT_EQ(opacity.type(), Value::Type::Integer);
  EXPECT_EQ(opacity.intValue(), 0);
  // Through the global defaults, for names without a global value.
  EXPECT_EQ(global.objectForKey("Checked").type(), Value::Type::Integer);
  EXPECT_EQ(global.objectForKey("Checked").intValue(), 0);
  EXPECT_EQ(global.objectForKey("Color"), ns::Color::blackColor());
  EXPECT_EQ(global.objectForKey("OverrideCursor"), ns::Cursor::arrowCursor());
  ASSERT_TRUE(global.objectForKey("AnimationScript").isAnimationScript());
  EXPECT_EQ(global.objectForKey("AnimationScript").animationScript()->numberOfSteps(), 0);
  EXPECT_EQ(global.objectForKey("AllowedCharacters"), wex::CharacterSet::all());
  EXPECT_EQ(global.objectForKey("Title"), Ryx::String());
  EXPECT_EQ(global.objectForKey("NotAProperty"), Ryx::String());
  // Up to here nothing was reported, so even a name that is no property quietly answers an empty
  // string.
  EXPECT_TRUE(handler.reports().empty());
  // An enumerated property without a global default is a fault of the tables.
  EXPECT_EQ(ns::make<wex::WEXTypeDefaults>()->objectForKey("LayoutDirection"), Ryx::String());
  EXPECT_EQ(handler.sourcedMessages(), std::vector<std::string>{"lib/util/WEXDefaults: false"});
}

TEST(WEXDefaults, OwnValuesThenBasesFromTheLastAdded) {
  // Despite the order in the function's name, each pair is key first, then value. Values are given
  // as text and come back in the property's own type: "1" for MinWidth is read as the integer 1.
  auto first = WEXDefaults::defaultsWithValuesAndKeys({{"Title", "first"}, {"MinWidth", "1"}});
  auto second = WEXDefaults::defaultsWithValuesAndKeys({{"Title", "second"}});
  auto deeper = WEXDefaults::defaultsWithValuesAndKeys({{"MaxWidth", "9"}});
  second->addBaseDefaults(deeper);
  auto top = WEXDefaults::defaultsWithValuesAndKeys({{"Visible", "false"}});
  top->addBaseDefaults(first);
  // The order of these two calls decides the result: second is added last, so its Title hides the
  // one in first.
  top->addBaseDefaults(second);
  EXPECT_EQ(top->objectForKey("Visible"), Value::boolean(false));
  EXPECT_EQ(top->objectForKey("Title"), "second");
  EXPECT_EQ(top->objectForKey("MinWidth"), Value::integer(1));
  // Found two levels down: top has no MaxWidth, second has none either, and its base deeper
  // supplies 9.
  EXPECT_EQ(top->objectForKey("MaxWidth"), Value::integer(9));
  // These sets are not linked to the global defaults, where Opacity is 255.
  EXPECT_TRUE(top->objectForKey("Opacity").isNil());
  EXPECT_TRUE(WEXDefaults::defaults()->objectForKey("Title").isNil());

  top->setName("top");
  first->setName("first");
  second->setName("second");
  deeper->setName("deeper");
  // Each base is printed in full inside braces after its owner's properties. A set without bases
  // leaves an empty line between its braces.
  EXPECT_EQ(wex_test::Utf8(second->description()),
            "Name: second\nProperties: { Title = second; }\n{\nName: deeper\nProperties: { MaxWidth = 9; }\n{\n\n}\n}");
}

TEST(WEXObjectCache, KeepsObjectsOnlyWhileSwitchedOn) {
  auto cache = wex::WEXObjectCache::objectCache();
  auto object = wex::WEXAnimationScript::animationScriptWithScript("1");
  EXPECT_FALSE(cache->enabled());
  // While the cache is off, storing does nothing, and the object is not kept back for later.
  cache->setObjectForKey(object, "k");
  EXPECT_FALSE(cache->objectForKey("k"));
  cache->setEnabled(true);
  cache->setObjectForKey(object, "k");
  // Compares pointers, because the cache must hand back the very object it was given.
  EXPECT_EQ(cache->objectForKey("k").get(), object.get());
  cache->setEnabled(false);
  cache->setEnabled(true);
  EXPECT_FALSE(cache->objectForKey("k"));  // switching off emptied it
}

}  // namespace
