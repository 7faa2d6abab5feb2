// The web browser element in the GTK window under a virtual X server, the
// engine sandboxed and the host simulated: its page takes all the room the
// panel offers, loads Url once and a changed Url at the next pass, carries
// UserAgent, and a failed load shows the element's placeholder (the address
// and the link to the user's browser). Real time, generous bounds.

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "lib/elements/WEXPanels.h"
#include "lib/elements/WEXWebBrowser.h"
#include "lib/views/QVWebBrowser.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/gtk/GtkBackend.h"
#include "port/appkit/gtk/GtkWebPage.h"
#include "port/cf/CFDate.h"
#include "port/graphics/Context.h"
#include "port/host/HostBackend.h"
#include "sim/http/HttpServer.h"
#include "tests/support/ProjectFonts.h"

// GTK, GLib, the web engine and the font libraries keep process-lifetime
// caches that are never freed; the leak checker is told so here, for this
// program only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\nleak:libX11.so\n"
         "leak:libharfbuzz.so\nleak:libgdk_pixbuf\nleak:libdbus-1.so\nleak:libatk\n"
         "leak:libwebkit2gtk-4.1.so\nleak:libjavascriptcoregtk-4.1.so\nleak:libsoup-3.0.so\n";
}

namespace {

class SimulatedHost final : public host::HostBackend {
 public:
  const char* Name() const override { return "SimulatedHost"; }
  bool IsSimulated() const override { return true; }
};

class TestWindow : public wex::WEXContainer {
 public:
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
};

bool RunUntil(const std::function<bool()>& done) {
  const double end = cf::CFAbsoluteTimeGetCurrent() + 60;
  while (!done()) {
    if (cf::CFAbsoluteTimeGetCurrent() > end) return false;
    ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.05);
  }
  return true;
}

class WebBrowsersInGtk : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseProjectFonts();
    host::InstallHost(std::make_shared<SimulatedHost>());
    backend = ns::GtkBackend::Create();
    ASSERT_NE(backend, nullptr) << "no display";
    server.SetHandler([](const sim::HttpRequest& request) {
      if (request.target == "/a" || request.target == "/b")
        return sim::HttpResponse::Body(200, "<html><body style=\"background:#00ff00\"></body></html>", "text/html");
      return sim::HttpResponse::Body(404, "", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    browser->setPropertyDefaults(browser->elementDefaults());
    for (const char* limit : {"MinWidth", "MaxWidth"}) root->setValueForProperty("300", limit);
    for (const char* limit : {"MinHeight", "MaxHeight"}) root->setValueForProperty("200", limit);
    root->addChild(browser.get());
  }
  void TearDown() override {
    if (root->window()) root->window()->close();
    browser = nullptr;
    root = nullptr;
    backend.reset();
    host::InstallHost(nullptr);
  }
  wex::QVWebBrowser* view() { return dynamic_cast<wex::QVWebBrowser*>(browser->outerContentView()); }
  GtkWidget* engine() {
    auto* page = view() ? dynamic_cast<ns::GtkWebPage*>(view()->page()) : nullptr;
    return page ? page->widget() : nullptr;
  }
  bool Showing(const std::string& url) {
    GtkWidget* w = engine();
    return w && gtk_widget_get_mapped(w) && g_strcmp0(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(w)), url.c_str()) == 0 &&
           !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(w));
  }
  size_t RequestsFor(const std::string& target) const {
    size_t n = 0;
    for (const sim::HttpRequest& request : server.Requests()) n += request.target == target;
    return n;
  }
  // How many pixels of the placeholder link's rectangle our drawing of the
  // window shows in the link's blue.
  int LinkPixelsDrawn() {
    ns::Window* window = root->window();
    const int w = static_cast<int>(window->frame().size.width), h = static_cast<int>(window->frame().size.height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    {
      cairo_t* cr = cairo_create(surface);
      cairo_translate(cr, 0, h);
      cairo_scale(cr, 1, -1);  // the window's y grows upward
      cg::Context context(cr);
      window->drawInto(context);
      cairo_destroy(cr);
    }
    cairo_surface_flush(surface);
    const ns::Rect link = view()->convertRectToView(view()->linkRect(), nullptr);  // y up
    int blue = 0;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = std::max(0, static_cast<int>(h - link.maxY())); y < std::min(h, static_cast<int>(h - link.origin.y)); ++y)
      for (int x = std::max(0, static_cast<int>(link.origin.x)); x < std::min(w, static_cast<int>(link.maxX())); ++x) {
        const auto pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
        const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        blue += b > 150 && r < 100 && g < 100;
      }
    cairo_surface_destroy(surface);
    return blue;
  }
  void SetUrl(const std::string& url) { browser->setValueForProperty(Ryx::String::FromUtf8(url.c_str()), "Url"); }

  std::unique_ptr<ns::GtkBackend> backend;
  sim::HttpServer server;
  ns::Ref<TestWindow> root = ns::make<TestWindow>();
  ns::Ref<wex::WEXBaseElement> browser = wex::WEXWebBrowser::create();
};

TEST_F(WebBrowsersInGtk, ThePageFillsTheRoomLoadsUrlOnceAndCarriesTheUserAgent) {
  SetUrl(server.Url("/a"));
  browser->setValueForProperty("Setup/1.0", "UserAgent");
  root->updateLayoutAll();
  root->window()->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/a")); })) << "the page never showed";
  EXPECT_EQ(gtk_widget_get_allocated_width(engine()), 300);
  EXPECT_EQ(gtk_widget_get_allocated_height(engine()), 200);
  ASSERT_EQ(RequestsFor("/a"), 1u);
  EXPECT_EQ(LinkPixelsDrawn(), 0) << "the placeholder is drawn under the page";
  const std::string agent = server.Requests().front().Header("User-Agent");
  EXPECT_GT(agent.size(), 10u);
  EXPECT_EQ(agent.substr(agent.size() - std::min(agent.size(), size_t{10})), " Setup/1.0") << agent;

  root->updateLayoutAll();
  SetUrl(server.Url("/b"));  // loaded at the next pass
  EXPECT_EQ(view()->lastURLRequest(), Ryx::String::FromUtf8(server.Url("/a").c_str()));
  root->updateLayoutAll();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/b")); }));
  EXPECT_EQ(RequestsFor("/a"), 1u);
  EXPECT_EQ(RequestsFor("/b"), 1u);
}

TEST_F(WebBrowsersInGtk, AFailedLoadShowsThePlaceholder) {
  sim::HttpServer gone;
  ASSERT_TRUE(gone.Start());
  const std::string url = gone.Url("/doc");
  gone.Stop();  // connecting is refused
  SetUrl(url);
  root->updateLayoutAll();
  root->window()->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return view()->pageFailed() && engine() && !gtk_widget_get_visible(engine()); }))
      << "the engine's page still lies over the element";
  // What shows is our drawing: the link's blue in the placeholder.
  EXPECT_GT(LinkPixelsDrawn(), 10) << "no link drawn";
}

}  // namespace
