/*
 * Drives GTK windows from outside the port's own code, at different depths. SendKey emits the
 * widget's signal directly and has its answer at once, while the click and key fakes go through
 * the X server and come back later as ordinary events, so callers must run the event loop before
 * looking for an effect. Placing a window and looking for a window manager each use a short-lived
 * connection of their own. For the functions that go through the server to act, true means sent,
 * not received.
 */
#include "tests/port/appkit/gtk/FakeClick.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace test {

bool SendKey(GtkWidget* widget, unsigned keyval, unsigned state, bool press) {
  GdkEvent* event = gdk_event_new(press ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  // Freeing the event also releases its window, so the event needs a reference of its own.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // Handlers may read the hardware key as well as the key value, so the first key that produces
  // the value is filled in; with no match the fields stay zero.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gboolean handled = FALSE;
  g_signal_emit_by_name(widget, press ? "key-press-event" : "key-release-event", event, &handled);
  gdk_event_free(event);
  return handled;
}

bool FakeClick(GdkWindow* window, int x, int y) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) return false;
  int originX = 0, originY = 0;
  gdk_window_get_origin(window, &originX, &originY);
  // The button events carry no position, so the pointer is moved first, in screen coordinates: a
  // window at (300, 200) clicked at (100, 65) gives (400, 265).
  XTestFakeMotionEvent(display, -1, originX + x, originY + y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  return true;
}

bool FakeKey(GdkWindow* window, unsigned keycode) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) return false;
  // The window only supplies the display; the key goes to whatever holds the keyboard focus.
  XTestFakeKeyEvent(display, keycode, True, 0);
  XTestFakeKeyEvent(display, keycode, False, 0);
  XFlush(display);
  return true;
}

bool PlaceFromOutside(GdkWindow* toplevel, int x, int y, int width, int height) {
  if (toplevel == nullptr || !GDK_IS_X11_WINDOW(toplevel)) return false;
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XMoveResizeWindow(other, GDK_WINDOW_XID(toplevel), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Waits until the server has handled the request before the connection closes.
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

bool WindowManagerRuns() {
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A property that is absent still gives Success, with no items, so the count is checked too.
  const bool found =
      XGetWindowProperty(other, DefaultRootWindow(other), XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      count == 1;
  if (data) XFree(data);
  XCloseDisplay(other);
  return found;
}

}  // namespace test
