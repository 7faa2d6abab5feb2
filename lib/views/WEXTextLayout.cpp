/*
 * Hands out text layouts through one replaceable function pointer, whose default builds a wrapper
 * that forwards to cg::TextLayout. The pointer is read at each make, so setMaker affects layouts
 * made afterwards and leaves existing ones as they are.
 */
#include "lib/views/WEXTextLayout.h"

#include "port/graphics/TextLayout.h"

namespace wex {
namespace {

class PangoTextLayout final : public WEXTextLayout {
 public:
  void setAttributedString(const cg::AttributedString& text) override { m_layout.setAttributedString(text); }
  void setContainerSize(cg::Size size) override { m_layout.setContainerSize(size); }
  cg::Rect usedRect() override { return m_layout.usedRect(); }
  int numberOfLines() override { return m_layout.numberOfLines(); }
  cg::Rect lineFragmentRect(int line) override { return m_layout.lineFragmentRect(line); }
  int characterIndexForPoint(cg::Point point) override { return m_layout.characterIndexForPoint(point); }
  std::vector<cg::Rect> rectsForCharacterRange(cg::Range range) override {
    return m_layout.rectsForCharacterRange(range);
  }
  void drawAtPoint(cg::Context& context, cg::Point point) override { m_layout.drawAtPoint(context, point); }

 private:
  cg::TextLayout m_layout;
};

std::unique_ptr<WEXTextLayout> makePango() { return std::make_unique<PangoTextLayout>(); }

WEXTextLayout::Maker g_maker = &makePango;

}  // namespace

std::unique_ptr<WEXTextLayout> WEXTextLayout::make() { return g_maker(); }

// A caller can pass the returned maker back later to restore it. Null is replaced here, so g_maker
// is never null and make calls it unchecked.
WEXTextLayout::Maker WEXTextLayout::setMaker(Maker maker) {
  const Maker previous = g_maker;
  g_maker = maker ? maker : &makePango;
  return previous;
}

// Sets no container size, so the fresh layout stays unlimited and does not wrap.
cg::Size WEXTextLayout::sizeOfText(const cg::AttributedString& text) {
  const std::unique_ptr<WEXTextLayout> layout = make();
  layout->setAttributedString(text);
  return layout->usedRect().size;
}

}  // namespace wex
