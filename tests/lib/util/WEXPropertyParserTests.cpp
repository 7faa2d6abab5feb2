/*
 * Pins down the property parser's static tables and the way it turns text into typed values. The
 * table tests check entries and sizes, so that a missing entry and an extra one both fail. The
 * conversion test runs rows of property, text, stored value and expected message, each under its
 * own recording handler. Two sorts of parser appear: the global one, which has no resources, and
 * one built over a tiny resource set, which can also resolve a colour by its Id. The last test
 * goes the other way, from a colour to hex text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lib/util/WEXAnimationScript.h"
#include "lib/util/WEXPropertyParser.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using cg::Color;
using ns::Cursor;
using wex::Value;
using wex::WEXPropertyParser;
using wex_test::Utf8;

// Splits at a comma followed by one blank. For "Cursor, OverrideCursor" the separator is at 6, the
// next part starts at 8 and runs to 22, and start becomes 24, which ends the loop. An empty string
// gives no parts.
std::vector<std::string> split(const std::string& names) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < names.size()) {
    size_t end = names.find(", ", start);
    // The last name has no separator after it. Without this line, adding 2 to npos would wrap
    // start round to 1 and the loop would never end.
    if (end == std::string::npos) end = names.size();
    parts.push_back(names.substr(start, end - start));
    start = end + 2;
  }
  return parts;
}

struct TypeList {
  int type;
  // Written by hand next to the names, so that a name lost or two names run together in the long
  // literal are noticed.
  size_t count;
  const char* names;
};

// Rows are grouped by the number typeOfProperty returns: 0 strings, 1 enumerations, 2 integers, 3
// booleans, 4 font sizes, 5 colours, 6 cursors, 7 animation scripts, 8 character sets. The counts
// add up to 192. Adjacent literals are joined as they stand, so a line that is continued must end
// with a comma and a blank inside its quotes. A new property needs its name here, its row's count
// raised and both totals below changed.
const TypeList kTypeLists[] = {
    {0, 56,
     "AcceleratorTableId, AltTabIconId, AnimationMode, BackgroundGradient, BackgroundImageId, Base, "
     "Base64Data, BaseText, BaseTextHash, BulletFontName, BulletFontWeight, BulletFormat, "
     "BulletHorizontalAlignment, BulletImageId, CheckMarkImageId, Comment, Context, EscapeKeyAction, "
     "FadeMode, FontName, FontWeight, IconImageId, Id, ImageId, InitialPositionRegKey, KnownButton, "
     "LastModifiedUtc, MenuId, Name, PositionInContext, ProgressImageId, QuenDialogCobrandIconId, "
     "QuenDialogCobrandLinkId, QuenDialogCobrandTarget, QuenDialogIconId, QuenDialogTitle, "
     "RadioGroupId, RadioMarkImageId, RcFileId, ResizeGripperImageId, ResourceId, RtfFile, ScrollBars, "
     "StringValue, Substitutions, TabButtonImageId, Target, Template, Text, TextClipping, Title, "
     "TitleBarIconId, TitleBarStyle, ToolTipText, Url, UserAgent"},
    {1, 7,
     "DefaultColumnHorizontalAlignment, DefaultRowVerticalAlignment, HorizontalAlignment, "
     "HorizontalStretchMode, LayoutDirection, VerticalAlignment, VerticalStretchMode"},
    {2, 57,
     "AnimationFrames, BulletTextPadding, CaretPosition, CheckMarkTextPadding, Columns, "
     "DefaultColumnMaxWidth, DefaultColumnMinWidth, DefaultColumnPaddingLeft, "
     "DefaultColumnPaddingRight, DefaultRowMaxHeight, DefaultRowMinHeight, DefaultRowPaddingBottom, "
     "DefaultRowPaddingTop, DisabledOpacity, FocusRectInset, IconTextPadding, InnerPaddingBottom, "
     "InnerPaddingLeft, InnerPaddingRight, InnerPaddingTop, Lcid, Lines, MaxCharacters, MaxHeight, "
     "MaxItemsVisible, MaxLines, MaxScrollPosition, MaxWidth, MillisecondsBeforeFade, "
     "MillisecondsBeforeHide, MillisecondsBeforeRepeat, MillisecondsBeforeShow, MillisecondsPerFrame, "
     "MinHeight, MinItemsVisible, MinLines, MinWidth, NumberValue, Opacity, PaddingBetweenChildren, "
     "PaddingBottom, PaddingLeft, PaddingRight, PaddingTop, PreferredHeight, PreferredWidth, Progress, "
     "ProgressRange, PushedTextOffset, QuenDialogContentMaxWidth, QuenDialogContentMinWidth, "
     "RadioMarkTextPadding, Rows, ScrollLineSize, ScrollPageSize, ScrollPosition, SelectedIndex"},
    {3, 43,
     "AllowLineBreaks, AllowTabs, AllowUnicodeCharacters, AlwaysOnTop, AnimationPaused, BulletItalic, "
     "BulletUnderline, CanClose, CanMaximize, CanMinimize, CanResize, CanSelectContent, Checked, "
     "Collapsed, DefaultColumnFillHorizontal, DefaultRowFillVertical, Disabled, FillHorizontal, "
     "FillVertical, FlipHorizontal, FlipVertical, HasIconStates, HasInitialFocus, HasResizeGripper, "
     "HasScrollBars, HasShield, HasSystemMenu, HideBackground, HideContentsFromOutsideSearchers, "
     "HideFocusRect, IsDefaultButton, IsTabStop, Italic, LooksLikeButton, MaskCharacters, ReadOnly, "
     "RoundedCorners, Selected, ShowAccelerator, ShowBulletForSingleChild, Underline, Visible, WordWrap"},
    {4, 2, "BulletFontSize, FontSize"},
    {5, 23,
     "BackgroundColor, BackgroundGradientColor, BorderColor, BottomBorderColor, BulletColor, Color, "
     "DefaultColumnLeftBorderColor, DefaultColumnRightBorderColor, DefaultRowBottomBorderColor, "
     "DefaultRowTopBorderColor, DisabledBorderColor, DisabledBulletColor, DisabledTextColor, "
     "HighlightedBackgroundColor, HighlightedBulletColor, HighlightedTextColor, HoverTextColor, "
     "ItemSeparatorColor, LeftBorderColor, RightBorderColor, TextColor, TintColor, TopBorderColor"},
    {6, 2, "Cursor, OverrideCursor"},
    {7, 1, "AnimationScript"},
    {8, 1, "AllowedCharacters"},
};

TEST(WEXPropertyParserTables, EveryNameHasItsTypeAndTheTableHoldsNothingElse) {
  std::set<std::string> expected;
  for (const auto& list : kTypeLists) {
    const auto names = split(list.names);
    EXPECT_EQ(names.size(), list.count) << "type " << list.type;
    for (const auto& name : names) {
      EXPECT_EQ(WEXPropertyParser::typeOfProperty(Ryx::String(name.c_str())), list.type) << name;
      expected.insert(name);
    }
  }
  // A name listed under two types enters the set once, so the total would fall below 192 even if
  // each row's count were right.
  ASSERT_EQ(expected.size(), 192u);
  std::set<std::string> actual;
  for (const auto& [name, type] : WEXPropertyParser::propertyTypeTable()) actual.insert(Utf8(name));
  EXPECT_EQ(WEXPropertyParser::propertyTypeTable().size(), 192u);
  // Comparing whole sets finds a table entry that no row lists, which the loop above cannot see.
  EXPECT_EQ(actual, expected);
  // Names outside the table, and the grids' per-column names, are strings.
  EXPECT_EQ(WEXPropertyParser::typeOfProperty("Column2.MinWidth"), 0);
  // Lookup is by exact case: Visible is a boolean, but the lower-case spelling is unknown and
  // therefore a string.
  EXPECT_EQ(WEXPropertyParser::typeOfProperty("visible"), 0);
}

// An enumerated value is stored as its position in its list, so the order of the names matters as
// much as their spelling. The text is taken to its number and back for each property.
TEST(WEXPropertyParserTables, EnumerationsAndInheritedNames) {
  struct Enumerated {
    const char* property;
    std::vector<std::string> values;
  };
  const std::vector<std::string> horizontal = {"Left", "Center", "Right"};
  const std::vector<std::string> vertical = {"Top", "Center", "Bottom"};
  // The same word can have different numbers: Center is 0 here but 1 in the alignment lists, which
  // is why both conversions need the property's name.
  const std::vector<std::string> stretch = {"Center", "Stretch", "Tile", "NineGrid"};
  const Enumerated enumerated[] = {
      {"HorizontalAlignment", horizontal},  {"DefaultColumnHorizontalAlignment", horizontal},
      {"VerticalAlignment", vertical},      {"DefaultRowVerticalAlignment", vertical},
      {"HorizontalStretchMode", stretch},   {"VerticalStretchMode", stretch},
      {"LayoutDirection", {"LeftToRight", "RightToLeft"}},
  };
  for (const auto& e : enumerated) {
    for (size_t i = 0; i < e.values.size(); ++i) {
      SCOPED_TRACE(std::string(e.property) + " " + e.values[i]);
      const Ryx::String name(e.values[i].c_str());
      EXPECT_EQ(WEXPropertyParser::parseValueForEnumeratedProperty(name, e.property), Value::integer(int(i)));
      EXPECT_EQ(Utf8(WEXPropertyParser::stringValueForEnumeratedProperty(int(i), e.property)), e.values[i]);
    }
    // One past the end and -1 are the nearest numbers outside the list, and both give an empty
    // string.
    EXPECT_TRUE(WEXPropertyParser::stringValueForEnumeratedProperty(int(e.values.size()), e.property).IsEmpty());
    EXPECT_TRUE(WEXPropertyParser::stringValueForEnumeratedProperty(-1, e.property).IsEmpty());
  }
  // Seven properties share four lists, since both horizontal alignments use one, both vertical
  // alignments another and both stretch modes a third.
  EXPECT_EQ(WEXPropertyParser::enumeratedPropertyTable().size(), 7u);
  EXPECT_EQ(WEXPropertyParser::enumerationTable().size(), 4u);
  EXPECT_EQ(Utf8(WEXPropertyParser::stringValueForEnumeratedProperty(1, "HorizontalStretchMode")), "Stretch");

  // Installed only now, so it records just the next three calls. Asking about a property that is
  // not enumerated is reported, while an unknown value for a real enumeration is nil without a
  // message; it is parseValueForProperty that reports such a value and stores 0.
  wex_test::RecordingAssertionHandler handler;
  EXPECT_TRUE(WEXPropertyParser::parseValueForEnumeratedProperty("Left", "Text").isNil());
  EXPECT_TRUE(WEXPropertyParser::stringValueForEnumeratedProperty(0, "FontSize").IsEmpty());
  EXPECT_TRUE(WEXPropertyParser::parseValueForEnumeratedProperty("left", "HorizontalAlignment").isNil());
  EXPECT_EQ(handler.sourcedMessages(),
            (std::vector<std::string>{"lib/util/WEXPropertyParser: Text is not an enum property.",
                                      "lib/util/WEXPropertyParser: FontSize is not an enum property."}));

  const std::set<std::string> inherited = {"DisabledTextColor", "FontName", "FontSize", "FontWeight",
                                           "Italic", "TextColor", "Underline", "LayoutDirection"};
  // Runs over the whole property table, so a property that inherits without being listed fails as
  // well as one that should inherit and does not.
  for (const auto& [name, type] : WEXPropertyParser::propertyTypeTable())
    EXPECT_EQ(WEXPropertyParser::propertyInherits(name), inherited.count(Utf8(name)) == 1) << Utf8(name);
  // Catches an inherited name that is absent from the property table and so is never reached by
  // the loop.
  EXPECT_EQ(WEXPropertyParser::inheritedPropertyTable().size(), 8u);
}

TEST(WEXPropertyParserTables, ColourAndCursorNames) {
  const WEXPropertyParser& parser = WEXPropertyParser::globalParser();
  const Color gray{0.5f, 0.5f, 0.5f, 1.0f};
  // The thirds are computed in float because a decimal written by hand could differ in its last
  // bit and fail an equality test.
  const Color darkGray{1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f};
  const Color lightGray{2.0f / 3, 2.0f / 3, 2.0f / 3, 1.0f};
  const std::vector<std::pair<const char*, Color>> colours = {
      {"black", {0, 0, 0, 1}},         {"blue", {0, 0, 1, 1}},
      {"clear", {0, 0, 0, 0}},         {"transparent", {0, 0, 0, 0}},
      {"cyan", {0, 1, 1, 1}},          {"darkgray", darkGray},
      {"darkgrey", darkGray},          {"gray", gray},
      {"grey", gray},                  {"green", {0, 1, 0, 1}},
      {"lightgray", lightGray},        {"lightgrey", lightGray},
      {"magenta", {1, 0, 1, 1}},       {"orange", {1, 0.5f, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},  {"red", {1, 0, 0, 1}},
      {"white", {1, 1, 1, 1}},         {"yellow", {1, 1, 0, 1}},
      {"disabledcontroltextcolor", ns::Color::disabledControlTextColor()},
      {"knob", ns::Color::knobColor()},
      {"selectedcontrolcolor", ns::Color::selectedControlColor()},
      {"shadow", ns::Color::shadowColor()},
      {"textcolor", ns::Color::textColor()},
      {"sysactivecaption", ns::Color::textColor()},
      {"syswindow", ns::Color::windowBackgroundColor()},
  };
  // Alternative spellings such as gray and grey are separate entries, so the 25 rows above match
  // the table one for one.
  EXPECT_EQ(WEXPropertyParser::colorTable().size(), 25u);
  for (const auto& [name, colour] : colours) {
    EXPECT_EQ(parser.parseColor(name), colour) << name;
    // Names are looked up after lower-casing the text.
    EXPECT_EQ(parser.parseColor(Ryx::String(name).ToUpperAscii()), colour) << name;
  }

  // Eight of the names share the arrow, among them Wait and Help, for which no cursor of their own
  // is expected.
  const std::vector<std::pair<const char*, Cursor>> cursors = {
      {"Arrow", Cursor::arrowCursor()},         {"Default", Cursor::arrowCursor()},        {"SizeAll", Cursor::arrowCursor()},
      {"Wait", Cursor::arrowCursor()},          {"SizeNESW", Cursor::arrowCursor()},       {"No", Cursor::arrowCursor()},
      {"AppStarting", Cursor::arrowCursor()},   {"Help", Cursor::arrowCursor()},           {"Hand", Cursor::pointingHandCursor()},
      {"SizeWE", Cursor::resizeLeftRightCursor()}, {"SizeNS", Cursor::resizeUpDownCursor()}, {"UpArrow", Cursor::resizeUpCursor()},
      {"IBeam", Cursor::IBeamCursor()},         {"Cross", Cursor::crosshairCursor()},
  };
  // The size check matters because an unknown name also falls back to the arrow: if Help were
  // missing from the table, its value would still compare equal below.
  EXPECT_EQ(WEXPropertyParser::cursorTable().size(), 14u);
  for (const auto& [name, cursor] : cursors) EXPECT_EQ(parser.parseValueForProperty(name, "Cursor"), Value(cursor)) << name;
}

// A resource set with one Color entry, "Warning".
class OneColourResources : public wex::WEXResources {
 public:
  // The Id must match exactly, and an empty result tells the parser that there is no such colour.
  std::optional<Color> colorForId(const Ryx::String& id) override {
    if (id == Ryx::String("Warning")) return Color{1, 0, 0, 1};
    return std::nullopt;
  }
};

// Each row gives the value that is stored even when the text is bad. Enumerations, colours and
// cursors report a failure and fall back to 0, black and the arrow; numbers and booleans fall back
// without a message.
TEST(WEXPropertyParser, EveryTypeFromText) {
  const auto parser = WEXPropertyParser::propertyParserWithResources(ns::make<OneColourResources>());
  // Hex 80 is 128, so #FF8000 has components 255, 128 and 0, each divided by 255.
  const Color orange{1.0f, 128.0f / 255, 0.0f, 1.0f};
  struct Case {
    const char* property;
    const char* text;
    Value stored;
    const char* failure;  // the reported message, or null
  };
  // Integers skip leading blanks and stop at the first character that is not part of the number,
  // so " -12px" is -12 and "12.9" is 12. Text without a number gives 0, and values beyond the int
  // range are held at its ends. The lowest int is written as a subtraction because 2147483648 does
  // not fit in an int before the minus sign is applied. Hex colours accept either letter case but
  // need the leading sign and six valid digits. The character set compares equal whatever the
  // order of its characters.
  const Case cases[] = {
      // strings, and names outside the table, are the text itself
      {"Title", "  Hello  ", Value("  Hello  "), nullptr},
      {"SomethingElse", "~x", Value("~x"), nullptr},
      // enumerations: exact case
      {"HorizontalAlignment", "Right", Value::integer(2), nullptr},
      {"HorizontalAlignment", "right", Value::integer(0),
       "Failed to parse right for enumerated property HorizontalAlignment"},
      {"LayoutDirection", "RightToLeft", Value::integer(1), nullptr},
      {"VerticalStretchMode", "NineGrid", Value::integer(3), nullptr},
      // integers
      {"MinWidth", " -12px", Value::integer(-12), nullptr},
      {"MinWidth", "none", Value::integer(0), nullptr},
      {"MaxWidth", "5000000000", Value::integer(2147483647), nullptr},
      {"MaxWidth", "-5000000000", Value::integer(-2147483647 - 1), nullptr},
      {"Opacity", "12.9", Value::integer(12), nullptr},
      // booleans: exactly "true"
      {"Visible", "true", Value::boolean(true), nullptr},
      {"Visible", "TRUE", Value::boolean(false), nullptr},
      {"Visible", "yes", Value::boolean(false), nullptr},
      // sizes: truncated toward zero
      {"FontSize", "12.9", Value::integer(12), nullptr},
      {"FontSize", "-1.5", Value::integer(-1), nullptr},
      {"FontSize", "13.000000", Value::integer(13), nullptr},
      {"FontSize", "big", Value::integer(0), nullptr},
      // colours
      {"TextColor", "#FF8000", Value(orange), nullptr},
      {"TextColor", "#ff8000", Value(orange), nullptr},
      {"TextColor", "Grey", Value(Color{0.5f, 0.5f, 0.5f, 1}), nullptr},
      {"TextColor", "Warning", Value(Color{1, 0, 0, 1}), nullptr},
      {"TextColor", "warning", Value(ns::Color::blackColor()), "Failed to parse warning for property TextColor"},
      {"TextColor", "#FF80", Value(ns::Color::blackColor()), "Failed to parse #FF80 for property TextColor"},
      {"TextColor", "FF8000", Value(ns::Color::blackColor()), "Failed to parse FF8000 for property TextColor"},
      {"TextColor", "#GG8000", Value(ns::Color::blackColor()), "Failed to parse #GG8000 for property TextColor"},
      {"BorderColor", "", Value(ns::Color::blackColor()), "Failed to parse  for property BorderColor"},
      // cursors: exact case
      {"Cursor", "Hand", Value(Cursor::pointingHandCursor()), nullptr},
      {"OverrideCursor", "hand", Value(Cursor::arrowCursor()), "Failed to parse hand for property OverrideCursor"},
      // character sets
      {"AllowedCharacters", "0123456789", Value(wex::CharacterSet::withCharactersInString("9876543210")), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " = " + c.text);
    // A new handler for each row keeps one row's messages out of the next.
    wex_test::RecordingAssertionHandler handler;
    EXPECT_EQ(parser->parseValueForProperty(c.text, c.property), c.stored);
    // Rows without a failure expect an empty list, so an unexpected message fails them even when
    // the value is right.
    const std::vector<std::string> expected =
        c.failure ? std::vector<std::string>{std::string("lib/util/WEXPropertyParser: ") + c.failure}
                  : std::vector<std::string>{};
    EXPECT_EQ(handler.sourcedMessages(), expected);
  }

  // The first part plays frames 0 to 3 for 100 each and the second shows frame 3 again for 500,
  // which makes five steps. Frames and times are parallel lists, so a range repeats its time for
  // each frame it covers.
  const Value script = parser->parseValueForProperty("0-3:100,3:500", "AnimationScript");
  // Checked first because the next lines follow the pointer held by the value.
  ASSERT_TRUE(script.isAnimationScript());
  EXPECT_EQ(script.animationScript()->frames(), (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_EQ(script.animationScript()->msForFrames(), (std::vector<int>{100, 100, 100, 100, 500}));
}

// Separates the hex form from names and Ids: parseRGB handles only the former, while parseColor
// also resolves what the resources know.
TEST(WEXPropertyParser, ColourSyntaxOrder) {
  const auto parser = WEXPropertyParser::propertyParserWithResources(ns::make<OneColourResources>());
  const auto orange = parser->parseRGB("#FF8000");
  // Must hold before the components are read, since an empty result has none.
  ASSERT_TRUE(orange);
  EXPECT_EQ(orange->red, 1.0f);
  EXPECT_EQ(orange->green, 128.0f / 255.0f);
  EXPECT_EQ(orange->blue, 0.0f);
  EXPECT_EQ(orange->alpha, 1.0f);
  EXPECT_FALSE(parser->parseRGB("FF8000"));
  // Seven digits are refused outright; the text is not cut to the first six.
  EXPECT_FALSE(parser->parseRGB("#FF80001"));
  EXPECT_TRUE(parser->parseColor("Warning"));
  // The global parser has no resources and so never resolves an Id.
  EXPECT_FALSE(WEXPropertyParser::globalParser().parseColor("Warning"));
  // Null resources are accepted and behave like the global parser, so the Id is simply not found.
  EXPECT_FALSE(WEXPropertyParser::propertyParserWithResources(nullptr)->parseColor("Warning"));
}

TEST(WEXColor, HexTextCutsEachComponent) {
  // Digits come out in lower case, and the 128 that went in comes back as 80.
  EXPECT_EQ(Utf8(wex::hexText(Color{1.0f, 128.0f / 255, 0.0f, 1.0f})), "#ff8000");
  // A half gives 7f, which is 127, and a quarter gives 3f, which is 63, so the fraction is dropped
  // rather than rounded. Alpha is 0 here and leaves no trace in the text.
  EXPECT_EQ(Utf8(wex::hexText(Color{0.999f, 0.5f, 0.25f, 0.0f})), "#ff7f3f");
  // Components outside 0 to 1 are held at the ends, so 2 becomes ff and -1 becomes 00, and the
  // text keeps two digits for each.
  EXPECT_EQ(Utf8(wex::hexText(Color{2.0f, -1.0f, 0.0f, 1.0f})), "#ff0000");
}

}  // namespace
