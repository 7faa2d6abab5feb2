#pragma once
// The public face of the markup parser: a host makes one for itself, and it
// reads markup files into element trees. The working class is WEXParserImp.

#include "lib/public/WEXElement.h"
#include "lib/public/WEXHost.h"
#include "port/appkit/Object.h"
#include "platform/core/String.h"

namespace wex {

// The namespace of the markup's data elements (such as "Property").
inline constexpr const char* WEXExpressionsNamespace = "urn:tovel:wex:expressions";

// Translates the text of each element as it is read.
class Localizer {
 public:
  virtual Ryx::String localizeString(const Ryx::String& text) = 0;

 protected:
  ~Localizer() = default;
};

class WEXParser : public ns::Object {
 public:
  // A parser for the host (not owned), which first reads every resource file
  // the host lists. The only way to get a parser.
  static ns::Ref<WEXParser> parserWithHost(WEXHost* host);

  // The root of the file (a path); null when it cannot be read or parsed.
  virtual ns::Ref<WEXElement> loadFile(const Ryx::String& path);
  // A new element of the kind, with optional style suffixes ("Button.Primary").
  virtual ns::Ref<WEXElement> createElement(const Ryx::String& name);
  // The localizer is not owned; it must outlive the parser's loads.
  virtual void setLocalizer(Localizer* localizer);
};

}  // namespace wex
