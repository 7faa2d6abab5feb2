// The layout half of the base element: measuring with paddings and limits,
// the rectangles it keeps, right-to-left mirroring, alignment rounding, the
// views of a pass (collapsed and virtual elements, windows, border views),
// the font and text attributes, and what a pass guards against.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/views/QVView.h"
#include "port/appkit/Window.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using ns::Rect;
using ns::Size;
using wex::WEXBaseElement;

// A kind whose content has a set size; it records what measuring offered it
// and which views its updates were given.
class Leaf : public WEXBaseElement {
 public:
  Ryx::String elementName() const override { return "Leaf"; }
  int maxChildren() const override { return UnlimitedChildren; }
  Size desiredContentSizeWithMax(Size max) override {
    offered.push_back(max);
    return desired;
  }
  void updateView(ns::View* view) override {
    updated.push_back(view);
    if (onUpdate) onUpdate();
    WEXBaseElement::updateView(view);
  }
  Size desired;
  std::vector<Size> offered;
  std::vector<ns::View*> updated;
  std::function<void()> onUpdate;
};

// No views of its own: its children's views go into its parent's view.
class Virtual : public Leaf {
 public:
  wex::WEXViewClass viewClass() const override { return {}; }
};

// Keeps room inside its inner padding, as a list keeps room for bullets.
class Padded : public Leaf {
 public:
  wex::WEXPadding layoutPadding() override { return {1, 2, 3, 4}; }
};

// A content view that is not an element view.
class Foreign : public Leaf {
 public:
  wex::WEXViewClass viewClass() const override { return wex::WEXViewClass::of<ns::View>("NSView"); }
};

class TopWindow : public Leaf {
 public:
  bool isWindow() const override { return true; }
};

template <class Kind = Leaf>
ns::Ref<Kind> make(std::initializer_list<std::pair<const char*, const char*>> properties = {}) {
  ns::Ref<Kind> element = ns::make<Kind>();
  for (const auto& [name, value] : properties) element->setValueForProperty(value, name);
  return element;
}

TEST(WEXBaseElementMeasure, PaddingsMakeTheElementRectangleAroundTheBorder) {
  // The border size is the content's, limited; the element adds the outer padding.
  auto element = make({{"PaddingLeft", "10"}, {"PaddingRight", "4"}, {"PaddingTop", "2"}, {"PaddingBottom", "6"},
                       {"MinWidth", "100"}, {"MinHeight", "20"}});
  element->updateLayoutAll();
  EXPECT_EQ(element->borderRect(), MakeRect(10, 6, 100, 20));
  EXPECT_EQ(element->elementSize(), MakeSize(114, 28));
  EXPECT_EQ(element->elementRect(), MakeRect(0, 0, 114, 28));
  EXPECT_EQ(element->view()->frame(), MakeRect(10, 6, 100, 20));
  EXPECT_EQ(element->outerContentView()->frame(), MakeRect(0, 0, 100, 20));

  // Right to left the sides change places: the border sits 4 from the left.
  element->setValueForProperty("RightToLeft", "LayoutDirection");
  element->updateLayoutAll();
  EXPECT_EQ(element->borderRect(), MakeRect(4, 6, 100, 20));
  EXPECT_EQ(element->view()->frame(), MakeRect(4, 6, 100, 20));
}

TEST(WEXBaseElementMeasure, TheLimitWinsOverTheMinimumAndTheContent) {
  struct Case {
    const char* minWidth;
    const char* maxWidth;
    float desired;
    float width;
  };
  const Case cases[] = {
      {"80", "50", 0, 50},    // the maximum beats the minimum
      {"0", "50", 70, 50},    // and the content
      {"30", "1000000", 20, 30},
      {"10", "1000000", 20, 20},
      {"0", "0", 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.minWidth) + " " + c.maxWidth + " " + std::to_string(c.desired));
    auto element = make({{"MinWidth", c.minWidth}, {"MaxWidth", c.maxWidth}});
    element->desired = MakeSize(c.desired, 5);
    element->updateElementSizeWithMax(MakeSize(1000, 1000));
    EXPECT_EQ(element->elementSize(), MakeSize(c.width, 5));
  }
  // The room offered limits too, less the paddings, and never below 0.
  auto tight = make({{"PaddingLeft", "30"}, {"PaddingRight", "30"}, {"MinWidth", "100"}});
  tight->updateElementSizeWithMax(MakeSize(50, 50));
  EXPECT_EQ(tight->borderRect().size, MakeSize(0, 0));
  EXPECT_EQ(tight->offered.back(), MakeSize(0, 50));
}

TEST(WEXBaseElementMeasure, EachRectangleIsRelativeToTheNextOuterOne) {
  auto element = make<Padded>({{"PaddingLeft", "10"}, {"PaddingBottom", "6"}, {"InnerPaddingLeft", "3"},
                               {"InnerPaddingBottom", "5"}, {"InnerPaddingRight", "1"}, {"InnerPaddingTop", "2"},
                               {"MinWidth", "50"}, {"MinHeight", "40"}});
  element->updateElementSizeWithMax(MakeSize(1000, 1000));
  EXPECT_EQ(element->elementRect(), MakeRect(0, 0, 60, 46));
  EXPECT_EQ(element->borderRect(), MakeRect(10, 6, 50, 40));
  // Content: less the inner padding; layout: less the layout padding (1, 2, 3, 4) too.
  EXPECT_EQ(element->contentRect(), MakeRect(3, 5, 46, 33));
  EXPECT_EQ(element->layoutRect(), MakeRect(7, 8, 40, 29));
  // The measure offered the children the content room less the layout padding.
  EXPECT_EQ(element->offered.back(), MakeSize(1000 - 10 - 3 - 1, 1000 - 6 - 5 - 2));

  // A frame from a parent: the same relations, the element rectangle where the parent put it.
  element->setElementFrame(MakeRect(100, 200, 70, 56));
  EXPECT_EQ(element->elementRect(), MakeRect(100, 200, 70, 56));
  EXPECT_EQ(element->borderRect(), MakeRect(10, 6, 60, 50));
  EXPECT_EQ(element->contentRect(), MakeRect(3, 5, 56, 43));
  EXPECT_EQ(element->layoutRect(), MakeRect(7, 8, 50, 39));

  // A border rectangle smaller than its padding has no negative sides.
  element->setElementFrame(MakeRect(0, 0, 5, 5));
  EXPECT_EQ(element->borderRect().size, MakeSize(0, 0));
  EXPECT_EQ(element->contentRect().size, MakeSize(0, 0));
  EXPECT_EQ(element->layoutRect().size, MakeSize(0, 0));
}

TEST(WEXBaseElementArrange, RightToLeftMirrorsAcrossTheBorderWidth) {
  // Content width 180 plus inner paddings 5 and 15: 200.
  auto parent = make({{"InnerPaddingLeft", "5"}, {"InnerPaddingRight", "15"}, {"MinWidth", "200"},
                      {"MinHeight", "50"}, {"LayoutDirection", "RightToLeft"}});
  auto child = make();
  parent->addChild(child.get());
  parent->updateElementSizeWithMax(MakeSize(1000, 1000));
  parent->placeChildWithFrameAllowRTL(child.get(), MakeRect(10, 7, 30, 20), true);
  EXPECT_EQ(child->elementRect(), MakeRect(160, 7, 30, 20));
  parent->placeChildWithFrameAllowRTL(child.get(), MakeRect(10, 7, 30, 20), false);
  EXPECT_EQ(child->elementRect(), MakeRect(10, 7, 30, 20));
  parent->setValueForProperty("LeftToRight", "LayoutDirection");
  parent->placeChildWithOriginAllowRTL(child.get(), {12, 3}, true);
  EXPECT_EQ(child->elementRect(), MakeRect(12, 3, 30, 20));

  // The mirroring transform: x' = content width - x.
  parent->setValueForProperty("RightToLeft", "LayoutDirection");
  parent->updateElementSizeWithMax(MakeSize(1000, 1000));
  const ns::Point mirrored = parent->rtlLayoutTransform().apply({30, 9});
  EXPECT_EQ(mirrored, (ns::Point{150, 9}));
}

TEST(WEXBaseElementArrange, AlignmentRoundsAsItPlaces) {
  struct Case {
    const char* horizontal;
    const char* vertical;
    Rect area;
    Size child;
    ns::Point origin;
  };
  const Case cases[] = {
      {"Center", "Top", MakeRect(0, 0, 100, 50), MakeSize(11, 10), {44, 40}},          // floor(44.5)
      {"Left", "Bottom", MakeRect(0.5f, 0.25f, 100, 50), MakeSize(11, 10), {1, 1}},    // both rounded up
      {"Right", "Center", MakeRect(0, 0, 100, 51), MakeSize(10.5f, 10), {89, 20}},    // floor(89.5), floor(20.5)
      {"Left", "Top", MakeRect(3.5f, 2, 100, 50.5f), MakeSize(11, 10), {4, 42}},      // floor(42.5)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.horizontal) + " " + c.vertical);
    auto element = make({{"HorizontalAlignment", c.horizontal}, {"VerticalAlignment", c.vertical}});
    const Rect placed = element->alignChildRectInLayoutRect(Rect{{}, c.child}, c.area);
    EXPECT_EQ(placed.origin, c.origin);
    EXPECT_EQ(placed.size, c.child);
  }
}

TEST(WEXBaseElementViews, APassMakesABorderViewAroundTheContentView) {
  test::UseProjectFonts();
  wex_test::TestHost host;
  auto root = make({{"MinWidth", "30"}, {"MinHeight", "30"}, {"BackgroundColor", "#ff0000"},
                    {"RoundedCorners", "true"}, {"ToolTipText", "tip"}});
  auto child = make({{"MinWidth", "10"}, {"MinHeight", "10"}, {"PaddingLeft", "2"}});
  root->addChild(child.get());
  root->updateLayoutAll();
  ns::View* border = root->view();
  ASSERT_NE(border, nullptr);
  ASSERT_EQ(border->subviews().size(), 1u);
  EXPECT_EQ(border->subviews()[0].get(), root->outerContentView());
  // The child's border view is in the root's content view, at the child's frame.
  ASSERT_NE(child->view(), nullptr);
  EXPECT_EQ(child->view()->superview(), root->outerContentView());
  EXPECT_EQ(child->view()->frame(), MakeRect(2, 0, 10, 10));
  // The element views report to their elements.
  EXPECT_EQ(dynamic_cast<wex::WEXView*>(root->outerContentView())->eventTarget(), root.get());

  auto* helper = dynamic_cast<wex::QVView*>(border)->viewHelper();
  EXPECT_EQ(helper->backgroundColor(), (cg::Color{1, 0, 0, 1}));
  EXPECT_FALSE(helper->borderColor());  // unset: no colour, not the global clear
  EXPECT_TRUE(helper->roundedCorners());
  EXPECT_EQ(border->toolTip(), Ryx::String("tip"));
  root->setValueForProperty("", "ToolTipText");
  EXPECT_TRUE(border->toolTip().IsEmpty());

  // Views are made once and then only moved and sized.
  child->setValueForProperty("20", "MinWidth");
  root->updateLayoutAll();
  EXPECT_EQ(child->view(), border->subviews()[0]->subviews()[0].get());
  EXPECT_EQ(child->view()->frame(), MakeRect(2, 0, 20, 10));

  // Hidden (not collapsed): the view stays, hidden.
  child->setValueForProperty("false", "Visible");
  EXPECT_TRUE(child->view()->isHidden());
}

TEST(WEXBaseElementViews, CollapsedElementsGetNoViewsUntilExpanded) {
  auto root = make();
  auto panel = make({{"Collapsed", "true"}});
  auto inner = make({{"MinWidth", "10"}});
  root->addChild(panel.get());
  panel->addChild(inner.get());
  root->updateLayoutAll();
  ASSERT_NE(panel->outermostView(), nullptr);  // made, hidden
  EXPECT_TRUE(panel->outermostView()->isHidden());
  EXPECT_EQ(inner->outermostView(), nullptr);
  EXPECT_TRUE(inner->offered.empty());  // not measured either
  panel->setValueForProperty("false", "Collapsed");
  EXPECT_EQ(inner->outermostView(), nullptr);  // the next pass makes them
  root->updateLayoutAll();
  ASSERT_NE(inner->outermostView(), nullptr);
  EXPECT_EQ(inner->outermostView()->superview(), panel->outerContentView());
  EXPECT_FALSE(panel->outermostView()->isHidden());
}

TEST(WEXBaseElementViews, VirtualElementsHideTheirChildrenWhenNotVisible) {
  auto root = make();
  auto group = make<Virtual>();
  auto a = make();
  auto b = make();
  root->addChild(group.get());
  group->addChild(a.get());
  group->addChild(b.get());
  root->updateLayoutAll();
  EXPECT_EQ(group->outermostView(), nullptr);
  // The children's views go into the nearest ancestor's content view.
  ASSERT_NE(a->outermostView(), nullptr);
  EXPECT_EQ(a->outermostView()->superview(), root->outerContentView());

  // Collapsed: the children are hidden and not updated.
  group->setValueForProperty("true", "Collapsed");
  a->updated.clear();
  root->updateLayoutAll();
  EXPECT_TRUE(a->outermostView()->isHidden());
  EXPECT_TRUE(b->outermostView()->isHidden());
  EXPECT_TRUE(a->updated.empty());

  // Not visible but not collapsed: hidden, then each visible child shows itself again.
  group->setValueForProperty("false", "Collapsed");
  group->setValueForProperty("false", "Visible");
  b->setValueForProperty("false", "Visible");
  root->updateLayoutAll();
  EXPECT_FALSE(a->outermostView()->isHidden());
  EXPECT_TRUE(b->outermostView()->isHidden());
}

TEST(WEXBaseElementViews, AWindowElementHasAWindowAndNoBorderView) {
  auto window = make<TopWindow>({{"MinWidth", "200"}, {"MinHeight", "100"}, {"CanResize", "true"},
                                 {"CanMinimize", "false"}});
  auto child = make({{"MinWidth", "10"}, {"MinHeight", "10"}});
  window->addChild(child.get());
  ASSERT_NE(window->window(), nullptr);  // a pass on demand
  EXPECT_EQ(window->borderView(), nullptr);
  EXPECT_EQ(window->outermostView(), window->window()->contentView());
  EXPECT_EQ(window->window()->styleMask(),
            unsigned(ns::TitledWindowMask | ns::ClosableWindowMask | ns::ResizableWindowMask));
  EXPECT_EQ(window->window()->frame().size, MakeSize(200, 100));
  EXPECT_EQ(child->view()->superview(), window->window()->contentView());

  // A window inside another element is a misuse, reported; it still gets its window.
  wex_test::RecordingAssertionHandler handler;
  auto holder = make();
  auto inner = make<TopWindow>();
  holder->addChild(inner.get());
  holder->updateLayoutAll();
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/elements/WEXBaseElement: Trying to embed a window in another element!"});
  EXPECT_NE(inner->window(), nullptr);
}

TEST(WEXBaseElementViews, AViewClassThatIsNoElementViewIsReportedAndStillUsed) {
  wex_test::RecordingAssertionHandler handler;
  auto element = make<Foreign>();
  element->updateLayoutAll();
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/elements/WEXBaseElement: NSView does not conform to WEXView"});
  ASSERT_NE(element->outerContentView(), nullptr);
  EXPECT_EQ(element->outerContentView()->superview(), element->view());
}

TEST(WEXBaseElementViews, AnElementThatGoesTakesItsViewAlong) {
  auto root = make();
  auto child = make();
  root->addChild(child.get());
  root->updateLayoutAll();
  ns::Ref<ns::View> border = child->view();
  ns::Ref<ns::View> content = child->outerContentView();
  auto* target = dynamic_cast<wex::WEXView*>(content.get());
  ASSERT_EQ(target->eventTarget(), child.get());
  root->removeChild(child.get());
  EXPECT_EQ(border->superview(), nullptr);

  // Back in a tree, the view goes back in with the next pass.
  root->addChild(child.get());
  root->updateLayoutAll();
  EXPECT_EQ(border->superview(), root->outerContentView());
  root->removeAllChildren();
  root->addChild(child.get());
  root->updateLayoutAll();
  child = nullptr;  // the tree holds it
  root = nullptr;   // and goes: the views stay alive here but report to nobody
  EXPECT_EQ(border->superview(), nullptr);
  EXPECT_EQ(target->eventTarget(), nullptr);
}

TEST(WEXBaseElementViews, HighlightingUpdatesTheContentViewAndTheTree) {
  auto root = make();
  auto child = make();
  root->addChild(child.get());
  root->updateLayoutAll();
  root->updated.clear();
  root->setHighlighted(true);
  EXPECT_TRUE(root->highlighted());
  EXPECT_TRUE(child->highlighted());
  // Kinds expect their content view, never the border view.
  EXPECT_EQ(root->updated, std::vector<ns::View*>{root->outerContentView()});
  root->setHighlighted(false);
  EXPECT_FALSE(child->highlighted());
}

TEST(WEXBaseElementViews, AViewAskedForDuringAPassStartsNoSecondPass) {
  auto root = make();
  auto first = make();
  auto later = make();
  root->addChild(first.get());
  root->addChild(later.get());
  ns::View* seen = reinterpret_cast<ns::View*>(1);
  first->onUpdate = [&] { seen = later->view(); };  // `later` has no views yet
  root->updateLayoutAll();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(root->offered.size(), 1u);  // one measure: one pass
  EXPECT_FALSE(root->layoutPassRunning());
  EXPECT_NE(later->view(), nullptr);

  // An element that never has views (or no window) does not start one either.
  auto group = make<Virtual>();
  root->addChild(group.get());
  EXPECT_EQ(group->view(), nullptr);
  EXPECT_EQ(root->window(), nullptr);
  EXPECT_EQ(root->offered.size(), 1u);
  root->removeChild(first.get());
  EXPECT_NE(first->view(), nullptr);  // its views are kept: no pass needed
  EXPECT_EQ(root->offered.size(), 1u);
}

TEST(WEXBaseElementViews, TheLayoutCacheLivesForOnePass) {
  test::UseProjectFonts();
  auto element = make({{"TextColor", "#ff0000"}});
  element->setLayoutCacheEnabled(true);
  EXPECT_EQ(element->textAttributes().foregroundColor, (cg::Color{1, 0, 0, 1}));
  element->setValueForProperty("#0000ff", "TextColor");
  EXPECT_EQ(element->textAttributes().foregroundColor, (cg::Color{1, 0, 0, 1}));  // kept while on
  element->setLayoutCacheEnabled(false);
  EXPECT_EQ(element->textAttributes().foregroundColor, (cg::Color{0, 0, 1, 1}));
  EXPECT_FALSE(element->cachedLayoutObject("CachedTextAttributes"));
}

TEST(WEXBaseElementText, FontSizeIsInPixelsAndTheNameFallsBackToTheSystemFont) {
  test::UseProjectFonts();
  auto element = make({{"FontSize", "12"}});
  EXPECT_EQ(element->font().pointSize(), 16);
  EXPECT_EQ(element->font().familyName(), cg::Font::systemFontFamily());
  element->setValueForProperty("No Such Family", "FontName");
  EXPECT_EQ(element->font().familyName(), cg::Font::systemFontFamily());
  element->setValueForProperty("DejaVu Serif", "FontName");
  EXPECT_EQ(element->font().familyName(), "DejaVu Serif");
  element->setValueForProperty("true", "Italic");
  EXPECT_TRUE(element->font().isItalic());
  element->setValueForProperty("BOLD", "FontWeight");
  EXPECT_EQ(element->font().weight(), 9);
}

TEST(WEXBaseElementText, WeightNamesAndSteppingTowardsTheTarget) {
  const std::pair<const char*, int> names[] = {
      {"UltraLight", 2}, {"thin", 2},  {"ExtraLight", 3}, {"Light", 4},      {"SemiLight", 5},
      {"Normal", 5},     {"MEDIUM", 6}, {"SemiBold", 8},  {"Bold", 9},       {"ExtraBold", 10},
      {"UltraBold", 12}, {"Heavy", 12}, {"Black", 0},     {"", 0},
  };
  for (const auto& [name, weight] : names) EXPECT_EQ(wex::WEXWeightForFontWeightName(name), weight) << name;

  // Fonts are their weights; the manager steps among the weights a family has.
  struct Manager {
    std::vector<int> faces;
    mutable std::vector<int> asked;
    int weightOfFont(int font) const { return font; }
    int convertWeight(bool up, int font) const {
      asked.push_back(font);
      if (up) {
        for (int w : faces)
          if (w > font) return w;
      } else {
        for (auto it = faces.rbegin(); it != faces.rend(); ++it)
          if (*it < font) return *it;
      }
      return font;
    }
  };
  struct Case {
    std::vector<int> faces;
    int from, target, result;
    size_t steps;
  };
  const Case cases[] = {
      {{2, 5, 9, 12}, 5, 9, 9, 1},   // straight there
      {{2, 5, 9, 12}, 5, 2, 2, 1},   // down
      {{5, 9}, 5, 12, 9, 2},         // no heavier face: stops when nothing changes
      {{5, 9}, 5, 6, 5, 2},          // passed once (9), back down passes again (5): stops there
      {{3, 5, 7, 9}, 5, 6, 5, 2},
      {{2, 5, 9, 12}, 5, 5, 5, 0},
      {{2, 5, 9, 12}, 5, 0, 5, 0},   // an unknown name leaves the font alone
  };
  for (const Case& c : cases) {
    Manager manager{c.faces, {}};
    EXPECT_EQ(wex::WEXConvertFontToWeight(c.from, c.target, manager), c.result) << c.from << " -> " << c.target;
    EXPECT_EQ(manager.asked.size(), c.steps) << c.from << " -> " << c.target;
  }
}

TEST(WEXBaseElementText, AttributesFollowStateAndDirection) {
  test::UseProjectFonts();
  auto parent = make({{"TextColor", "#ff0000"}, {"DisabledTextColor", "#0000ff"}});
  auto child = make({{"HighlightedTextColor", "#00ff00"}});  // not inherited
  parent->addChild(child.get());
  cg::TextAttributes a = child->textAttributes();
  EXPECT_EQ(a.foregroundColor, (cg::Color{1, 0, 0, 1}));  // inherited
  EXPECT_FALSE(a.underlineStyle);
  EXPECT_EQ(a.paragraphStyle->lineBreakMode, cg::LineBreakMode::WordWrapping);  // WordWrap's global default
  EXPECT_EQ(a.paragraphStyle->alignment, cg::TextAlignment::Natural);
  parent->setHighlighted(true);
  EXPECT_EQ(child->textAttributes().foregroundColor, (cg::Color{0, 1, 0, 1}));
  parent->setValueForProperty("true", "Disabled");  // disabled wins over highlighted
  EXPECT_EQ(child->textAttributes().foregroundColor, (cg::Color{0, 0, 1, 1}));

  child->setValueForProperty("true", "Underline");
  child->setValueForProperty("false", "WordWrap");
  a = child->textAttributes();
  EXPECT_EQ(a.underlineStyle, cg::UnderlineStyleSingle);
  EXPECT_EQ(a.paragraphStyle->lineBreakMode, cg::LineBreakMode::Clipping);
  child->setValueForProperty("CharacterEllipsis", "TextClipping");
  child->setValueForProperty("RightToLeft", "LayoutDirection");
  a = child->textAttributes();
  EXPECT_EQ(a.paragraphStyle->lineBreakMode, cg::LineBreakMode::TruncatingTail);
  EXPECT_EQ(a.paragraphStyle->alignment, cg::TextAlignment::Right);
  EXPECT_EQ(a.paragraphStyle->baseWritingDirection, cg::WritingDirection::RightToLeft);

  child->setText("Hello");
  EXPECT_EQ(child->attributedText().string(), Ryx::String("Hello"));
  EXPECT_EQ(child->attributedText().attributesAtIndex(0), a);
}

}  // namespace
