// A view that shows one markup file: the root's view inside it, nothing for
// a file that does not load.

#include <gtest/gtest.h>

#include "lib/public/QuenView.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::WEXElement;

TEST(QuenView, ShowsTheRootOfAMarkupFile) {
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host(WEX_FIXTURES);
  const ns::Ref<wex::QuenView> view = wex::QuenView::quenViewFromWexFileHost(host.pathOf("Page.wex"), &host);
  ASSERT_TRUE(view);
  WEXElement* root = view->rootElement();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(view->subviews().size(), 1u);
  EXPECT_EQ(view->subviews()[0].get(), root->view());
  EXPECT_EQ(view->frame(), root->view()->frame());
  EXPECT_EQ(root->view()->frame(), ns::MakeRect(3, 0, 100, 120));  // a block 40 x 20, an unknown kind 100 x 100
  EXPECT_FALSE(wex::QuenView::quenViewFromWexFileHost(host.pathOf("Nowhere.wex"), &host));
}

}  // namespace
