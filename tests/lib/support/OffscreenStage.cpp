/*
 * Shows a window and examines a stored picture of it. Take a snapshot before probing or comparing:
 * those steps read the last picture and do not redraw, so later changes to a view stay unseen.
 * Probes turn a view's point into window coordinates and then flip y, because window y grows
 * upwards while picture rows count from the top.
 */
#include "tests/lib/support/OffscreenStage.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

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
  // The half aims at the pixel's centre, so rounding down is right after the flip too. In a window
  // 100 high, window y 10.5 gives 89.5 and row 89; a plain 10 would give row 90, one too low.
  const ns::Point inWindow = view->convertPointToView({x + 0.5f, y + 0.5f}, nullptr);
  const float height = m_window->frame().size.height;
  return m_image.pixelAt(static_cast<int>(std::floor(inWindow.x)),
                         static_cast<int>(std::floor(height - inWindow.y)));
}

::testing::AssertionResult OffscreenStage::pixelNear(const ns::View* view, float x, float y, cg::Pixel expected,
                                                     int tolerance) const {
  // The same mapping as in pixelAt; change both together.
  const ns::Point inWindow = view->convertPointToView({x + 0.5f, y + 0.5f}, nullptr);
  const float height = m_window->frame().size.height;
  return test::PixelNear(m_image, static_cast<int>(std::floor(inWindow.x)),
                         static_cast<int>(std::floor(height - inWindow.y)), expected, tolerance)
         << " (view point " << x << ", " << y << ")";
}

::testing::AssertionResult OffscreenStage::matchesGolden(const std::string& goldenPath, const std::string& name,
                                                         int tolerance, double fraction) const {
  ::mkdir(WEX_SNAPSHOTS, 0755);
  const std::string candidate = std::string(WEX_SNAPSHOTS) + "/" + name + ".png";
  // Written before the reviewed picture is read, so a missing or differently sized one still
  // leaves a candidate to look at.
  m_image.writePNG(candidate);
  const cg::Image golden = cg::Image::FromPNGFile(goldenPath);
  if (!golden) return ::testing::AssertionFailure() << "no picture at " << goldenPath << "; the candidate is " << candidate;
  // The loop reads both pictures at the same coordinates, so their sizes must agree first.
  if (golden.width() != m_image.width() || golden.height() != m_image.height())
    return ::testing::AssertionFailure() << "the sizes differ from " << goldenPath << "; the candidate is " << candidate;
  int differing = 0;
  for (int y = 0; y < golden.height(); ++y) {
    for (int x = 0; x < golden.width(); ++x) {
      const cg::Pixel a = golden.pixelAt(x, y), b = m_image.pixelAt(x, y);
      // A pixel counts once however many channels are off, and a difference of exactly the
      // tolerance still passes.
      if (std::abs(a.red - b.red) > tolerance || std::abs(a.green - b.green) > tolerance ||
          std::abs(a.blue - b.blue) > tolerance || std::abs(a.alpha - b.alpha) > tolerance)
        ++differing;
    }
  }
  // Rounded down: a 9 x 9 picture at 0.01 allows 0.81, so 0 pixels, and one differing pixel fails
  // it.
  const int allowed = static_cast<int>(fraction * golden.width() * golden.height());
  if (differing > allowed)
    return ::testing::AssertionFailure() << differing << " pixels differ from " << goldenPath << " (" << allowed
                                         << " allowed); the candidate is " << candidate;
  return ::testing::AssertionSuccess();
}

}  // namespace wex_test
