// The hyperlink in an offscreen window: the icon (a four-state strip shows its
// first quarter, a square picture shows whole) on the side the layout
// direction gives, the hover colour and its undoing, clicks and space to the
// host or the browser, and a disabled link's arrow cursor and deafness.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/elements/WEXHyperLink.h"
#include "lib/elements/WEXImage.h"
#include "lib/util/WEXColorText.h"
#include "lib/util/WEXParserImp.h"
#include "lib/views/QVButton.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestPictures.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/TempRoots.h"

namespace {

using ns::MakeSize;
using wex::WEXBaseElement;
using wex::WEXHyperLink;

// One colour for each quarter of a picture. A pixel's colour therefore tells which quarter it came
// from, and so whether an icon was cut or kept whole.
const cg::Pixel kQuarter[4] = {{250, 0, 0, 255}, {0, 250, 0, 255}, {0, 0, 250, 255}, {90, 90, 90, 255}};

class Links : public ::testing::Test {
 protected:
  // Writes two pictures with the same four colours. The 64 x 16 strip has quarters 16 wide, each a
  // square icon; the 16 x 16 picture has stripes 4 wide and is a single icon.
  Links() : host(roots.Root()), parser(ns::make<wex::WEXParserImp>(&host)), stage(300, 100), input(stage.window()) {
    const std::string images = roots.Root() + "/images";
    wex_test::writePicture(wex_test::pictureOf(64, 16, [](int x, int) { return kQuarter[x / 16]; }), images, "states.png");
    wex_test::writePicture(wex_test::pictureOf(16, 16, [](int x, int) { return kQuarter[x / 4]; }), images, "square.png");
  }
  // The workspace is shared and outlives the test, while an opener may refer to the test's local
  // variables, so it is cleared here. The root is null if load was never called or failed.
  ~Links() override {
    ns::Workspace::sharedWorkspace().setOpener(nullptr);
    if (root) root->removeViewFromParent();
  }
  // Puts the attributes into the markup as they are, parses it, lays it out and shows it on the
  // stage. The result is null when the markup gives no base element or no hyperlink with the Id
  // "L", so callers check it before use.
  WEXHyperLink* load(const std::string& attributes, const std::string& text = "Support") {
    const std::string markup = "<VerticalPanel><HyperLink Id=\"L\" " + attributes + ">" + text + "</HyperLink></VerticalPanel>";
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(markup.data(), markup.size());
    root = ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(element.get()));
    if (!root) return nullptr;
    root->updateLayoutAll();
    root->updateLayoutAll();  // the icon children, made in the first pass, get their views
    stage.content()->addSubview(root->view());
    stage.snapshot("hyperlink");
    return dynamic_cast<WEXHyperLink*>(root->findElementWithId("L"));
  }
  // Reads the colour from the text child, where hovering changes it, and leaves out the global
  // default. "none" means that no colour is set there.
  std::string textColour(WEXHyperLink* link) {
    const wex::Value value = link->childText()->valueForPropertyUseGlobalDefault("TextColor", false);
    return value.isColor() ? wex_test::Utf8(wex::hexText(value.color())) : "none";
  }

  // The order matters: the host is built from the folder's path, the parser from the host, and the
  // input from the stage's window. They are destroyed the other way round.
  test::TempRoots roots;
  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  wex_test::OffscreenStage stage;
  ns::EventInjector input;
  ns::Ref<WEXBaseElement> root;
};

struct IconCase {
  const char* name;
  const char* attributes;
  ns::Size icon;
  bool states;
  bool leftShown;
};
// Lets the test framework print a case by its name in a failure instead of as raw bytes.
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class LinkIcons : public Links, public ::testing::WithParamInterface<IconCase> {};

TEST_P(LinkIcons, TheIconAndItsSide) {
  const IconCase& c = GetParam();
  WEXHyperLink* link = load(c.attributes);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->icon().size(), c.icon);
  EXPECT_EQ(link->boolValueForProperty("HasIconStates"), c.states);
  EXPECT_TRUE(test::PixelNear(link->icon(), 0, 8, kQuarter[0]));
  // The right edge tells the two apart. In the strip x 15 is still in the first quarter (15 / 16 =
  // 0), while in the square picture it is in the last (15 / 4 = 3).
  EXPECT_TRUE(test::PixelNear(link->icon(), 15, 8, c.states ? kQuarter[0] : kQuarter[3]));
  // Both icon children exist whichever side is used, and the unused one is collapsed. The count is
  // asserted because the lines below index the children.
  ASSERT_EQ(link->childCount(), 3);
  EXPECT_EQ(link->childAtIndex(0), link->childImageLeft());
  EXPECT_EQ(link->childAtIndex(1), link->childText());
  EXPECT_EQ(link->childAtIndex(2), link->childImageRight());
  EXPECT_EQ(link->childImageLeft()->isCollapsed(), !c.leftShown);
  EXPECT_EQ(link->childImageRight()->isCollapsed(), c.leftShown);
  // Before the text left to right, after it right to left (the panel
  // mirrors): on the text's left either way.
  WEXBaseElement* shown = c.leftShown ? link->childImageLeft() : link->childImageRight();
  EXPECT_LT(shown->elementRect().origin.x, link->childText()->elementRect().origin.x);
  EXPECT_EQ(shown->elementSize(), MakeSize(16, 16));
}

INSTANTIATE_TEST_SUITE_P(
    WEXHyperLink, LinkIcons,
    ::testing::Values(IconCase{"FourStates", R"(IconImageId="states.png")", MakeSize(16, 16), true, true},
                      IconCase{"Square", R"(IconImageId="square.png")", MakeSize(16, 16), false, true},
                      IconCase{"RightToLeft", R"(IconImageId="states.png" LayoutDirection="RightToLeft")",
                               MakeSize(16, 16), true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Links, HoverGivesTheHoverColourAndLeavingRestoresTheTextColour) {
  WEXHyperLink* link = load("");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->childCount(), 1);  // no icon, no icon children
  input.hoverEnter(link->view());
  EXPECT_EQ(textColour(link), "#0088ff");
  input.hoverExit();
  EXPECT_EQ(textColour(link), "#0000ff");
  // The default colour was restored above; now the link has a colour of its own, and leaving must
  // bring back that one and not the default.
  link->setValueForProperty("#102030", "TextColor");
  input.hoverEnter(link->view());
  input.hoverExit();
  EXPECT_EQ(textColour(link), "#102030");
}

TEST_F(Links, ClicksAndSpaceReachTheHostOrTheBrowser) {
  std::vector<std::string> opened;
  // Records the address in place of starting a browser, and returns true to say that it was
  // opened.
  ns::Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  WEXHyperLink* link = load("");
  input.clickView(link->view());
  EXPECT_EQ(host.count("controlHit"), 1);
  // The keyboard focus belongs to the link's focus proxy, so that is what must be first responder
  // for space to count as a click.
  stage.window()->makeFirstResponder(link->focusProxy());
  input.pressSpace();
  EXPECT_EQ(host.count("controlHit"), 2);
  link->setValueForProperty("http://support.invalid/", "Target");
  // With a Target the click goes to the opener, and the host's count stays at 2: a click goes to
  // one or the other, not to both.
  input.clickView(link->view());
  EXPECT_EQ(opened, std::vector<std::string>{"http://support.invalid/"});
  EXPECT_EQ(host.count("controlHit"), 2);
}

TEST_F(Links, ADisabledLinkShowsTheArrowAndIgnoresClicksAndSpace) {
  WEXHyperLink* link = load(R"(Disabled="true")");
  // The button that holds the cursor and takes the keys is the first subview of the link's view,
  // not that view itself.
  auto* view = dynamic_cast<wex::QVButton*>(link->view()->subviews().front().get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewHelper()->mouseOverCursor(), ns::Cursor::arrowCursor());
  input.clickView(link->view());
  stage.window()->makeFirstResponder(view);
  input.pressSpace();
  // One check covers both the click and the space, as neither may reach the host.
  EXPECT_EQ(host.count("controlHit"), 0);
  EXPECT_FALSE(view->acceptsFirstResponder());
  link->setValueForProperty("false", "Disabled");
  // The same view is checked again after the pass, so enabling the link has to update the existing
  // button's cursor.
  root->updateLayoutAll();
  EXPECT_EQ(view->viewHelper()->mouseOverCursor(), ns::Cursor::pointingHandCursor());
}

}  // namespace
