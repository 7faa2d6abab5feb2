// Coloured blocks in the palette's colours, lines across the room their parent
// offers in TextColor, and unregistered markup names becoming blocks.

#include <gtest/gtest.h>

#include <string>

#include "lib/elements/WEXColoredBlock.h"
#include "lib/elements/WEXPanels.h"
#include "lib/util/WEXParserImp.h"
#include "lib/views/ColoredBlockView.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using wex::WEXBaseElement;

// Parses small trees of blocks and lines, lays them out, and checks sizes, colours and fill
// settings; a stage is set up only where pixels are probed. load() hands back an owning reference
// that the test must keep, since find() returns bare pointers into that tree. Layout is a separate
// step, which a test runs before it reads sizes. The place in the palette is shared by all block
// views, so the fixture resets it; otherwise the first colour would depend on the tests run
// earlier.
class Blocks : public ::testing::Test {
 protected:
  Blocks() : parser(ns::make<wex::WEXParserImp>(&host)) { wex::ColoredBlockView::resetColor(); }
  // Gives an empty reference when the root is not a WEXBaseElement.
  ns::Ref<WEXBaseElement> load(const std::string& markup) {
    const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
    return ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(root.get()));
  }
  // The cast is unchecked, so the id must name a WEXBaseElement; callers use the result without a
  // null test.
  WEXBaseElement* find(const ns::Ref<WEXBaseElement>& root, const char* id) {
    return static_cast<WEXBaseElement*>(root->findElementWithId(id));
  }
  // Only for blocks and lines, whose outer content view is a ColoredBlockView; the cast does not
  // check this.
  static ns::Color colorOf(WEXBaseElement* element) {
    return static_cast<wex::ColoredBlockView*>(element->outerContentView())->color();
  }
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
};

TEST_F(Blocks, UnregisteredNamesBecomeBlocksOfAHundredPoints) {
  const auto root = load(R"(<VerticalPanel><Sparkle Id="A" /><ColoredBlock Id="B" MinWidth="150" />
                            <ColoredBlock Id="C" MaxHeight="30" /></VerticalPanel>)");
  ASSERT_TRUE(root);
  root->updateLayoutAll();
  EXPECT_EQ(wex_test::Utf8(find(root, "A")->elementName()), "ColoredBlock");
  EXPECT_EQ(find(root, "A")->elementSize(), MakeSize(100, 100));
  // A minimum above 100 widens the block and leaves its height; below, a maximum under 100 cuts
  // the height and leaves the width.
  EXPECT_EQ(find(root, "B")->elementSize(), MakeSize(150, 100));
  EXPECT_EQ(find(root, "C")->elementSize(), MakeSize(100, 30));
}

TEST_F(Blocks, BlocksShowThePaletteInTurn) {
  std::string markup = "<HorizontalPanel>";
  // Ten blocks of 10 points fill the stage's width of 100 exactly.
  for (int i = 0; i < 10; ++i) markup += "<ColoredBlock Id=\"B" + std::to_string(i) + "\" MaxWidth=\"10\" />";
  const auto root = load(markup + "</HorizontalPanel>");
  root->updateLayoutAll();
  const ns::Color first[] = {ns::Color::redColor(), ns::Color::greenColor(), ns::Color::blueColor()};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(colorOf(find(root, ("B" + std::to_string(i)).c_str())), first[i]);
  EXPECT_EQ(colorOf(find(root, "B9")), ns::Color::redColor());  // the tenth starts again

  wex_test::OffscreenStage stage(100, 100);
  stage.content()->addSubview(root->view());
  stage.snapshot("colored-block-elements");
  // The probe is relative to the block's own view: x = 5 is the middle of its 10 points and y = 50
  // the middle of its 100.
  EXPECT_TRUE(stage.pixelNear(find(root, "B1")->view(), 5, 50, test::kGreen));
}

TEST_F(Blocks, LinesSpanTheRoomTheirParentOffers) {
  // Neither line states a length. H takes the 300 of the outer panel and V the 200 of the inner
  // one, each staying one point thick.
  const auto root = load(R"(<VerticalPanel MinWidth="300"><HorizontalLine Id="H" />
                            <HorizontalPanel MinHeight="200"><VerticalLine Id="V" /></HorizontalPanel>
                            </VerticalPanel>)");
  root->updateLayoutAll();
  EXPECT_EQ(find(root, "H")->elementSize(), MakeSize(300, 1));
  EXPECT_EQ(find(root, "V")->elementSize(), MakeSize(1, 200));
  EXPECT_EQ(colorOf(find(root, "H")), (ns::Color::colorWithRGBA(1.0f / 3, 1.0f / 3, 1.0f / 3)));  // dark grey
}

TEST_F(Blocks, LinesKeepTheirFillSettingsWhateverIsSet) {
  // The markup asks for the reverse of what a horizontal line keeps, so the first two checks show
  // that parsing cannot change it either.
  const auto root = load(R"(<VerticalPanel><HorizontalLine Id="H" FillVertical="true" FillHorizontal="false" />
                            <VerticalLine Id="V" /></VerticalPanel>)");
  WEXBaseElement* h = find(root, "H");
  WEXBaseElement* v = find(root, "V");
  EXPECT_TRUE(h->fillHorizontal());
  EXPECT_FALSE(h->fillVertical());
  h->setValueForProperty("true", "FillVertical");
  EXPECT_FALSE(h->fillVertical());
  h->setValueForProperty("~Tall", "FillVertical");  // a binding is replaced too
  EXPECT_FALSE(h->fillVertical());
  // The vertical line is the mirror case: it fills downwards and never across.
  v->setValueForProperty("true", "FillHorizontal");
  v->setValueForProperty("false", "FillVertical");
  EXPECT_FALSE(v->fillHorizontal());
  EXPECT_TRUE(v->fillVertical());
  // Other properties go through unchanged.
  h->setValueForProperty("7", "MinHeight");
  EXPECT_EQ(h->intValueForProperty("MinHeight"), 7);
}

TEST_F(Blocks, ANewTextColorRecoloursTheLineWithoutALayoutPass) {
  test::UseProjectFonts();
  const auto root = load(R"(<VerticalPanel MinWidth="50"><HorizontalLine Id="H" TextColor="#ff0000"
                            PaddingTop="5" PaddingBottom="5" /></VerticalPanel>)");
  root->updateLayoutAll();
  WEXBaseElement* line = find(root, "H");
  EXPECT_EQ(colorOf(line), ns::Color::redColor());
  wex_test::OffscreenStage stage(60, 20);
  stage.content()->addSubview(root->view());
  stage.snapshot("line-red");
  EXPECT_TRUE(stage.pixelNear(line->view(), 25, 0, test::kRed));  // one point high, the palette unused

  // Drops whatever loading and layout recorded, so that the counts below start from zero.
  host.clearCalls();
  line->setValueForProperty("#0000ff", "TextColor");
  EXPECT_EQ(host.count("scheduleUpdate"), 0);
  // Read before any further layout pass: the setter itself has passed the colour on to the view.
  EXPECT_EQ(colorOf(line), ns::Color::blueColor());
  stage.snapshot("line-blue");
  EXPECT_TRUE(stage.pixelNear(line->view(), 25, 0, test::kBlue));
  line->setValueForProperty("3", "MinHeight");  // anything else asks for a pass
  // The colour change added nothing, so the single request comes from MinHeight.
  EXPECT_EQ(host.count("scheduleUpdate"), 1);
}

}  // namespace
