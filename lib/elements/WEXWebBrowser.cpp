/*
 * Shows a web page through a native browser view: the defaults supply missing properties, setup
 * turns off the back-forward list once, and each update passes the address and user-agent text on.
 */
#include "lib/elements/WEXWebBrowser.h"

#include "lib/views/QVWebBrowser.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXWebBrowser::create() { return ns::make<WEXWebBrowser>(); }

ns::Ref<WEXDefaults> WEXWebBrowser::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(
      WEXDefaults::defaultsWithValuesAndKeys(
          {{"Url", ""}, {"UserAgent", ""}, {"HasScrollBars", "true"}, {"CanSelectContent", "true"}}),
      WEXBaseElement::elementDefaults());
  return defaults;
}

WEXViewClass WEXWebBrowser::viewClass() const { return WEXViewClass::of<QVWebBrowser>("QVWebBrowser"); }

void WEXWebBrowser::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  if (auto* browser = dynamic_cast<QVWebBrowser*>(view)) browser->setMaintainsBackForwardList(false);
}

void WEXWebBrowser::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  auto* browser = dynamic_cast<QVWebBrowser*>(view);
  if (!browser) return;
  // The address is handed over at every update, changed or not; no comparison with the earlier one
  // is made here.
  browser->goToURL(stringValueForProperty("Url"));
  browser->setApplicationNameForUserAgent(stringValueForProperty("UserAgent"));
}

}  // namespace wex
