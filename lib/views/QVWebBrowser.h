#pragma once
// The web page of a WebBrowser. It remembers the last address it was asked for
// and loads only a different one; only http, https and file addresses load
// (any other shows a blank page). Where no engine draws the page (offscreen,
// or when the engine failed to show it) it shows a placeholder: the address and an "Open in your web browser" link,
// which hands the address to the user's browser.

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/WebView.h"

namespace wex {

class QVWebBrowser : public ns::WebView, public WEXView {
 public:
  static constexpr char kBlankPage[] = "about:blank";
  static constexpr char kOpenInBrowser[] = "Open in your web browser";

  explicit QVWebBrowser(const ns::Rect& frame = ns::Rect{});
  WEXViewHelper* viewHelper() const override { return m_helper.get(); }

  void goToURL(const Ryx::String& url);
  const Ryx::String& lastURLRequest() const { return m_lastURLRequest; }
  static bool isLoadableURL(const Ryx::String& url);
  void setMaintainsBackForwardList(bool flag) { m_backForward = flag; }
  bool maintainsBackForwardList() const { return m_backForward; }

  // A web address, and no engine's page over the view (none, or it failed).
  bool showsPlaceholder() const;
  // The placeholder's link, in the view's (flipped) coordinates.
  ns::Rect linkRect() const;
  // Tab reaches the page.
  bool acceptsFirstResponder() override { return true; }
  void mouseUp(const ns::Event& event) override;
  void mouseDown(const ns::Event&) override {}
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
  Ryx::String m_lastURLRequest;
  bool m_backForward = true;
};

}  // namespace wex
