// The web browser offscreen: an unchanged Url loads once and a changed one at
// the next pass, only web and file addresses load, UserAgent reaches the page,
// the element takes the room offered, and the placeholder's link opens the
// address in the user's browser.

#include <gtest/gtest.h>

#include "lib/elements/WEXPanels.h"
#include "lib/elements/WEXWebBrowser.h"
#include "lib/views/QVWebBrowser.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Workspace.h"
#include "tests/lib/support/WEXTestSupport.h"
#include "tests/support/ProjectFonts.h"

namespace {

// A plain container that answers true to isWindow(), which makes it a window root: after a layout
// pass window() gives the tests a window to show, click in and close.
class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

// Puts one browser element in a root pinned to 300 x 200 by equal minimum and maximum limits, so
// the room offered to the browser is known. Nothing is laid out here: each test sets its
// properties first and then runs the pass itself.
class WebBrowsers : public ::testing::Test {
 protected:
  WebBrowsers() {
    test::UseProjectFonts();
    // The element comes straight from create() and not from a parser, so its defaults are applied
    // by hand, before a test sets properties of its own.
    browser->setPropertyDefaults(browser->elementDefaults());
    root->setValueForProperty("300", "MinWidth");
    root->setValueForProperty("300", "MaxWidth");
    root->setValueForProperty("200", "MinHeight");
    root->setValueForProperty("200", "MaxHeight");
    root->addChild(browser.get());
  }
  // The opener sits in the shared workspace and may refer to a test's locals, so it is removed
  // after each test. The window is checked first because some tests never lay out the root.
  ~WebBrowsers() override {
    ns::Workspace::sharedWorkspace().setOpener(nullptr);
    if (root->window()) root->window()->close();
  }
  wex::QVWebBrowser* page() { return dynamic_cast<wex::QVWebBrowser*>(browser->outerContentView()); }

  ns::VirtualTime time;
  ns::Ref<TestWindow> root = ns::make<TestWindow>();
  ns::Ref<wex::WEXBaseElement> browser = wex::WEXWebBrowser::create();
};

TEST_F(WebBrowsers, AnUnchangedAddressLoadsOnce) {
  browser->setValueForProperty("http://127.0.0.1:8080/a", "Url");
  browser->setValueForProperty("Setup/1.0", "UserAgent");
  root->updateLayoutAll();
  // Nothing changed since the pass before, so this one must not add a second load to the list
  // checked below.
  root->updateLayoutAll();
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->loadedURLs(), std::vector<Ryx::String>{"http://127.0.0.1:8080/a"});
  EXPECT_EQ(page()->applicationNameForUserAgent(), Ryx::String("Setup/1.0"));
  EXPECT_FALSE(page()->maintainsBackForwardList());
  browser->setValueForProperty("http://127.0.0.1:8080/b", "Url");
  EXPECT_EQ(page()->loadedURLs().size(), 1u);  // at the next pass
  root->updateLayoutAll();
  EXPECT_EQ(page()->loadedURLs(), (std::vector<Ryx::String>{"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b"}));
  EXPECT_EQ(page()->lastURLRequest(), Ryx::String("http://127.0.0.1:8080/b"));
}

TEST_F(WebBrowsers, OnlyWebAndFileAddressesLoad) {
  struct Case {
    const char* url;
    const char* loaded;
  };
  // The scheme decides, in either letter case. Other schemes and the empty address load
  // about:blank, while lastURLRequest() still gives the text as it was asked for.
  const Case cases[] = {
      {"https://127.0.0.1/x", "https://127.0.0.1/x"}, {"HTTP://127.0.0.1/y", "HTTP://127.0.0.1/y"},
      {"file:///tmp/page.html", "file:///tmp/page.html"}, {"javascript:alert(1)", "about:blank"},
      {"ftp://127.0.0.1/", "about:blank"}, {"", "about:blank"},
  };
  auto view = ns::make<wex::QVWebBrowser>(ns::MakeRect(0, 0, 100, 100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Separates the rows. Several in a row end at about:blank, and without another load in
    // between, back() could still be the previous row's entry.
    view->goToURL("https://127.0.0.1/between");
    view->goToURL(c.url);
    EXPECT_EQ(view->lastURLRequest(), Ryx::String(c.url));
    EXPECT_EQ(view->loadedURLs().back(), Ryx::String(c.loaded));
  }
}

TEST_F(WebBrowsers, ItTakesTheRoomOffered) {
  // Asked directly with an odd size, the element returns it unchanged. The pass below then offers
  // the root's 300 x 200.
  EXPECT_EQ(browser->desiredContentSizeWithMax(ns::MakeSize(321, 123)), ns::MakeSize(321, 123));
  root->updateLayoutAll();
  EXPECT_EQ(browser->elementSize(), ns::MakeSize(300, 200));
}

TEST_F(WebBrowsers, ThePlaceholderLinkOpensTheUsersBrowser) {
  std::vector<std::string> opened;
  ns::Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  browser->setValueForProperty("http://127.0.0.1:9/doc", "Url");
  root->updateLayoutAll();
  root->window()->makeKeyAndOrderFront();
  ns::EventInjector input(root->window());
  const ns::Rect link = page()->linkRect();
  // linkRect() is in the view's own coordinates, so its centre is converted to the window's before
  // the click.
  input.click(page()->convertPointToView({link.midX(), link.midY()}, nullptr));
  EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1:9/doc"});
  input.click(page()->convertPointToView({150, 190}, nullptr));  // not the link
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
