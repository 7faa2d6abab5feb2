// The RTF viewer offscreen: a document from the host's resources shown in a
// scrolling, selectable, copyable view; missing or broken documents leave it
// empty with a nil text; the first document kept when RtfFile changes; the
// document never pushes the element's size; Page Down scrolls.

#include <gtest/gtest.h>

#include "lib/elements/WEXPanels.h"
#include "lib/elements/WEXRtfViewer.h"
#include "lib/views/WEXScrollingTextView.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

// A container that reports itself as a window, so laying it out gives the tests a real window to
// focus and type in without a full window element.
class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

// Puts a 200 x 100 viewer in a window element, with no document yet; each test names its own. Root
// and viewer both keep a pointer to the host, which is declared before them and so outlives them.
class RtfViewers : public ::testing::Test {
 protected:
  RtfViewers() {
    test::UseProjectFonts();
    viewer->setValueForProperty("200", "MinWidth");
    viewer->setValueForProperty("100", "MinHeight");
    root->addChild(viewer.get());
    root->setHost(&host);
    viewer->setHost(&host);
  }
  ~RtfViewers() override {
    // Closes the window while root still exists. A test that fails before its first layout may
    // have none, hence the check.
    if (root->window()) root->window()->close();
  }
  // Null until a layout has built the view. shown() uses the result unchecked, so call it only
  // after updateLayoutAll().
  wex::WEXScrollingTextView* view() { return dynamic_cast<wex::WEXScrollingTextView*>(viewer->outerContentView()); }
  std::string shown() { return test::Utf8(view()->textView()->string()); }

  ns::VirtualTime time;
  wex_test::TestHost host{WEX_FIXTURES};
  ns::Ref<TestWindow> root = ns::make<TestWindow>();
  ns::Ref<wex::WEXRtfViewer> viewer = ns::dynamicRefCast<wex::WEXRtfViewer>(wex::WEXRtfViewer::create());
};

TEST_F(RtfViewers, ADocumentIsShownAndItsTextIsTheElements) {
  viewer->setValueForProperty("Licence.rtf", "RtfFile");
  root->updateLayoutAll();
  ASSERT_NE(view(), nullptr);
  // The first two lines with their line breaks are 11 + 12 = 23 characters.
  EXPECT_EQ(test::Utf8(viewer->text()).substr(0, 23), "First line\nSecond line\n");
  EXPECT_EQ(shown(), test::Utf8(viewer->text()));
  // Its size is the limits', not the document's.
  EXPECT_EQ(viewer->elementSize(), ns::MakeSize(200, 100));
  // The text is higher than the 100 its element has, which is why the document must scroll and why
  // the size check above means something.
  EXPECT_GT(view()->textView()->frame().size.height, 100);
  EXPECT_TRUE(view()->hasVerticalScroller());
  EXPECT_EQ(view()->borderType(), ns::BorderType::BezelBorder);
}

// Each name gets a fresh viewer that is never laid out, so ensureRtfLoaded() is shown to report
// failure without a window or a view. The fixture's viewer then goes through a full layout, which
// must still build an empty view.
TEST_F(RtfViewers, MissingOrBrokenDocumentsLeaveItEmpty) {
  for (const char* name : {"", "Missing.rtf", "Broken.rtf", "Block.wex"}) {
    SCOPED_TRACE(name);
    auto other = ns::dynamicRefCast<wex::WEXRtfViewer>(wex::WEXRtfViewer::create());
    other->setHost(&host);
    other->setValueForProperty(name, "RtfFile");
    EXPECT_FALSE(other->ensureRtfLoaded());
    EXPECT_EQ(other->attributedText(), nullptr);
    EXPECT_TRUE(other->text().IsEmpty());
  }
  viewer->setValueForProperty("Missing.rtf", "RtfFile");
  root->updateLayoutAll();
  EXPECT_EQ(shown(), "");
}

TEST_F(RtfViewers, TheFirstDocumentIsKept) {
  viewer->setValueForProperty("Licence.rtf", "RtfFile");
  root->updateLayoutAll();
  const std::string first = shown();
  // Once a document has loaded, a new RtfFile value is accepted but starts no second load, so view
  // and text stay in step.
  viewer->setValueForProperty("Other.rtf", "RtfFile");
  root->updateLayoutAll();
  EXPECT_EQ(shown(), first);
  EXPECT_EQ(test::Utf8(viewer->text()), first);
  // A failed load is tried again: the resource appears later.
  auto late = ns::dynamicRefCast<wex::WEXRtfViewer>(wex::WEXRtfViewer::create());
  late->setHost(&host);
  late->setValueForProperty("Missing.rtf", "RtfFile");
  EXPECT_FALSE(late->ensureRtfLoaded());
  late->setValueForProperty("Other.rtf", "RtfFile");
  // No load is asked for here: text() does it on demand. The earlier failure was not remembered,
  // so the new name is tried and its document becomes the text.
  EXPECT_EQ(test::Utf8(late->text()), "Other document\n");
}

TEST_F(RtfViewers, TheDocumentScrollsAndCopies) {
  viewer->setValueForProperty("Licence.rtf", "RtfFile");
  root->updateLayoutAll();
  ns::Window* window = root->window();
  window->makeKeyAndOrderFront();
  ns::EventInjector input(window);
  // Tab must bring the focus to the text view. The assertion stops the test otherwise, as the keys
  // below would go to some other responder and their results would mean nothing.
  input.tab();
  ASSERT_EQ(window->firstResponder(), view()->textView());
  EXPECT_EQ(view()->documentVisibleRect().origin.y, 0);
  input.key(Ryx::String::FromChar(0xF72D), 121, ns::FunctionKeyMask);  // Page Down
  EXPECT_GT(view()->documentVisibleRect().origin.y, 0);
  input.key(Ryx::String::FromChar(0xF729), 115, ns::FunctionKeyMask);  // Home
  EXPECT_EQ(view()->documentVisibleRect().origin.y, 0);
  // Select all, then copy. The pasteboard has to match the whole text of the element, including
  // the part scrolled out of sight.
  input.key("a", 0, ns::CommandKeyMask);
  input.key("c", 0, ns::CommandKeyMask);
  EXPECT_EQ(ns::Pasteboard::generalPasteboard().stringForType(ns::StringPboardType), viewer->text());
}

}  // namespace
