#pragma once
// The framework's colour and cursor values: a calibrated RGBA colour of four
// floats, and the cursor as one of the kinds the framework shows. The view
// toolkit maps both onto its own.

#include "platform/core/String.h"

namespace wex {

struct Color {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;

  bool operator==(const Color&) const = default;

  // "#rrggbb": each component times 255.99998 (the largest float below 256),
  // cut to a whole number; alpha is not written.
  Ryx::String hexText() const;

  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

enum class Cursor {
  Arrow,
  PointingHand,
  ResizeLeftRight,
  ResizeUpDown,
  ResizeUp,
  IBeam,
  Crosshair,
};

// The first markup name of the kind ("Arrow", "Hand", "SizeWE", ...).
Ryx::String cursorName(Cursor cursor);

}  // namespace wex
