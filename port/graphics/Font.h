#pragma once
// Fonts over pango and fontconfig, shaped like the Cocoa font and font-manager
// calls: a font by family name and size, the system font, weights on the
// 0..15 scale stepped among the faces that exist, and the italic trait.
//
// Sizes are points; text is laid out at 72 dots per inch, so a 16-point font
// is 16 units of view coordinates.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/String.h"

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace cg {

// The font faces come from one fontconfig configuration for the whole process.
class FontSetup {
 public:
  // Uses the fonts a fontconfig file names instead of the system's own; the
  // fonts made so far stay valid. False when the file does not load.
  static bool UseConfigurationFile(const std::string& path);
  // A new pango context over the process's fonts: 72 dpi, no metric hinting, no
  // glyph-position rounding. The caller unrefs it.
  static PangoContext* CreateContext();
  // Every family name the configuration offers, sorted.
  static std::vector<std::string> FamilyNames();
};

class Font {
 public:
  // The null font: answers empty values; layouts use their default font instead.
  Font() = default;

  // The font of a family (exact name first, then ignoring case) at `size`
  // points (0 or less: the system font size); null when no family has the name.
  static Font fontWithName(const Ryx::String& family, float size);
  // Our system font, DejaVu Sans, regular.
  static Font systemFontOfSize(float size);
  static Font boldSystemFontOfSize(float size);
  static float systemFontSize() { return 13; }
  static const char* systemFontFamily() { return "DejaVu Sans"; }

  bool isNull() const { return m_impl == nullptr; }
  explicit operator bool() const { return m_impl != nullptr; }
  bool operator==(const Font& other) const;

  std::string familyName() const;
  float pointSize() const;
  // On the 0..15 weight scale: 5 regular, 9 bold.
  int weight() const;
  bool isItalic() const;
  // The font's metrics at its size (descender below 0, as Cocoa gives it).
  float ascender() const;
  float descender() const;
  float defaultLineHeight() const;

  Font withSize(float size) const;
  // The pango description (owned by the font).
  const PangoFontDescription* description() const;

  // The 0..15 scale from pango's 100..1000 and back.
  static int WeightFromPango(int pangoWeight);
  static int PangoFromWeight(int weight);

 private:
  struct Impl;
  friend class FontManager;
  static Font Make(const std::string& family, float size, int pangoWeight, bool italic);
  std::shared_ptr<const Impl> m_impl;
};

enum FontTraitMask : unsigned {
  ItalicFontMask = 0x00000001,
  BoldFontMask = 0x00000002,
  UnitalicFontMask = 0x01000000,
  UnboldFontMask = 0x00000004,
};

class FontManager {
 public:
  static FontManager& sharedFontManager();

  // One weight heavier (or lighter) among the faces of the font's family; the
  // font itself when there is none.
  Font convertWeight(bool increase, const Font& font) const;
  Font convertFontToHaveTrait(const Font& font, unsigned trait) const;
  int weightOfFont(const Font& font) const { return font.weight(); }
  unsigned traitsOfFont(const Font& font) const;
  // The weights (0..15 scale) of the family's faces, lightest first.
  std::vector<int> weightsOfFamily(const std::string& family) const;
};

}  // namespace cg
