#pragma once
// The public face of a resource set (style defaults and named colours read from
// resource files). Every operation here only reports misuse; the working class
// is WEXResourcesImp.

#include <optional>

#include "port/appkit/Object.h"
#include "lib/util/WEXColorText.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace wex {

class WEXResources : public ns::Object {
 public:
  // Reads one resource file (a path).
  virtual void addResourcesFromURL(const Ryx::String& path);
  // The value of `property` in the Defaults entry `resourceId` (its own or its
  // bases'); nil when either is missing.
  virtual Value valueForPropertyInResource(const Ryx::String& property, const Ryx::String& resourceId);
  // The Color entry with exactly this Id.
  virtual std::optional<cg::Color> colorForId(const Ryx::String& resourceId);
  // Images come from the host; a resource set answers none.
  virtual ns::Ref<ns::Object> imageForId(const Ryx::String& resourceId);
};

}  // namespace wex
