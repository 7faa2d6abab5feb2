#pragma once
// A block filled with one colour. Each new view takes the next colour of a
// process-wide palette of nine (red, green, blue, orange, purple, yellow,
// brown, black, dark grey, then red again) unless it is given one.

#include "lib/views/QVView.h"

namespace wex {

class ColoredBlockView : public QVView {
 public:
  explicit ColoredBlockView(const ns::Rect& frame = ns::Rect{});

  // The palette colour at the index; the index then moves on, wrapping.
  static ns::Color nextColor();
  // The palette starts again from red (nothing but tests needs this).
  static void resetColor();

  const ns::Color& color() const { return m_color; }
  void setColor(const ns::Color& color);
  void drawRect(const ns::Rect& dirtyRect) override;

 private:
  ns::Color m_color;
};

}  // namespace wex
