#include "lib/elements/WEXListBox.h"
#include "lib/public/WEXAssertion.h"
#include "lib/views/WEXListBoxView.h"

namespace wex {

namespace {
constexpr const char* kSource = "lib/elements/WEXListBoxItem";
}  // namespace

ns::Ref<WEXBaseElement> WEXListBoxItem::create() { return ns::make<WEXListBoxItem>(); }

ns::Ref<WEXDefaults> WEXListBoxItem::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({
                                                                {"PaddingTop", "2"},
                                                                {"PaddingRight", "2"},
                                                                {"PaddingBottom", "2"},
                                                                {"PaddingLeft", "2"},
                                                            }),
                                                            WEXBaseElement::elementDefaults());
  return defaults;
}

WEXViewClass WEXListBoxItem::viewClass() const { return WEXViewClass::of<WEXListBoxItemView>("WEXListBoxItemView"); }

void WEXListBoxItem::initializeView(ns::View* view) {
  if (view) view->setPostsFrameChangedNotifications(true);
}

void WEXListBoxItem::updateView(ns::View*) {}

WEXBaseElement* WEXListBoxItem::onlyChild() {
  if (childCount() == 0) return nullptr;
  if (childCount() > 1) WEX_REPORT(kSource, "List box item has more than one child");
  return dynamic_cast<WEXBaseElement*>(childAtIndex(0));
}

ns::Size WEXListBoxItem::desiredContentSizeWithMax(ns::Size size) {
  if (WEXBaseElement* child = onlyChild()) return child->desiredContentSizeWithMax(size);
  return ns::Size{};
}

void WEXListBoxItem::arrangeChildrenInRect(const ns::Rect& rect) {
  if (WEXBaseElement* child = onlyChild()) placeChildWithFrameAllowRTL(child, rect, true);
}

}  // namespace wex
