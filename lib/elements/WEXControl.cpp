/*
 * Connects toolkit controls to their elements and adds the drop-down list on top. wireControl
 * makes the element the control's target, so a user action runs the virtual controlAction, which
 * ends in the host's controlHit. The drop-down rebuilds its pop-up items from its children on each
 * update, and its selection flows both ways: SelectedIndex picks the item, and a choice by the
 * user is written back to SelectedIndex.
 */
#include "lib/elements/WEXControl.h"

#include "lib/public/WEXAssertion.h"

namespace wex {
namespace {

constexpr const char* kSource = "lib/elements/WEXControl";

bool Is(const Ryx::String& a, const char* b) { return a == Ryx::String(b); }

}  // namespace

// ---- Control base

void WEXControl::wireControl(ns::View* view) {
  auto* control = dynamic_cast<ns::Control*>(view);
  if (!control) return;
  control->setTarget(this);
  control->setAction([this](ns::Object* sender) { controlAction(sender); });
}

void WEXControl::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  wireControl(view);
}

void WEXControl::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  auto* control = dynamic_cast<ns::Control*>(view);
  // A null view is passed over silently; only a real view of the wrong kind is reported.
  if (!control) {
    // Another kind of view: nothing control-specific to do.
    if (view) WEX_REPORT(kSource, "[control isKindOfClass:[NSControl class]]");
    return;
  }
  control->setEnabled(!isDisabled());
}

ns::Size WEXControl::desiredContentSizeWithMax(ns::Size size) {
  auto* control = dynamic_cast<ns::Control*>(outerContentView());
  if (!control) return ns::Size{};
  return control->cellSizeForBounds(ns::MakeRect(0, 0, size.width, size.height));
}

bool WEXControl::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXBaseElement::handlePropertyChanged(property);
  if (!Is(property, "Disabled")) return handled;
  if (auto* control = dynamic_cast<ns::Control*>(outerContentView())) control->setEnabled(!isDisabled());
  return true;
}

void WEXControl::controlAction(ns::Object*) {
  if (host()) host()->controlHit(this);
}

// ---- DropDown

ns::Ref<WEXBaseElement> WEXDropDown::create() { return ns::make<WEXDropDown>(); }
ns::Ref<WEXBaseElement> WEXDropDownItem::create() { return ns::make<WEXDropDownItem>(); }

WEXViewClass WEXDropDown::viewClass() const { return WEXViewClass::of<QVPopUpButton>("QVPopUpButton"); }

void WEXDropDown::initializeView(ns::View* view) {
  // Skips WEXControl's version, so the wiring is done below, once the pop-up is known.
  WEXBaseElement::initializeView(view);
  m_popupButton = dynamic_cast<QVPopUpButton*>(view);
  setValueForProperty("clear", "BorderColor");
  setValueForProperty("clear", "BackgroundColor");
  wireControl(m_popupButton);
}

void WEXDropDown::selectIndex(int index) {
  if (!m_popupButton) return;
  // With three items, 0 to 2 pass through, while 3 or a negative index becomes -1, no selection.
  m_popupButton->selectItemAtIndex(index >= 0 && index < m_popupButton->numberOfItems() ? index : -1);
}

void WEXDropDown::updateView(ns::View* view) {
  m_popupButton = dynamic_cast<QVPopUpButton*>(view);
  WEXControl::updateView(view);
  if (!m_popupButton) return;
  m_popupButton->removeAllItems();
  int index = 0;
  for (const ns::Ref<WEXElement>& element : children()) {
    auto* child = dynamic_cast<WEXBaseElement*>(element.get());
    // Hidden children get no item, so SelectedIndex counts visible ones: with A, hidden B and C,
    // index 1 is C.
    if (!child || !child->isVisible()) continue;
    const Ryx::String title = child->text();
    m_popupButton->addItemWithTitle(title);
    // Set again by position: items of equal titles each keep their own.
    m_popupButton->itemAtIndex(index++)->setTitle(title);
  }
  // Comes after the rebuild, since removing the items loses the selection.
  selectIndex(intValueForProperty("SelectedIndex"));
  const Value border = valueForProperty("BorderColor");
  // Writes only when the border is not clear yet, so a settled update sets off no new property
  // change.
  if (!border.isColor() || border.color() != cg::Color::RGBA(0, 0, 0, 0)) setValueForProperty("clear", "BorderColor");
}

bool WEXDropDown::handlePropertyChanged(const Ryx::String& property) {
  if (!Is(property, "SelectedIndex")) return WEXControl::handlePropertyChanged(property);
  selectIndex(intValueForProperty("SelectedIndex"));
  return true;
}

void WEXDropDown::controlAction(ns::Object*) {
  if (!m_popupButton) return;
  const int chosen = m_popupButton->indexOfSelectedItem();
  // Choosing the current item again is no change, and the host is not told. Otherwise
  // SelectedIndex is written first, so controlHit finds the new value.
  if (chosen == intValueForProperty("SelectedIndex")) return;
  setValueForProperty(Ryx::String::FromInt(chosen), "SelectedIndex");
  if (host()) host()->controlHit(this);
}

}  // namespace wex
