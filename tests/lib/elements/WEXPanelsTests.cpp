// The stack panels: the children block with the padding between children,
// the room each child is offered, filling children sharing extra room (also
// less than none), collapsed children, alignment of the block and of each
// child, right-to-left placing, the bulleted list's bullets and their room,
// the include element, and the child limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXPanels.h"
#include "lib/util/WEXParserImp.h"
#include "lib/util/WEXTreeDump.h"
#include "lib/views/WEXBulletedListView.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using ns::Rect;
using ns::Size;
using wex::WEXBaseElement;
using wex::WEXPanel;
using Props = std::initializer_list<std::pair<const char*, const char*>>;

// A fixed-size leaf: its minimum is its size.
class Box : public WEXBaseElement {
 public:
  Ryx::String elementName() const override { return "Box"; }
  // Holds each maximum passed in by a measuring pass, oldest first. A box may be measured more
  // than once, so the tests read back(), the latest offer.
  std::vector<Size> offered;
  // The zero result means the content asks for no room, so a box gets its size from the MinWidth
  // and MinHeight that box() sets. The offer is recorded first so that tests can see how a panel
  // divided its room.
  Size desiredContentSizeWithMax(Size max) override {
    offered.push_back(max);
    return Size{};
  }
};

// Sets the properties in the order given and applies none of the kind's defaults; use panel()
// where those matter. Note that setValueForProperty takes the value before the name, the reverse
// of the pairs in Props.
template <class Kind>
ns::Ref<Kind> make(Props properties = {}) {
  ns::Ref<Kind> element = ns::make<Kind>();
  for (const auto& [name, value] : properties) element->setValueForProperty(value, name);
  return element;
}

ns::Ref<Box> box(float width, float height, Props properties = {}) {
  ns::Ref<Box> element = make<Box>(properties);
  element->setValueForProperty(Ryx::String::FromInt(static_cast<int>(width)), "MinWidth");
  element->setValueForProperty(Ryx::String::FromInt(static_cast<int>(height)), "MinHeight");
  return element;
}

// Made as the parser makes it, with its kind's defaults.
template <class Kind>
ns::Ref<Kind> panel(std::vector<ns::Ref<Box>> children, Props properties = {}) {
  // The defaults go in before the caller's properties, and the children come last, so the panel is
  // fully configured when it receives them. A refused child is reported by EXPECT_EQ and the rest
  // are still added, so a panel with a child limit should be given no more boxes than it takes.
  ns::Ref<Kind> element = make<Kind>();
  element->setPropertyDefaults(element->elementDefaults());
  for (const auto& [name, value] : properties) element->setValueForProperty(value, name);
  for (const auto& child : children) EXPECT_EQ(element->addChild(child.get()), 0);
  return element;
}

// Each case builds a panel by its registered name and compares the measured block with a worked
// size. Along the stacking direction the visible children and the paddings add up; across it the
// largest child counts.
TEST(WEXPanels, TheBlockAndThePaddingBetweenChildren) {
  struct Case {
    const char* kind;
    std::vector<Size> children;
    std::vector<bool> collapsed;
    Size block;
  };
  // With a padding of 10, the first row is 30 + 10 + 40 = 80 wide and as high as its taller child,
  // 20. In the row with a collapsed 50 x 50 child, neither its size nor a second padding counts,
  // so the result is 80 x 20 again. The column with a collapsed middle child is 10 + 10 + 30 = 50
  // high. The overlap panel takes its width from one child and its height from the other: 30 x 40.
  const Case cases[] = {
      {"HorizontalPanel", {{30, 10}, {40, 20}}, {false, false}, {80, 20}},
      // No padding after a start that is still 0 wide.
      {"HorizontalPanel", {{0, 10}, {40, 20}}, {false, false}, {40, 20}},
      {"HorizontalPanel", {{30, 10}, {50, 50}, {40, 20}}, {false, true, false}, {80, 20}},
      {"VerticalPanel", {{30, 10}, {40, 20}}, {false, false}, {40, 40}},
      {"VerticalPanel", {{10, 10}, {10, 20}, {10, 30}}, {false, true, false}, {10, 50}},
      {"OverlapPanel", {{30, 10}, {20, 40}}, {false, false}, {30, 40}},
      {"Container", {{30, 10}}, {false}, {30, 10}},
      {"Container", {{30, 10}}, {true}, {0, 0}},
      {"HorizontalPanel", {}, {}, {0, 0}},
  };
  // Must be in place before the lookup below, which finds each kind by its element name.
  wex_test::RegisteredKinds kinds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + std::string(" of ") + std::to_string(c.children.size()));
    ns::Ref<WEXBaseElement> element = wex::WEXParserImp::classForElement(c.kind)();
    // Set for every kind, also those that don't stack. The overlap panel and container cases
    // expect sizes without the 10, which shows that they take no notice of it.
    element->setValueForProperty("10", "PaddingBetweenChildren");
    for (size_t i = 0; i < c.children.size(); ++i) {
      auto child = box(c.children[i].width, c.children[i].height, {{"Collapsed", c.collapsed[i] ? "true" : "false"}});
      // The local reference ends with each pass of the loop, yet the children are measured
      // afterwards, so the test relies on the panel holding its own reference to each child.
      element->addChild(child.get());
    }
    // The room is far larger than any block here, so no child is cut down and the sizes come from
    // the children alone.
    element->updateElementSizeWithMax(MakeSize(1000, 1000));
    // The two sizes agree only because no paddings or minimum sizes are set on the panel itself;
    // those would make the element larger than its block.
    EXPECT_EQ(static_cast<WEXPanel*>(element.get())->childLayoutSize(), c.block);
    EXPECT_EQ(element->elementSize(), c.block);
  }
}

// Inner paddings lie inside the border and outer ones outside it. The border is 3 + 4 = 7 wide and
// 5 high, and PaddingBottom adds its 6 to the element's height only: 5 + 6 = 11.
TEST(WEXPanels, AnEmptyPanelMeasuresAsItsPaddings) {
  auto empty = make<wex::WEXVerticalPanel>({{"InnerPaddingLeft", "3"}, {"InnerPaddingRight", "4"},
                                            {"InnerPaddingTop", "5"}, {"PaddingBottom", "6"}});
  empty->updateLayoutAll();
  EXPECT_EQ(empty->borderRect().size, MakeSize(7, 5));
  EXPECT_EQ(empty->elementSize(), MakeSize(7, 11));
}

// The offers are made in child order: each child's width and one padding are taken off before the
// next child is asked. Only the width shrinks in a row, so the height offered stays 1000
// throughout.
TEST(WEXPanels, EachChildIsOfferedWhatTheEarlierOnesLeft) {
  auto a = box(30, 10), b = box(50, 10), c = box(10, 10);
  auto row = panel<wex::WEXHorizontalPanel>({a, b, c}, {{"PaddingBetweenChildren", "10"}, {"MaxWidth", "100"}});
  row->updateElementSizeWithMax(MakeSize(1000, 1000));
  // The panel's own MaxWidth of 100 has already replaced the 1000 it was given before the first
  // child is asked.
  EXPECT_EQ(a->offered.back(), MakeSize(100, 1000));
  EXPECT_EQ(b->offered.back(), MakeSize(60, 1000));  // 100 - 30 - 10
  EXPECT_EQ(c->offered.back(), MakeSize(0, 1000));   // 60 - 50 leaves no more than the padding
  // The offer wins over the child's own minimum: with MinWidth 10 but no width left, the box ends
  // 0 wide. Its height, which had room enough, keeps the minimum of 10.
  EXPECT_EQ(c->elementSize(), MakeSize(0, 10));

  // Less room than the first child: the later ones get none.
  auto d = box(80, 10), e = box(10, 10);
  auto tight = panel<wex::WEXHorizontalPanel>({d, e});
  tight->updateElementSizeWithMax(MakeSize(50, 1000));
  // The offer stops at zero and is never passed on as a negative width.
  EXPECT_EQ(e->offered.back(), MakeSize(0, 1000));

  // Overlap panels and containers offer every child the whole room.
  auto f = box(30, 10), g = box(20, 10);
  auto overlap = panel<wex::WEXOverlapPanel>({f, g}, {{"MaxWidth", "100"}});
  overlap->updateElementSizeWithMax(MakeSize(1000, 1000));
  // The 30 wide first child takes nothing from the second one's offer; only the panel's MaxWidth
  // limits it.
  EXPECT_EQ(g->offered.back(), MakeSize(100, 1000));
}

// Measuring and placing treat a first child of zero width differently. The measured width has no
// padding after it: 40 + 10 + 10 = 60. Placing does step over a padding: 0 + 10 = 10 for the
// second child, then 10 + 40 + 10 = 60 for the third. A change to either sum shows up here.
TEST(WEXPanels, HorizontalPlacingAdvancesByWidthAndPadding) {
  auto empty = box(0, 10), wide = box(40, 20), last = box(10, 10);
  auto row = panel<wex::WEXHorizontalPanel>({empty, wide, last},
                                            {{"PaddingBetweenChildren", "10"}, {"VerticalAlignment", "Center"}});
  row->updateLayoutAll();
  EXPECT_EQ(row->elementSize(), MakeSize(60, 20));
  // The second child still sits 10 after the empty first one.
  EXPECT_EQ(empty->elementRect(), MakeRect(0, 5, 0, 10));
  // The tallest child sets the row's height of 20 and so starts at 0. The 10 high ones are centred
  // on their own at (20 - 10) / 2 = 5.
  EXPECT_EQ(wide->elementRect(), MakeRect(10, 0, 40, 20));
  EXPECT_EQ(last->elementRect(), MakeRect(60, 5, 10, 10));
}

TEST(WEXPanels, FillingChildrenShareTheExtraWidth) {
  auto a = box(30, 10, {{"FillHorizontal", "true"}});
  auto b = box(50, 20, {{"FillHorizontal", "true"}});
  auto c = box(10, 10, {{"FillVertical", "true"}});
  auto row = panel<wex::WEXHorizontalPanel>({a, b, c}, {{"MinWidth", "210"}, {"MinHeight", "40"}});
  row->updateLayoutAll();
  // Block 90 in 210: 120 more, 60 for each filling child.
  EXPECT_EQ(a->elementRect(), MakeRect(0, 30, 90, 10));
  // The second child starts where the widened first one ends, at 30 + 60 = 90, and becomes 50 + 60
  // = 110 wide. Coordinates run upwards, so a 20 high child at the top of the 40 high row has y =
  // 20.
  EXPECT_EQ(b->elementRect(), MakeRect(90, 20, 110, 20));
  // FillVertical in a horizontal panel takes the whole height.
  EXPECT_EQ(c->elementRect(), MakeRect(200, 0, 10, 40));

  // Less room than the measured block: the filling children give it up equally.
  row->updateElementSizeWithMax(MakeSize(1000, 1000));
  // Setting the frame by hand gets below the row's MinWidth of 210, which a full layout would
  // keep. The extra is then 70 - 90 = -20, so each filling child loses 10: 30 becomes 20 and 50
  // becomes 40. The third child doesn't fill horizontally, keeps its 10 and moves to 20 + 40 = 60.
  row->setElementFrame(MakeRect(0, 0, 70, 40));
  row->updateChildLayout();
  EXPECT_EQ(a->elementRect().size, MakeSize(20, 10));
  EXPECT_EQ(b->elementRect().size, MakeSize(40, 20));
  EXPECT_EQ(c->elementRect().origin.x, 60);
  row->updateElementSizeWithMax(MakeSize(1000, 1000));
  // Here the extra is 10 - 90 = -80, or -40 for each filling child. The first would come to 30 -
  // 40 = -10 and is held at zero.
  row->setElementFrame(MakeRect(0, 0, 10, 40));
  row->updateChildLayout();
  EXPECT_EQ(a->elementRect().size, MakeSize(0, 10));  // never below nothing
}

// Children are placed downwards from the block's top, although y grows upwards, so the first child
// has the largest y. The block's height is 10 + 5 + 20 = 35: the collapsed child adds neither its
// 30 nor a second padding.
TEST(WEXPanels, VerticalChildrenHangFromTheTopOfTheBlock) {
  auto a = box(20, 10), hidden = box(30, 30, {{"Collapsed", "true"}}), b = box(40, 20);
  auto column = panel<wex::WEXVerticalPanel>({a, hidden, b}, {{"PaddingBetweenChildren", "5"},
                                                             {"HorizontalAlignment", "Right"},
                                                             {"VerticalAlignment", "Center"},
                                                             {"MinWidth", "100"},
                                                             {"MinHeight", "100"}});
  // The first child's y is 67 - 10 = 57 and the second's is 57 - 5 - 20 = 32, the bottom of the
  // block. Each child is aligned right by its own width: 100 - 20 = 80 and 100 - 40 = 60.
  column->updateLayoutAll();
  // Block 40 x 35 centred: y from floor(50 - 17.5) = 32; its top at 67.
  EXPECT_EQ(a->elementRect(), MakeRect(80, 57, 20, 10));
  EXPECT_EQ(b->elementRect(), MakeRect(60, 32, 40, 20));  // no gap for the collapsed one
  ASSERT_NE(hidden->outermostView(), nullptr);  // its own view is made, hidden
  EXPECT_TRUE(hidden->outermostView()->isHidden());

  // A filling child takes the whole used width; filling heights share what is left over.
  b->setValueForProperty("true", "FillHorizontal");
  // The height left over is 100 - 35 = 65, and the only child filling vertically takes all of it:
  // 10 + 65 = 75. With the padding of 5 and the other child's 20 the column is then full, so
  // centring the block moves nothing.
  a->setValueForProperty("true", "FillVertical");
  column->updateLayoutAll();
  EXPECT_EQ(b->elementRect(), MakeRect(0, 0, 100, 20));
  EXPECT_EQ(a->elementRect(), MakeRect(80, 25, 20, 75));
}

// The largest child sets the extent, 60 x 40, and the others are aligned within it separately. The
// small one is centred at (60 - 20) / 2 = 20 and sits on the bottom at 0. The filling one is
// widened to 60 but keeps its height of 10, as it fills in one direction only.
TEST(WEXPanels, OverlapChildrenAreEachAlignedInTheLargestExtent) {
  auto big = box(60, 40), small = box(20, 10), filling = box(10, 10, {{"FillHorizontal", "true"}});
  auto stack = panel<wex::WEXOverlapPanel>({big, small, filling},
                                           {{"HorizontalAlignment", "Center"}, {"VerticalAlignment", "Bottom"}});
  stack->updateLayoutAll();
  EXPECT_EQ(big->elementRect(), MakeRect(0, 0, 60, 40));
  EXPECT_EQ(small->elementRect(), MakeRect(20, 0, 20, 10));
  EXPECT_EQ(filling->elementRect(), MakeRect(0, 0, 60, 10));
}

// The first child sits at the right edge, 200 - 30 = 170, and the next one goes to its left after
// the padding: 170 - 10 - 40 = 120.
TEST(WEXPanels, RightToLeftPanelsPlaceTheirChildrenMirrored) {
  auto a = box(30, 10), b = box(40, 10);
  auto row = panel<wex::WEXHorizontalPanel>({a, b}, {{"PaddingBetweenChildren", "10"}, {"MinWidth", "200"},
                                                     {"LayoutDirection", "RightToLeft"}});
  row->updateLayoutAll();
  EXPECT_EQ(a->elementRect(), MakeRect(170, 0, 30, 10));
  EXPECT_EQ(b->elementRect(), MakeRect(120, 0, 40, 10));
}

// Each kind is made through the registry and must report the same name it was registered under, as
// well as its limit. The value 2147483647 is the largest 32-bit signed integer, so those kinds
// have no practical limit.
TEST(WEXPanels, ChildLimitsAndNames) {
  wex_test::RegisteredKinds kinds;
  const struct {
    const char* name;
    int most;
  } kinds_[] = {{"HorizontalPanel", 2147483647}, {"VerticalPanel", 2147483647}, {"OverlapPanel", 2147483647},
                {"Container", 1},                {"Include", 1},                {"ScrollPanel", 1},
                {"BulletedList", 2147483647},    {"QuenDialog", 2147483647},    {"QuenWizard", 2147483647}};
  for (const auto& kind : kinds_) {
    ns::Ref<WEXBaseElement> element = wex::WEXParserImp::classForElement(kind.name)();
    EXPECT_EQ(wex_test::Utf8(element->elementName()), kind.name);
    EXPECT_EQ(element->maxChildren(), kind.most) << kind.name;
  }
  auto single = make<wex::WEXScrollPanel>();
  EXPECT_EQ(single->addChild(box(1, 1).get()), 0);
  // A child over the limit is refused with the code 6 instead of the 0 that means success, and the
  // count below shows that the first child stays the only one.
  EXPECT_EQ(single->addChild(box(1, 1).get()), 6);
  EXPECT_EQ(single->childCount(), 1);
  // The plain panel base takes no children at all, so a new kind of panel that doesn't set a limit
  // of its own accepts none.
  EXPECT_EQ(ns::make<WEXPanel>()->maxChildren(), 0);
}

TEST(WEXBulletedList, BulletTextsFromTheFormat) {
  struct Case {
    const char* format;
    int index;
    const char* text;
  };
  // The index counts from zero and the text from one, so index 9 gives "10.". A doubled # stands
  // for a literal one. In "a ## #" with index 6, the "a " stays, ## gives #, the blank before the
  // last # is dropped as the start of a piece, and that # becomes 7: "a #7".
  const Case cases[] = {
      {"#.", 0, "1."},        {"#.", 9, "10."},       {"##", 2, "#"},      {"(#)", 1, "(2)"},
      {"\u2022", 4, "\u2022"}, {"# .", 0, "1."},      // blanks at the start of a piece are dropped
      {"  #", 0, "1"},        {"a ## #", 6, "a #7"},  {"", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wex_test::Utf8(wex::WEXBulletedList::bulletText(Ryx::String::FromUtf8(c.format), c.index)), c.text)
        << c.format << " " << c.index;
}

// Follows one list through three formats, then adds items until the widest number gains a digit.
// The fake text layout makes the widths predictable, a fixed advance for each character.
TEST(WEXBulletedList, NumberedFormatsGiveABulletPerItemOthersOneForAll) {
  test::UseProjectFonts();
  wex_test::ScopedFakeTextLayout fakeText;
  auto list = panel<wex::WEXBulletedList>({box(10, 10), box(10, 10), box(10, 10, {{"Collapsed", "true"}})});
  std::vector<std::string> texts;
  for (const auto& bullet : list->bullets()) texts.push_back(wex_test::Utf8(bullet.string()));
  EXPECT_EQ(texts, std::vector<std::string>{"\u2022"});
  // The room kept at the side is one character's advance and a gap of 5.
  EXPECT_EQ(list->layoutPadding(), (wex::WEXPadding{0, 0, 0, wex_test::FakeTextLayout::kAdvance + 5}));

  list->setValueForProperty("#.", "BulletFormat");
  texts.clear();
  for (const auto& bullet : list->bullets()) texts.push_back(wex_test::Utf8(bullet.string()));
  EXPECT_EQ(texts, (std::vector<std::string>{"1.", "2.", "3."}));  // the collapsed item counts
  // The doubled # yields the same text for each item, yet there are still three bullets: a # in
  // the format is enough to get one bullet per item, whether or not it prints a number.
  list->setValueForProperty("##", "BulletFormat");
  texts.clear();
  for (const auto& bullet : list->bullets()) texts.push_back(wex_test::Utf8(bullet.string()));
  EXPECT_EQ(texts, (std::vector<std::string>{"#", "#", "#"}));

  // The room for the widest bullet, "10.": the block starts after it and 5 more.
  list->setValueForProperty("#.", "BulletFormat");
  // Seven more make ten items, so the last bullet is "10.", three characters against two for "9.".
  // The room therefore has to follow the widest text and not the first one.
  for (int i = 0; i < 7; ++i) list->addChild(box(10, 10).get());
  list->updateLayoutAll();
  const float room = 3 * wex_test::FakeTextLayout::kAdvance + 5;
  EXPECT_EQ(list->layoutRect().origin.x, room);
  EXPECT_EQ(list->elementSize().width, room + 10);
  // The item's own rectangle already includes the bullet room, so bullets can be drawn from the
  // list's left edge without moving the items.
  EXPECT_EQ(static_cast<WEXBaseElement*>(list->childAtIndex(0))->elementRect().origin.x, room);
}

TEST(WEXBulletedList, WideBulletsAreMeasuredOnOneLine) {
  test::UseProjectFonts();
  auto list = panel<wex::WEXBulletedList>({box(10, 10)}, {{"BulletFormat", "10000."}, {"FontSize", "20"}});
  // Measured with the real text layout, as the fake one isn't installed in this test. The format
  // has no #, so there is a single bullet and index 0 is the one that sets the width.
  const cg::Size one = wex::WEXTextLayout::sizeOfText(list->bullets()[0]);
  // Wider than the views' first frame (25), and the height of one line.
  EXPECT_GT(list->maxBulletWidth(), 25);
  EXPECT_EQ(list->maxBulletWidth(), one.width);
  // One digit with the same attributes can't wrap, so its height is that of a line. An equal
  // height for the long bullet proves that it was not broken over several lines.
  const cg::Size digit = wex::WEXTextLayout::sizeOfText(cg::AttributedString("1", list->textAttributes()));
  EXPECT_EQ(one.height, digit.height);
}

// Draws the list in both directions and looks for the text colour where the bullets should be. The
// layout tests above can't notice a view that draws in a different place from the room reserved
// for it.
TEST(WEXBulletedList, TheViewDrawsTheBulletsInTheRoomKeptForThem) {
  test::UseProjectFonts();
  wex_test::ScopedFakeTextLayout fakeText;
  for (const char* direction : {"LeftToRight", "RightToLeft"}) {
    SCOPED_TRACE(direction);
    wex_test::OffscreenStage stage(200, 100);
    auto a = box(60, 20), b = box(60, 20);
    auto list = panel<wex::WEXBulletedList>({a, b}, {{"BulletFormat", "#."}, {"TextColor", "#ff0000"},
                                                    {"LayoutDirection", direction}, {"MinWidth", "150"},
                                                    {"PaddingBetweenChildren", "10"}});
    list->updateLayoutAll();
    stage.content()->addSubview(list->view());
    auto* view = dynamic_cast<wex::WEXBulletedListView*>(list->outerContentView());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->bullets().size(), 2u);
    EXPECT_EQ(view->layoutDirection(), direction[0] == 'R' ? 1 : 0);
    stage.snapshot(std::string("bulleted-list-") + direction);
    // Both bullets, "1." and "2.", are two characters long, so one width serves for both items.
    const float bulletWidth = 2 * wex_test::FakeTextLayout::kAdvance;
    for (const auto& item : {a, b}) {
      const Rect frame = item->elementRect();
      // Left to right, the bullet starts at the list's edge. Right to left, it starts 5 after the
      // item's right edge, the same gap that is part of the bullet room.
      const float bulletX = direction[0] == 'R' ? frame.origin.x + frame.size.width + 5 : 0;
      // The item's top is origin plus height, as y grows upwards. The sample lies 3 below it,
      // within the first line of text, and the checks that follow look near both ends of the
      // bullet.
      const float y = frame.origin.y + frame.size.height - 3;
      // Inside the list, beside the item and clear of it.
      EXPECT_GE(bulletX, 0);
      EXPECT_LE(bulletX + bulletWidth, list->borderRect().size.width);
      EXPECT_TRUE(stage.pixelNear(view, bulletX + 1, y, test::kRed));
      EXPECT_TRUE(stage.pixelNear(view, bulletX + bulletWidth - 1, y, test::kRed));
      EXPECT_TRUE(direction[0] == 'R' ? bulletX >= frame.origin.x + frame.size.width
                                      : bulletX + bulletWidth <= frame.origin.x);
    }
  }
}

TEST(WEXInclude, LoadsItsFileAsItsOnlyChildOrStaysEmpty) {
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host(WEX_FIXTURES);
  // Collects the assertion messages so that the expected failure of one include can be compared as
  // text below.
  wex_test::RecordingAssertionHandler handler;
  const ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(&host);
  const ns::Ref<wex::WEXElement> root = parser->loadFile(host.pathOf("Includes.wex"));
  ASSERT_TRUE(root);
  // These are borrowed pointers into the tree; root has to stay in scope for as long as they are
  // used.
  auto* outer = static_cast<WEXBaseElement*>(root.get());
  auto* found = static_cast<WEXBaseElement*>(root->findElementWithId("Found"));
  auto* missing = static_cast<WEXBaseElement*>(root->findElementWithId("Missing"));
  ASSERT_TRUE(found && missing);
  // An include that can't be loaded doesn't fail the file around it: the element is still found by
  // its Id, only without a child, and exactly one message is recorded.
  EXPECT_EQ(found->childCount(), 1);
  EXPECT_EQ(missing->childCount(), 0);
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/elements/WEXInclude: Include failed to parse reference wex file"});
  outer->updateLayoutAll();
  EXPECT_EQ(found->elementSize(), MakeSize(40, 30));
  EXPECT_EQ(missing->elementSize(), MakeSize(0, 0));  // an empty container
  EXPECT_EQ(outer->elementSize(), MakeSize(40, 35));   // and the padding after the first child
}

TEST(WEXPanels, APageLaidOutAsATree) {
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  auto parser = ns::make<wex::WEXParserImp>(&host);
  // The blocks give only maximum sizes, and the dump shows them taking these in full. The page
  // combines nesting, centring, filling and outer paddings, so the numbers depend on all of those
  // steps together.
  const std::string markup = R"(<OverlapPanel Id="Page" MinWidth="200" MinHeight="100" PaddingLeft="4">
      <VerticalPanel Id="Column" PaddingBetweenChildren="5" HorizontalAlignment="Center" FillHorizontal="true">
        <ColoredBlock Id="Top" MaxWidth="50" MaxHeight="20" />
        <HorizontalPanel Id="Row" PaddingBetweenChildren="10">
          <ColoredBlock MaxWidth="30" MaxHeight="10" /><ColoredBlock MaxWidth="40" MaxHeight="30" />
        </HorizontalPanel>
      </VerticalPanel>
      <ColoredBlock Id="Corner" MaxWidth="10" MaxHeight="10" PaddingTop="2" />
    </OverlapPanel>)";
  const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
  auto* page = static_cast<WEXBaseElement*>(root.get());
  page->updateLayoutAll();
  // Rectangles read x, y, width, height, relative to the parent. Column is 20 + 5 + 30 = 55 high
  // and hangs from the top at 100 - 55 = 45. Top is centred at (200 - 50) / 2 = 75, and Row, 30 +
  // 10 + 40 = 80 wide, at 60. Corner's PaddingTop makes it 10 + 2 = 12 high, at 100 - 12 = 88,
  // while its border stays 10. The page's PaddingLeft makes 204 of 200.
  EXPECT_EQ(wex_test::Utf8(wex::dumpElementTree(*page, {}, true)),
            "OverlapPanel #Page [0 0 204 100] border [4 0 200 100]\n"
            "  VerticalPanel #Column [0 45 200 55] border [0 0 200 55]\n"
            "    ColoredBlock #Top [75 35 50 20] border [0 0 50 20]\n"
            "    HorizontalPanel #Row [60 0 80 30] border [0 0 80 30]\n"
            "      ColoredBlock [0 20 30 10] border [0 0 30 10]\n"
            "      ColoredBlock [40 0 40 30] border [0 0 40 30]\n"
            "  ColoredBlock #Corner [0 88 10 12] border [0 0 10 10]\n");
}

}  // namespace
