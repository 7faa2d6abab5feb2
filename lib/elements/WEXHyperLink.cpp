#include "lib/elements/WEXHyperLink.h"

#include "lib/elements/WEXTextElements.h"
#include "lib/public/WEXParser.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXHyperLink::create() { return ns::make<WEXHyperLink>(); }

ns::Ref<WEXDefaults> WEXHyperLink::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXLinkDefaults(), WEXHorizontalPanel::elementDefaults());
  return defaults;
}

int WEXHyperLink::addChild(WEXElement* child) {
  auto* element = dynamic_cast<WEXBaseElement*>(child);
  if (!element || !element->isCharacterElement()) return WEXHorizontalPanel::addChild(child);
  const ns::Ref<WEXElement> text = WEXParser::parserWithHost(host())->createElement("Text");
  if (!text) return 1;
  text->setValueForProperty(element->text(), "Text");
  return WEXHorizontalPanel::addChild(text.get());
}

}  // namespace wex
