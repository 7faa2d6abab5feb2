#pragma once
// One object in place of the Cocoa text storage, layout manager and text
// container: an attributed string laid out by pango in a container of a given
// size. Lines are wrapped (or truncated, or clipped) by the first paragraph
// style; only whole lines that fit the container's height are laid out.
//
// Container coordinates: origin at the container's top-left, y downward.
// Indexes are UTF-16 units of the attributed string.

#include <memory>
#include <vector>

#include "port/graphics/AttributedString.h"
#include "port/graphics/Geometry.h"

namespace cg {

class Context;

// A container side this large or larger means "no limit".
inline constexpr float kLargeContainerSide = 1e7f;

class TextLayout {
 public:
  TextLayout();
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  void setAttributedString(const AttributedString& text);
  const AttributedString& attributedString() const;
  // Width: where lines wrap; height: how many whole lines are kept. Both start unlimited.
  void setContainerSize(Size size);
  Size containerSize() const;

  // Line fragments laid out (a final empty line after a line break is not one).
  int numberOfLines();
  // A line's rectangle: the container's width (the text's width when unlimited)
  // by the line's height.
  Rect lineFragmentRect(int line);
  // The lines' own extent: the union of their text, zero when nothing is laid out.
  Rect usedRect();
  float firstLineHeight();
  // The characters laid out.
  Range characterRange();
  // The character under a point, the nearest one on the nearest line; 0 without text.
  int characterIndexForPoint(Point point);
  // One rectangle per laid-out line the range touches.
  std::vector<Rect> rectsForCharacterRange(Range range);

  // Draws the laid-out lines upright with the top-left of the container at
  // `point` in a flipped context, or its bottom-left of the used block in an
  // unflipped one (the text then extends upward from `point`).
  void drawAtPoint(Context& context, Point point);
  // Draws with the container's top at the rectangle's top (in either orientation).
  void drawInRect(Context& context, const Rect& rect);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace cg
