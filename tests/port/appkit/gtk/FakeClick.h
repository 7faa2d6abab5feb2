#pragma once
// Input made by the X server's test extension, as a user's would be, and the
// window moved or resized by another X client, as a window manager does when
// the user drags it. Apart from the tests because the X headers define names
// like None and Bool.

typedef struct _GdkWindow GdkWindow;
typedef struct _GtkWidget GtkWidget;

namespace test {

// At (x, y) of the window, from its top-left corner; false without the extension.
bool FakeClick(GdkWindow* window, int x, int y);
// Presses and releases the key of the X server's keycode.
bool FakeKey(GdkWindow* window, unsigned keycode);
// The toplevel placed at (x, y) of the screen (top-left, y down), `width` by
// `height`, by another connection to the X server.
bool PlaceFromOutside(GdkWindow* toplevel, int x, int y, int width, int height);
// A key press or release (a GDK key value, GDK modifier bits) as GTK delivers
// it to the widget, straight to its key handlers; answers whether it was handled.
bool SendKey(GtkWidget* widget, unsigned keyval, unsigned state, bool press = true);
// A window manager runs on the display (it has announced itself on the root).
bool WindowManagerRuns();

}  // namespace test
