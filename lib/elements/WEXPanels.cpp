#include "lib/elements/WEXPanels.h"

#include <cstdio>

#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXParser.h"

namespace wex {

Ref<WEXBaseElement> WEXHorizontalPanel::create() { return makeRef<WEXHorizontalPanel>(); }
Ref<WEXBaseElement> WEXVerticalPanel::create() { return makeRef<WEXVerticalPanel>(); }
Ref<WEXBaseElement> WEXOverlapPanel::create() { return makeRef<WEXOverlapPanel>(); }
Ref<WEXBaseElement> WEXContainer::create() { return makeRef<WEXContainer>(); }
Ref<WEXBaseElement> WEXInclude::create() { return makeRef<WEXInclude>(); }

void WEXInclude::finishCreateElement() {
  const Ref<WEXParser> parser = WEXParser::parserWithHost(host());
  const Ryx::String path = host() ? host()->resourceFileWithName(stringValueForProperty("ResourceId")) : Ryx::String();
  const Ref<WEXElement> root = path.IsEmpty() ? nullptr : parser->loadFile(path);
  if (root) {
    addChild(root.get());
    return;
  }
  WEX_REPORT("lib/elements/WEXInclude", "Include failed to parse reference wex file");
  std::fputs("Include failed to parse reference wex file\n", stderr);
}

}  // namespace wex
