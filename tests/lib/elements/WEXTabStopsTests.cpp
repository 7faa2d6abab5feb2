// Tab and Shift+Tab reach every enabled edit, drop-down, document view and web
// page of a window, top to bottom; a disabled edit is passed over.

#include <gtest/gtest.h>

#include "lib/elements/WEXControl.h"
#include "lib/elements/WEXEdit.h"
#include "lib/elements/WEXPanels.h"
#include "lib/elements/WEXRtfViewer.h"
#include "lib/elements/WEXWebBrowser.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

// Reports itself as a window, so that laying it out creates the native window whose tab order is
// tested.
class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

TEST(TabStops, TabReachesEveryKindThatTakesTheFocus) {
  test::UseProjectFonts();
  ns::VirtualTime time;
  wex_test::TestHost host{WEX_FIXTURES};
  auto root = ns::make<TestWindow>();
  auto column = ns::make<wex::WEXVerticalPanel>();
  root->addChild(column.get());
  // The order is the order on screen from top to bottom, and the indices below refer to it: 0 and
  // 1 are edits, 2 the drop-down, 3 the document viewer and 4 the web page.
  std::vector<ns::Ref<wex::WEXBaseElement>> kinds = {wex::WEXEdit::create(), wex::WEXEdit::create(),
                                                     wex::WEXDropDown::create(), wex::WEXRtfViewer::create(),
                                                     wex::WEXWebBrowser::create()};
  kinds[1]->setValueForProperty("true", "Disabled");
  kinds[3]->setValueForProperty("Other.rtf", "RtfFile");
  // The viewer takes its size from its limits and not from its document, so without a minimum it
  // would get no height from its text.
  kinds[3]->setValueForProperty("60", "MinHeight");
  for (const auto& kind : kinds) {
    kind->setHost(&host);
    kind->setValueForProperty("150", "MinWidth");
    kind->setValueForProperty("150", "MaxWidth");
    kind->setValueForProperty("60", "MaxHeight");
    column->addChild(kind.get());
  }
  root->updateLayoutAll();
  ns::Window* window = root->window();
  window->makeKeyAndOrderFront();
  ns::EventInjector input(window);
  std::vector<ns::Responder*> expected;
  // Read after the layout, and through focusProxy(), because the responder that takes the focus
  // need not be the element's outer view. Index 1 is left out, as that edit is disabled.
  for (size_t i : {0u, 2u, 3u, 4u}) expected.push_back(kinds[i]->focusProxy());
  std::vector<ns::Responder*> seen;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Tab comes before each reading, so the first press has to land on the first edit. Four
    // presses must give the four responders in order; stopping at the disabled edit would shift
    // the rest.
    input.tab();
    seen.push_back(window->firstResponder());
  }
  EXPECT_EQ(seen, expected);
  input.tab();
  EXPECT_EQ(window->firstResponder(), expected.front());  // round again
  // Going back from the first stop must lead to the last one, so the ring closes in both
  // directions.
  input.backTab();
  EXPECT_EQ(window->firstResponder(), expected.back());
  window->close();
}

}  // namespace
