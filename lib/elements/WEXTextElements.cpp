/*
 * Gives a text view the text of an element and lets the link runs of a rich text answer mouse and
 * keyboard. A plain text supplies its own attributed text; a rich text with children replaces it
 * through the same virtual hook by joining its visible children, and then adds the character
 * ranges of its links. Mouse events come back as character indices, which are counted along those
 * same runs to find the child that was hit. Mouse and arrow keys share one marked link, whose own
 * colour is saved while the hover colour shows.
 */
#include "lib/elements/WEXTextElements.h"

#include <algorithm>
#include <limits>

#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXColorText.h"
#include "platform/core/StringBuilder.h"

namespace wex {
// Cursor, TextColor and HoverTextColor are read back by WEXRichText, in linkRanges() and
// hoverLink(); dropping one here changes what a link without its own value does there.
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
  // While the flag is set, a nested request for Text goes to the base class, so displayedText()
  // may read Text without calling itself forever. The flag is shared by plain and rich texts, so a
  // text asked from within another's reading also gets the base answer.
  if (reading || property != Ryx::String("Text"))
    return WEXBaseElement::valueForPropertyUseGlobalDefault(property, useGlobalDefault);
  reading = true;
  const Ryx::String result = displayedText();
  reading = false;
  return result;
}

WEXViewClass WEXText::viewClass() const { return WEXViewClass::of<QVTextView>("QVTextView"); }

namespace {

// A line limit as stored: none when the element has no value.
std::optional<int> storedLines(WEXBaseElement& element, const char* property) {
  // Passing false leaves the global default out, so an unset limit stays apart from a stored
  // number: unset gives nullopt, a stored 0 gives 0.
  const Value value = element.valueForPropertyUseGlobalDefault(property, false);
  if (value.isNothing()) return std::nullopt;
  return value.intValue();
}

}  // namespace

void WEXText::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  auto* textView = dynamic_cast<QVTextView*>(view);
  if (!textView) return;
  textView->setAttributedString(viewAttributedText());
  textView->setVerticalAlignment(intValueForProperty("VerticalAlignment"));
  textView->setHorizontalAlignment(intValueForProperty("HorizontalAlignment"));
  textView->setLayoutDirection(intValueForProperty("LayoutDirection"));
  textView->setMaxLines(storedLines(*this, "MaxLines"));
  textView->setMinLines(storedLines(*this, "MinLines"));
  textView->setNeedsDisplay(true);
}

ns::Size WEXText::desiredContentSizeWithMax(ns::Size size) {
  cg::Size used;
  if (QVTextView* view = textView()) {
    used = view->textSizeForWidth(size.width);
  } else {
    // Measured before its view exists.
    const std::unique_ptr<WEXTextLayout> layout = WEXTextLayout::make();
    layout->setAttributedString(viewAttributedText());
    // The offered height plays no part in either branch. Only the width is passed on, and this
    // container is 2 to the power 31 high, so the answer can be taller than size.height.
    layout->setContainerSize(cg::MakeSize(size.width, 2147483648.0f));
    used = layout->usedRect().size;
  }
  return ns::MakeSize(static_cast<float>(static_cast<double>(used.width) + 0.1), used.height);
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

cg::AttributedString WEXRichText::attributedText() {
  if (childCount() == 0) return WEXBaseElement::attributedText();
  return attributedTextFromChildren();
}

cg::AttributedString WEXRichText::attributedTextFromChildren() {
  // Character positions in the joined text depend on which children are taken. linkRanges() and
  // findChildElement() skip the same ones, so a change to this test must be made in all three, or
  // links and clicks land on the wrong run.
  cg::AttributedString result;
  for (const ns::Ref<WEXElement>& child : children()) {
    auto* run = dynamic_cast<WEXBaseElement*>(child.get());
    if (run && run->isVisible()) result.appendAttributedString(run->attributedText());
  }
  return result;
}

std::vector<QVTextView::TrackRange> WEXRichText::linkRanges() {
  std::vector<QVTextView::TrackRange> ranges;
  int position = 0;
  for (const ns::Ref<WEXElement>& child : children()) {
    auto* run = dynamic_cast<WEXBaseElement*>(child.get());
    if (!run || !run->isVisible()) continue;
    // Runs that are not links still move the position on. With a plain run of 4 characters before
    // a link of 5, the link gets the range starting at 4 with length 5, and the next run starts at
    // 9.
    const int length = run->attributedText().length();
    if (isHyperlink(run)) {
      const Value cursor = run->valueForProperty("Cursor");
      ranges.push_back({cg::Range{position, length}, cursor.isCursor() ? cursor.cursor() : ns::Cursor::arrowCursor()});
    }
    position += length;
  }
  return ranges;
}

void WEXRichText::updateView(ns::View* view) {
  // The text first: the link rectangles come from its layout.
  WEXText::updateView(view);
  if (auto* textView = dynamic_cast<QVTextView*>(view)) textView->setTrackRanges(linkRanges());
}

WEXBaseElement* WEXRichText::findChildElement(int index) {
  if (index < 0) return nullptr;
  for (const ns::Ref<WEXElement>& child : children()) {
    auto* run = dynamic_cast<WEXBaseElement*>(child.get());
    if (!run || !run->isVisible()) continue;
    // The index is made relative to each run in turn. With runs of 4 and 5 characters, index 6
    // passes the first, becomes 2 and falls in the second; index 9 ends as 0 after both, and the
    // answer is null.
    const int length = run->attributedText().length();
    if (index < length) return run;
    index -= length;
  }
  return nullptr;
}

bool WEXRichText::isHyperlink(WEXBaseElement* child) {
  return child && child->elementName() == Ryx::String("RichTextLink");
}

void WEXRichText::mouseUpWithCharacterIndex(const ns::Event&, int index) {
  if (isTrueDisabled()) return;
  WEXBaseElement* child = findChildElement(index);
  if (!isHyperlink(child)) return;
  // The click can run host code that lets go of this element, so a reference is held until the
  // call has returned.
  const ns::Ref<WEXBaseElement> keep(this);
  child->sendControlHit();
}

void WEXRichText::mouseEnteredWithCharacterIndex(const ns::Event&, int index) {
  if (isTrueDisabled()) return;
  WEXBaseElement* child = findChildElement(index);
  if (isHyperlink(child)) {
    // Moving within the marked link changes nothing; only another link, or text outside links,
    // takes the mark away.
    if (child != m_hoveredLink.get()) hoverLink(child);
  } else if (m_hoveredLink) {
    unHoverLink();
  }
}

// There is no test for a disabled element here, so a link marked before the element was disabled
// still gets its colour back.
void WEXRichText::mouseExitedText(const ns::Event&) { unHoverLink(); }

bool WEXRichText::keyDownInText(const ns::Event& event) {
  if (isTrueDisabled() || event.characters().IsEmpty()) return false;
  const int key = event.characters().At(0);
  if (key == ns::LeftArrowFunctionKey || key == ns::RightArrowFunctionKey) {
    std::vector<WEXBaseElement*> links;
    for (const ns::Ref<WEXElement>& child : children()) {
      auto* run = dynamic_cast<WEXBaseElement*>(child.get());
      if (run && run->isVisible() && isHyperlink(run)) links.push_back(run);
    }
    if (links.empty()) return false;
    // Right goes forward in left-to-right text and Left does so in right-to-left text, because the
    // comparison flips when isRightToLeft() is true.
    const bool forward = (key == ns::RightArrowFunctionKey) != isRightToLeft();
    const int count = static_cast<int>(links.size());
    const auto at = std::find(links.begin(), links.end(), m_hoveredLink.get());
    int next = forward ? 0 : count - 1;
    // The clamp stops at the ends instead of wrapping round. With three links and the last one
    // marked, forward gives 3, clamped to 2, so the mark stays and the key still counts as
    // handled. With none marked, forward starts at 0 and backward at 2.
    if (at != links.end()) next = std::clamp(static_cast<int>(at - links.begin()) + (forward ? 1 : -1), 0, count - 1);
    if (links[static_cast<size_t>(next)] != m_hoveredLink.get()) hoverLink(links[static_cast<size_t>(next)]);
    return true;
  }
  if (key == ' ' && m_hoveredLink) {
    const ns::Ref<WEXBaseElement> keep(this);
    // A second reference keeps the run alive through its click even if the click leads to
    // unHoverLink(), which empties m_hoveredLink.
    const ns::Ref<WEXBaseElement> link = m_hoveredLink;
    link->sendControlHit();
    return true;
  }
  return false;
}

void WEXRichText::hoverLink(WEXBaseElement* link) {
  // The earlier mark must go before the colour is read. If the same link were marked twice, the
  // hover colour would otherwise be saved as its own.
  unHoverLink();
  if (!link) return;
  m_hoveredLink = link;
  const Value current = link->valueForProperty("TextColor");
  m_priorHoveredColor = current.isColor() ? hexText(current.color()) : current.stringValue();
  const Value hover = link->valueForProperty("HoverTextColor");
  // Without a usable hover colour the link keeps its look but stays marked, so Space still
  // activates it.
  if (hover.isColor()) link->setValueForProperty(hexText(hover.color()), "TextColor");
}

void WEXRichText::unHoverLink() {
  if (!m_hoveredLink) return;
  // The member is emptied before the colour is set, so a call that comes back here during the
  // change finds no marked link and returns. The local reference keeps the run alive meanwhile.
  const ns::Ref<WEXBaseElement> link = std::move(m_hoveredLink);
  m_hoveredLink = nullptr;
  link->setValueForProperty(m_priorHoveredColor, "TextColor");
  m_priorHoveredColor = Ryx::String();
}

ns::Ref<WEXBaseElement> WEXRichTextRange::create() { return ns::make<WEXRichTextRange>(); }
ns::Ref<WEXBaseElement> WEXBold::create() { return ns::make<WEXBold>(); }
ns::Ref<WEXBaseElement> WEXItalic::create() { return ns::make<WEXItalic>(); }
ns::Ref<WEXBaseElement> WEXUnderline::create() { return ns::make<WEXUnderline>(); }
ns::Ref<WEXBaseElement> WEXRichTextLink::create() { return ns::make<WEXRichTextLink>(); }

ns::Ref<WEXDefaults> WEXBold::elementDefaults() const {
  // Built at the first call and then shared by all elements of this kind, so it must not depend on
  // the single element. The kind's own value is laid over those of RichTextRange; the other run
  // kinds below follow the same pattern.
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
  // A link derives straight from WEXBaseElement, not from WEXRichTextRange, so its defaults lie
  // over the base ones.
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXLinkDefaults(), WEXBaseElement::elementDefaults());
  return defaults;
}

// The header's macro defines the name and character of these kinds but only declares create(). A
// kind added there needs its create() here, or code that uses it will not link.
ns::Ref<WEXBaseElement> WEXSpace::create() { return ns::make<WEXSpace>(); }
ns::Ref<WEXBaseElement> WEXNoBreakSpace::create() { return ns::make<WEXNoBreakSpace>(); }
ns::Ref<WEXBaseElement> WEXLineBreak::create() { return ns::make<WEXLineBreak>(); }
ns::Ref<WEXBaseElement> WEXEmDash::create() { return ns::make<WEXEmDash>(); }
ns::Ref<WEXBaseElement> WEXCopyrightMark::create() { return ns::make<WEXCopyrightMark>(); }
ns::Ref<WEXBaseElement> WEXRegisteredMark::create() { return ns::make<WEXRegisteredMark>(); }
ns::Ref<WEXBaseElement> WEXTradeMark::create() { return ns::make<WEXTradeMark>(); }

}  // namespace wex
