#pragma once
// A plain coloured block, and the unknown kind: a markup name that no kind is
// registered for becomes a block. (Measuring and the palette come with the views.)

#include "lib/elements/WEXBaseElement.h"

namespace wex {

class WEXColoredBlock : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "ColoredBlock"; }
};

// Never an element of its own: making one makes a ColoredBlock.
class WEXUnknown {
 public:
  static ns::Ref<WEXBaseElement> create() { return WEXColoredBlock::create(); }
};

}  // namespace wex
