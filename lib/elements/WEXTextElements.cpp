#include "lib/elements/WEXTextElements.h"

#include "lib/public/WEXAssertion.h"
#include "platform/core/StringBuilder.h"

namespace wex {
ns::Ref<WEXDefaults> WEXLinkDefaults() {
  return WEXDefaults::defaultsWithValuesAndKeys({
      {"Underline", "true"},
      {"TextColor", "#0000FF"},
      {"HoverTextColor", "#0088FF"},
      {"HasIconStates", "false"},
      {"Cursor", "Hand"},
      {"WordWrap", "false"},
      {"FocusRectInset", "3"},
      {"HideFocusRect", "false"},
  });
}

ns::Ref<WEXBaseElement> WEXText::create() { return ns::make<WEXText>(); }

Value WEXText::valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) {
  // One flag for the kind: the text itself reads the Text property.
  static bool reading = false;
  if (reading || property != Ryx::String("Text"))
    return WEXBaseElement::valueForPropertyUseGlobalDefault(property, useGlobalDefault);
  reading = true;
  const Ryx::String result = displayedText();
  reading = false;
  return result;
}

ns::Ref<WEXBaseElement> WEXRichText::create() { return ns::make<WEXRichText>(); }

void WEXRichText::addText(const Ryx::String&) { WEX_REPORT("lib/elements/WEXRichText", "false"); }

Ryx::String WEXRichText::plainText() {
  if (childCount() == 0) return text();
  Ryx::StringBuilder result;
  for (const ns::Ref<WEXElement>& child : children()) {
    auto* run = dynamic_cast<WEXBaseElement*>(child.get());
    if (run && run->isVisible()) result.Append(run->text());
  }
  return result.ToString();
}

ns::Ref<WEXBaseElement> WEXRichTextRange::create() { return ns::make<WEXRichTextRange>(); }
ns::Ref<WEXBaseElement> WEXBold::create() { return ns::make<WEXBold>(); }
ns::Ref<WEXBaseElement> WEXItalic::create() { return ns::make<WEXItalic>(); }
ns::Ref<WEXBaseElement> WEXUnderline::create() { return ns::make<WEXUnderline>(); }
ns::Ref<WEXBaseElement> WEXRichTextLink::create() { return ns::make<WEXRichTextLink>(); }

ns::Ref<WEXDefaults> WEXBold::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"FontWeight", "Bold"}}), WEXRichTextRange::elementDefaults());
  return defaults;
}

ns::Ref<WEXDefaults> WEXItalic::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"Italic", "true"}}), WEXRichTextRange::elementDefaults());
  return defaults;
}

ns::Ref<WEXDefaults> WEXUnderline::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"Underline", "true"}}), WEXRichTextRange::elementDefaults());
  return defaults;
}

ns::Ref<WEXDefaults> WEXRichTextLink::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXLinkDefaults(), WEXBaseElement::elementDefaults());
  return defaults;
}

ns::Ref<WEXBaseElement> WEXSpace::create() { return ns::make<WEXSpace>(); }
ns::Ref<WEXBaseElement> WEXNoBreakSpace::create() { return ns::make<WEXNoBreakSpace>(); }
ns::Ref<WEXBaseElement> WEXLineBreak::create() { return ns::make<WEXLineBreak>(); }
ns::Ref<WEXBaseElement> WEXEmDash::create() { return ns::make<WEXEmDash>(); }
ns::Ref<WEXBaseElement> WEXCopyrightMark::create() { return ns::make<WEXCopyrightMark>(); }
ns::Ref<WEXBaseElement> WEXRegisteredMark::create() { return ns::make<WEXRegisteredMark>(); }
ns::Ref<WEXBaseElement> WEXTradeMark::create() { return ns::make<WEXTradeMark>(); }

}  // namespace wex
