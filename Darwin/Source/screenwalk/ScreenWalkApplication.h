#pragma once
// What the screen walk asks of the application: its binding dictionary, its
// localized resources and strings, the direction of its language, and its
// log. The walk itself runs no engine, no thread and no network.

#include <optional>

#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

class ScreenWalkApplication {
 public:
  // The path of a localized resource; empty when there is none.
  virtual Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) = 0;
  // The application's binding value; nil when it has none.
  virtual wex::Value ResolveBinding(const Ryx::String& name) = 0;
  // The string table's text; nothing when the key is missing.
  virtual std::optional<Ryx::String> LookupLocalizedString(const Ryx::String& key) = 0;
  virtual bool IsRightToLeft() = 0;
  virtual void LogInfo(const Ryx::String& line) = 0;

 protected:
  ~ScreenWalkApplication() = default;
};
