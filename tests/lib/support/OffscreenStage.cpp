#include "tests/lib/support/OffscreenStage.h"

#include <sys/stat.h>

#include <cmath>

#include "port/appkit/OffscreenBackend.h"

namespace wex_test {

OffscreenStage::OffscreenStage(float width, float height)
    : m_window(ns::make<ns::Window>(ns::MakeRect(0, 0, width, height), ns::TitledWindowMask)) {
  m_window->setBackgroundColor(ns::Color::whiteColor());
  m_window->makeKeyAndOrderFront();
}

OffscreenStage::~OffscreenStage() { m_window->close(); }

const cg::Image& OffscreenStage::snapshot(const std::string& name) {
  m_image = ns::OffscreenBackend::current()->snapshot(m_window.get());
  ::mkdir(WEX_SNAPSHOTS, 0755);
  m_image.writePNG(std::string(WEX_SNAPSHOTS) + "/" + name + ".png");
  return m_image;
}

cg::Pixel OffscreenStage::pixelAt(const ns::View* view, float x, float y) const {
  const ns::Point inWindow = view->convertPointToView({x + 0.5f, y + 0.5f}, nullptr);
  const float height = m_window->frame().size.height;
  return m_image.pixelAt(static_cast<int>(std::floor(inWindow.x)),
                         static_cast<int>(std::floor(height - inWindow.y)));
}

::testing::AssertionResult OffscreenStage::pixelNear(const ns::View* view, float x, float y, cg::Pixel expected,
                                                     int tolerance) const {
  const ns::Point inWindow = view->convertPointToView({x + 0.5f, y + 0.5f}, nullptr);
  const float height = m_window->frame().size.height;
  return test::PixelNear(m_image, static_cast<int>(std::floor(inWindow.x)),
                         static_cast<int>(std::floor(height - inWindow.y)), expected, tolerance)
         << " (view point " << x << ", " << y << ")";
}

}  // namespace wex_test
