// The GTK window under a virtual X server: a window with a button opens, a
// click made by the X server's test extension (as a user's would be) travels
// GTK's own event path and presses the button,
// and the window closes through GTK's close request; the window's frame
// follows the real window when another client moves or resizes it (and the
// window posts its move and resize notifications), and a key
// arrives with the Mac's key code; under a window manager that frames the
// window, the content lands where it was asked, not a title bar lower; keys
// for a text field pass GTK's input method (its commits are typed text, its
// composition in progress is not, and a secure field asks for the password
// purpose). Real time, generous bounds.

#include "port/appkit/gtk/GtkBackend.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
#include "port/appkit/NotificationCenter.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/TextField.h"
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

// Runs the one loop (GLib inside) until `done`, or a minute of real time: a
// generous bound, as the X server and the window manager answer slowly on a
// loaded machine.
bool RunUntil(const std::function<bool()>& done) {
  const double end = cf::CFAbsoluteTimeGetCurrent() + 60;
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

class KeyLog : public View {
 public:
  using View::View;
  bool acceptsFirstResponder() override { return true; }
  void keyDown(const Event& e) override {
    codes.push_back(e.keyCode());
    characters.push_back(e.characters());
  }
  std::vector<uint16_t> codes;
  std::vector<Ryx::String> characters;
};

TEST(GtkBackend, TheFrameFollowsTheRealWindowAndKeysCarryTheMacsCodes) {
  std::unique_ptr<GtkBackend> backend = GtkBackend::Create();
  ASSERT_NE(backend, nullptr) << "no display";
  {
    // The virtual screen is 1280 by 1024; our y grows upward from its bottom.
    auto window = make<Window>(MakeRect(100, 100, 200, 120), TitledWindowMask);
    auto log = make<KeyLog>(MakeRect(0, 0, 200, 120));
    window->contentView()->addSubview(log);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(log.get()));
    GtkWidget* toplevel = backend->toplevelOf(window.get());
    auto contentOrigin = [&] {
      int x = -1, y = -1;
      if (GdkWindow* w = gtk_widget_get_window(toplevel)) gdk_window_get_origin(w, &x, &y);
      return std::pair<int, int>(x, y);
    };
    ASSERT_TRUE(RunUntil([&] {
      GdkWindow* w = gtk_widget_get_window(toplevel);
      return w && gdk_window_is_viewable(w) && !window->viewsNeedDisplay();
    })) << "the window was never shown and drawn";
    // The content where it was asked: x 100, top at 1024 - 220.
    EXPECT_TRUE(RunUntil([&] { return contentOrigin() == std::pair<int, int>(100, 804); }))
        << contentOrigin().first << ", " << contentOrigin().second;
    EXPECT_EQ(window->frame(), MakeRect(100, 100, 200, 120));

    // Moved and made larger by someone else, as a window manager does for the
    // user: the window tells its observers.
    int moves = 0, resizes = 0;
    ObserverToken moved = NotificationCenter::defaultCenter().observe(WindowDidMoveNotification, window.get(),
                                                                      [&](const Notification&) { ++moves; });
    ObserverToken resized = NotificationCenter::defaultCenter().observe(WindowDidResizeNotification, window.get(),
                                                                        [&](const Notification&) { ++resizes; });
    ASSERT_TRUE(test::PlaceFromOutside(gtk_widget_get_window(toplevel), 300, 200, 260, 150));
    EXPECT_TRUE(RunUntil([&] { return window->frame() == MakeRect(300, 674, 260, 150); }))
        << window->frame().origin.x << ", " << window->frame().origin.y << " " << window->frame().size.width << "x"
        << window->frame().size.height;
    EXPECT_EQ(window->contentView()->frame(), MakeRect(0, 0, 260, 150));
    EXPECT_GE(moves, 1);
    EXPECT_GE(resizes, 1);

    // Placed again by us: the content goes where asked.
    window->setFrameOrigin({40, 500});
    EXPECT_TRUE(RunUntil([&] { return contentOrigin() == std::pair<int, int>(40, 1024 - 650); }))
        << contentOrigin().first << ", " << contentOrigin().second;
    EXPECT_EQ(window->frame(), MakeRect(40, 500, 260, 150));

    // Keys by their X keycodes: x (53), backslash (51), Escape (9).
    GdkWindow* area = gtk_widget_get_window(backend->drawingAreaOf(window.get()));
    for (unsigned keycode : {53u, 51u, 9u}) ASSERT_TRUE(test::FakeKey(area, keycode));
    EXPECT_TRUE(RunUntil([&] { return log->codes.size() >= 3; })) << "the keys never arrived";
    EXPECT_EQ(log->codes, (std::vector<uint16_t>{7, 42, 53}));
    ASSERT_EQ(log->characters.size(), 3u);
    EXPECT_EQ(log->characters[0], Ryx::String("x"));
    EXPECT_EQ(log->characters[1], Ryx::String("\\"));
  }
  backend.reset();
}

TEST(GtkBackend, UnderAWindowManagerTheContentLandsWhereAsked) {
  // Its CTest entry starts the window manager beside it on its own display.
  ASSERT_TRUE(RunUntil([] { return test::WindowManagerRuns(); })) << "the window manager never started";
  std::unique_ptr<GtkBackend> backend = GtkBackend::Create();
  ASSERT_NE(backend, nullptr) << "no display";
  {
    auto window = make<Window>(MakeRect(100, 100, 200, 120), TitledWindowMask);
    window->makeKeyAndOrderFront();
    GtkWidget* toplevel = backend->toplevelOf(window.get());
    auto placement = [&] {
      int x = -1, y = -1;
      GdkRectangle frame{};
      if (GdkWindow* w = gtk_widget_get_window(toplevel)) {
        gdk_window_get_origin(w, &x, &y);
        gdk_window_get_frame_extents(w, &frame);
      }
      return std::tuple<int, int, int>(x, y, y - frame.y);  // the content's corner and the title bar's height
    };
    // Once framed (a title bar above the content), a move puts the content
    // where it was asked, and the frame says so once the window manager's
    // answers are in. (Where the very first placement lands can depend on
    // whether the manager framed the window before or after our first move.)
    ASSERT_TRUE(RunUntil([&] { return std::get<2>(placement()) > 0; })) << "the window was never framed";
    window->setFrameOrigin(MakePoint(100, 100));
    EXPECT_TRUE(RunUntil([&] {
      const auto [x, y, titleBar] = placement();
      return titleBar > 0 && x == 100 && y == 804 && window->frame() == MakeRect(100, 100, 200, 120);
    })) << std::get<0>(placement()) << ", " << std::get<1>(placement()) << " under " << std::get<2>(placement())
        << "; frame at " << window->frame().origin.x << ", " << window->frame().origin.y;
  }
  backend.reset();
}

TEST(GtkBackend, TextFieldsTypeThroughTheInputMethod) {
  std::unique_ptr<GtkBackend> backend = GtkBackend::Create();
  ASSERT_NE(backend, nullptr) << "no display";
  {
    auto window = make<Window>(MakeRect(100, 100, 220, 80), TitledWindowMask);
    auto plain = make<TextField>(MakeRect(10, 40, 200, 24));
    auto secure = make<SecureTextField>(MakeRect(10, 10, 200, 24));
    window->contentView()->addSubview(plain);
    window->contentView()->addSubview(secure);
    window->makeKeyAndOrderFront();
    GtkWidget* area = backend->drawingAreaOf(window.get());
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_realized(area); }));
    window->makeFirstResponder(plain.get());

    // A committed text is typed text.
    g_signal_emit_by_name(backend->imContextOf(window.get()), "commit", "h\xC3\xA9");
    EXPECT_EQ(plain->stringValue(), Ryx::String::FromUtf8("h\xC3\xA9"));

    // A composition through GTK's own input method (Ctrl+Shift+U, then the
    // character's hex code): shown, but not text until it is committed.
    gtk_im_multicontext_set_context_id(GTK_IM_MULTICONTEXT(backend->imContextOf(window.get())), "gtk-im-context-simple");
    EXPECT_TRUE(test::SendKey(area, GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK));
    EXPECT_TRUE(test::SendKey(area, GDK_KEY_Control_L, GDK_CONTROL_MASK | GDK_SHIFT_MASK, false));
    for (guint key : {GDK_KEY_2, GDK_KEY_0, GDK_KEY_a, GDK_KEY_c}) EXPECT_TRUE(test::SendKey(area, key, 0));
    EXPECT_FALSE(plain->markedText().IsEmpty());
    EXPECT_EQ(plain->stringValue(), Ryx::String::FromUtf8("h\xC3\xA9"));
    EXPECT_TRUE(test::SendKey(area, GDK_KEY_space, 0));
    EXPECT_TRUE(plain->markedText().IsEmpty());
    EXPECT_EQ(plain->stringValue(), Ryx::String::FromUtf8("h\xC3\xA9\xE2\x82\xAC"));  // the euro sign
    // The secure field's keys reach it through an input method told of a password.
    window->makeFirstResponder(secure.get());
    test::SendKey(area, GDK_KEY_x, 0);
    EXPECT_EQ(secure->stringValue(), Ryx::String("x"));
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    g_object_get(backend->imContextOf(window.get()), "input-purpose", &purpose, nullptr);
    EXPECT_EQ(purpose, GTK_INPUT_PURPOSE_PASSWORD);
    window->close();
  }
  backend.reset();
}

}  // namespace
