/*
 * Lays out text by plain arithmetic, so a test can work out each rectangle by hand. The queries
 * and the drawing start from keptLines, which splits the current text again on each call; nothing
 * is cached, so text and container may be set in any order. Rectangles count y downwards from the
 * first line, and only the drawing asks whether the context is flipped. A scoped object swaps the
 * layout maker for this one and later puts the old one back.
 */
#include "tests/lib/support/FakeTextLayout.h"

#include <algorithm>
#include <cmath>

#include "port/graphics/Context.h"

namespace wex_test {

std::vector<FakeTextLayout::Line> FakeTextLayout::keptLines() const {
  std::vector<Line> lines;
  const Ryx::String text = m_text.string();
  // Empty text has no line, but a trailing newline opens an empty one: "ab\n" gives a line at 0 of
  // length 2 and a line at 3 of length 0. The newline itself belongs to neither.
  if (text.Length() == 0) return lines;
  lines.push_back({});
  for (int i = 0; i < text.Length(); ++i) {
    if (text.At(i) == '\n')
      lines.push_back({i + 1, 0, 0});
    else
      ++lines.back().length;
  }
  if (m_container.height < cg::kLargeContainerSide) {
    // The small addend keeps a height just under a whole number of lines, through rounding, from
    // losing one. A height of 36 keeps 3 lines and 35 keeps 2; a negative height keeps none.
    const size_t fit = static_cast<size_t>(std::max(0.0f, std::floor(m_container.height / kLineHeight + 0.001f)));
    if (lines.size() > fit) lines.resize(fit);
  }
  // The first character's paragraph style decides for all lines. Right-aligned in a width of 100,
  // a line of 5 characters starts at 65.
  const cg::ParagraphStyle style = m_text.attributesAtIndex(0).paragraphStyle.value_or(cg::ParagraphStyle{});
  if (style.alignment == cg::TextAlignment::Right && m_container.width < cg::kLargeContainerSide)
    for (Line& line : lines) line.x = m_container.width - line.length * kAdvance;
  return lines;
}

cg::Rect FakeTextLayout::usedRect() {
  const std::vector<Line> lines = keptLines();
  if (lines.empty()) return cg::Rect{};
  // Right-aligned lines start at different x, so both edges are searched: lengths 2 and 5 in a
  // width of 100 give left 65 and right 100.
  float left = lines[0].x, right = lines[0].x + lines[0].length * kAdvance;
  for (const Line& line : lines) {
    left = std::min(left, line.x);
    right = std::max(right, line.x + line.length * kAdvance);
  }
  return cg::MakeRect(left, 0, right - left, static_cast<float>(lines.size()) * kLineHeight);
}

int FakeTextLayout::numberOfLines() { return static_cast<int>(keptLines().size()); }

cg::Rect FakeTextLayout::lineFragmentRect(int line) {
  const std::vector<Line> lines = keptLines();
  if (line < 0 || line >= static_cast<int>(lines.size())) return cg::Rect{};
  // Spans the container's whole width, not just the line's text.
  return cg::MakeRect(0, line * kLineHeight, m_container.width, kLineHeight);
}

int FakeTextLayout::characterIndexForPoint(cg::Point point) {
  const std::vector<Line> lines = keptLines();
  if (lines.empty()) return 0;
  // Points outside the text go to the nearest row and column, so a point past a line's end gives
  // its last character, not the newline.
  const int row =
      std::clamp(static_cast<int>(std::floor(point.y / kLineHeight)), 0, static_cast<int>(lines.size()) - 1);
  const Line& line = lines[static_cast<size_t>(row)];
  const int column =
      std::clamp(static_cast<int>(std::floor((point.x - line.x) / kAdvance)), 0, std::max(0, line.length - 1));
  // An empty last line starts at the text's length, one past the last character: for "a\n" the
  // start 2 is brought back to 1.
  return std::min(line.start + column, std::max(0, m_text.length() - 1));
}

std::vector<cg::Rect> FakeTextLayout::rectsForCharacterRange(cg::Range range) {
  std::vector<cg::Rect> rects;
  if (range.length <= 0 || range.location < 0) return rects;
  const std::vector<Line> lines = keptLines();
  for (size_t row = 0; row < lines.size(); ++row) {
    const Line& line = lines[row];
    // Cuts the range to this line. For "abc\nde", the range from 2 to 5 gives one box for "c" and
    // one for "d"; a range over the newline alone gives none.
    const int start = std::max(range.location, line.start), end = std::min(range.end(), line.start + line.length);
    if (start >= end) continue;
    rects.push_back(cg::MakeRect(line.x + (start - line.start) * kAdvance, static_cast<float>(row) * kLineHeight,
                                 (end - start) * kAdvance, kLineHeight));
  }
  return rects;
}

void FakeTextLayout::drawAtPoint(cg::Context& context, cg::Point point) {
  const std::vector<Line> lines = keptLines();
  // Noted before the early return, so drawing an empty text still leaves its point, with 0 lines.
  lastDrawPoint = point;
  lastDrawnLines = static_cast<int>(lines.size());
  if (lines.empty()) return;
  const cg::TextAttributes attributes = m_text.attributesAtIndex(0);
  context.saveGState();
  context.setFillColor(attributes.foregroundColor ? *attributes.foregroundColor : cg::Color::RGBA(0, 0, 0));
  // In an unflipped context with two lines drawn at y 10, the first box starts at 22 and the
  // second at 10.
  const float height = static_cast<float>(lines.size()) * kLineHeight;
  for (size_t row = 0; row < lines.size(); ++row) {
    // The first line on top: in an unflipped context the block rises from `point`.
    const float top = context.isFlipped() ? point.y + row * kLineHeight : point.y + height - (row + 1) * kLineHeight;
    context.fillRect(cg::MakeRect(point.x + lines[row].x, top, lines[row].length * kAdvance, kLineHeight));
  }
  context.restoreGState();
}

ScopedFakeTextLayout::ScopedFakeTextLayout()
    : m_previous(wex::WEXTextLayout::setMaker(
          []() -> std::unique_ptr<wex::WEXTextLayout> { return std::make_unique<FakeTextLayout>(); })) {}

// Nested scopes must end in reverse order, or an older maker would be put back too early.
ScopedFakeTextLayout::~ScopedFakeTextLayout() { wex::WEXTextLayout::setMaker(m_previous); }

}  // namespace wex_test
