#pragma once
// Our reader of the RTF subset our documents use: the "{\rtf" header, groups,
// \ansicpg (1252 built in, other code pages through ICU), \'hh, \uN with
// \ucN, the font and colour tables, \b \i \ul \fs \f \cf \plain, \par \pard
// \line \tab, alignment, and the usual symbol words; \* groups and the
// destinations we do not show are skipped, other words ignored.
//
// It reads into plain runs first (no fonts are looked up), which
// attributedStringFromRtf turns into attributed text. Limits: groups nested
// 64 deep, 4 MiB of input, control words of 32 letters, parameters that fit
// 16 bits; beyond them, or on a broken header or an unclosed group, reading
// fails with a reason and the byte offset.

#include <cstddef>
#include <vector>

#include "platform/core/String.h"
#include "port/graphics/AttributedString.h"

namespace cg {

struct RtfStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  float pointSize = 12;
  Ryx::String fontFamily;  // empty: the default font
  Color color = Color::RGBA(0, 0, 0);
  TextAlignment alignment = TextAlignment::Left;
  bool operator==(const RtfStyle&) const = default;
};

struct RtfRun {
  Range range;
  RtfStyle style;
  bool operator==(const RtfRun&) const = default;
};

struct RtfDocument {
  Ryx::String text;
  std::vector<RtfRun> runs;  // adjacent runs differ in style
};

struct RtfError {
  Ryx::String reason;
  size_t offset = 0;
};

class RtfReader {
 public:
  static constexpr size_t kMaxBytes = 4 * 1024 * 1024;
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxWordLetters = 32;

  // False with the reason (when asked) on anything but a whole document.
  static bool read(const void* data, size_t size, RtfDocument& document, RtfError* error = nullptr);
};

// Fonts by family (the system font when the family is missing), sizes,
// traits, colours, underline and alignment of the runs.
AttributedString attributedStringFromRtf(const RtfDocument& document);

}  // namespace cg
