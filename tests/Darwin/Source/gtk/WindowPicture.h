#pragma once
// A window's pixels as read back from the X server, and the shapes a test
// finds in them: the controls are drawn by the program itself into one X
// window, so where a box or a button lies is seen only in its pixels.

#include <cstddef>
#include <vector>

namespace test {

// A rectangle of a window, in its pixels.
struct XRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int centreX() const { return x + width / 2; }
  int centreY() const { return y + height / 2; }
};

// 0xRRGGBB per pixel, row by row.
struct XPicture {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
  unsigned long at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool empty() const { return pixels.empty(); }
  // Whether the two pictures differ anywhere inside the rectangle.
  bool differsFrom(const XPicture& other, const XRect& area) const;
};

// The picture's colours, the most common first.
std::vector<unsigned long> CommonColours(const XPicture& picture);
// The bounding box of the pixels of that colour; empty when there is none.
XRect BoundsOf(const XPicture& picture, unsigned long colour);

// The bounding boxes of the shapes inside `area` (all of the picture when
// empty): the groups of touching pixels (left, right, above, below) that
// differ from the area's most common colour, its background. A control
// drawn on the background is one shape, or a ring with its label inside.
std::vector<XRect> Shapes(const XPicture& picture, XRect area = {});

// Among the shapes, those of a push button's proportions (16 to 48 pixels
// high, at least 40 wide and twice as wide as high), from left to right.
std::vector<XRect> ButtonShapes(const std::vector<XRect>& shapes);

// Among the shapes of the picture, the empty check boxes: squares of 10 to
// 30 pixels drawn in greys only (an icon beside a link is coloured), whose
// inside is one colour (a letter's is not).
std::vector<XRect> CheckBoxShapes(const XPicture& picture, const std::vector<XRect>& shapes);

}  // namespace test
