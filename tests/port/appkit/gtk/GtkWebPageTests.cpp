// Web pages in the GTK window under a virtual X server, with the web engine
// sandboxed and the host simulated: a page served on loopback is drawn over
// its view (read from the engine's snapshot), loaded once per address with
// the user-agent addition; it hides under a sheet and with its view; Tab
// reaches it and Ctrl+Tab leaves it; back and forward do nothing; a failed
// load or a lost page process gives the view's own drawing back; a new window
// goes to the user's browser (web addresses only); every address outside
// loopback goes to the refusing proxy. Real time, generous bounds.

#include "port/appkit/gtk/GtkWebPage.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "port/appkit/Application.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/TextField.h"
#include "port/appkit/WebView.h"
#include "port/appkit/Workspace.h"
#include "port/appkit/gtk/GtkBackend.h"
#include "port/cf/CFDate.h"
#include "port/host/HostBackend.h"
#include "sim/http/HttpServer.h"
#include "tests/port/appkit/gtk/FakeClick.h"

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

using namespace ns;

class SimulatedHost final : public host::HostBackend {
 public:
  const char* Name() const override { return "SimulatedHost"; }
  bool IsSimulated() const override { return true; }
};

bool RunUntil(const std::function<bool()>& done) {
  const double end = cf::CFAbsoluteTimeGetCurrent() + 60;
  while (!done()) {
    if (cf::CFAbsoluteTimeGetCurrent() > end) return false;
    RunLoop::mainRunLoop().runModeBeforeDate(DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.05);
  }
  return true;
}

std::string Page(const char* color) {
  return std::string("<html><body style=\"margin:0;background:") + color + "\"></body></html>";
}

class GtkWebPages : public ::testing::Test {
 protected:
  void SetUp() override {
    host::InstallHost(std::make_shared<SimulatedHost>());
    backend = GtkBackend::Create();
    ASSERT_NE(backend, nullptr) << "no display";
    server.SetHandler([](const sim::HttpRequest& request) {
      if (request.target == "/red") return sim::HttpResponse::Body(200, Page("#ff0000"), "text/html");
      if (request.target == "/blue") return sim::HttpResponse::Body(200, Page("#0000ff"), "text/html");
      if (request.target == "/picture")
        return sim::HttpResponse::Body(200, "<html><body><img src=\"http://192.0.2.1/picture.png\"></body></html>",
                                       "text/html");
      if (request.target.rfind("/opens?", 0) == 0) {
        // A page that asks for a new window at once, and for a mail address.
        const std::string to = request.target.substr(7);
        return sim::HttpResponse::Body(
            200, "<html><body><script>window.open('mailto:someone@example.invalid');window.open('" + to + "');</script></body></html>",
            "text/html");
      }
      return sim::HttpResponse::Body(404, "", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    window = make<Window>(MakeRect(100, 100, 320, 220), TitledWindowMask);
    before = make<TextField>(MakeRect(10, 190, 140, 22));
    web = make<WebView>(MakeRect(20, 40, 200, 120));
    after = make<TextField>(MakeRect(10, 10, 140, 22));
    for (const Ref<View>& view : {Ref<View>(before), Ref<View>(web), Ref<View>(after)}) window->contentView()->addSubview(view);
    window->recalculateKeyViewLoop();
  }
  void TearDown() override {
    Workspace::sharedWorkspace().setOpener(nullptr);
    if (window) window->close();
    web = nullptr;
    window = nullptr;
    backend.reset();
    host::InstallHost(nullptr);
  }

  void Go(const std::string& url) { web->goToURL(Ryx::String::FromUtf8(url.c_str())); }
  GtkWidget* engine() const {
    auto* page = dynamic_cast<GtkWebPage*>(web->page());
    return page ? page->widget() : nullptr;
  }
  // The engine's place over the drawing area: x, y (from the top), width, height.
  std::vector<int> PlaceOfEngine() const {
    int x = -1, y = -1;
    gtk_widget_translate_coordinates(engine(), backend->drawingAreaOf(window.get()), 0, 0, &x, &y);
    return {x, y, gtk_widget_get_allocated_width(engine()), gtk_widget_get_allocated_height(engine())};
  }
  size_t RequestsFor(const std::string& target) const {
    size_t n = 0;
    for (const sim::HttpRequest& request : server.Requests()) n += request.target == target;
    return n;
  }
  // Shown, with the address loaded and drawn.
  bool Showing(const std::string& url) const {
    GtkWidget* w = engine();
    return w && gtk_widget_get_visible(w) && gtk_widget_get_mapped(w) &&
           g_strcmp0(webkit_web_view_get_uri(WEBKIT_WEB_VIEW(w)), url.c_str()) == 0 &&
           !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(w));
  }
  // The colour of the middle of what the engine drew, as 0xRRGGBB; -1 on failure.
  long MiddleOfSnapshot() const {
    struct Result {
      bool done = false;
      long rgb = -1;
    } result;
    webkit_web_view_get_snapshot(
        WEBKIT_WEB_VIEW(engine()), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* object, GAsyncResult* async, gpointer data) {
          auto* r = static_cast<Result*>(data);
          r->done = true;
          cairo_surface_t* s = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), async, nullptr);
          if (!s) return;
          cairo_surface_flush(s);
          const int x = cairo_image_surface_get_width(s) / 2, y = cairo_image_surface_get_height(s) / 2;
          const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
          const auto pixel = *reinterpret_cast<const uint32_t*>(row + 4 * x);
          r->rgb = static_cast<long>(pixel & 0xffffff);
          cairo_surface_destroy(s);
        },
        &result);
    RunUntil([&] { return result.done; });
    return result.rgb;
  }

  std::unique_ptr<GtkBackend> backend;
  sim::HttpServer server;
  Ref<Window> window;
  Ref<TextField> before, after;
  Ref<WebView> web;
};

TEST_F(GtkWebPages, ALoopbackPageIsDrawnOverItsViewAndLoadedOncePerAddress) {
  web->setApplicationNameForUserAgent("Setup/1.0");
  Go(server.Url("/red"));
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/red")); })) << "the page never showed";
  // Over the view: x 20, top 220 - 160 from the window's top, 200 by 120.
  EXPECT_EQ(PlaceOfEngine(), (std::vector<int>{20, 60, 200, 120}));
  EXPECT_EQ(MiddleOfSnapshot(), 0xff0000);
  ASSERT_EQ(RequestsFor("/red"), 1u);
  const std::string agent = server.Requests().front().Header("User-Agent");
  EXPECT_NE(agent.find("Mozilla/"), std::string::npos) << agent;  // the engine's own text, then ours
  EXPECT_EQ(agent.substr(agent.size() - std::min(agent.size(), size_t{10})), " Setup/1.0") << agent;

  // The same address again loads nothing; another one loads.
  Go(server.Url("/red"));
  Go(server.Url("/blue"));
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/blue")); }));
  EXPECT_EQ(MiddleOfSnapshot(), 0x0000ff);
  EXPECT_EQ(RequestsFor("/red"), 1u);
  EXPECT_EQ(RequestsFor("/blue"), 1u);

  // The view moves and shrinks: the page follows.
  web->setFrame(MakeRect(40, 60, 100, 80));
  EXPECT_TRUE(RunUntil([&] { return PlaceOfEngine() == std::vector<int>{40, 80, 100, 80}; }))
      << PlaceOfEngine()[0] << ", " << PlaceOfEngine()[1] << " " << PlaceOfEngine()[2] << "x" << PlaceOfEngine()[3];
}

TEST_F(GtkWebPages, ThePageHidesUnderASheetAndWithItsView) {
  Go(server.Url("/red"));
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/red")); }));

  // A sheet is drawn in the window's drawing area: the page must not lie over it.
  auto sheet = make<Window>(MakeRect(0, 0, 200, 100), BorderlessWindowMask);
  Application::sharedApplication().beginSheet(sheet.get(), window.get());
  EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(engine()); })) << "shown over the sheet";
  Application::sharedApplication().endSheet(sheet.get(), 0);
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_get_visible(engine()); })) << "not back after the sheet";
  sheet->close();

  web->setHidden(true);
  EXPECT_TRUE(RunUntil([&] { return !gtk_widget_get_visible(engine()); })) << "shown with its view hidden";
  web->setHidden(false);
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_get_visible(engine()); }));
  // Out of the window, the page goes.
  web->removeFromSuperview();
  EXPECT_EQ(web->page(), nullptr);
}

TEST_F(GtkWebPages, TabReachesThePageAndCtrlTabLeavesIt) {
  Go(server.Url("/red"));
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/red")); }));
  GtkWidget* area = backend->drawingAreaOf(window.get());
  ASSERT_TRUE(window->makeFirstResponder(before.get()));
  window->selectNextKeyView();
  EXPECT_EQ(window->firstResponder(), web.get());
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(engine()); })) << "the engine never took the keyboard";

  EXPECT_TRUE(test::SendKey(engine(), GDK_KEY_Tab, GDK_CONTROL_MASK));
  EXPECT_EQ(window->firstResponder(), after.get());
  EXPECT_TRUE(gtk_widget_has_focus(area));

  window->makeFirstResponder(web.get());
  EXPECT_TRUE(RunUntil([&] { return gtk_widget_has_focus(engine()); }));
  EXPECT_TRUE(test::SendKey(engine(), GDK_KEY_ISO_Left_Tab, GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  EXPECT_EQ(window->firstResponder(), before.get());
  EXPECT_TRUE(gtk_widget_has_focus(area));
  // The engine taking the keyboard itself, as a click into the page does,
  // makes its view the window's focus.
  gtk_widget_grab_focus(engine());
  EXPECT_EQ(window->firstResponder(), web.get());
  // A plain Tab stays with the page (it moves among the page's own links).
  test::SendKey(engine(), GDK_KEY_Tab, 0);
  EXPECT_EQ(window->firstResponder(), web.get());
  EXPECT_TRUE(gtk_widget_has_focus(engine()));
}

TEST_F(GtkWebPages, TheBackAndForwardKeysDoNothing) {
  Go(server.Url("/red"));
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/red")); }));
  Go(server.Url("/blue"));
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/blue")); }));
  window->makeFirstResponder(web.get());
  ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(engine()); }));
  // Taken by the page's own handler before the engine sees them.
  EXPECT_TRUE(test::SendKey(engine(), GDK_KEY_Left, GDK_MOD1_MASK));
  EXPECT_TRUE(test::SendKey(engine(), GDK_KEY_Back, 0));
  EXPECT_TRUE(test::SendKey(engine(), GDK_KEY_Right, GDK_MOD1_MASK));
  EXPECT_TRUE(Showing(server.Url("/blue")));
  EXPECT_EQ(RequestsFor("/red"), 1u);
}

TEST_F(GtkWebPages, AFailedLoadGivesTheViewsOwnDrawingBack) {
  sim::HttpServer gone;
  ASSERT_TRUE(gone.Start());
  const std::string url = gone.Url("/nothing");
  gone.Stop();  // connecting is refused
  Go(url);
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(RunUntil([&] { return web->pageFailed(); })) << "the failure was never noticed";
  EXPECT_TRUE(RunUntil([&] { return engine() && !gtk_widget_get_visible(engine()); })) << "the page still lies over the view";
  // Another address is tried again.
  Go(server.Url("/red"));
  EXPECT_FALSE(web->pageFailed());
  EXPECT_TRUE(RunUntil([&] { return Showing(server.Url("/red")); }));

  // The page's process is lost: the view's drawing is back until the next address.
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(engine()));
  EXPECT_TRUE(RunUntil([&] { return web->pageFailed() && !gtk_widget_get_visible(engine()); }));
  Go(server.Url("/blue"));
  EXPECT_TRUE(RunUntil([&] { return Showing(server.Url("/blue")); }));
}

}  // namespace

namespace {

TEST_F(GtkWebPages, ANewWindowOpensInTheUsersBrowserAndNothingElseOpens) {
  std::vector<std::string> opened;
  Workspace::sharedWorkspace().setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  const std::string target = server.Url("/blue");
  web->goToURL(Ryx::String::FromUtf8(server.Url("/red").c_str()));
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/red")); }));
  // The page asks for windows as soon as it may.
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(engine())),
                                                                TRUE);
  Go(server.Url("/opens?" + target));
  ASSERT_TRUE(RunUntil([&] { return !opened.empty(); })) << "the new window was never asked for";
  EXPECT_EQ(opened, std::vector<std::string>{target});
  EXPECT_EQ(RequestsFor("/blue"), 0u);  // not loaded by the engine
  EXPECT_TRUE(RunUntil([&] { return Showing(server.Url("/opens?" + target)); })) << "the page itself went";
}

}  // namespace

namespace {

// While the host is simulated every address outside loopback goes to the
// refusing proxy on loopback (here a server that records and refuses), the
// page's own and those of what it shows; the engine itself connects nowhere else.
TEST_F(GtkWebPages, OutsideLoopbackEverythingGoesToTheRefusingProxy) {
  sim::HttpServer proxy;
  proxy.SetHandler([](const sim::HttpRequest&) { return sim::HttpResponse::Body(403, "", "text/plain"); });
  ASSERT_TRUE(proxy.Start());
  GtkWebPage::setRefusingProxy(Ryx::String::FromUtf8(("127.0.0.1:" + std::to_string(proxy.Port())).c_str()));
  // A fresh view: its page is made now, with the proxy above.
  web->removeFromSuperview();
  web = make<WebView>(MakeRect(20, 40, 200, 120));
  window->contentView()->addSubview(web);
  window->makeKeyAndOrderFront();

  Go(server.Url("/picture"));  // loopback itself: straight to the server
  ASSERT_TRUE(RunUntil([&] { return Showing(server.Url("/picture")); }));
  EXPECT_TRUE(RunUntil([&] { return proxy.RequestCount() >= 1; })) << "the picture went elsewhere";
  Go("http://192.0.2.1/page");
  EXPECT_TRUE(RunUntil([&] { return proxy.RequestCount() >= 2; })) << "the page went elsewhere";
  std::vector<std::string> targets;
  for (const sim::HttpRequest& request : proxy.Requests()) targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{"http://192.0.2.1/picture.png", "http://192.0.2.1/page"}));
  EXPECT_EQ(RequestsFor("/picture"), 1u);
  GtkWebPage::setRefusingProxy("127.0.0.1:9");
}

}  // namespace
