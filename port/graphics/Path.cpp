/*
 * An outline is recorded as a list of moves, lines, arcs and closes, and handed to cairo only when
 * appendTo replays it. While building, the path tracks the current point and the start of the
 * subpath itself, because joining lines and rounded corners are worked out from them before any
 * cairo context exists. Bounds come from replaying the same list into a scratch context, so they
 * follow the same geometry as drawing.
 */
#include "port/graphics/Path.h"

#include <cairo.h>

#include <cmath>
#include <limits>

namespace cg {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Path Path::WithRect(const Rect& rect) {
  Path path;
  path.addRect(rect);
  return path;
}

void Path::moveToPoint(Point p) {
  m_elements.push_back({Kind::Move, p});
  m_current = m_subpathStart = p;
  m_hasCurrent = true;
}

void Path::addLineToPoint(Point p) {
  if (!m_hasCurrent) {
    moveToPoint(p);
    return;
  }
  m_elements.push_back({Kind::Line, p});
  m_current = p;
}

// Negative sides are kept as given. One negative side reverses the direction of travel, which
// counts where shapes overlap under a winding fill.
void Path::addRect(const Rect& r) {
  moveToPoint(r.origin);
  addLineToPoint({r.origin.x + r.size.width, r.origin.y});
  addLineToPoint({r.origin.x + r.size.width, r.origin.y + r.size.height});
  addLineToPoint({r.origin.x, r.origin.y + r.size.height});
  closeSubpath();
}

// Example: from (0,0) with corner (10,0), towards (10,10) and radius 2, the angle is 90 degrees
// and the tangent length 2. The line ends at (8,0), the centre is (8,2), and the arc runs from -90
// to 0 degrees, ending at (10,2).
void Path::addArcToPoint(Point corner, Point towards, float radius) {
  if (!m_hasCurrent) moveToPoint(corner);
  const double x0 = m_current.x, y0 = m_current.y;
  const double x1 = corner.x, y1 = corner.y;
  double ux = x0 - x1, uy = y0 - y1, vx = towards.x - x1, vy = towards.y - y1;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  const double cross = ux * vy - uy * vx;
  // cross / (lu * lv) is the sine of the corner's angle, so the limit does not depend on the
  // lengths. It catches points going straight on and points folding back, where the tangent or the
  // bisector below would break down.
  if (radius <= 0 || lu == 0 || lv == 0 || std::fabs(cross) < 1e-9 * lu * lv) {
    addLineToPoint(corner);
    return;
  }
  ux /= lu;
  uy /= lu;
  vx /= lv;
  vy /= lv;
  // Rounding can push the dot product slightly past 1, where acos gives NaN.
  const double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));  // at the corner
  const double tangent = radius / std::tan(angle / 2);
  const double t1x = x1 + ux * tangent, t1y = y1 + uy * tangent;
  const double t2x = x1 + vx * tangent, t2y = y1 + vy * tangent;
  double bx = ux + vx, by = uy + vy;
  const double lb = std::hypot(bx, by);
  bx /= lb;
  by /= lb;
  // The centre lies on the bisector of the corner, at the distance where the circle touches both
  // sides.
  const double distance = radius / std::sin(angle / 2);
  const double cx = x1 + bx * distance, cy = y1 + by * distance;
  const double a1 = std::atan2(t1y - cy, t1x - cx), a2 = std::atan2(t2y - cy, t2x - cx);
  // Brought into (-pi, pi] so that the arc takes the short way round: from 170 to -170 degrees,
  // -340 becomes 20. Its sign then picks the direction.
  double delta = a2 - a1;
  while (delta > kPi) delta -= 2 * kPi;
  while (delta <= -kPi) delta += 2 * kPi;
  addLineToPoint({static_cast<float>(t1x), static_cast<float>(t1y)});
  Element arc{Kind::Arc, {static_cast<float>(cx), static_cast<float>(cy)}};
  arc.radius = radius;
  arc.start = static_cast<float>(a1);
  arc.end = static_cast<float>(a1 + delta);
  arc.negative = delta < 0;
  m_elements.push_back(arc);
  m_current = {static_cast<float>(t2x), static_cast<float>(t2y)};
}

// `clockwise` means falling angles, which looks clockwise while y grows upward. A whole circle is
// 0 to 2 pi without it and 2 pi to 0 with it. An existing current point is joined to the arc's
// start by a line.
void Path::addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise) {
  const Point start{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
  if (m_hasCurrent) addLineToPoint(start);
  else moveToPoint(start);
  Element arc{Kind::Arc, center};
  arc.radius = radius;
  arc.start = startAngle;
  arc.end = endAngle;
  arc.negative = clockwise;
  m_elements.push_back(arc);
  m_current = {center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
}

void Path::closeSubpath() {
  if (!m_hasCurrent) return;
  m_elements.push_back({Kind::Close, m_subpathStart});
  // A line added after closing starts from the subpath's first point, as it does in cairo.
  m_current = m_subpathStart;
}

// Adds to whatever path the context already holds, under its current transform; a caller wanting
// only this outline starts a new path first.
void Path::appendTo(cairo_t* cr) const {
  for (const Element& e : m_elements) {
    switch (e.kind) {
      case Kind::Move: cairo_move_to(cr, e.point.x, e.point.y); break;
      case Kind::Line: cairo_line_to(cr, e.point.x, e.point.y); break;
      case Kind::Arc:
        if (e.negative) cairo_arc_negative(cr, e.point.x, e.point.y, e.radius, e.start, e.end);
        else cairo_arc(cr, e.point.x, e.point.y, e.radius, e.start, e.end);
        break;
      case Kind::Close: cairo_close_path(cr); break;
    }
  }
}

Rect Path::boundingBox() const {
  if (m_elements.empty()) return Rect{};
  // cairo measures arcs exactly; a tiny image surface is enough for the path maths.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  appendTo(cr);
  double x0, y0, x1, y1;
  // The extents ignore line width, clipping and the size of the surface.
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return MakeRect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                  static_cast<float>(y1 - y0));
}

}  // namespace cg
