// The GTK window under a virtual X server: a window with a button opens, a
// click made by the X server's test extension (as a user's would be) travels
// GTK's own event path and presses the button,
// and the window closes through GTK's close request. Real time, generous bounds.

#include "port/appkit/gtk/GtkBackend.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
#include "port/appkit/RunLoop.h"
#include "port/cf/CFDate.h"
#include "tests/port/appkit/gtk/FakeClick.h"

// GTK, GLib and the font libraries keep process-lifetime caches that are never
// freed; the leak checker is told so here, for this program only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\nleak:libX11.so\n"
         "leak:libharfbuzz.so\nleak:libgdk_pixbuf\nleak:libdbus-1.so\nleak:libatk\n";
}

namespace {

using namespace ns;

// Runs the one loop (GLib inside) until `done` or ten seconds of real time.
bool RunUntil(const std::function<bool()>& done) {
  const double end = cf::CFAbsoluteTimeGetCurrent() + 10;
  while (!done()) {
    if (cf::CFAbsoluteTimeGetCurrent() > end) return false;
    RunLoop::mainRunLoop().runModeBeforeDate(DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.05);
  }
  return true;
}

TEST(GtkBackend, AButtonTakesAClickThroughGtkAndTheWindowCloses) {
  std::unique_ptr<GtkBackend> backend = GtkBackend::Create();
  ASSERT_NE(backend, nullptr) << "no display";
  {
    auto window = make<Window>(MakeRect(100, 100, 200, 120), TitledWindowMask | ClosableWindowMask);
    window->setTitle("Smoke");
    auto button = make<Button>(MakeRect(50, 40, 100, 30));
    button->setTitle("Press");
    int clicks = 0;
    button->setAction([&](Object*) { ++clicks; });
    window->contentView()->addSubview(button);
    window->makeKeyAndOrderFront();

    GtkWidget* area = backend->drawingAreaOf(window.get());
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(RunUntil([&] {
      GdkWindow* w = gtk_widget_get_window(area);
      return w && gdk_window_is_viewable(w) && !window->viewsNeedDisplay();
    })) << "the window was never shown and drawn";

    // The button's middle is at (100, 55) in our coordinates: y 120 - 55 from the top.
    ASSERT_TRUE(test::FakeClick(gtk_widget_get_window(area), 100, 65));
    EXPECT_TRUE(RunUntil([&] { return clicks > 0; })) << "the click never arrived";
    EXPECT_EQ(clicks, 1);

    gtk_window_close(GTK_WINDOW(backend->toplevelOf(window.get())));
    EXPECT_TRUE(RunUntil([&] { return !window->isVisible(); })) << "the close request never arrived";
  }
  backend.reset();
  EXPECT_EQ(dynamic_cast<GtkBackend*>(&Application::sharedApplication().backend()), nullptr);
}

}  // namespace
