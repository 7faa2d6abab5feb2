#pragma once
// Text, rich text with its runs, and the character elements: names, defaults,
// children and text; texts are drawn and measured by a text view, and rich
// text's link runs answer the mouse (hover colour, click).

#include "lib/elements/WEXBaseElement.h"
#include "lib/views/QVTextView.h"

namespace wex {

// The link look of rich-text links and hyperlinks.
ns::Ref<WEXDefaults> WEXLinkDefaults();

class WEXText : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Text"; }
  // The Text property of a text element is its text.
  Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) override;

  WEXViewClass viewClass() const override;
  // The text with its attributes, alignments and line limits to the text view.
  void updateView(ns::View* view) override;
  // The text's used size at the width offered, 0.1 wider.
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  QVTextView* textView() const { return dynamic_cast<QVTextView*>(outerContentView()); }

 protected:
  // The text the Text property answers.
  virtual Ryx::String displayedText() { return text(); }
  // The text the view shows.
  virtual cg::AttributedString viewAttributedText() { return attributedText(); }
};

// Runs of text: RichTextRange children and their kinds; bare text arrives as
// RichTextRange children.
class WEXRichText : public WEXText, public QVTextViewTarget {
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
  // Without children its own attributed text, else its visible children's, each
  // run with its own attributes.
  cg::AttributedString attributedText();
  cg::AttributedString attributedTextFromChildren();

  // The character ranges of the visible link runs, each with its run's cursor.
  std::vector<QVTextView::TrackRange> linkRanges();
  void updateView(ns::View* view) override;
  bool isFocusable() override { return !isDisabled(); }
  ns::View* focusProxy() override { return outerContentView(); }

  // The visible child the character index falls in; null beyond the text.
  WEXBaseElement* findChildElement(int index);
  static bool isHyperlink(WEXBaseElement* child);
  // A link run clicked: an http: or https: Target opens in the browser, any
  // other reaches the host's controlHit with the run.
  void mouseUpWithCharacterIndex(const ns::Event& event, int index) override;
  void mouseEnteredWithCharacterIndex(const ns::Event& event, int index) override;
  void mouseExitedText(const ns::Event& event) override;
  // Focused: Left and Right (mirrored under right-to-left) mark the previous or
  // next visible link run, shown as hovered; Space activates the marked one as
  // a click would. Other keys go on.
  bool keyDownInText(const ns::Event& event) override;
  void textFocusEnded() override { unHoverLink(); }
  // The run's TextColor becomes its HoverTextColor until it is un-hovered.
  void hoverLink(WEXBaseElement* link);
  void unHoverLink();
  WEXBaseElement* hoveredLink() const { return m_hoveredLink.get(); }

 protected:
  Ryx::String displayedText() override { return plainText(); }
  cg::AttributedString viewAttributedText() override { return attributedText(); }

 private:
  ns::Ref<WEXBaseElement> m_hoveredLink;
  Ryx::String m_priorHoveredColor;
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
