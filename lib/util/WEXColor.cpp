/*
 * Writes a colour as hexadecimal text and names cursor kinds, using only the values passed in.
 */
#include "lib/util/WEXColor.h"

namespace wex {
namespace {

int component(float value) {
  // Out-of-range components are clamped so the text always has two digits each.
  const float scaled = value * 255.99998f;
  // Written as a negated comparison so that NaN also ends up as 0. In range, 0.5 scales to just
  // under 128 and is cut to 127, written "7f".
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<int>(scaled);
}

}  // namespace

Ryx::String Color::hexText() const {
  const char* digits = "0123456789abcdef";
  char text[8] = {'#'};
  const int parts[3] = {component(red), component(green), component(blue)};
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = digits[parts[i] >> 4];
    text[2 + 2 * i] = digits[parts[i] & 15];
  }
  return Ryx::String(text, 7);
}

Ryx::String cursorName(Cursor cursor) {
  switch (cursor) {
    case Cursor::Arrow: return "Arrow";
    case Cursor::PointingHand: return "Hand";
    case Cursor::ResizeLeftRight: return "SizeWE";
    case Cursor::ResizeUpDown: return "SizeNS";
    case Cursor::ResizeUp: return "UpArrow";
    case Cursor::IBeam: return "IBeam";
    case Cursor::Crosshair: return "Cross";
  }
  // Reached only by a value outside the listed kinds.
  return "Arrow";
}

}  // namespace wex
