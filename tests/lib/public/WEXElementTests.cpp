// The public element interface: a bare element's neutral answers with the
// abstract-class report, the null-safe handle hosts reach elements through,
// where a click goes (web targets to the browser, never to the host), and a
// parser without resource files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXElementHandle.h"
#include "lib/public/WEXParser.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::WEXElement;
using wex::WEXElementHandle;

// Overrides nothing, so each call in the test below runs the base class's own implementation.
struct Bare : WEXElement {};

// Each call below files one report, and the reports are compared by position with the operations
// list. A call added, removed or moved needs the same change in that list.
TEST(WEXElement, ABareElementReportsAndAnswersNeutrally) {
  wex_test::RecordingAssertionHandler handler;
  const ns::Ref<WEXElement> bare = ns::make<Bare>();
  EXPECT_EQ(bare->borderRect(), ns::Rect{});
  EXPECT_EQ(bare->window(), nullptr);
  EXPECT_EQ(bare->view(), nullptr);
  EXPECT_FALSE(bare->isFocusable());
  EXPECT_FALSE(bare->isFocused());
  EXPECT_FALSE(bare->setFocus());
  EXPECT_EQ(bare->focusedChild(), nullptr);
  EXPECT_FALSE(bare->becomeFirstResponder());
  EXPECT_FALSE(bare->resignFirstResponder());
  EXPECT_EQ(bare->host(), nullptr);
  EXPECT_EQ(bare->childCount(), 0);
  // The bare element refuses a child with 1, whereas the empty handle tested further down answers
  // 0 to the same call.
  EXPECT_EQ(bare->addChild(nullptr), 1);
  EXPECT_EQ(bare->insertChildIndex(nullptr, 0), 1);
  EXPECT_TRUE(bare->elementName().IsEmpty());
  EXPECT_FALSE(bare->storedObject());
  bare->updateLayoutAll();
  bare->forceDefaultButton();
  bare->viewWillBeInstalled();
  bare->viewHasBeenRemoved();
  bare->releaseCachedObjectsInTree();
  bare->startAnimatingAll();
  const std::vector<std::string> operations = {
      "borderRect",   "window",        "view",          "isFocusable",        "isFocused",
      "setFocus",     "focusedChild",  "becomeFirstResponder", "resignFirstResponder", "host",
      "childCount",   "addChild",      "insertChildIndex", "elementName",     "storedObject",
      "updateLayoutAll", "forceDefaultButton", "viewWillBeInstalled", "viewHasBeenRemoved",
      "releaseCachedObjectsInTree", "startAnimatingAll"};
  // Stops on a different count, since the loop indexes both lists by the same i.
  ASSERT_EQ(handler.reports().size(), operations.size());
  for (size_t i = 0; i < operations.size(); ++i) {
    EXPECT_EQ(wex_test::Utf8(handler.reports()[i].function), operations[i]);
    EXPECT_EQ(wex_test::Utf8(handler.reports()[i].message), "This is an abstract base class.");
    EXPECT_EQ(wex_test::Utf8(handler.reports()[i].source), "lib/public/WEXElement");
  }
}

TEST(WEXElementHandle, AnEmptyHandleDoesNothingAndAnswersNothing) {
  wex_test::RecordingAssertionHandler handler;
  const WEXElementHandle missing;
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.findElementWithId("x"));
  EXPECT_FALSE(missing.findElementWithId("x").findElementWithId("y"));  // and further lookups
  EXPECT_TRUE(missing.valueForProperty("Visible").isNil());
  EXPECT_FALSE(missing.boolValueForProperty("Visible"));
  EXPECT_EQ(missing.intValueForProperty("MinWidth"), 0);
  EXPECT_TRUE(missing.stringValueForProperty("Text").IsEmpty());
  EXPECT_EQ(missing.childCount(), 0);
  // The handle gives zero, null, empty or false for whatever it is asked and passes nothing on to
  // an element.
  EXPECT_EQ(missing.addChild(nullptr), 0);
  EXPECT_EQ(missing.view(), nullptr);
  EXPECT_EQ(missing.borderRect(), ns::Rect{});
  EXPECT_FALSE(missing.setFocus());
  missing.setValueForProperty("true", "Visible");
  missing.updateLayoutAll();
  missing.forceDefaultButton();
  // The recorder has been in place since the start, so an empty list shows that the empty handle
  // is silent, unlike a bare element.
  EXPECT_TRUE(handler.reports().empty());

  // From here on the handle holds a real element, to show that the same calls do reach it.
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  const ns::Ref<WEXElement> panel = wex::WEXParser::parserWithHost(&host)->createElement("VerticalPanel");
  const ns::Ref<WEXElement> text = wex::WEXParser::parserWithHost(&host)->createElement("Text");
  text->setValueForProperty("Label", "Id");
  panel->addChild(text.get());
  const WEXElementHandle handle(panel);
  EXPECT_EQ(handle.findElementWithId("Label").get(), text.get());
  // Each lookup returns a new temporary handle. The text set through this one is read back through
  // the next, so both act on the same element.
  handle.findElementWithId("Label").setValueForProperty("Hello", "Text");
  EXPECT_EQ(handle.findElementWithId("Label").text(), Ryx::String("Hello"));
  EXPECT_EQ(handle.childCount(), 1);
}

TEST(WEXElement, AWebTargetOpensTheBrowserAndNeverReachesTheHost) {
  std::vector<std::string> opened;
  // The lambda refers to the local vector and the workspace is shared, so the opener is removed at
  // the end of the test.
  ns::Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  const ns::Ref<WEXElement> element = wex::WEXParser::parserWithHost(&host)->createElement("Button");
  auto* button = static_cast<wex::WEXBaseElement*>(element.get());
  struct Case {
    const char* target;
    bool toBrowser;
  };
  for (const Case& c : {Case{"https://support.example.invalid/help", true}, Case{"http://example.invalid/", true},
                        Case{"Next", false}, Case{"", false}, Case{"HTTPS://example.invalid/", false},
                        Case{"ftp://example.invalid/", false}}) {
    SCOPED_TRACE(c.target);
    opened.clear();
    host.clearCalls();
    button->setValueForProperty(c.target, "Target");
    // The second clearing drops calls that setting Target may have caused, so the count covers
    // sendControlHit() alone.
    host.clearCalls();
    button->sendControlHit();
    // Exactly one side hears of each click: the browser once and the host not at all, or the other
    // way round.
    EXPECT_EQ(opened.size(), c.toBrowser ? 1u : 0u);
    EXPECT_EQ(host.count("controlHit"), c.toBrowser ? 0 : 1);
  }
  ns::Workspace::sharedWorkspace().setOpener(nullptr);
}

TEST(WEXParser, AHostWithoutResourceFilesGivesAParserWithoutStyles) {
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  const ns::Ref<WEXElement> button = wex::WEXParser::parserWithHost(&host)->createElement("Button.Primary");
  // Making the parser and the element asks the host for its resource addresses once and for
  // nothing else.
  EXPECT_EQ(host.callNames(), std::vector<std::string>{"resourcesURLs"});
  // Only the kind's own defaults and the global ones.
  EXPECT_EQ(button->intValueForProperty("MinWidth"), 82);
  EXPECT_EQ(button->intValueForProperty("FontSize"), 13);
}

}  // namespace
