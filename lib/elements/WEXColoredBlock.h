#pragma once
// A plain block, 100 x 100 unless its limits or fill settings say otherwise,
// in the next colour of the block views' palette; the lines, one point thick
// in TextColor across the width (or height) their parent offers; and the
// unknown kind: a markup name that no kind is registered for becomes a block.

#include "lib/elements/WEXBaseElement.h"

namespace wex {

class WEXColoredBlock : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "ColoredBlock"; }
  WEXViewClass viewClass() const override;
  ns::Size desiredContentSizeWithMax(ns::Size) override { return ns::MakeSize(100, 100); }
};

// A line: always filling along its length and never across it, whatever the
// markup, a binding or a host sets; drawn in TextColor.
class WEXLine : public WEXColoredBlock {
 public:
  ns::Size desiredContentSizeWithMax(ns::Size) override { return ns::MakeSize(1, 1); }
  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  // TextColor recolours the line at once, without a layout pass.
  bool handlePropertyChanged(const Ryx::String& property) override;
  void setValueForPropertyTreatingLeadingTildeAsBindingIndicator(const Value& value, const Ryx::String& property,
                                                                 bool tildeBinds) override;
  Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) override;

 protected:
  virtual bool horizontal() const = 0;

 private:
  void applyColor(ns::View* view);
};

class WEXHorizontalLine : public WEXLine {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "HorizontalLine"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;

 protected:
  bool horizontal() const override { return true; }
};

class WEXVerticalLine : public WEXLine {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "VerticalLine"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;

 protected:
  bool horizontal() const override { return false; }
};

// Never an element of its own: making one makes a ColoredBlock.
class WEXUnknown {
 public:
  static ns::Ref<WEXBaseElement> create() { return WEXColoredBlock::create(); }
};

}  // namespace wex
