#pragma once
// A page drawn by a web engine over a WebView, where the window's backend has
// one (the real window); offscreen there is none and the view draws itself.
// The backend places the page over the view's visible part each time it has
// drawn the window, and hides it with the view, under a sheet, or on failure.

#include "platform/core/String.h"

namespace ns {

class WebPage {
 public:
  virtual ~WebPage() = default;
  virtual void loadURL(const Ryx::String& url) = 0;
  // Added after the engine's own user-agent text.
  virtual void setApplicationNameForUserAgent(const Ryx::String& name) = 0;
  // The engine takes (or gives back) the keyboard.
  virtual void focus(bool focused) = 0;
};

}  // namespace ns
