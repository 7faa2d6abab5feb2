#pragma once
// An offscreen window for drawing and focus tests: a white background, views
// or a markup tree's root view in its content view, snapshots kept as PNG
// files in the build tree (for looking at, not for comparing), and pixel
// probes in a view's own coordinates.

#include <string>

#include "port/appkit/Window.h"
#include "port/graphics/Image.h"
#include "tests/support/PixelProbe.h"

namespace wex_test {

class OffscreenStage {
 public:
  OffscreenStage(float width, float height);
  ~OffscreenStage();
  OffscreenStage(const OffscreenStage&) = delete;
  OffscreenStage& operator=(const OffscreenStage&) = delete;

  ns::Window* window() const { return m_window.get(); }
  ns::View* content() const { return m_window->contentView(); }
  // Draws the window and writes it to <snapshot folder>/<name>.png.
  const cg::Image& snapshot(const std::string& name);
  const cg::Image& image() const { return m_image; }
  // The snapshot's pixel whose corner nearest the view's origin is (x, y) in
  // the view's own coordinates (y up unless the view is flipped).
  ::testing::AssertionResult pixelNear(const ns::View* view, float x, float y, cg::Pixel expected,
                                       int tolerance = 2) const;
  cg::Pixel pixelAt(const ns::View* view, float x, float y) const;
  // The last snapshot against a reviewed picture: at most `fraction` of the
  // pixels may differ by more than `tolerance` in a channel. The snapshot is
  // kept as <snapshot folder>/<name>.png, the candidate for a deliberate update.
  ::testing::AssertionResult matchesGolden(const std::string& goldenPath, const std::string& name, int tolerance = 24,
                                           double fraction = 0.01) const;

 private:
  ns::Ref<ns::Window> m_window;
  cg::Image m_image;
};

}  // namespace wex_test
