/*
 * Holds one process-wide current cursor, recorded first and then passed to the application's
 * backend to show.
 */
#include "port/appkit/Cursor.h"

#include "port/appkit/Application.h"

namespace ns {

namespace {
Cursor g_current = Cursor::arrowCursor();
}

Cursor Cursor::currentCursor() { return g_current; }

void Cursor::set() const {
  g_current = *this;
  Application::sharedApplication().backend().setCursor(*this);
}

}  // namespace ns
