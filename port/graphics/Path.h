#pragma once
// An outline of straight lines and circular arcs, built in user coordinates and
// filled or stroked by a Context. A value: copies are independent.

#include <vector>

#include "port/graphics/Geometry.h"

typedef struct _cairo cairo_t;

namespace cg {

class Path {
 public:
  Path() = default;

  static Path WithRect(const Rect& rect);

  void moveToPoint(Point p);
  // Without a current point the line starts at `p` (a move).
  void addLineToPoint(Point p);
  // A closed rectangle of its own.
  void addRect(const Rect& rect);
  // From the current point towards `corner`, turning towards `towards` with the
  // given radius: a line to the first tangent point, then the arc to the second.
  // Straight to `corner` when the three points are in line or the radius is 0.
  void addArcToPoint(Point corner, Point towards, float radius);
  // A whole circle or part of it, angles in radians counted from +x towards +y.
  void addArc(Point center, float radius, float startAngle, float endAngle, bool clockwise);
  void closeSubpath();

  bool isEmpty() const { return m_elements.empty(); }
  bool hasCurrentPoint() const { return m_hasCurrent; }
  Point currentPoint() const { return m_current; }
  // The smallest rectangle holding every point of the outline (arcs included).
  Rect boundingBox() const;

  // Replays the outline into a cairo context's current path.
  void appendTo(cairo_t* cr) const;

 private:
  enum class Kind { Move, Line, Arc, Close };
  struct Element {
    Kind kind;
    Point point;       // Move, Line: the point; Arc: the centre
    float radius = 0;  // Arc
    float start = 0, end = 0;
    bool negative = false;
  };
  std::vector<Element> m_elements;
  Point m_current;
  Point m_subpathStart;
  bool m_hasCurrent = false;
};

}  // namespace cg
