#include "lib/elements/WEXPanels.h"

#include <cstdio>

#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXParser.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXHorizontalPanel::create() { return ns::make<WEXHorizontalPanel>(); }
ns::Ref<WEXBaseElement> WEXVerticalPanel::create() { return ns::make<WEXVerticalPanel>(); }
ns::Ref<WEXBaseElement> WEXOverlapPanel::create() { return ns::make<WEXOverlapPanel>(); }
ns::Ref<WEXBaseElement> WEXContainer::create() { return ns::make<WEXContainer>(); }
ns::Ref<WEXBaseElement> WEXInclude::create() { return ns::make<WEXInclude>(); }

void WEXInclude::finishCreateElement() {
  const ns::Ref<WEXParser> parser = WEXParser::parserWithHost(host());
  const Ryx::String path = host() ? host()->resourceFileWithName(stringValueForProperty("ResourceId")) : Ryx::String();
  const ns::Ref<WEXElement> root = path.IsEmpty() ? nullptr : parser->loadFile(path);
  if (root) {
    addChild(root.get());
    return;
  }
  WEX_REPORT("lib/elements/WEXInclude", "Include failed to parse reference wex file");
  std::fputs("Include failed to parse reference wex file\n", stderr);
}

}  // namespace wex
