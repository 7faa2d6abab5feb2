#pragma once
// Where the framework lays out text: pango's layout (cg::TextLayout) in the
// program, a stand-in with fixed metrics in layout tests, so that layout
// numbers do not depend on fonts.

#include <memory>
#include <vector>

#include "port/graphics/AttributedString.h"
#include "port/graphics/Geometry.h"

namespace cg {
class Context;
}

namespace wex {

class WEXTextLayout {
 public:
  using Maker = std::unique_ptr<WEXTextLayout> (*)();

  virtual ~WEXTextLayout() = default;
  virtual void setAttributedString(const cg::AttributedString& text) = 0;
  // Where lines wrap and how many fit; both start unlimited.
  virtual void setContainerSize(cg::Size size) = 0;
  // The extent of the laid-out lines.
  virtual cg::Rect usedRect() = 0;
  // Line fragments laid out; 0 without text.
  virtual int numberOfLines() = 0;
  // One line's rectangle in the container (y downward); empty outside the lines.
  virtual cg::Rect lineFragmentRect(int line) = 0;
  // The character under a container point (the nearest on the nearest line).
  virtual int characterIndexForPoint(cg::Point point) = 0;
  // One container rectangle per laid-out line the range touches.
  virtual std::vector<cg::Rect> rectsForCharacterRange(cg::Range range) = 0;
  // As cg::TextLayout::drawAtPoint: the text's bottom-left in an unflipped
  // context, its top-left in a flipped one.
  virtual void drawAtPoint(cg::Context& context, cg::Point point) = 0;

  // A layout of the kind in use.
  static std::unique_ptr<WEXTextLayout> make();
  // Replaces the maker (null: pango's); answers the previous one.
  static Maker setMaker(Maker maker);
  // The size of a text laid out without limits.
  static cg::Size sizeOfText(const cg::AttributedString& text);
};

}  // namespace wex
