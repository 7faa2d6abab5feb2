#pragma once
// Points, sizes, rectangles and affine transforms of the drawing layer. Single
// precision, as the layout code's rounding rules expect; y grows upward unless a
// view says it is flipped.

#include <algorithm>
#include <cmath>

namespace cg {

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  float width = 0;
  float height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  bool operator==(const Rect&) const = default;

  float minX() const { return std::min(origin.x, origin.x + size.width); }
  float maxX() const { return std::max(origin.x, origin.x + size.width); }
  float minY() const { return std::min(origin.y, origin.y + size.height); }
  float maxY() const { return std::max(origin.y, origin.y + size.height); }
  float midX() const { return origin.x + size.width * 0.5f; }
  float midY() const { return origin.y + size.height * 0.5f; }
  float width() const { return std::fabs(size.width); }
  float height() const { return std::fabs(size.height); }
  // No area (a zero or negative side).
  bool isEmpty() const { return !(size.width > 0 && size.height > 0); }
};

inline Point MakePoint(float x, float y) { return {x, y}; }
inline Size MakeSize(float width, float height) { return {width, height}; }
inline Rect MakeRect(float x, float y, float width, float height) { return {{x, y}, {width, height}}; }

// Half-open on the far edges, as a point in a pixel grid.
inline bool PointInRect(Point p, const Rect& r) {
  return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}
// The mouse test of a view: in a flipped view the top edge counts, else the bottom one.
inline bool MouseInRect(Point p, const Rect& r, bool flipped) {
  if (flipped) return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
  return p.x >= r.minX() && p.x < r.maxX() && p.y > r.minY() && p.y <= r.maxY();
}
inline Rect InsetRect(const Rect& r, float dx, float dy) {
  return MakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}
inline Rect OffsetRect(const Rect& r, float dx, float dy) {
  return MakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}
// The empty rectangle at the origin when the two do not meet.
inline Rect IntersectionRect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.minX(), b.minX()), x1 = std::min(a.maxX(), b.maxX());
  const float y0 = std::max(a.minY(), b.minY()), y1 = std::min(a.maxY(), b.maxY());
  if (x1 <= x0 || y1 <= y0) return Rect{};
  return MakeRect(x0, y0, x1 - x0, y1 - y0);
}
inline bool IntersectsRect(const Rect& a, const Rect& b) { return !IntersectionRect(a, b).isEmpty(); }
// An empty rectangle adds nothing to the other.
inline Rect UnionRect(const Rect& a, const Rect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const float x0 = std::min(a.minX(), b.minX()), x1 = std::max(a.maxX(), b.maxX());
  const float y0 = std::min(a.minY(), b.minY()), y1 = std::max(a.maxY(), b.maxY());
  return MakeRect(x0, y0, x1 - x0, y1 - y0);
}
inline bool ContainsRect(const Rect& outer, const Rect& inner) {
  return !inner.isEmpty() && inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() &&
         inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}
// Outward to whole numbers.
inline Rect IntegralRect(const Rect& r) {
  if (r.isEmpty()) return Rect{};
  const float x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
  return MakeRect(x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0);
}

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const AffineTransform&) const = default;

  static AffineTransform Identity() { return {}; }
  static AffineTransform Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform Rotation(double radians) {
    const double s = std::sin(radians), k = std::cos(radians);
    return {k, s, -s, k, 0, 0};
  }
  // This transform followed by `then`.
  AffineTransform concat(const AffineTransform& then) const {
    return {a * then.a + b * then.c,  a * then.b + b * then.d,  c * then.a + d * then.c,
            c * then.b + d * then.d,  tx * then.a + ty * then.c + then.tx,
            tx * then.b + ty * then.d + then.ty};
  }
  AffineTransform translated(double x, double y) const { return Translation(x, y).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return Scale(sx, sy).concat(*this); }
  Point apply(Point p) const {
    return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
  }
  bool isIdentity() const { return *this == AffineTransform{}; }
};

// Device RGB with straight (not premultiplied) alpha, each 0..1.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;
  bool operator==(const Color&) const = default;
  static Color RGBA(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color White(double white, double a = 1) { return {white, white, white, a}; }
};

}  // namespace cg
