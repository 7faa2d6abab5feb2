/*
 * Brings the drawing layer's geometry, text and font types into this namespace as aliases, so
 * values pass between the two layers without conversion. The colour is the exception: it is a
 * derived type that adds named colours and setters for the current context. It has no fields of
 * its own, so handing one to a function that takes the drawing layer's colour loses nothing.
 */
#pragma once
// The view layer's geometry and colours are the drawing layer's.

#include "port/graphics/AttributedString.h"
#include "port/graphics/Font.h"
#include "port/graphics/Geometry.h"
#include "port/graphics/TextLayout.h"

namespace ns {

using cg::AffineTransform;
using cg::IntersectionRect;
using cg::IntersectsRect;
using cg::InsetRect;
using cg::MakePoint;
using cg::MakeRect;
using cg::MakeSize;
using cg::MouseInRect;
using cg::OffsetRect;
using cg::Point;
using cg::PointInRect;
using cg::Rect;
using cg::Size;
using cg::UnionRect;

using cg::AttributedString;
using cg::Font;
using cg::FontManager;
using cg::LineBreakMode;
using cg::ParagraphStyle;
using cg::Range;
using cg::TextAlignment;
using cg::TextAttributes;
using cg::TextLayout;
using cg::WritingDirection;

// A colour as the views use it: device RGB with alpha, and the named colours.
struct Color : cg::Color {
  Color() = default;
  // Must stay implicit: the factories below return the drawing layer's colour and rely on this
  // conversion.
  Color(const cg::Color& c) : cg::Color(c) {}  // NOLINT
  static Color colorWithRGBA(double r, double g, double b, double a = 1) { return cg::Color::RGBA(r, g, b, a); }
  // Replaces the alpha instead of multiplying it: a colour at 0.5 given 0.5 stays at 0.5, not
  // 0.25.
  Color withAlpha(double a) const { return cg::Color::RGBA(red, green, blue, a); }
  // Makes it the fill and stroke colour (or one of them) of the current context.
  void set() const;
  void setFill() const;
  void setStroke() const;
  static Color blackColor() { return cg::Color::RGBA(0, 0, 0); }
  static Color whiteColor() { return cg::Color::RGBA(1, 1, 1); }
  // Black with zero alpha, so withAlpha(1) on it gives solid black.
  static Color clearColor() { return cg::Color::RGBA(0, 0, 0, 0); }
  static Color redColor() { return cg::Color::RGBA(1, 0, 0); }
  static Color greenColor() { return cg::Color::RGBA(0, 1, 0); }
  static Color blueColor() { return cg::Color::RGBA(0, 0, 1); }
  static Color cyanColor() { return cg::Color::RGBA(0, 1, 1); }
  static Color magentaColor() { return cg::Color::RGBA(1, 0, 1); }
  static Color yellowColor() { return cg::Color::RGBA(1, 1, 0); }
  static Color orangeColor() { return cg::Color::RGBA(1, 0.5, 0); }
  static Color purpleColor() { return cg::Color::RGBA(0.5, 0, 0.5); }
  static Color brownColor() { return cg::Color::RGBA(0.6, 0.4, 0.2); }
  static Color grayColor() { return cg::Color::RGBA(0.5, 0.5, 0.5); }
  // The 1.0 keeps the division in floating point; 1 / 3 in integers would be 0, which is black.
  static Color darkGrayColor() { return cg::Color::RGBA(1.0 / 3, 1.0 / 3, 1.0 / 3); }
  static Color lightGrayColor() { return cg::Color::RGBA(2.0 / 3, 2.0 / 3, 2.0 / 3); }
  // The system colours of our look.
  static Color textColor() { return blackColor(); }
  static Color disabledControlTextColor() { return cg::Color::RGBA(0.5, 0.5, 0.5); }
  // Components run from 0 to 1; this is about 181, 213, 255 on a scale of 255.
  static Color selectedControlColor() { return cg::Color::RGBA(0.71, 0.835, 1.0); }
  static Color knobColor() { return cg::Color::RGBA(0.6, 0.6, 0.6); }
  static Color shadowColor() { return blackColor(); }
  static Color windowBackgroundColor() { return cg::Color::RGBA(0.93, 0.93, 0.93); }
  static Color controlColor() { return whiteColor(); }
  static Color keyboardFocusIndicatorColor() { return cg::Color::RGBA(0.23, 0.51, 0.96); }
};

}  // namespace ns
