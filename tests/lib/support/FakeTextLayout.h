#pragma once
// A text layout with fixed metrics for layout tests: every character (UTF-16
// unit) is `advance` wide and every line `lineHeight` high, lines break only
// at "\n", and only whole lines that fit the container's height are laid out.
// A right-aligned paragraph in a container of limited width puts each line at
// the container's right edge. It draws each laid-out line as a filled box in
// the text's colour (black without one), so pixel probes can find where text
// went, and remembers where it was last drawn.

#include <optional>
#include <vector>

#include "lib/views/WEXTextLayout.h"
#include "port/graphics/TextLayout.h"

namespace wex_test {

class FakeTextLayout : public wex::WEXTextLayout {
 public:
  static constexpr float kAdvance = 7;
  static constexpr float kLineHeight = 12;

  void setAttributedString(const cg::AttributedString& text) override { m_text = text; }
  void setContainerSize(cg::Size size) override { m_container = size; }
  cg::Rect usedRect() override;
  int numberOfLines() override;
  cg::Rect lineFragmentRect(int line) override;
  int characterIndexForPoint(cg::Point point) override;
  std::vector<cg::Rect> rectsForCharacterRange(cg::Range range) override;
  void drawAtPoint(cg::Context& context, cg::Point point) override;

  cg::Size containerSize() const { return m_container; }
  // The point of the last drawing and how many lines it drew.
  std::optional<cg::Point> lastDrawPoint;
  int lastDrawnLines = 0;

 private:
  struct Line {
    int start = 0, length = 0;
    float x = 0;
  };
  std::vector<Line> keptLines() const;

  cg::AttributedString m_text;
  cg::Size m_container{cg::kLargeContainerSide, cg::kLargeContainerSide};
};

// Installs the fake layout for its lifetime.
class ScopedFakeTextLayout {
 public:
  ScopedFakeTextLayout();
  ~ScopedFakeTextLayout();
  ScopedFakeTextLayout(const ScopedFakeTextLayout&) = delete;
  ScopedFakeTextLayout& operator=(const ScopedFakeTextLayout&) = delete;

 private:
  wex::WEXTextLayout::Maker m_previous;
};

}  // namespace wex_test
