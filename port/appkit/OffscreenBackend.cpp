/*
 * Keeps a picture, a dirty flag and a draw count per window. Frame changes and invalidations only
 * mark the surface; drawing happens in display(), which snapshot() calls when the picture is out
 * of date. Showing and hiding do nothing here, so a window can be captured without ever being
 * shown.
 */
#include "port/appkit/OffscreenBackend.h"

#include <cmath>

#include "port/appkit/Application.h"
#include "port/graphics/Context.h"

namespace ns {

OffscreenBackend* OffscreenBackend::current() {
  return dynamic_cast<OffscreenBackend*>(&Application::sharedApplication().backend());
}

void OffscreenBackend::createWindow(Window* window) { m_surfaces[window] = Surface{}; }
void OffscreenBackend::destroyWindow(Window* window) { m_surfaces.erase(window); }
void OffscreenBackend::showWindow(Window*, bool) {}
void OffscreenBackend::hideWindow(Window*) {}

void OffscreenBackend::setFrame(Window* window, const Rect&) { m_surfaces[window].dirty = true; }
void OffscreenBackend::invalidate(Window* window, const Rect&) { m_surfaces[window].dirty = true; }

void OffscreenBackend::display(Window* window) {
  Surface& surface = m_surfaces[window];
  // Rounds up so a fractional edge still has pixels, and keeps at least one: 100.2 becomes 101 and
  // 0 becomes 1.
  const int w = std::max(1, static_cast<int>(std::ceil(window->frame().size.width)));
  const int h = std::max(1, static_cast<int>(std::ceil(window->frame().size.height)));
  if (surface.image.width() != w || surface.image.height() != h) surface.image = cg::Image::Create(w, h);
  // Bitmap contexts already grow upward from the bottom-left, as windows do.
  cg::Context context = cg::Context::CreateBitmap(w, h);
  // The surface reference stays valid if drawing adds entries for other windows, since map
  // insertion does not move existing ones.
  window->drawInto(context);
  surface.image = context.bitmap();
  surface.dirty = false;
  ++surface.displays;
}

cg::Image OffscreenBackend::snapshot(Window* window) {
  auto it = m_surfaces.find(window);
  // Uses find rather than indexing, so asking about an unknown window yields a null image and adds
  // no entry.
  if (it == m_surfaces.end()) return cg::Image();
  if (it->second.dirty || window->viewsNeedDisplay() || it->second.image.isNull()) display(window);
  const cg::Image& image = m_surfaces[window].image;
  return image.subImage(MakeRect(0, 0, image.width(), image.height()));
}

bool OffscreenBackend::writePNG(Window* window, const std::string& path) { return snapshot(window).writePNG(path); }

int OffscreenBackend::displayCount(Window* window) const {
  auto it = m_surfaces.find(window);
  return it == m_surfaces.end() ? 0 : it->second.displays;
}

}  // namespace ns
