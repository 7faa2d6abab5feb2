#pragma once
// The hyperlink as the markup sees it: a horizontal panel whose text is a Text
// child, with the link look as its defaults. (Icon, hover and click come with
// the views.)

#include "lib/elements/WEXPanels.h"

namespace wex {

class WEXHyperLink : public WEXHorizontalPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "HyperLink"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  Ryx::String embeddedTextEquivalent() const override { return "Text"; }
  // A character element is wrapped into a Text element of its own.
  int addChild(WEXElement* child) override;
};

}  // namespace wex
