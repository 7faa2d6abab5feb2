#pragma once
// A web page. It records what it is asked to load; where the window's backend
// has a web engine (WebPage), the engine's page lies over the view while the
// view shows, and the view's own drawing (the address on a plain background)
// shows where there is no engine or the page failed.

#include <memory>
#include <vector>

#include "port/appkit/View.h"
#include "port/appkit/WebPage.h"

namespace ns {

class WebView : public View {
 public:
  using View::View;
  ~WebView() override;
  // Loads the address unless it is the one loaded last.
  void goToURL(const Ryx::String& url);
  const Ryx::String& lastURLRequest() const { return m_last; }
  const std::vector<Ryx::String>& loadedURLs() const { return m_loaded; }
  // Added after the engine's own user-agent text.
  void setApplicationNameForUserAgent(const Ryx::String& name);
  const Ryx::String& applicationNameForUserAgent() const { return m_applicationName; }
  bool isFlipped() const override { return true; }
  // Tab reaches the page.
  bool acceptsFirstResponder() override { return true; }
  void drawRect(const Rect& dirtyRect) override;

  // The engine's page while the view is in a window that has one.
  WebPage* page() const { return m_page.get(); }
  // The engine could not show the address (failed load, lost page process):
  // the view's own drawing shows until another address loads.
  bool pageFailed() const { return m_pageFailed; }
  void setPageFailed(bool failed);

  void viewDidMoveToWindow() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

 private:
  Ryx::String m_last;
  std::vector<Ryx::String> m_loaded;
  Ryx::String m_applicationName;
  std::unique_ptr<WebPage> m_page;
  Window* m_pageWindow = nullptr;  // not owned: the window the page was made for
  bool m_pageFailed = false;
};

}  // namespace ns
