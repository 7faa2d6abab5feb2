#pragma once
// The backend of the real window: one GtkWindow with a drawing area for each
// of our windows. The draw signal draws the view tree; button, motion,
// crossing, key, scroll and focus events become ns::Events; GDK cursors show
// our cursor kinds; GtkIMContext hands composed text and the composition in
// progress to a text client (told of a password field); the clipboard is read
// and written as text; a sheet
// is drawn as a modal overlay inside its parent window, so no window manager
// is needed. GLib's main context runs inside the cf run loop (its wait hook):
// there is one loop.

#include <map>
#include <memory>

#include "port/appkit/WindowBackend.h"

typedef struct _GtkWidget GtkWidget;

namespace ns {

class GtkBackend : public WindowBackend {
 public:
  // Opens the display; null when there is none. The first one made becomes
  // the application's backend and joins GLib to the main run loop.
  static std::unique_ptr<GtkBackend> Create();
  ~GtkBackend() override;

  void createWindow(Window* window) override;
  void destroyWindow(Window* window) override;
  void showWindow(Window* window, bool makeKey) override;
  void hideWindow(Window* window) override;
  void setTitle(Window* window, const Ryx::String& title) override;
  void setStyleMask(Window* window, unsigned mask) override;
  void setFrame(Window* window, const Rect& frame) override;
  void invalidate(Window* window, const Rect& rect) override;
  void display(Window* window) override;
  void setCursor(const Cursor& cursor) override;
  void showToolTip(Window* window, const Ryx::String& text, Point location) override;
  void attachSheet(Window* sheet, Window* parent) override;
  void detachSheet(Window* sheet, Window* parent) override;
  Rect screenFrame() override;
  void setClipboardText(const Ryx::String& text) override;
  bool clipboardText(Ryx::String& text) override;

  // The GTK widgets of a window (for tests and tools).
  GtkWidget* toplevelOf(Window* window) const;
  GtkWidget* drawingAreaOf(Window* window) const;
  // The input method context of a window (GtkIMContext*).
  void* imContextOf(Window* window) const;

  struct Native;

 private:
  GtkBackend() = default;
  Native* nativeOf(const Window* window) const;
  std::map<const Window*, std::unique_ptr<Native>> m_natives;
  Cursor m_cursor;
};

}  // namespace ns
