// A background image shows the picture code hands it: nothing measured and
// the parent's room filled without one, the picture's size with one; the same
// picture again changes nothing, and releasing cached objects drops it.

#include <gtest/gtest.h>

#include "lib/elements/WEXBackgroundImage.h"
#include "lib/util/WEXParserImp.h"
#include "lib/views/QVBackgroundImageView.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using ns::MakeRect;
using ns::MakeSize;
using wex::WEXBackgroundImage;
using wex::WEXBaseElement;

TEST(WEXBackgroundImage, MeasuresAsItsPictureAndFillsWithout) {
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  auto parser = ns::make<wex::WEXParserImp>(&host);
  const std::string markup = R"(<OverlapPanel MinWidth="200" MinHeight="100"><BackgroundImage Id="B" /></OverlapPanel>)";
  const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
  auto* image = dynamic_cast<WEXBackgroundImage*>(root->findElementWithId("B"));
  ASSERT_NE(image, nullptr);
  root->updateLayoutAll();
  EXPECT_EQ(image->desiredContentSizeWithMax(MakeSize(500, 500)), MakeSize(0, 0));
  EXPECT_EQ(image->elementRect(), MakeRect(0, 0, 200, 100));
  auto* view = dynamic_cast<wex::QVBackgroundImageView*>(image->outerContentView());
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->acceptsFirstResponder());
  EXPECT_FALSE(view->isEnabled());

  const cg::Image picture = cg::Image::Create(40, 30);
  image->setImage(picture);
  EXPECT_EQ(view->image().surface(), picture.surface());
  image->setValueForProperty("false", "FillHorizontal");
  image->setValueForProperty("false", "FillVertical");
  root->updateLayoutAll();
  EXPECT_EQ(image->elementSize(), MakeSize(40, 30));

  // The same picture again: nothing happens (the view keeps what it has).
  view->setImage(cg::Image());
  image->setImage(picture);
  EXPECT_TRUE(view->image().isNull());

  host.clearCalls();
  image->releaseCachedObjects();
  EXPECT_TRUE(image->image().isNull());
  EXPECT_EQ(host.callNames(), std::vector<std::string>{"scheduleUpdate"});
}

TEST(WEXBackgroundImage, APictureHandedOverBeforeTheViewReachesTheView) {
  auto image = ns::make<WEXBackgroundImage>();
  const cg::Image picture = cg::Image::Create(10, 10);
  image->setImage(picture);
  image->updateLayoutAll();
  auto* view = dynamic_cast<wex::QVBackgroundImageView*>(image->outerContentView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->image().surface(), picture.surface());
  EXPECT_EQ(image->elementSize(), MakeSize(10, 10));
}

}  // namespace
