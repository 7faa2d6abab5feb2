#pragma once
// A left click made by the X server's test extension, as a user's would be.
// Apart from the tests because the X headers define names like None and Bool.

typedef struct _GdkWindow GdkWindow;

namespace test {

// At (x, y) of the window, from its top-left corner; false without the extension.
bool FakeClick(GdkWindow* window, int x, int y);

}  // namespace test
