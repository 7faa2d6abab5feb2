#pragma once
// Property names, their value types and the text syntax of every type: turns
// the text of a markup attribute, of a binding's result or of a value set by a
// host into the value stored for the property.

#include <optional>
#include <utility>
#include <vector>

#include "lib/public/WEXObject.h"
#include "lib/public/WEXResources.h"
#include "lib/util/WEXColor.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace wex {

enum WEXPropertyType {
  WEXPropertyTypeString = 0,
  WEXPropertyTypeEnumeration = 1,
  WEXPropertyTypeInteger = 2,
  WEXPropertyTypeBoolean = 3,
  WEXPropertyTypeSize = 4,
  WEXPropertyTypeColor = 5,
  WEXPropertyTypeCursor = 6,
  WEXPropertyTypeAnimationScript = 7,
  WEXPropertyTypeCharacterSet = 8,
};

class WEXPropertyParser : public Object {
 public:
  // The shared parser without resources, kept for the life of the process.
  static WEXPropertyParser& globalParser();
  // A parser over a resource set, which it keeps (may be null).
  static Ref<WEXPropertyParser> propertyParserWithResources(const Ref<WEXResources>& resources);
  explicit WEXPropertyParser(const Ref<WEXResources>& resources);
  // A parser over a resource set that it does not keep: the set's own parser,
  // which the set holds (an owning pointer back would keep both alive forever).
  static Ref<WEXPropertyParser> propertyParserNotKeeping(WEXResources* resources);

  static int typeOfProperty(const Ryx::String& name);
  static bool propertyInherits(const Ryx::String& name);

  Value parseValueForProperty(const Ryx::String& text, const Ryx::String& name) const;
  // The index of the text in the property's enumeration; nil when the property
  // is not enumerated or the text names no value.
  static Value parseValueForEnumeratedProperty(const Ryx::String& text, const Ryx::String& name);
  // The value name at the index; empty when the property is not enumerated or
  // the index is outside the list.
  static Ryx::String stringValueForEnumeratedProperty(int index, const Ryx::String& name);
  // "#rrggbb", then a colour name (any case), then the resource set's Color Id.
  std::optional<Color> parseColor(const Ryx::String& text) const;
  static std::optional<Color> parseRGB(const Ryx::String& text);

  // The class tables, as data.
  static const std::vector<std::pair<Ryx::String, int>>& propertyTypeTable();
  static const std::vector<std::pair<Ryx::String, std::vector<Ryx::String>>>& enumerationTable();
  static const std::vector<std::pair<Ryx::String, Ryx::String>>& enumeratedPropertyTable();
  static const std::vector<Ryx::String>& inheritedPropertyTable();
  static const std::vector<std::pair<Ryx::String, Cursor>>& cursorTable();
  static const std::vector<std::pair<Ryx::String, Color>>& colorTable();

  // The fixed values of ours that stand for the system's named colours.
  static constexpr Color disabledControlTextColor() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color knobColor() { return {0.8f, 0.8f, 0.8f, 1.0f}; }
  static constexpr Color selectedControlColor() { return {0.71f, 0.835f, 1.0f, 1.0f}; }
  static constexpr Color shadowColor() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color textColor() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color windowBackgroundColor() { return {0.93f, 0.93f, 0.93f, 1.0f}; }

 private:
  WEXPropertyParser(WEXResources* resources, bool keep);

  Ref<WEXResources> m_keptResources;
  WEXResources* m_resources = nullptr;
};

}  // namespace wex
