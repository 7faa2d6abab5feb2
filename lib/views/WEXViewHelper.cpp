/*
 * Paints a view's background and border along a cached outline, then the debugging frame and the
 * focus ring over them. The outline is built by borderPath when first needed; a frame change or a
 * new corner setting drops it, and the next draw builds it again. Colours are read at each draw,
 * so changing one needs no reset.
 */
#include "lib/views/WEXViewHelper.h"

#include <algorithm>

#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace wex {

bool WEXDebugDrawPanels = false;

namespace {
constexpr float kOutlineInset = 1.5f;
constexpr float kLargestRadius = 5.0f;
}  // namespace

ns::Ref<WEXViewHelper> WEXViewHelper::helperForView(ns::View* view) { return ns::make<WEXViewHelper>(view); }

WEXViewHelper::WEXViewHelper(ns::View* view) : m_view(view), m_focusInterceptView(view) {
  // The observer below relies on these notifications; without them a resized view would keep its
  // old outline.
  m_view->setPostsFrameChangedNotifications(true);
  m_frameObserver = ns::NotificationCenter::defaultCenter().observe(
      ns::ViewFrameDidChangeNotification, m_view, [this](const ns::Notification&) { resetBorderPath(); });
}

WEXViewHelper::~WEXViewHelper() = default;

ns::Cursor WEXViewHelper::mouseOverCursor() const {
  return m_mouseOverCursor ? *m_mouseOverCursor : ns::Cursor::currentCursor();
}

void WEXViewHelper::setRoundedCorners(bool rounded) {
  if (rounded == m_roundedCorners) return;
  m_roundedCorners = rounded;
  resetBorderPath();
}

float WEXViewHelper::roundedCornerRadius(const ns::Rect& bounds) {
  const ns::Rect r = ns::InsetRect(bounds, kOutlineInset, kOutlineInset);
  // Half the shorter side is the limit, so that neighbouring arcs cannot overlap. Bounds of 100 by
  // 9 shrink to 97 by 6, which gives a radius of 3 instead of 5.
  return std::min(kLargestRadius, std::min(r.size.width, r.size.height) / 2);
}

// The pointer leads into m_borderPath, so it must not be kept past resetBorderPath. For empty
// bounds nothing is cached.
const cg::Path* WEXViewHelper::borderPath() {
  if (m_borderPath) return &*m_borderPath;
  const ns::Rect bounds = m_view->bounds();
  if (bounds.isEmpty()) return nullptr;
  const ns::Rect r = ns::InsetRect(bounds, kOutlineInset, kOutlineInset);
  if (!m_roundedCorners) {
    m_borderPath = cg::Path::WithRect(r);
    return &*m_borderPath;
  }
  const float radius = roundedCornerRadius(bounds);
  const float left = r.origin.x, bottom = r.origin.y;
  const float right = left + r.size.width, top = bottom + r.size.height;
  cg::Path path;
  // From the middle of the top edge, corner by corner anticlockwise.
  path.moveToPoint({left + r.size.width / 2, top});
  // Each call also adds the straight edge leading to its arc; closing the path adds the rest of
  // the top edge.
  path.addArcToPoint({left, top}, {left, bottom}, radius);
  path.addArcToPoint({left, bottom}, {right, bottom}, radius);
  path.addArcToPoint({right, bottom}, {right, top}, radius);
  path.addArcToPoint({right, top}, {left, top}, radius);
  path.closeSubpath();
  m_borderPath = std::move(path);
  return &*m_borderPath;
}

bool WEXViewHelper::isOpaque() const {
  if (m_roundedCorners) return false;
  return m_backgroundColor && m_backgroundColor->alpha == 1.0;
}

void WEXViewHelper::resetCursorRects() {
  if (m_mouseOverCursor) m_view->addCursorRect(m_view->visibleRect(), *m_mouseOverCursor);
}

void WEXViewHelper::drawRect(const ns::Rect&) {
  cg::Context* context = ns::GraphicsContext::currentContext();
  if (!context) return;
  if (const cg::Path* outline = borderPath()) {
    if (m_backgroundColor) {
      context->setFillColor(*m_backgroundColor);
      context->fillPath(*outline);
    }
    if (m_borderColor) {
      context->saveGState();
      context->setStrokeColor(*m_borderColor);
      // Centred 1.5 points inside the bounds, the line covers the band from 1 to 2 points in.
      context->setLineWidth(1);
      context->strokePath(*outline);
      context->restoreGState();
    }
  }
  if (WEXDebugDrawPanels) {
    context->saveGState();
    ns::Color::redColor().setFill();
    ns::FrameRect(m_view->bounds());
    context->restoreGState();
  }
  ns::Window* window = m_view->window();
  // The intercepted view may be another one than m_view, such as a list inside its scroll view. It
  // is only compared here, and null turns the ring off.
  if (window && m_focusInterceptView && !m_hidesFocusRing && window->firstResponder() == m_focusInterceptView) {
    // Our views clip their drawing to their bounds, so the ring (3 points wide)
    // lies along the inside of the view's edge.
    ns::DrawFocusRingAroundRect(ns::InsetRect(m_view->bounds(), m_focusRingInset, m_focusRingInset));
  }
}

}  // namespace wex
