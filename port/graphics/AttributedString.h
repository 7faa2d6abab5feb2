#pragma once
// Text with attributes over ranges, shaped like the Cocoa attributed string:
// UTF-16 text (indexes and lengths in UTF-16 units) and runs carrying a font, a
// foreground colour, an underline and a paragraph style.

#include <optional>
#include <vector>

#include "platform/core/String.h"
#include "port/graphics/Font.h"
#include "port/graphics/Geometry.h"

namespace cg {

class Context;

// Location and length in UTF-16 units.
struct Range {
  int location = 0;
  int length = 0;
  bool operator==(const Range&) const = default;
  int end() const { return location + length; }
};
inline constexpr int kNotFound = 2147483647;

enum class TextAlignment { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };
enum class WritingDirection { Natural = -1, LeftToRight = 0, RightToLeft = 1 };
enum class LineBreakMode {
  WordWrapping = 0,
  CharWrapping = 1,
  Clipping = 2,
  TruncatingHead = 3,
  TruncatingTail = 4,
  TruncatingMiddle = 5,
};

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  WritingDirection baseWritingDirection = WritingDirection::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
  bool operator==(const ParagraphStyle&) const = default;
  static ParagraphStyle defaultParagraphStyle() { return {}; }
};

enum UnderlineStyle : int { UnderlineStyleNone = 0, UnderlineStyleSingle = 1 };

// Attributes of one run; an unset one takes the layout's default.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<int> underlineStyle;
  std::optional<ParagraphStyle> paragraphStyle;
  bool operator==(const TextAttributes&) const = default;
  // This one with every attribute that `other` sets taken from it.
  TextAttributes mergedWith(const TextAttributes& other) const;
};

class AttributedString {
 public:
  struct Run {
    Range range;
    TextAttributes attributes;
  };

  AttributedString() = default;
  explicit AttributedString(const Ryx::String& text, const TextAttributes& attributes = {});

  const Ryx::String& string() const { return m_text; }
  int length() const { return m_text.Length(); }
  // Runs cover the text without gaps, in order; neighbours differ.
  const std::vector<Run>& runs() const { return m_runs; }
  // The attributes at `index` (empty past the end) and the run's range.
  TextAttributes attributesAtIndex(int index, Range* effectiveRange = nullptr) const;

  void appendAttributedString(const AttributedString& other);
  // Sets the given attributes over `range` (cut to the text), keeping the others.
  void addAttributes(const TextAttributes& attributes, Range range);
  // Replaces every attribute over `range`.
  void setAttributes(const TextAttributes& attributes, Range range);
  AttributedString attributedSubstringFromRange(Range range) const;

  bool operator==(const AttributedString& other) const;

  // Laid out without a width limit: the size of the whole text.
  Size size() const;
  // Draws upright; `point` is the top-left corner of the text in a flipped
  // context and its bottom-left corner otherwise.
  void drawAtPoint(Context& context, Point point) const;
  // Wrapped to the rectangle's width; lines that do not fit its height are left out.
  void drawInRect(Context& context, const Rect& rect) const;

 private:
  void apply(const TextAttributes& attributes, Range range, bool merge);
  void coalesce();
  Ryx::String m_text;
  std::vector<Run> m_runs;
};

}  // namespace cg
