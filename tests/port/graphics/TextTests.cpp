// Fonts, attributed strings and text layout with real pango and the project's
// fonts. Sizes are compared with tolerances: DejaVu Sans at 16 points has a
// line of about 18.6 (ascent 0.928 + descent 0.236 of the size); its "a" is
// 0.613 and its "b" 0.635 of the size wide, the space 0.318.

#include <gtest/gtest.h>

#include "port/graphics/Context.h"
#include "port/graphics/TextLayout.h"
#include "tests/support/ProjectFonts.h"

namespace {

using namespace cg;

constexpr float kLine16 = 16 * 1.164f;
// About 9.8, so "aaaa" is about 39.2 wide.
constexpr float kA16 = 16 * 0.613f;

class Text : public ::testing::Test {
 protected:
  // Must run before a test asks for a font, since the expected sizes hold for the project's fonts
  // only.
  void SetUp() override { test::UseProjectFonts(); }

  static AttributedString Sans16(const Ryx::String& text, ParagraphStyle style = {}) {
    TextAttributes attributes;
    attributes.font = Font::systemFontOfSize(16);
    attributes.paragraphStyle = style;
    return AttributedString(text, attributes);
  }
};

TEST_F(Text, OnlyTheProjectFontsAreOffered) {
  const std::vector<std::string> expected{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
  EXPECT_EQ(FontSetup::FamilyNames(), expected);
}

TEST_F(Text, FontsByFamilyIgnoringCaseOrNone) {
  const Font exact = Font::fontWithName("DejaVu Serif", 16);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact.familyName(), "DejaVu Serif");
  EXPECT_EQ(exact.pointSize(), 16);
  EXPECT_EQ(Font::fontWithName("dejavu SERIF", 10).familyName(), "DejaVu Serif");
  EXPECT_FALSE(Font::fontWithName("Nonesuch Grotesk", 16));
  EXPECT_FALSE(Font::fontWithName("", 16));

  // Size 0 asks for the default size, which is 13, not for an empty font.
  const Font system = Font::systemFontOfSize(0);
  EXPECT_EQ(system.familyName(), "DejaVu Sans");
  EXPECT_EQ(system.pointSize(), 13);
  EXPECT_EQ(system.weight(), 5);
  EXPECT_NEAR(Font::systemFontOfSize(16).defaultLineHeight(), kLine16, 1.0);
  EXPECT_FALSE(Font().isItalic());
  EXPECT_EQ(Font().pointSize(), 0);
}

TEST_F(Text, WeightsStepAmongTheFacesThatExist) {
  FontManager& manager = FontManager::sharedFontManager();
  const Font regular = Font::systemFontOfSize(12);
  // The core DejaVu Sans has a book (5) and a bold (9) face only.
  EXPECT_EQ(manager.weightsOfFamily("DejaVu Sans"), (std::vector<int>{400, 700}));
  // One step heavier goes to the next face the family has, so 5 jumps straight to 9, and a step
  // lighter comes back to 5.
  const Font bold = manager.convertWeight(true, regular);
  EXPECT_EQ(bold.weight(), 9);
  EXPECT_EQ(manager.convertWeight(true, bold), bold);  // nothing heavier: unchanged
  EXPECT_EQ(manager.convertWeight(false, bold).weight(), 5);
  EXPECT_EQ(manager.convertWeight(false, regular), regular);
  EXPECT_EQ(bold.pointSize(), 12);

  const Font italic = manager.convertFontToHaveTrait(bold, ItalicFontMask);
  EXPECT_TRUE(italic.isItalic());
  EXPECT_EQ(italic.weight(), 9);
  EXPECT_EQ(manager.traitsOfFont(italic), ItalicFontMask | BoldFontMask);

  // The two scales do not run in step: 500 is 6 but 600 is 8, and 900 is 12. Each pair is checked
  // both ways, so a change to one conversion needs the matching change in the other.
  struct Case {
    int pango, scale;
  } cases[] = {{100, 2}, {200, 3}, {300, 4}, {400, 5}, {500, 6}, {600, 8}, {700, 9}, {800, 10}, {900, 12}};
  for (const Case& c : cases) {
    EXPECT_EQ(Font::WeightFromPango(c.pango), c.scale) << c.pango;
    EXPECT_EQ(Font::PangoFromWeight(c.scale), c.pango) << c.scale;
  }
}

TEST_F(Text, AttributesSplitAndJoinRuns) {
  TextAttributes red;
  red.foregroundColor = Color::RGBA(1, 0, 0);
  TextAttributes underline;
  underline.underlineStyle = UnderlineStyleSingle;
  AttributedString s("Hello world", red);
  // "Hello world" has 11 units, so {6, 100} ends up as {6, 5} and the text splits into "Hello "
  // and "world".
  s.addAttributes(underline, {6, 100});  // cut to the text
  ASSERT_EQ(s.runs().size(), 2u);
  Range effective;
  const TextAttributes at = s.attributesAtIndex(7, &effective);
  EXPECT_EQ(effective, (Range{6, 5}));
  EXPECT_EQ(at.foregroundColor, red.foregroundColor);  // kept
  EXPECT_EQ(at.underlineStyle, UnderlineStyleSingle);
  // Setting replaces what was there where adding merges: the underline goes, both runs become
  // equal, and equal neighbours join into one.
  s.setAttributes(red, {0, 11});
  EXPECT_EQ(s.runs().size(), 1u);

  AttributedString joined("ab", red);
  joined.appendAttributedString(AttributedString("cd", red));
  EXPECT_EQ(joined.runs().size(), 1u);
  EXPECT_EQ(joined.string(), Ryx::String("abcd"));
  // Units 4 to 6 are "o w"; the runs of the part are counted from its own start, so the first is
  // {0, 3} and not {4, 3}.
  const AttributedString part = s.attributedSubstringFromRange({4, 3});
  EXPECT_EQ(part.string(), Ryx::String("o w"));
  EXPECT_EQ(part.runs().front().range, (Range{0, 3}));
  // An index past the end is not an error: the effective range reports kNotFound as its location.
  s.attributesAtIndex(99, &effective);
  EXPECT_EQ(effective.location, kNotFound);
}

TEST_F(Text, WrappedTextCountsItsLines) {
  TextLayout layout;
  layout.setAttributedString(Sans16("aaaa bbbb cccc"));
  // "aaaa" and "bbbb" with a space between need about 39.2 + 5.1 + 40.6 = 85, so two words never
  // share a line of 60.
  layout.setContainerSize({60, kLargeContainerSide});  // one word a line
  EXPECT_EQ(layout.numberOfLines(), 3);
  EXPECT_NEAR(layout.firstLineHeight(), kLine16, 1.0);
  const Rect used = layout.usedRect();
  EXPECT_NEAR(used.size.height, 3 * kLine16, 2.0);
  EXPECT_NEAR(used.size.width, 4 * 16 * 0.635f, 2.0);  // the widest word, "bbbb"
  // A line fragment spans the whole container, while usedRect covers just the text.
  EXPECT_EQ(layout.lineFragmentRect(1).size.width, 60);
  EXPECT_NEAR(layout.lineFragmentRect(1).origin.y, kLine16, 1.0);

  layout.setContainerSize({1000, kLargeContainerSide});
  EXPECT_EQ(layout.numberOfLines(), 1);
  // Room for about 39.2, where three lines need about 55.9, so the third line is left out. The
  // range of 10 counts the spaces that end both lines: "aaaa " and "bbbb ".
  layout.setContainerSize({60, 2 * kLine16 + 2});  // whole lines only
  EXPECT_EQ(layout.numberOfLines(), 2);
  EXPECT_EQ(layout.characterRange(), (Range{0, 10}));

  TextLayout empty;
  EXPECT_EQ(empty.numberOfLines(), 0);
  EXPECT_EQ(empty.usedRect(), Rect{});
  EXPECT_EQ(empty.characterIndexForPoint({5, 5}), 0);
}

TEST_F(Text, CharacterIndexAtAPoint) {
  TextLayout layout;
  layout.setAttributedString(Sans16("aaaa bbbb cccc"));
  layout.setContainerSize({60, kLargeContainerSide});
  EXPECT_EQ(layout.characterIndexForPoint({kA16 * 0.5f, kLine16 * 0.5f}), 0);
  // Two and a half widths in is the middle of the third "a", index 2.
  EXPECT_EQ(layout.characterIndexForPoint({kA16 * 2.5f, kLine16 * 0.5f}), 2);
  // The space at the break still counts, so the second line starts at 5 and the third at 10.
  EXPECT_EQ(layout.characterIndexForPoint({1, kLine16 * 1.5f}), 5);   // first "b"
  EXPECT_EQ(layout.characterIndexForPoint({1, kLine16 * 2.5f}), 10);  // first "c"
  // Either the last "a" (3) or the space after it (4) is accepted, but not a character of the next
  // line.
  const int pastTheEnd = layout.characterIndexForPoint({500, kLine16 * 0.5f});
  EXPECT_GE(pastTheEnd, 3);  // the last character of the first line
  EXPECT_LE(pastTheEnd, 4);
  EXPECT_EQ(layout.characterIndexForPoint({1, 500}), 10);  // below: the last line
}

TEST_F(Text, IndexesCountUtf16Units) {
  // "é" is two bytes of UTF-8 and "😀" two units of UTF-16.
  TextLayout layout;
  layout.setAttributedString(Sans16(Ryx::String::FromUtf8("\xC3\xA9\xC3\xA9 \xF0\x9F\x98\x80 bb")));
  layout.setContainerSize({25, kLargeContainerSide});  // one word a line
  ASSERT_EQ(layout.numberOfLines(), 3);
  // Two for "éé", one for the space, two for the emoji and one for the second space make 6;
  // counting UTF-8 bytes would give 10.
  EXPECT_EQ(layout.characterIndexForPoint({1, kLine16 * 2.5f}), 6);  // first "b" after "éé 😀 "
  // Covers both halves of the surrogate pair, which must come back as a single rectangle on the
  // second line.
  const std::vector<Rect> rects = layout.rectsForCharacterRange({3, 2});  // the emoji
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0].origin.y, kLine16, 1.5);
}

TEST_F(Text, RangeAcrossALineBreakGivesOneRectanglePerLine) {
  TextLayout layout;
  layout.setAttributedString(Sans16("aaaa bbbb cccc"));
  layout.setContainerSize({60, kLargeContainerSide});
  // Units 2 to 6: "aa", the space at the break and "bb". The first rectangle starts after two
  // letters, at about 19.6, and the second at the left edge of the next line.
  const std::vector<Rect> rects = layout.rectsForCharacterRange({2, 5});  // "aa bb"
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_NEAR(rects[0].origin.x, 2 * kA16, 1.0);
  EXPECT_NEAR(rects[0].origin.y, 0, 0.01);
  EXPECT_NEAR(rects[1].origin.x, 0, 0.5);
  EXPECT_NEAR(rects[1].origin.y, kLine16, 1.0);
  EXPECT_NEAR(rects[1].size.width, 2 * 16 * 0.635f, 1.0);
  // A range that starts beyond the 14 units of text gives no rectangles, and neither does an empty
  // one.
  EXPECT_TRUE(layout.rectsForCharacterRange({20, 2}).empty());
  EXPECT_TRUE(layout.rectsForCharacterRange({0, 0}).empty());
}

TEST_F(Text, AlignmentAndDirectionPlaceLinesOurselves) {
  struct Case {
    TextAlignment alignment;
    WritingDirection direction;
    LineBreakMode mode;
    // With the text about 39.2 wide, the right edge gives 100 - 39.2 = 60.8 and the centre 50 -
    // 19.6 = 30.4. Natural follows the writing direction, while Left stays left even from right to
    // left. The clipping rows check that an unwrapped line is placed in the same way.
    float expectedMinX;  // for a 4 x "a" text in a 100 wide container
  } cases[] = {
      {TextAlignment::Natural, WritingDirection::LeftToRight, LineBreakMode::WordWrapping, 0},
      {TextAlignment::Natural, WritingDirection::RightToLeft, LineBreakMode::WordWrapping, 100 - 4 * kA16},
      {TextAlignment::Left, WritingDirection::RightToLeft, LineBreakMode::WordWrapping, 0},
      {TextAlignment::Right, WritingDirection::LeftToRight, LineBreakMode::WordWrapping, 100 - 4 * kA16},
      {TextAlignment::Center, WritingDirection::LeftToRight, LineBreakMode::Clipping, 50 - 2 * kA16},
      {TextAlignment::Right, WritingDirection::LeftToRight, LineBreakMode::Clipping, 100 - 4 * kA16},
  };
  for (const Case& c : cases) {
    ParagraphStyle style;
    style.alignment = c.alignment;
    style.baseWritingDirection = c.direction;
    style.lineBreakMode = c.mode;
    TextLayout layout;
    layout.setAttributedString(Sans16("aaaa", style));
    layout.setContainerSize({100, kLargeContainerSide});
    EXPECT_NEAR(layout.usedRect().origin.x, c.expectedMinX, 1.0)
        << int(c.alignment) << " " << int(c.direction) << " " << int(c.mode);
  }
}

TEST_F(Text, TruncationAndClippingKeepOneLine) {
  for (LineBreakMode mode : {LineBreakMode::TruncatingTail, LineBreakMode::Clipping}) {
    ParagraphStyle style;
    style.lineBreakMode = mode;
    TextLayout layout;
    layout.setAttributedString(Sans16("aaaa bbbb cccc dddd", style));
    layout.setContainerSize({60, kLargeContainerSide});
    EXPECT_EQ(layout.numberOfLines(), 1) << int(mode);
    // Truncating shortens the line to fit the container, with half a unit of tolerance, whereas
    // clipping keeps the full width of the line, so its used rectangle runs past the 60.
    if (mode == LineBreakMode::TruncatingTail) EXPECT_LE(layout.usedRect().size.width, 60.5f);
    else EXPECT_GT(layout.usedRect().size.width, 100);
  }
}

TEST_F(Text, TextDrawsUprightInBothOrientations) {
  // A large "T": its bar is the darkest row, and it must be at the top.
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(40);
  attributes.foregroundColor = Color::RGBA(0, 0, 0);
  const AttributedString t("T", attributes);
  const Size size = t.size();
  EXPECT_NEAR(size.height, 40 * 1.164f, 2.0);
  for (bool flipped : {false, true}) {
    // Leaves 2 units above and below the text, which is drawn at {2, 2}.
    const int h = static_cast<int>(size.height) + 4;
    Context c = Context::CreateBitmap(40, h);
    // Maps y to h - y, so the origin moves to the top and y grows downwards.
    if (flipped) {
      c.translateCTM(0, static_cast<float>(h));
      c.scaleCTM(1, -1);
    }
    t.drawAtPoint(c, {2, 2});
    const Image image = c.makeImage();
    // Finds the row with the largest sum of alpha. On a tie the upper row stays, and a blank image
    // leaves best at 0, which the check below catches.
    int darkest = -1, best = 0;
    for (int y = 0; y < h; ++y) {
      int sum = 0;
      for (int x = 0; x < 40; ++x) sum += image.pixelAt(x, y).alpha;
      if (sum > best) {
        best = sum;
        darkest = y;
      }
    }
    EXPECT_GT(best, 0);
    // The bar sits in the upper third of the glyph's box, whatever the orientation.
    const int boxTop = flipped ? 2 : h - 2 - static_cast<int>(size.height);
    EXPECT_GE(darkest, boxTop) << flipped;
    EXPECT_LT(darkest, boxTop + static_cast<int>(size.height) / 3) << flipped;
  }
}

}  // namespace
