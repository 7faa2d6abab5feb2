#pragma once
// Layers of default property values: a named set of values with bases searched
// from the last added to the first; the zero values of the property types; the
// process-wide global defaults; and the small switchable cache of a layout pass.

#include <initializer_list>
#include <utility>
#include <vector>

#include "port/appkit/Object.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace wex {

class WEXDefaults : public ns::Object {
 public:
  // The system font size of ours, the global FontSize.
  static constexpr double SystemFontSize = 13.0;

  static ns::Ref<WEXDefaults> defaults();
  static ns::Ref<WEXDefaults> defaultsWithProperties(ValueMap properties);
  // Each text parsed by the global property parser for its key, e.g.
  // defaultsWithValuesAndKeys({{"VerticalAlignment", "Center"}}).
  static ns::Ref<WEXDefaults> defaultsWithValuesAndKeys(
      std::initializer_list<std::pair<const char*, const char*>> keysAndValues);
  // Made on first use and kept: the global values, with the type defaults as base.
  static WEXDefaults& globalDefaults();

  explicit WEXDefaults(ValueMap properties = {});

  void setName(const Ryx::String& name) { m_name = name; }
  const Ryx::String& name() const { return m_name; }
  void addBaseDefaults(const ns::Ref<WEXDefaults>& base);
  const std::vector<ns::Ref<WEXDefaults>>& baseDefaults() const { return m_baseDefaults; }
  const ValueMap& properties() const { return m_properties; }

  // The own value, else each base from the last added to the first; nil when
  // none has one.
  virtual Value objectForKey(const Ryx::String& name) const;

  Ryx::String description() const override;

 private:
  Ryx::String m_name;
  ValueMap m_properties;
  std::vector<ns::Ref<WEXDefaults>> m_baseDefaults;
};

// Answers the zero value of a property's type (an unknown name is a string).
class WEXTypeDefaults : public WEXDefaults {
 public:
  Value objectForKey(const Ryx::String& name) const override;
};

// Keyed objects that are kept only while the cache is switched on.
class WEXObjectCache : public ns::Object {
 public:
  static ns::Ref<WEXObjectCache> objectCache();

  void setEnabled(bool enabled);
  bool enabled() const { return m_enabled; }
  // Null while switched off.
  ns::Ref<ns::Object> objectForKey(const Ryx::String& key) const;
  void setObjectForKey(const ns::Ref<ns::Object>& object, const Ryx::String& key);

 private:
  std::unordered_map<Ryx::String, ns::Ref<ns::Object>, StringHash> m_cache;
  bool m_enabled = false;
};

}  // namespace wex
