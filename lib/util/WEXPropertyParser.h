#pragma once
// Property names, their value types and the text syntax of every type: turns
// the text of a markup attribute, of a binding's result or of a value set by a
// host into the value stored for the property.

#include <optional>
#include <utility>
#include <vector>

#include "port/appkit/Object.h"
#include "lib/public/WEXResources.h"
#include "lib/util/WEXColorText.h"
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

class WEXPropertyParser : public ns::Object {
 public:
  // The shared parser without resources, kept for the life of the process.
  static WEXPropertyParser& globalParser();
  // A parser over a resource set, which it keeps (may be null).
  static ns::Ref<WEXPropertyParser> propertyParserWithResources(const ns::Ref<WEXResources>& resources);
  explicit WEXPropertyParser(const ns::Ref<WEXResources>& resources);
  // A parser over a resource set that it does not keep: the set's own parser,
  // which the set holds (an owning pointer back would keep both alive forever).
  static ns::Ref<WEXPropertyParser> propertyParserNotKeeping(WEXResources* resources);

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
  std::optional<cg::Color> parseColor(const Ryx::String& text) const;
  static std::optional<cg::Color> parseRGB(const Ryx::String& text);

  // The class tables, as data.
  static const std::vector<std::pair<Ryx::String, int>>& propertyTypeTable();
  static const std::vector<std::pair<Ryx::String, std::vector<Ryx::String>>>& enumerationTable();
  static const std::vector<std::pair<Ryx::String, Ryx::String>>& enumeratedPropertyTable();
  static const std::vector<Ryx::String>& inheritedPropertyTable();
  static const std::vector<std::pair<Ryx::String, ns::Cursor>>& cursorTable();
  static const std::vector<std::pair<Ryx::String, cg::Color>>& colorTable();

 private:
  WEXPropertyParser(WEXResources* resources, bool keep);

  ns::Ref<WEXResources> m_keptResources;
  WEXResources* m_resources = nullptr;
};

}  // namespace wex
