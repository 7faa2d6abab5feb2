/*
 * Builds plain coloured blocks and the thin horizontal and vertical lines derived from them. A
 * line takes its colour from TextColor, pushed into its ColoredBlockView when the view is set up,
 * on each update and when that property changes. Its two fill settings are fixed by its direction,
 * and both the setter and the getter enforce that, so a stored or bound value cannot turn a line.
 */
#include "lib/elements/WEXColoredBlock.h"

#include "lib/views/ColoredBlockView.h"

namespace wex {
namespace {

bool isFillProperty(const Ryx::String& property) {
  return property == Ryx::String("FillHorizontal") || property == Ryx::String("FillVertical");
}

}  // namespace

ns::Ref<WEXBaseElement> WEXColoredBlock::create() { return ns::make<WEXColoredBlock>(); }

WEXViewClass WEXColoredBlock::viewClass() const { return WEXViewClass::of<ColoredBlockView>("ColoredBlockView"); }

// ---- Lines

ns::Ref<WEXBaseElement> WEXHorizontalLine::create() { return ns::make<WEXHorizontalLine>(); }
ns::Ref<WEXBaseElement> WEXVerticalLine::create() { return ns::make<WEXVerticalLine>(); }

ns::Ref<WEXDefaults> WEXHorizontalLine::elementDefaults() const {
  // Built on the first call and shared by all horizontal lines afterwards, so the table must not
  // depend on one element's state.
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys(
                       {{"TextColor", "darkgrey"}, {"FillVertical", "false"}, {"FillHorizontal", "true"}}),
                   WEXColoredBlock::elementDefaults());
  return defaults;
}

ns::Ref<WEXDefaults> WEXVerticalLine::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys(
                       {{"TextColor", "darkgrey"}, {"FillVertical", "true"}, {"FillHorizontal", "false"}}),
                   WEXColoredBlock::elementDefaults());
  return defaults;
}

void WEXLine::applyColor(ns::View* view) {
  // A null view or one of another class fails the cast and is left as it is.
  if (auto* block = dynamic_cast<ColoredBlockView*>(view)) block->setColor(valueForProperty("TextColor").color());
}

void WEXLine::initializeView(ns::View* view) {
  WEXColoredBlock::initializeView(view);
  applyColor(view);
}

void WEXLine::updateView(ns::View* view) {
  WEXColoredBlock::updateView(view);
  applyColor(view);
}

bool WEXLine::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXColoredBlock::handlePropertyChanged(property);
  // Other properties keep the base's answer; TextColor counts as handled even while there is no
  // view to colour, since initializeView reads it again.
  if (property != Ryx::String("TextColor")) return handled;
  applyColor(outerContentView());
  return true;
}

void WEXLine::setValueForPropertyTreatingLeadingTildeAsBindingIndicator(const Value& value,
                                                                       const Ryx::String& property,
                                                                       bool tildeBinds) {
  if (!isFillProperty(property)) {
    WEXColoredBlock::setValueForPropertyTreatingLeadingTildeAsBindingIndicator(value, property, tildeBinds);
    return;
  }
  // Along the line it fills, across it never.
  const bool alongTheLine = horizontal() == (property == Ryx::String("FillHorizontal"));
  // The caller's value is dropped. A horizontal line given FillVertical "true" compares true with
  // false and stores "false". Tilde binding is off, as the text is a plain literal.
  WEXColoredBlock::setValueForPropertyTreatingLeadingTildeAsBindingIndicator(alongTheLine ? "true" : "false", property,
                                                                             false);
}

Value WEXLine::valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) {
  // Markup attributes and bindings of the two settings do not reach the
  // element through a setter: the answer is fixed here as well.
  if (isFillProperty(property)) return Value::boolean(horizontal() == (property == Ryx::String("FillHorizontal")));
  return WEXColoredBlock::valueForPropertyUseGlobalDefault(property, useGlobalDefault);
}

}  // namespace wex
