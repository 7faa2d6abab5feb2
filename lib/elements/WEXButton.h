#pragma once
// The push button as the markup sees it: an overlap panel with the button's
// defaults and at most three children. (Its pictures, label and click come
// with the views.)

#include "lib/elements/WEXPanels.h"

namespace wex {

class WEXButton : public WEXOverlapPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Button"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  int maxChildren() const override { return 3; }
};

}  // namespace wex
