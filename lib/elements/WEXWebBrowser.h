#pragma once
// A web page showing the address of Url, loaded again only when the address
// changes; UserAgent is added to the engine's user-agent text. It takes all
// the room it is offered.

#include "lib/elements/WEXBaseElement.h"

namespace wex {

class WEXWebBrowser : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "WebBrowser"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  WEXViewClass viewClass() const override;
  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  ns::Size desiredContentSizeWithMax(ns::Size size) override { return size; }
  // The page takes the keyboard focus (Tab reaches it).
  bool isFocusable() override { return true; }
  ns::View* focusProxy() override { return outerContentView(); }
};

}  // namespace wex
