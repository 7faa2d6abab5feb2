/*
 * Supplies property values from layered sets of defaults. A lookup tries a set's own values and
 * then its bases, recursively; the global set holds parsed texts and rests on a WEXTypeDefaults,
 * which answers from the property's type alone. WEXObjectCache is independent of these layers and
 * stores objects only while it is enabled.
 */
#include "lib/util/WEXDefaults.h"

#include <algorithm>
#include <cstdio>

#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXAnimationScript.h"
#include "lib/util/WEXPropertyParser.h"
#include "platform/core/StringBuilder.h"

namespace wex {

ns::Ref<WEXDefaults> WEXDefaults::defaults() { return ns::make<WEXDefaults>(); }

ns::Ref<WEXDefaults> WEXDefaults::defaultsWithProperties(ValueMap properties) {
  return ns::make<WEXDefaults>(std::move(properties));
}

// The key goes to the parser with the text, since the property decides how the text is read. If a
// key is listed twice, the later value replaces the earlier one.
ns::Ref<WEXDefaults> WEXDefaults::defaultsWithValuesAndKeys(
    std::initializer_list<std::pair<const char*, const char*>> keysAndValues) {
  ValueMap properties;
  const WEXPropertyParser& parser = WEXPropertyParser::globalParser();
  for (const auto& [key, text] : keysAndValues) properties[key] = parser.parseValueForProperty(text, key);
  return defaultsWithProperties(std::move(properties));
}

WEXDefaults& WEXDefaults::globalDefaults() {
  // A static local is initialized once, even when several threads arrive together, and its Ref
  // keeps the object alive for the references handed out.
  static const ns::Ref<WEXDefaults> global = [] {
    char fontSize[32];
    // The size goes through the parser as text like the other entries; 13.0 becomes "13.000000".
    std::snprintf(fontSize, sizeof fontSize, "%f", SystemFontSize);
    ns::Ref<WEXDefaults> values = defaultsWithValuesAndKeys({
        {"AllowUnicodeCharacters", "true"},
        {"AnimationFrames", "1"},
        {"BackgroundColor", "clear"},
        {"BorderColor", "clear"},
        {"CanClose", "true"},
        {"CanMaximize", "true"},
        {"CanMinimize", "true"},
        {"CanResize", "false"},
        {"DefaultColumnHorizontalAlignment", "Left"},
        {"DefaultColumnMaxWidth", "1000000"},
        {"DefaultRowMaxHeight", "1000000"},
        {"DefaultRowVerticalAlignment", "Top"},
        {"DisabledTextColor", "disabledcontroltextcolor"},
        {"FontSize", fontSize},
        {"FontWeight", "Normal"},
        {"HighlightedBackgroundColor", "selectedControlColor"},
        {"HighlightedTextColor", "white"},
        {"HorizontalAlignment", "Left"},
        {"HorizontalStretchMode", "Center"},
        {"IconTextPadding", "4"},
        {"LayoutDirection", "LeftToRight"},
        {"MaxHeight", "1000000"},
        {"MaxItemsVisible", "1000000"},
        {"MaxWidth", "1000000"},
        {"MinItemsVisible", "1"},
        {"Opacity", "255"},
        {"SelectedIndex", "-1"},
        {"TextColor", "textcolor"},
        {"TintColor", "clear"},
        {"VerticalAlignment", "Top"},
        {"VerticalStretchMode", "Center"},
        {"Visible", "true"},
        {"WordWrap", "true"},
    });
    values->setName("global");
    ns::Ref<WEXDefaults> type = ns::make<WEXTypeDefaults>();
    type->setName("type");
    // As a base, the type defaults are asked only for names that the table above lacks.
    values->addBaseDefaults(type);
    return values;
  }();
  return *global;
}

WEXDefaults::WEXDefaults(ValueMap properties) : m_properties(std::move(properties)) {}

void WEXDefaults::addBaseDefaults(const ns::Ref<WEXDefaults>& base) {
  // Null bases are dropped here, which lets objectForKey and description dereference each base
  // without a check.
  if (base) m_baseDefaults.push_back(base);
}

// An own entry is returned as stored, and the bases are not asked even if it is nil. If bases A
// and B were added in that order and both have the name, B answers; A is asked only when B and its
// own bases give nil. The bases must not form a cycle, because the recursion has no other end.
Value WEXDefaults::objectForKey(const Ryx::String& name) const {
  const auto own = m_properties.find(name);
  if (own != m_properties.end()) return own->second;
  for (auto base = m_baseDefaults.rbegin(); base != m_baseDefaults.rend(); ++base) {
    Value value = (*base)->objectForKey(name);
    if (!value.isNil()) return value;
  }
  return {};
}

Ryx::String WEXDefaults::description() const {
  std::vector<std::pair<Ryx::String, Ryx::String>> entries;
  for (const auto& [name, value] : m_properties) entries.emplace_back(name, value.stringValue());
  // Sorting by name makes the text independent of the map's order.
  std::sort(entries.begin(), entries.end());
  Ryx::StringBuilder text;
  text.Append(Ryx::String::Format("Name: %1\n", m_name));
  Ryx::StringBuilder properties;
  properties.Append(U'{');
  for (const auto& [name, value] : entries) properties.Append(Ryx::String::Format(" %1 = %2;", name, value));
  properties.Append(Ryx::String(" }"));
  text.Append(Ryx::String::Format("Properties: %1\n", properties.ToString()));
  Ryx::StringBuilder bases;
  for (size_t i = 0; i < m_baseDefaults.size(); ++i) {
    if (i) bases.Append(U'\n');
    bases.Append(m_baseDefaults[i]->description());
  }
  text.Append(Ryx::String::Format("{\n%1\n}", bases.ToString()));
  return text.ToString();
}

// Replaces the layered lookup entirely: values or bases given to this object are not consulted.
// The empty script is created once and shared by all callers, so it should be treated as
// read-only.
Value WEXTypeDefaults::objectForKey(const Ryx::String& name) const {
  static const ns::Ref<WEXAnimationScript> emptyScript = ns::make<WEXAnimationScript>();
  switch (WEXPropertyParser::typeOfProperty(name)) {
    case WEXPropertyTypeInteger:
    case WEXPropertyTypeBoolean: return Value::integer(0);
    case WEXPropertyTypeSize: return Value::real(0.0);
    case WEXPropertyTypeColor: return ns::Color::blackColor();
    case WEXPropertyTypeCursor: return ns::Cursor::arrowCursor();
    case WEXPropertyTypeAnimationScript: return emptyScript;
    case WEXPropertyTypeCharacterSet: return CharacterSet::all();
    case WEXPropertyTypeEnumeration:
      // Every enumerated property needs a global default.
      WEX_REPORT("lib/util/WEXDefaults", "false");
      return Ryx::String();
    default: return Ryx::String();
  }
}

ns::Ref<WEXObjectCache> WEXObjectCache::objectCache() { return ns::make<WEXObjectCache>(); }

void WEXObjectCache::setEnabled(bool enabled) {
  m_enabled = enabled;
  // Switching off drops the stored objects, so the cache starts empty when it is enabled again.
  if (!enabled) m_cache.clear();
}

ns::Ref<ns::Object> WEXObjectCache::objectForKey(const Ryx::String& key) const {
  if (!m_enabled) return nullptr;
  const auto found = m_cache.find(key);
  // A missing key also gives null, so callers cannot tell it from a disabled cache and have to
  // make the object themselves in both cases.
  return found == m_cache.end() ? nullptr : found->second;
}

void WEXObjectCache::setObjectForKey(const ns::Ref<ns::Object>& object, const Ryx::String& key) {
  // While the cache is off the object is silently not kept; while it is on, an existing entry
  // under the key is replaced.
  if (m_enabled) m_cache[key] = object;
}

}  // namespace wex
