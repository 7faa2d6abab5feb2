/*
 * Gives the toolkit's colour and cursor objects their text forms: components are scaled to bytes
 * and written as two digits each, and cursor kinds are mapped to names.
 */
#include "lib/util/WEXColorText.h"

namespace wex {
namespace {

int component(double value) {
  // Single precision, as the rule is; out-of-range components are clamped so
  // the text always has two digits each.
  const float scaled = static_cast<float>(value) * 255.99998f;
  // The negated test sends NaN to 0 along with zero and negative values. In range, 0.25 scales to
  // just under 64 and becomes 63, written "3f".
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

}  // namespace

Ryx::String hexText(const cg::Color& color) {
  const char* digits = "0123456789abcdef";
  char text[8] = {'#'};
  const int parts[3] = {component(color.red), component(color.green), component(color.blue)};
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = digits[parts[i] >> 4];
    text[2 + 2 * i] = digits[parts[i] & 15];
  }
  return Ryx::String(text, 7);
}

Ryx::String cursorName(const ns::Cursor& cursor) {
  using Kind = ns::Cursor::Kind;
  switch (cursor.kind()) {
    case Kind::Arrow: return "Arrow";
    case Kind::PointingHand: return "Hand";
    case Kind::ResizeLeftRight: return "SizeWE";
    case Kind::ResizeUpDown: return "SizeNS";
    case Kind::ResizeUp: return "UpArrow";
    case Kind::IBeam: return "IBeam";
    case Kind::Crosshair: return "Cross";
  }
  // A kind that matches no case is named as the arrow.
  return "Arrow";
}

}  // namespace wex
