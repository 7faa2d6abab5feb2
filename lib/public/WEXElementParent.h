#pragma once
// What an element asks of its parent.

#include "lib/public/WEXHost.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace wex {

class WEXElement;

class WEXElementParent : public WEXBindingResolver {
 public:
  // Passes a layout request up; the root runs the full pass.
  virtual void updateTopLevelLayout() = 0;
  // Whether this element or an ancestor has the value (own lookups, without
  // global defaults).
  virtual bool parentChainIncludesValueForProperty(const Value& value, const Ryx::String& property) = 0;
  // Used for inherited properties.
  virtual Value propertyWithNameUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) = 0;
  virtual Value valueForBinding(const Ryx::String& identifier) = 0;
  virtual void removeChild(WEXElement* child) = 0;

 protected:
  ~WEXElementParent() = default;
};

}  // namespace wex
