#pragma once
// The web engine's page over a WebView in the real window: a WebKitWebView in
// the window's overlay, above the drawing area, over the view's visible part.
// It hides with the view, while a sheet is shown, and when its load failed or
// its page process was lost (the view's own placeholder shows then). Only
// http, https and file addresses load; a request for a new window goes to the
// user's browser. The engine runs sandboxed, keeps nothing on disk, and while
// the host is simulated reaches loopback only: every other address goes to a
// proxy on loopback that refuses it, so not even a name is looked up.
// Ctrl+Tab and Ctrl+Shift+Tab leave the page for the next or previous view;
// clicking into it makes its view the window's focus. The back and forward
// keys and mouse buttons do nothing.

#include <functional>

#include "port/appkit/Geometry.h"
#include "port/appkit/WebPage.h"

typedef struct _GtkWidget GtkWidget;

namespace ns {

class Window;
class WebView;

class GtkWebPage : public WebPage {
 public:
  // `forget` is called when the page goes, until the window's widgets go first.
  GtkWebPage(GtkWidget* overlay, GtkWidget* area, Window* window, WebView* view, std::function<void(GtkWebPage*)> forget);
  ~GtkWebPage() override;

  void loadURL(const Ryx::String& url) override;
  void setApplicationNameForUserAgent(const Ryx::String& name) override;
  void focus(bool focused) override;

  // After the window was drawn: the page follows the view. True when it moved,
  // resized, showed or hid.
  bool place(bool sheetShown);
  // The window's widgets go before the page.
  void detach();

  GtkWidget* widget() const { return m_web; }
  WebView* view() const { return m_view; }
  // Where the page lies in the overlay (top-left, y down).
  int x() const { return m_x; }
  int y() const { return m_y; }
  int width() const { return m_width; }
  int height() const { return m_height; }

  // Where a refused address goes while the host is simulated ("host:port" on
  // loopback; the discard port by default, where nothing listens).
  static void setRefusingProxy(const Ryx::String& hostAndPort);

  struct Signals;

 private:
  GtkWidget* m_overlay = nullptr;  // not owned
  GtkWidget* m_area = nullptr;     // not owned
  GtkWidget* m_web = nullptr;      // one reference held
  Window* m_window = nullptr;      // not owned
  WebView* m_view = nullptr;       // not owned: the view owns this page
  std::function<void(GtkWebPage*)> m_forget;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  bool m_shown = false;
  bool m_focusing = false;
  friend struct Signals;
};

}  // namespace ns
