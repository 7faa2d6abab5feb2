#pragma once
// The backend without a screen: one cairo image surface per window, drawn when
// the window displays; snapshots as pictures or PNG files. Tests, CI and page
// rendering use it; it records what a screen would have shown.

#include <map>
#include <string>
#include <vector>

#include "port/appkit/WindowBackend.h"
#include "port/graphics/Image.h"

namespace ns {

class OffscreenBackend : public WindowBackend {
 public:
  // The application's backend when it is an offscreen one, else null.
  static OffscreenBackend* current();

  void createWindow(Window* window) override;
  void destroyWindow(Window* window) override;
  void showWindow(Window* window, bool makeKey) override;
  void hideWindow(Window* window) override;
  void setTitle(Window*, const Ryx::String&) override {}
  void setFrame(Window* window, const Rect& frame) override;
  void invalidate(Window* window, const Rect& rect) override;
  void display(Window* window) override;
  void setCursor(const Cursor& cursor) override { m_cursor = cursor; }
  void showToolTip(Window*, const Ryx::String& text, Point) override { m_toolTip = text; }
  void attachSheet(Window*, Window*) override {}
  void detachSheet(Window*, Window*) override {}
  Rect screenFrame() override { return m_screen; }
  void setClipboardText(const Ryx::String& text) override { m_clipboard = text; }

  // The window drawn as it stands now (drawn first when something changed).
  cg::Image snapshot(Window* window);
  bool writePNG(Window* window, const std::string& path);

  Cursor lastCursor() const { return m_cursor; }
  const Ryx::String& lastToolTip() const { return m_toolTip; }
  // What was last put on the clipboard (the system clipboard reader stays the base one).
  using WindowBackend::clipboardText;
  const Ryx::String& clipboardText() const { return m_clipboard; }
  void setScreenFrame(const Rect& frame) { m_screen = frame; }
  int displayCount(Window* window) const;

 private:
  struct Surface {
    cg::Image image;
    bool dirty = true;
    int displays = 0;
  };
  std::map<const Window*, Surface> m_surfaces;
  Cursor m_cursor;
  Ryx::String m_toolTip;
  Ryx::String m_clipboard;
  Rect m_screen = MakeRect(0, 0, 1440, 900);
};

}  // namespace ns
