#pragma once
// A text layout with fixed metrics for layout tests: every character (UTF-16
// unit) is `advance` wide and every line `lineHeight` high, lines break only
// at "\n". It draws each laid-out line as a filled box in the text's colour
// (black without one), so pixel probes can find where text went.

#include "lib/views/WEXTextLayout.h"

namespace wex_test {

class FakeTextLayout : public wex::WEXTextLayout {
 public:
  static constexpr float kAdvance = 7;
  static constexpr float kLineHeight = 12;

  void setAttributedString(const cg::AttributedString& text) override { m_text = text; }
  void setContainerSize(cg::Size size) override { m_container = size; }
  cg::Rect usedRect() override;
  void drawAtPoint(cg::Context& context, cg::Point point) override;

 private:
  cg::AttributedString m_text;
  cg::Size m_container;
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
