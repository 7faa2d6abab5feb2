#include "tests/port/appkit/gtk/FakeClick.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace test {

bool FakeClick(GdkWindow* window, int x, int y) {
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return false;
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) return false;
  int originX = 0, originY = 0;
  gdk_window_get_origin(window, &originX, &originY);
  XTestFakeMotionEvent(display, -1, originX + x, originY + y, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  return true;
}

}  // namespace test
