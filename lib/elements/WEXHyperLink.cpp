/*
 * Builds a clickable text with an optional icon on top of a horizontal panel and a borderless
 * button. A click travels from the button's action to the link found as its event target, and on
 * to controlAction, which reports it unless the link is hidden or disabled. The view is
 * initialized once the text child is in place; later updates load the icon and put an Image on
 * either side of that text. m_icon and the two images are kept between updates, so repeated
 * updates add nothing twice.
 */
#include "lib/elements/WEXHyperLink.h"

#include "lib/elements/WEXHostImage.h"
#include "lib/elements/WEXImage.h"
#include "lib/elements/WEXTextElements.h"
#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXParser.h"
#include "lib/util/WEXColorText.h"
#include "lib/views/QVButton.h"
#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace wex {

namespace {

constexpr const char* kSource = "lib/elements/WEXHyperLink";

// Clicks reach the link through the button's event target, which the element
// clears when it goes.
void clickThroughEventTarget(ns::Object* sender) {
  auto* view = dynamic_cast<WEXView*>(sender);
  if (auto* link = view ? dynamic_cast<WEXHyperLink*>(view->eventTarget()) : nullptr) {
    // Handling the click may drop the last other reference to the link; this one keeps it alive
    // until controlAction has returned.
    const ns::Ref<WEXHyperLink> keep(link);
    link->controlAction(sender);
  }
}

}  // namespace

ns::Ref<WEXBaseElement> WEXHyperLink::create() { return ns::make<WEXHyperLink>(); }

ns::Ref<WEXDefaults> WEXHyperLink::elementDefaults() const {
  // Built on the first call and then shared by all hyperlinks.
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXLinkDefaults(), WEXHorizontalPanel::elementDefaults());
  return defaults;
}

// The button may outlive the link. With its action cleared, a later click no longer runs
// clickThroughEventTarget.
WEXHyperLink::~WEXHyperLink() {
  if (QVButton* view = button()) {
    view->setTarget(nullptr);
    view->setAction(nullptr);
  }
}

WEXViewClass WEXHyperLink::viewClass() const { return WEXViewClass::of<QVButton>("QVButton"); }

QVButton* WEXHyperLink::button() const { return dynamic_cast<QVButton*>(outerContentView()); }

// A character element is not added itself: its text is copied into a new Text element, which
// becomes the child in its place. Other children go to the panel unchanged. The answer is 1 when
// no Text can be made, else whatever the panel answers.
int WEXHyperLink::addChild(WEXElement* child) {
  auto* element = dynamic_cast<WEXBaseElement*>(child);
  if (!element || !element->isCharacterElement()) return WEXHorizontalPanel::addChild(child);
  const ns::Ref<WEXElement> text = WEXParser::parserWithHost(host())->createElement("Text");
  if (!text) return 1;
  text->setValueForProperty(element->text(), "Text");
  return WEXHorizontalPanel::addChild(text.get());
}

void WEXHyperLink::initializeView(ns::View* view) {
  WEXHorizontalPanel::initializeView(view);
  if (auto* link = dynamic_cast<QVButton*>(view)) {
    link->setButtonType(ns::ButtonType::MomentaryPushIn);
    link->setBezelStyle(6);
    link->setBordered(false);
    link->setEventTarget(this);
    link->setTitle("");
    link->setTarget(this);
    link->setAction(&clickThroughEventTarget);
    if (ns::Window* window = link->window()) window->setAcceptsMouseMovedEvents(true);
  }
  if (childCount() != 1) WEX_REPORT(kSource, "Hyperlink should have text child");
  // The text is at index 0 only until ensureImageSet puts an image before it, so this lookup has
  // to come before the first updateView. m_childText stays null without a child, and its users
  // check for that.
  m_childText = childCount() > 0 ? dynamic_cast<WEXBaseElement*>(childAtIndex(0)) : nullptr;
  if (m_childText) m_childText->setValueForProperty("Center", "VerticalAlignment");
}

void WEXHyperLink::updateView(ns::View* view) {
  WEXHorizontalPanel::updateView(view);
  // Runs ahead of the button check, so the icon children are made whatever the view is.
  ensureIconLoadedAndSet();
  auto* link = dynamic_cast<QVButton*>(view);
  if (!link) return;
  const bool disabled = isTrueDisabled();
  const Value cursor = valueForProperty("Cursor");
  // A disabled link shows the arrow whatever its Cursor value says. An enabled one without a
  // usable cursor passes nullopt, which sets no cursor of its own.
  if (disabled) link->viewHelper()->setMouseOverCursor(ns::Cursor::arrowCursor());
  else link->viewHelper()->setMouseOverCursor(cursor.isCursor() ? std::optional<ns::Cursor>(cursor.cursor()) : std::nullopt);
  link->viewHelper()->setFocusRingInset(floatValueForProperty("FocusRectInset"));
  link->viewHelper()->setHidesFocusRing(boolValueForProperty("HideFocusRect"));
  link->setEnabled(!disabled);
  // Asked again on each update, because the button may have had no window yet in initializeView.
  if (ns::Window* window = link->window()) window->setAcceptsMouseMovedEvents(true);
}

// Passes a change of Disabled to the button at once instead of waiting for the next updateView.
bool WEXHyperLink::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXHorizontalPanel::handlePropertyChanged(property);
  if (property == Ryx::String("Disabled"))
    if (QVButton* link = button()) link->setEnabled(!isTrueDisabled());
  return handled;
}

// The images are inserted only once there is an icon, so a link without one keeps just its text. A
// failed load is tried again on the next update.
void WEXHyperLink::ensureIconLoadedAndSet() {
  if (ensureIconLoaded()) ensureImageSet();
}

cg::Image WEXHyperLink::iconStateFromImage(int state, const cg::Image& image) {
  if (!image) return {};
  // A state outside the strip takes the nearest one: 7 becomes 3, -1 becomes 0.
  state = std::clamp(state, 0, 3);
  const int quarter = image.width() / 4;
  const int height = image.height();
  cg::Context context = cg::Context::CreateBitmap(quarter, height);
  cg::ImageDrawOptions options;
  // For a strip 64 wide and 16 high, quarter is 16 and state 2 copies the columns from 32 up to
  // 48. The division rounds down, so a width of 66 leaves the last two columns out.
  options.source = ns::MakeRect(static_cast<float>(state * quarter), 0, static_cast<float>(quarter), static_cast<float>(height));
  options.filter = cg::InterpolationQuality::None;
  context.drawImage(ns::MakeRect(0, 0, static_cast<float>(quarter), static_cast<float>(height)), image, options);
  return context.makeImage();
}

// The host is asked only while m_icon is null; a loaded icon is reused.
bool WEXHyperLink::ensureIconLoaded() {
  if (!m_icon) {
    const cg::Image image = WEXImageFromHost(*this, stringValueForProperty("IconImageId"));
    if (!image) return false;
    // Only the exact ratio counts: 64 by 16 is a strip, 65 by 16 is not unless HasIconStates says
    // so. The height check keeps the division from running on zero.
    if (image.height() > 0 && static_cast<double>(image.width()) / image.height() == 4.0)
      setValueForProperty("true", "HasIconStates");
    m_icon = boolValueForProperty("HasIconStates") ? iconStateFromImage(0, image) : image;
  }
  return static_cast<bool>(m_icon);
}

bool WEXHyperLink::ensureImageSet() {
  if (m_childImageLeft && m_childImageRight) return true;
  const ns::Ref<WEXParser> parser = WEXParser::parserWithHost(host());
  m_childImageLeft = ns::Ref<WEXImage>(dynamic_cast<WEXImage*>(parser->createElement("Image").get()));
  m_childImageRight = ns::Ref<WEXImage>(dynamic_cast<WEXImage*>(parser->createElement("Image").get()));
  // Both images or neither: half a pair is dropped, so the next call starts afresh.
  if (!m_childImageLeft || !m_childImageRight) {
    m_childImageLeft = m_childImageRight = nullptr;
    return false;
  }
  // The order matters. With the text alone, the first insertion gives left, text, and index 2 is
  // then the place right after the text.
  insertChildIndex(m_childImageLeft.get(), 0);
  insertChildIndex(m_childImageRight.get(), 2);
  const bool rtl = isRightToLeft();
  m_childImageLeft->setValueForProperty(rtl ? "true" : "false", "Collapsed");
  m_childImageRight->setValueForProperty(rtl ? "false" : "true", "Collapsed");
  // The picture is handed over directly, so these Image children need no ImageId:
  // ensureImageLoaded finds one already set.
  m_childImageLeft->setNSImage(m_icon);
  m_childImageRight->setNSImage(m_icon);
  return true;
}

void WEXHyperLink::controlAction(ns::Object*) {
  if (!isTrueVisible() || isTrueDisabled()) return;
  sendControlHit();
}

void WEXHyperLink::mouseEntered(const ns::Event&) {
  const Value hover = valueForProperty("HoverTextColor");
  if (m_childText && hover.isColor()) m_childText->setValueForProperty(hexText(hover.color()), "TextColor");
}

// The colour put back is the link's own TextColor as it is now, not one remembered from
// mouseEntered, so a change made during the hover shows.
void WEXHyperLink::mouseExited(const ns::Event&) {
  const Value color = valueForProperty("TextColor");
  if (m_childText && color.isColor()) m_childText->setValueForProperty(hexText(color.color()), "TextColor");
}

}  // namespace wex
