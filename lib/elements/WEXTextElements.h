#pragma once
// Text, rich text with its runs, and the character elements, as the markup sees
// them: names, defaults, children and text. (Drawing comes with the views.)

#include "lib/elements/WEXBaseElement.h"

namespace wex {

// The link look of rich-text links and hyperlinks.
ns::Ref<WEXDefaults> WEXLinkDefaults();

class WEXText : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Text"; }
  // The Text property of a text element is its text.
  Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) override;

 protected:
  // The text the Text property answers.
  virtual Ryx::String displayedText() { return text(); }
};

// Runs of text: RichTextRange children and their kinds; bare text arrives as
// RichTextRange children.
class WEXRichText : public WEXText {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "RichText"; }
  int maxChildren() const override { return UnlimitedChildren; }
  bool wantsCharacterElementsAsChildren() const override { return true; }
  Ryx::String embeddedTextEquivalent() const override { return "RichTextRange"; }
  // Bare text is a fault here and is dropped.
  void addText(const Ryx::String& text) override;
  // Without children its own text, else the texts of its visible children.
  Ryx::String plainText();

 protected:
  Ryx::String displayedText() override { return plainText(); }
};

class WEXRichTextRange : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "RichTextRange"; }
};

class WEXBold : public WEXRichTextRange {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Bold"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
};

class WEXItalic : public WEXRichTextRange {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Italic"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
};

class WEXUnderline : public WEXRichTextRange {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Underline"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
};

class WEXRichTextLink : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "RichTextLink"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
};

// One character inside the text of another element.
class WEXCharacterElement : public WEXBaseElement {
 public:
  bool isCharacterElement() const override { return true; }
  Ryx::String text() override { return Ryx::String::FromChar(character()); }
  virtual char32_t character() const = 0;
};

#define WEX_CHARACTER_ELEMENT(Kind, Name, Character)                 \
  class Kind : public WEXCharacterElement {                          \
   public:                                                           \
    static ns::Ref<WEXBaseElement> create();                             \
    Ryx::String elementName() const override { return Name; }       \
    char32_t character() const override { return Character; }       \
  };

WEX_CHARACTER_ELEMENT(WEXSpace, "Space", U' ')
WEX_CHARACTER_ELEMENT(WEXNoBreakSpace, "NoBreakSpace", U'\u00A0')
WEX_CHARACTER_ELEMENT(WEXLineBreak, "LineBreak", U'\n')
WEX_CHARACTER_ELEMENT(WEXEmDash, "EmDash", U'\u2014')
WEX_CHARACTER_ELEMENT(WEXCopyrightMark, "CopyrightMark", U'\u00A9')
WEX_CHARACTER_ELEMENT(WEXRegisteredMark, "RegisteredMark", U'\u00AE')
WEX_CHARACTER_ELEMENT(WEXTradeMark, "TradeMark", U'\u2122')

#undef WEX_CHARACTER_ELEMENT

}  // namespace wex
