#include "tests/lib/support/FakeTextLayout.h"

#include <algorithm>

#include "port/graphics/Context.h"

namespace wex_test {
namespace {

std::vector<int> lineLengths(const Ryx::String& text) {
  std::vector<int> lengths(1, 0);
  for (int i = 0; i < text.Length(); ++i) {
    if (text.At(i) == '\n')
      lengths.push_back(0);
    else
      ++lengths.back();
  }
  return lengths;
}

}  // namespace

cg::Rect FakeTextLayout::usedRect() {
  if (m_text.length() == 0) return cg::Rect{};
  const std::vector<int> lengths = lineLengths(m_text.string());
  const int widest = *std::max_element(lengths.begin(), lengths.end());
  return cg::MakeRect(0, 0, widest * kAdvance, static_cast<float>(lengths.size()) * kLineHeight);
}

void FakeTextLayout::drawAtPoint(cg::Context& context, cg::Point point) {
  if (m_text.length() == 0) return;
  const cg::TextAttributes attributes = m_text.attributesAtIndex(0);
  context.saveGState();
  context.setFillColor(attributes.foregroundColor ? *attributes.foregroundColor : cg::Color::RGBA(0, 0, 0));
  const std::vector<int> lengths = lineLengths(m_text.string());
  const float height = static_cast<float>(lengths.size()) * kLineHeight;
  for (size_t line = 0; line < lengths.size(); ++line) {
    // The first line on top: in an unflipped context the block rises from `point`.
    const float top = context.isFlipped() ? point.y + line * kLineHeight
                                          : point.y + height - (line + 1) * kLineHeight;
    context.fillRect(cg::MakeRect(point.x, top, lengths[line] * kAdvance, kLineHeight));
  }
  context.restoreGState();
}

ScopedFakeTextLayout::ScopedFakeTextLayout()
    : m_previous(wex::WEXTextLayout::setMaker(
          []() -> std::unique_ptr<wex::WEXTextLayout> { return std::make_unique<FakeTextLayout>(); })) {}

ScopedFakeTextLayout::~ScopedFakeTextLayout() { wex::WEXTextLayout::setMaker(m_previous); }

}  // namespace wex_test
