#pragma once
// Shows one picture, centred and scaled down proportionally to fit (never up).

#include "port/appkit/Control.h"

namespace ns {

class ImageView : public Control {
 public:
  using Control::Control;
  const cg::Image& image() const { return m_image; }
  void setImage(const cg::Image& image);
  bool acceptsFirstResponder() override { return false; }
  // Where the picture goes in the bounds.
  Rect imageRect() const;
  void drawRect(const Rect& dirtyRect) override;

 private:
  cg::Image m_image;
};

// Stands in for a web page: records what it is asked to load and shows the
// address on a plain background.
class WebView : public View {
 public:
  using View::View;
  // Loads the address unless it is the one loaded last.
  void goToURL(const Ryx::String& url);
  const Ryx::String& lastURLRequest() const { return m_last; }
  const std::vector<Ryx::String>& loadedURLs() const { return m_loaded; }
  const Ryx::String& customUserAgent() const { return m_userAgent; }
  void setCustomUserAgent(const Ryx::String& agent) { m_userAgent = agent; }
  bool isFlipped() const override { return true; }
  void drawRect(const Rect& dirtyRect) override;

 private:
  Ryx::String m_last;
  std::vector<Ryx::String> m_loaded;
  Ryx::String m_userAgent;
};

}  // namespace ns
