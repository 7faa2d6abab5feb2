/*
 * Lays out an attributed string with pango and answers questions about its lines, rectangles and
 * characters, and draws it. The setters only store the new input and mark the layout stale; the
 * line, character and drawing calls first run ensure(), which rebuilds the pango objects and the
 * list of kept lines when needed. Pango counts in UTF-8 bytes and in fractions of a unit, so
 * indexes pass through the Utf8Text maps and lengths through FromPango and ToPango. The shift of
 * clipped lines is unknown to pango: stored line rectangles include it, while values exchanged
 * with pango need it added or removed.
 */
#include "port/graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "port/graphics/Context.h"

namespace cg {

namespace {

float FromPango(int units) { return static_cast<float>(units) / PANGO_SCALE; }
int ToPango(float value) { return static_cast<int>(std::lround(static_cast<double>(value) * PANGO_SCALE)); }

// Clamps before scaling, so a component outside 0 to 1 cannot wrap around in 16 bits; 0.5 gives
// 32768.
uint16_t Channel(double value) {
  return static_cast<uint16_t>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

// UTF-16 units to UTF-8 with both index maps; lone surrogates become U+FFFD.
struct Utf8Text {
  std::string bytes;
  // Never decreases, which UnitOf's binary search depends on. For "a", U+1F600, "b" it holds 0, 1,
  // 1, 5, 6.
  std::vector<int> byteOfUnit;  // one per unit, plus the end

  explicit Utf8Text(const Ryx::String& text) {
    const int n = text.Length();
    const char16_t* units = text.Units();
    byteOfUnit.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i < n;) {
      char32_t c = units[i];
      int width = 1;
      // The test of i + 1 keeps a high surrogate at the very end from reading past the text. D83D
      // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        width = 2;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      // Recorded before the bytes are appended, so both units of a pair map to the first byte of
      // their character.
      for (int k = 0; k < width; ++k) byteOfUnit.push_back(static_cast<int>(bytes.size()));
      Append(c);
      i += width;
    }
    byteOfUnit.push_back(static_cast<int>(bytes.size()));
  }

  // Out-of-range units are clamped to the start or the end of the text; the end entry means the
  // map is never empty.
  int ByteOf(int unit) const {
    return byteOfUnit[static_cast<size_t>(std::clamp(unit, 0, static_cast<int>(byteOfUnit.size()) - 1))];
  }
  // The first unit whose byte offset is `byte` or later.
  int UnitOf(int byte) const {
    // For a pair this is its high surrogate. A byte inside a character gives the next character:
    // with offsets 0, 2, 3, byte 1 gives unit 1.
    return static_cast<int>(std::lower_bound(byteOfUnit.begin(), byteOfUnit.end(), byte) - byteOfUnit.begin());
  }

 private:
  // Writes one to four bytes by the size of c; U+00E9 becomes C3 A9.
  void Append(char32_t c) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xE0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
};

struct Line {
  PangoLayoutLine* line;  // owned by the layout
  Rect rect;              // logical rectangle in container coordinates (shift applied)
  // Half-open range in the UTF-8 text; a line break that ends the line lies outside it.
  int startByte, endByte;
};

}  // namespace

struct TextLayout::Impl {
  AttributedString text;
  Size container{kLargeContainerSide, kLargeContainerSide};
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  // The exact bytes handed to pango, so its indexes can be mapped back through this object.
  std::unique_ptr<Utf8Text> utf8;
  std::vector<Line> lines;  // the lines kept
  float shift = 0;          // horizontal placement pango does not do (clipped lines)
  // False when text or container has changed since the last ensure().
  bool valid = false;

  ~Impl() {
    if (layout) g_object_unref(layout);
    if (context) g_object_unref(context);
  }

  void invalidate() { valid = false; }
  void ensure();
};

// Rebuilds everything from text and container, or returns at once when nothing changed. With empty
// text the layout stays null and there are no lines, so callers must check for that before using
// the layout.
void TextLayout::Impl::ensure() {
  if (valid) return;
  valid = true;
  // The lines point into the old layout, so they go before it is released.
  lines.clear();
  shift = 0;
  if (layout) g_object_unref(layout);
  layout = nullptr;
  if (context) g_object_unref(context);
  context = nullptr;
  utf8 = std::make_unique<Utf8Text>(text.string());
  if (text.length() == 0) return;

  // The first character's paragraph style governs the whole text, later paragraphs included.
  const TextAttributes first = text.attributesAtIndex(0);
  const ParagraphStyle style = first.paragraphStyle.value_or(ParagraphStyle{});
  const bool rtl = style.baseWritingDirection == WritingDirection::RightToLeft;

  context = FontSetup::CreateContext();
  pango_context_set_base_dir(context, rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  layout = pango_layout_new(context);
  // Our own directions: pango would swap left and right in right-to-left paragraphs.
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_text(layout, utf8->bytes.data(), static_cast<int>(utf8->bytes.size()));

  // Applies wherever a run brings no font of its own.
  const Font defaultFont = Font::systemFontOfSize(12);
  pango_layout_set_font_description(layout, defaultFont.description());
  PangoAttrList* list = pango_attr_list_new();
  for (const AttributedString::Run& run : text.runs()) {
    const guint start = static_cast<guint>(utf8->ByteOf(run.range.location));
    const guint end = static_cast<guint>(utf8->ByteOf(run.range.end()));
    // Pango attributes take byte ranges, not UTF-16 units. The list takes ownership of the
    // attribute, so it is not freed here.
    auto insert = [&](PangoAttribute* a) {
      a->start_index = start;
      a->end_index = end;
      pango_attr_list_insert(list, a);
    };
    if (run.attributes.font && *run.attributes.font)
      insert(pango_attr_font_desc_new(run.attributes.font->description()));
    if (run.attributes.foregroundColor) {
      const Color& c = *run.attributes.foregroundColor;
      insert(pango_attr_foreground_new(Channel(c.red), Channel(c.green), Channel(c.blue)));
      // Pango reads an alpha of 0 as "not set", so a fully transparent colour is passed as 1 to
      // stay practically invisible.
      if (c.alpha < 1) insert(pango_attr_foreground_alpha_new(std::max<uint16_t>(1, Channel(c.alpha))));
    }
    if (run.attributes.underlineStyle && *run.attributes.underlineStyle != UnderlineStyleNone)
      insert(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  }
  pango_layout_set_attributes(layout, list);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(list);

  const bool limitedWidth = container.width < kLargeContainerSide;
  TextAlignment alignment = style.alignment;
  if (alignment == TextAlignment::Natural) alignment = rtl ? TextAlignment::Right : TextAlignment::Left;
  // Justified text keeps left alignment, which then places the lines that are not stretched.
  PangoAlignment pangoAlignment = PANGO_ALIGN_LEFT;
  if (alignment == TextAlignment::Right) pangoAlignment = PANGO_ALIGN_RIGHT;
  if (alignment == TextAlignment::Center) pangoAlignment = PANGO_ALIGN_CENTER;
  pango_layout_set_alignment(layout, pangoAlignment);
  pango_layout_set_justify(layout, alignment == TextAlignment::Justified);

  bool clipped = false;
  switch (style.lineBreakMode) {
    case LineBreakMode::WordWrapping: pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR); break;
    case LineBreakMode::CharWrapping: pango_layout_set_wrap(layout, PANGO_WRAP_CHAR); break;
    case LineBreakMode::Clipping: clipped = true; break;
    case LineBreakMode::TruncatingHead:
    case LineBreakMode::TruncatingTail:
    case LineBreakMode::TruncatingMiddle:
      // Ellipsizing only takes effect with a width, so in an unlimited container nothing is cut.
      pango_layout_set_ellipsize(layout, style.lineBreakMode == LineBreakMode::TruncatingHead   ? PANGO_ELLIPSIZE_START
                                         : style.lineBreakMode == LineBreakMode::TruncatingTail ? PANGO_ELLIPSIZE_END
                                                                                                : PANGO_ELLIPSIZE_MIDDLE);
      pango_layout_set_height(layout, -1);  // one line per paragraph
      break;
  }
  // A zero width becomes one pango unit, still a real limit. Clipped text gets no width, since
  // that would make it wrap.
  if (limitedWidth && !clipped) pango_layout_set_width(layout, std::max(1, ToPango(container.width)));

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  if (clipped && limitedWidth) {
    // Unwrapped lines are placed by us within the container's width.
    const float free = container.width - FromPango(logical.width);
    // Without a width pango aligns lines against the widest one, and the shift moves that block
    // into the container. Text 60 wide in a container of 100 moves by 40 when right-aligned, by 20
    // when centred; text 120 wide gets a negative shift and overflows on the left.
    if (alignment == TextAlignment::Right) shift = free;
    if (alignment == TextAlignment::Center) shift = free / 2;
  }

  const bool endsWithBreak = text.string().At(text.length() - 1) == '\n' ||
                             text.string().At(text.length() - 1) == '\r' ||
                             text.string().At(text.length() - 1) == 0x2029;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle r;
    pango_layout_iter_get_line_extents(iter, nullptr, &r);
    Line kept{line,
              MakeRect(FromPango(r.x) + shift, FromPango(r.y), FromPango(r.width), FromPango(r.height)),
              line->start_index, line->start_index + line->length};
    // Lines run downward, so the first that does not fit ends the loop, and even the first line
    // may be dropped. The small tolerance keeps a line that overshoots only by float rounding.
    if (kept.rect.maxY() > container.height + 0.01f) break;
    // For "a\n" pango reports a second, empty line at byte 2, the end of the text, which is
    // dropped. The empty line within "a\n\nb" starts before the end and stays.
    if (endsWithBreak && line->length == 0 && line->start_index >= static_cast<int>(utf8->bytes.size())) break;
    lines.push_back(kept);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
}

TextLayout::TextLayout() : m_impl(std::make_unique<Impl>()) {}
TextLayout::~TextLayout() = default;

void TextLayout::setAttributedString(const AttributedString& text) {
  m_impl->text = text;
  m_impl->invalidate();
}

const AttributedString& TextLayout::attributedString() const { return m_impl->text; }

// Negative sides count as zero. An unchanged size keeps the current layout, which saves a rebuild.
void TextLayout::setContainerSize(Size size) {
  size.width = std::max(0.0f, size.width);
  size.height = std::max(0.0f, size.height);
  if (size == m_impl->container) return;
  m_impl->container = size;
  m_impl->invalidate();
}

Size TextLayout::containerSize() const { return m_impl->container; }

int TextLayout::numberOfLines() {
  m_impl->ensure();
  return static_cast<int>(m_impl->lines.size());
}

// The rectangle starts at x = 0 whatever the alignment; a line number out of range gives an empty
// one.
Rect TextLayout::lineFragmentRect(int line) {
  m_impl->ensure();
  if (line < 0 || line >= numberOfLines()) return Rect{};
  const Rect& r = m_impl->lines[static_cast<size_t>(line)].rect;
  const float width = m_impl->container.width < kLargeContainerSide ? m_impl->container.width : usedRect().maxX();
  return MakeRect(0, r.origin.y, width, r.size.height);
}

Rect TextLayout::usedRect() {
  m_impl->ensure();
  Rect used;
  bool any = false;
  for (const Line& line : m_impl->lines) {
    // A line without width still adds its height.
    Rect r = line.rect;
    // The first line seeds the union; starting from the empty rectangle would stretch a centred
    // block back to x = 0.
    if (!any) {
      used = r;
      any = true;
      continue;
    }
    const float x0 = std::min(used.minX(), r.minX()), x1 = std::max(used.maxX(), r.maxX());
    const float y0 = std::min(used.minY(), r.minY()), y1 = std::max(used.maxY(), r.maxY());
    used = MakeRect(x0, y0, x1 - x0, y1 - y0);
  }
  return used;
}

float TextLayout::firstLineHeight() {
  m_impl->ensure();
  return m_impl->lines.empty() ? 0 : m_impl->lines.front().rect.size.height;
}

// Starts at 0 and runs to the end of the last kept line. If only the first line of "ab\ncd" fits,
// endByte is 2, the byte there is the break, and the range has length 3.
Range TextLayout::characterRange() {
  m_impl->ensure();
  if (m_impl->lines.empty()) return Range{};
  const int end = m_impl->utf8->UnitOf(m_impl->lines.back().endByte);
  // Keep a line break that ends the last kept line inside the range.
  int units = end;
  const int total = m_impl->text.length();
  const std::string& bytes = m_impl->utf8->bytes;
  size_t b = static_cast<size_t>(m_impl->lines.back().endByte);
  if (b < bytes.size() && (bytes[b] == '\n' || bytes[b] == '\r')) units = std::min(total, end + 1);
  return Range{0, units};
}

int TextLayout::characterIndexForPoint(Point point) {
  m_impl->ensure();
  if (m_impl->lines.empty()) return 0;
  const Line& last = m_impl->lines.back();
  // The pango layout still holds the lines that did not fit, so y is kept just inside the last
  // kept one.
  const float y = std::clamp(point.y, 0.0f, last.rect.maxY() - 0.01f);
  int index = 0, trailing = 0;
  // Pango knows nothing of the shift, so it is taken off x first. The trailing value is unused:
  // the result is the character hit, not the nearest caret position.
  pango_layout_xy_to_index(m_impl->layout, ToPango(point.x - m_impl->shift), ToPango(y), &index, &trailing);
  index = std::min(index, last.endByte > last.startByte ? last.endByte - 1 : last.startByte);
  // The result stays below the text's length, even for a point past the end.
  return std::min(m_impl->utf8->UnitOf(index), std::max(0, m_impl->text.length() - 1));
}

// An empty range, or one that starts outside the text, gives no rectangles; one that runs past the
// end is cut there.
std::vector<Rect> TextLayout::rectsForCharacterRange(Range range) {
  m_impl->ensure();
  std::vector<Rect> rects;
  if (range.length <= 0 || range.location < 0 || range.location >= m_impl->text.length()) return rects;
  const int start = m_impl->utf8->ByteOf(range.location);
  const int end = m_impl->utf8->ByteOf(std::min(range.end(), m_impl->text.length()));
  for (const Line& line : m_impl->lines) {
    // In "ab\ncd" the units 1 to 4 meet the first line in bytes 1 to 2 and the second in 3 to 4.
    // The break belongs to neither, so selecting it alone gives nothing.
    const int s = std::max(start, line.startByte), e = std::min(end, line.endByte);
    if (s >= e) continue;
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line.line, s, e, &ranges, &count);
    float x0 = 0, x1 = 0;
    // Mixed writing directions can split a range into several pieces on one line. They are merged
    // into one span, gaps included: 10 to 20 and 40 to 50 give 10 to 50.
    for (int i = 0; i < count; ++i) {
      const float a = FromPango(ranges[2 * i]) + m_impl->shift, b = FromPango(ranges[2 * i + 1]) + m_impl->shift;
      if (i == 0) {
        x0 = a;
        x1 = b;
      } else {
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
      }
    }
    // The array is allocated by pango and is ours to free.
    g_free(ranges);
    if (count > 0) rects.push_back(MakeRect(x0, line.rect.origin.y, x1 - x0, line.rect.size.height));
  }
  return rects;
}

void TextLayout::drawAtPoint(Context& context, Point point) {
  m_impl->ensure();
  cairo_t* cr = context.cairo();
  if (cr == nullptr || m_impl->lines.empty()) return;
  const float height = m_impl->lines.back().rect.maxY();
  cairo_save(cr);
  // cairo_save does not cover the path, and a leftover one would become part of the clip below.
  cairo_new_path(cr);
  if (context.isFlipped()) {
    cairo_translate(cr, point.x, point.y);
  } else {
    // With y pointing up, the origin moves to the top of the block and y is mirrored. A block 30
    // high at y = 100 has its top at 130 and its bottom at 100.
    cairo_translate(cr, point.x, point.y + height);
    cairo_scale(cr, 1, -1);  // text stays upright
  }
  // Only whole kept lines show.
  cairo_rectangle(cr, -1e6, 0, 2e6, height);
  cairo_clip(cr);
  const Color black{0, 0, 0, 1};
  // Colours the runs that have no foreground colour.
  cairo_set_source_rgba(cr, black.red, black.green, black.blue, 1);
  const float alpha = context.alpha();
  // The text is drawn whole into a group and faded once, so overlapping glyphs and underlines do
  // not show through each other.
  if (alpha < 1) cairo_push_group(cr);
  cairo_move_to(cr, m_impl->shift, 0);
  pango_cairo_show_layout(cr, m_impl->layout);
  if (alpha < 1) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
  }
  cairo_restore(cr);
}

// Only places the text: wrapping and the kept lines still follow the container size. Unflipped, a
// block 30 high in a rectangle from y = 0 to 100 is drawn at 70, so its top meets 100.
void TextLayout::drawInRect(Context& context, const Rect& rect) {
  m_impl->ensure();
  if (m_impl->lines.empty()) return;
  if (context.isFlipped()) {
    drawAtPoint(context, rect.origin);
  } else {
    const float height = m_impl->lines.back().rect.maxY();
    drawAtPoint(context, {rect.origin.x, rect.maxY() - height});
  }
}

}  // namespace cg
