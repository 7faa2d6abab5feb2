// The GTK window under a virtual X server: a window with a button opens, a
// click made by the X server's test extension (as a user's would be) travels
// GTK's own event path and presses the button,
// and the window closes through GTK's close request; keys for a text field
// pass GTK's input method (its commits are typed text, and a secure field asks
// for the password purpose). Real time, generous bounds.

#include "port/appkit/gtk/GtkBackend.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <functional>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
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

// A key press as GTK delivers it to the drawing area.
gboolean SendKey(GtkWidget* area, guint keyval, GdkModifierType state) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gboolean handled = FALSE;
  g_signal_emit_by_name(area, "key-press-event", event, &handled);
  gdk_event_free(event);
  return handled;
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
    // The secure field's keys reach it through an input method told of a password.
    window->makeFirstResponder(secure.get());
    SendKey(area, GDK_KEY_x, static_cast<GdkModifierType>(0));
    EXPECT_EQ(secure->stringValue(), Ryx::String("x"));
    GtkInputPurpose purpose = GTK_INPUT_PURPOSE_FREE_FORM;
    g_object_get(backend->imContextOf(window.get()), "input-purpose", &purpose, nullptr);
    EXPECT_EQ(purpose, GTK_INPUT_PURPOSE_PASSWORD);
    window->close();
  }
  backend.reset();
}

}  // namespace
