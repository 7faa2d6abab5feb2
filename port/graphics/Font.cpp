/*
 * Builds font handles on Pango descriptions, finds installed families through fontconfig and steps
 * between the weights a family has. The functions share one font map, created on first use and
 * replaced by UseConfigurationFile; its users take their own reference under the lock. Lookups and
 * conversions that yield a new font end in Font::Make, whose Impl measures it once through a
 * context from FontSetup::CreateContext.
 */
#include "port/graphics/Font.h"


#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace cg {

namespace {

// Guards the pointer, not the map's contents. It is not recursive, so code holding it must not
// call FontMap, CreateContext or anything that makes a Font.
std::mutex g_fontLock;
PangoFontMap* g_fontMap = nullptr;  // guarded by g_fontLock

// Held under g_fontLock by the caller; a reference for the caller.
PangoFontMap* FontMapLocked() {
  if (g_fontMap == nullptr) g_fontMap = pango_cairo_font_map_new();
  // The extra reference keeps the map alive for the caller even if UseConfigurationFile swaps it
  // out meanwhile.
  return PANGO_FONT_MAP(g_object_ref(g_fontMap));
}

PangoFontMap* FontMap() {
  std::lock_guard<std::mutex> lock(g_fontLock);
  return FontMapLocked();
}

// Pango weight -> 0..15, by the nearest of the named weights.
struct WeightPair {
  int pango;
  int scale;
};
// Sorted by Pango weight, and the scale never falls along the table; PangoFromWeight relies on
// this to stop at the first fit.
constexpr WeightPair kWeights[] = {
    {100, 2}, {200, 3}, {300, 4}, {350, 4}, {380, 5}, {400, 5}, {500, 6},
    {600, 8}, {700, 9}, {800, 10}, {900, 12}, {1000, 14},
};

}  // namespace

bool FontSetup::UseConfigurationFile(const std::string& path) {
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return false;
  // Everything is loaded before the shared map is touched, so a file that fails to load leaves the
  // present fonts in use.
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return false;
  }
  PangoFontMap* map = pango_cairo_font_map_new();
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);  // takes its own reference
  FcConfigDestroy(config);
  PangoFontMap* old;
  {
    std::lock_guard<std::mutex> lock(g_fontLock);
    // Only the swap needs the lock. The old map loses the shared reference afterwards, and holders
    // of their own references can finish with it.
    old = g_fontMap;
    g_fontMap = map;
  }
  if (old) g_object_unref(old);
  return true;
}

PangoContext* FontSetup::CreateContext() {
  PangoFontMap* map = FontMap();
  PangoContext* context = pango_font_map_create_context(map);
  g_object_unref(map);
  // At 72 dots per inch one point is one user unit, so a 12 point font measures 12 units instead
  // of the 16 it would at 96.
  pango_cairo_context_set_resolution(context, 72);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinted metrics would be rounded to whole pixels; with that off, and glyph positions left
  // unrounded below, text keeps its fractional widths.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

std::vector<std::string> FontSetup::FamilyNames() {
  // From fontconfig rather than pango, which adds generic names ("Sans") of its own.
  PangoFontMap* map = FontMap();
  FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map));  // null: the current one
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  // The set drops repeats, as the regular and bold fonts of a family report the same name, and
  // sorts the result.
  std::set<std::string> names;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // A font can list several family names, for instance in different languages, so k runs until
    // the lookup stops matching.
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
      names.insert(reinterpret_cast<const char*>(family));
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  g_object_unref(map);
  return std::vector<std::string>(names.begin(), names.end());
}

// ---- Font

struct Font::Impl {
  PangoFontDescription* description = nullptr;
  float ascender = 0, descender = 0, lineHeight = 0;
  // Takes ownership of d, which the destructor frees. The metrics are stored, so a font made
  // before a change of configuration keeps its old values; they stay 0 if Pango returns none.
  explicit Impl(PangoFontDescription* d) : description(d) {
    PangoContext* context = FontSetup::CreateContext();
    if (PangoFontMetrics* metrics = pango_context_get_metrics(context, d, nullptr)) {
      ascender = static_cast<float>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
      // Pango gives the descent as a positive distance; here it becomes a position below the
      // baseline, hence negative.
      descender = -static_cast<float>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
      const int height = pango_font_metrics_get_height(metrics);
      // A height of 0 means none is known. With ascender 11 and descender -3 the fallback is 14.
      lineHeight = height > 0 ? static_cast<float>(height) / PANGO_SCALE : ascender - descender;
      pango_font_metrics_unref(metrics);
    }
    g_object_unref(context);
  }
  ~Impl() { pango_font_description_free(description); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
};


int Font::WeightFromPango(int pangoWeight) {
  const WeightPair* best = &kWeights[0];
  // The strict comparison keeps the earlier entry on a tie: 450 lies 50 from both 400 and 500 and
  // gives 5.
  for (const WeightPair& w : kWeights)
    if (std::abs(w.pango - pangoWeight) < std::abs(best->pango - pangoWeight)) best = &w;
  return best->scale;
}

int Font::PangoFromWeight(int weight) {
  if (weight <= 2) return 100;
  // Takes the first entry at or above the weight, so gaps round up: 7 gives 600 and 11 gives 900.
  // Skipping 380 makes 5 give 400.
  for (const WeightPair& w : kWeights)
    if (w.scale >= weight && w.pango != 350 && w.pango != 380) return w.pango;
  return 1000;
}

Font Font::fontWithName(const Ryx::String& family, float size) {
  const std::string wanted = family.ToUtf8String();
  if (wanted.empty()) return Font();
  const std::vector<std::string> names = FontSetup::FamilyNames();
  std::string found;
  // An exact match wins over one that differs only in ASCII case, where the first in sorted order
  // is taken. The installed spelling goes into the font, and weightsOfFamily needs it because it
  // compares names exactly.
  for (const std::string& name : names)
    if (name == wanted) found = name;
  if (found.empty())
    for (const std::string& name : names)
      if (g_ascii_strcasecmp(name.c_str(), wanted.c_str()) == 0) {
        found = name;
        break;
      }
  if (found.empty()) return Font();
  return Make(found, size > 0 ? size : systemFontSize(), PANGO_WEIGHT_NORMAL, false);
}

Font Font::systemFontOfSize(float size) {
  return Make(systemFontFamily(), size > 0 ? size : systemFontSize(), PANGO_WEIGHT_NORMAL, false);
}

Font Font::boldSystemFontOfSize(float size) {
  return Make(systemFontFamily(), size > 0 ? size : systemFontSize(), PANGO_WEIGHT_BOLD, false);
}

bool Font::operator==(const Font& other) const {
  // Also true for two null fonts; after this, a null font differs from a real one.
  if (m_impl == other.m_impl) return true;
  if (!m_impl || !other.m_impl) return false;
  return pango_font_description_equal(m_impl->description, other.m_impl->description);
}

std::string Font::familyName() const {
  if (!m_impl) return std::string();
  const char* family = pango_font_description_get_family(m_impl->description);
  return family ? family : "";
}

float Font::pointSize() const {
  return m_impl ? static_cast<float>(pango_font_description_get_size(m_impl->description)) / PANGO_SCALE : 0;
}

int Font::weight() const {
  return m_impl ? WeightFromPango(pango_font_description_get_weight(m_impl->description)) : 0;
}

bool Font::isItalic() const {
  // Any slanted style counts, oblique included.
  return m_impl && pango_font_description_get_style(m_impl->description) != PANGO_STYLE_NORMAL;
}

float Font::ascender() const { return m_impl ? m_impl->ascender : 0; }
float Font::descender() const { return m_impl ? m_impl->descender : 0; }
float Font::defaultLineHeight() const { return m_impl ? m_impl->lineHeight : 0; }

Font Font::withSize(float size) const {
  if (!m_impl) return Font();
  return Make(familyName(), size > 0 ? size : systemFontSize(),
                  pango_font_description_get_weight(m_impl->description), isItalic());
}

const PangoFontDescription* Font::description() const { return m_impl ? m_impl->description : nullptr; }

Font Font::Make(const std::string& family, float size, int pangoWeight, bool italic) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, family.c_str());
  // Pango keeps sizes as integers in 1/1024 point: 12.5 becomes 12800, which pointSize divides
  // back.
  pango_font_description_set_size(d, static_cast<int>(std::lround(size * PANGO_SCALE)));
  pango_font_description_set_weight(d, static_cast<PangoWeight>(pangoWeight));
  pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  Font font;
  font.m_impl = std::make_shared<const Font::Impl>(d);
  return font;
}

// ---- FontManager

FontManager& FontManager::sharedFontManager() {
  // Never deleted, so the reference stays valid while other statics are destroyed at exit.
  static FontManager* const manager = new FontManager;
  return *manager;
}

std::vector<int> FontManager::weightsOfFamily(const std::string& family) const {
  std::set<int> pangoWeights;
  PangoFontMap* map = FontMap();
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  for (int i = 0; i < count; ++i) {
    if (family != pango_font_family_get_name(families[i])) continue;
    PangoFontFace** faces = nullptr;
    int faceCount = 0;
    pango_font_family_list_faces(families[i], &faces, &faceCount);
    for (int j = 0; j < faceCount; ++j) {
      // Pango derives these faces from real ones, so their weights are not ones the family itself
      // brings.
      if (pango_font_face_is_synthesized(faces[j])) continue;
      PangoFontDescription* d = pango_font_face_describe(faces[j]);
      pangoWeights.insert(pango_font_description_get_weight(d));
      pango_font_description_free(d);
    }
    g_free(faces);
  }
  // Only the array is freed; the families belong to the font map, which is therefore released
  // after their last use.
  g_free(families);
  g_object_unref(map);
  std::vector<int> weights(pangoWeights.begin(), pangoWeights.end());  // ascending pango order
  return weights;
}

Font FontManager::convertWeight(bool increase, const Font& font) const {
  if (!font) return font;
  const int current = pango_font_description_get_weight(font.description());
  const std::vector<int> weights = weightsOfFamily(font.familyName());
  // Stays at current when the family has nothing further in that direction, and the same font is
  // returned. With 400 and 700 present, increasing 400 gives 700, and increasing 700 changes
  // nothing.
  int next = current;
  if (increase) {
    for (int w : weights)
      if (w > current) {
        next = w;
        break;
      }
  } else {
    // Walks from the heaviest down, so the first hit is the nearest lighter weight.
    for (auto it = weights.rbegin(); it != weights.rend(); ++it)
      if (*it < current) {
        next = *it;
        break;
      }
  }
  if (next == current) return font;
  return Font::Make(font.familyName(), font.pointSize(), next, font.isItalic());
}

Font FontManager::convertFontToHaveTrait(const Font& font, unsigned trait) const {
  if (!font) return font;
  int weight = pango_font_description_get_weight(font.description());
  bool italic = font.isItalic();
  // The removing masks are tested after the adding ones and win when both are given. Bold sets 700
  // outright, so a font at 900 becomes lighter.
  if (trait & ItalicFontMask) italic = true;
  if (trait & UnitalicFontMask) italic = false;
  if (trait & BoldFontMask) weight = PANGO_WEIGHT_BOLD;
  if (trait & UnboldFontMask) weight = PANGO_WEIGHT_NORMAL;
  return Font::Make(font.familyName(), font.pointSize(), weight, italic);
}

unsigned FontManager::traitsOfFont(const Font& font) const {
  unsigned traits = 0;
  if (font.isItalic()) traits |= ItalicFontMask;
  // Scale 9 belongs to Pango 700. By nearest match, weights above 650 count as bold, while 650
  // itself ties and falls to 600.
  if (font.weight() >= 9) traits |= BoldFontMask;
  return traits;
}

}  // namespace cg
