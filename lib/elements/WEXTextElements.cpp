#include "lib/elements/WEXTextElements.h"

#include "lib/public/WEXAssertion.h"
#include "platform/core/StringBuilder.h"

namespace wex {
Ref<WEXDefaults> WEXLinkDefaults() {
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

Ref<WEXBaseElement> WEXText::create() { return makeRef<WEXText>(); }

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

Ref<WEXBaseElement> WEXRichText::create() { return makeRef<WEXRichText>(); }

void WEXRichText::addText(const Ryx::String&) { WEX_REPORT("lib/elements/WEXRichText", "false"); }

Ryx::String WEXRichText::plainText() {
  if (childCount() == 0) return text();
  Ryx::StringBuilder result;
  for (const Ref<WEXElement>& child : children()) {
    auto* run = dynamic_cast<WEXBaseElement*>(child.get());
    if (run && run->isVisible()) result.Append(run->text());
  }
  return result.ToString();
}

Ref<WEXBaseElement> WEXRichTextRange::create() { return makeRef<WEXRichTextRange>(); }
Ref<WEXBaseElement> WEXBold::create() { return makeRef<WEXBold>(); }
Ref<WEXBaseElement> WEXItalic::create() { return makeRef<WEXItalic>(); }
Ref<WEXBaseElement> WEXUnderline::create() { return makeRef<WEXUnderline>(); }
Ref<WEXBaseElement> WEXRichTextLink::create() { return makeRef<WEXRichTextLink>(); }

Ref<WEXDefaults> WEXBold::elementDefaults() const {
  static const Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"FontWeight", "Bold"}}), WEXRichTextRange::elementDefaults());
  return defaults;
}

Ref<WEXDefaults> WEXItalic::elementDefaults() const {
  static const Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"Italic", "true"}}), WEXRichTextRange::elementDefaults());
  return defaults;
}

Ref<WEXDefaults> WEXUnderline::elementDefaults() const {
  static const Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"Underline", "true"}}), WEXRichTextRange::elementDefaults());
  return defaults;
}

Ref<WEXDefaults> WEXRichTextLink::elementDefaults() const {
  static const Ref<WEXDefaults> defaults = defaultsOver(WEXLinkDefaults(), WEXBaseElement::elementDefaults());
  return defaults;
}

Ref<WEXBaseElement> WEXSpace::create() { return makeRef<WEXSpace>(); }
Ref<WEXBaseElement> WEXNoBreakSpace::create() { return makeRef<WEXNoBreakSpace>(); }
Ref<WEXBaseElement> WEXLineBreak::create() { return makeRef<WEXLineBreak>(); }
Ref<WEXBaseElement> WEXEmDash::create() { return makeRef<WEXEmDash>(); }
Ref<WEXBaseElement> WEXCopyrightMark::create() { return makeRef<WEXCopyrightMark>(); }
Ref<WEXBaseElement> WEXRegisteredMark::create() { return makeRef<WEXRegisteredMark>(); }
Ref<WEXBaseElement> WEXTradeMark::create() { return makeRef<WEXTradeMark>(); }

}  // namespace wex
