/*
 * Builds a push button out of other elements: a background picture, a centered text panel and a
 * panel for a single markup child, with a native button on top that takes the keyboard focus. The
 * parts are made once, when the content view is initialized, and the methods that use them later
 * test for null. Mouse events change m_state, and redraw() turns that state, together with the
 * properties, into one of five slices cut from a single picture. Clicks take another path: the
 * control view's action leads through its event target to controlAction(), which reports the hit
 * to the host.
 */
#include "lib/elements/WEXButton.h"

#include <cmath>

#include "lib/elements/WEXHostImage.h"
#include "lib/elements/WEXImage.h"
#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXParser.h"
#include "lib/views/QVButton.h"
#include "lib/views/QVControlView.h"
#include "port/appkit/Window.h"

namespace wex {

namespace {

constexpr const char* kSource = "lib/elements/WEXButton";

template <class T>
ns::Ref<T> createKind(WEXHost* host, const char* name) {
  // The local reference holds the new element until the cast result has its own. An element of
  // another kind gives null, which the caller has to test for.
  const ns::Ref<WEXElement> element = WEXParser::parserWithHost(host)->createElement(name);
  return ns::Ref<T>(dynamic_cast<T*>(element.get()));
}

// Clicks reach the button through the sender's event target, which the
// element clears when it goes.
void clickThroughEventTarget(ns::Object* sender) {
  auto* view = dynamic_cast<WEXView*>(sender);
  if (auto* button = view ? dynamic_cast<WEXButton*>(view->eventTarget()) : nullptr) {
    // The hit can make the host drop the button, so it is held until the call returns.
    const ns::Ref<WEXButton> keep(button);
    button->controlAction(sender);
  }
}

// Cuts the fraction off: 7.9 becomes "7".
Ryx::String decimal(float value) { return Ryx::String::FromInt(static_cast<int>(value)); }

}  // namespace

ns::Ref<WEXBaseElement> WEXButton::create() { return ns::make<WEXButton>(); }

ns::Ref<WEXDefaults> WEXButton::elementDefaults() const {
  // Built on the first call and then shared by all buttons.
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({
                                                            {"VerticalAlignment", "Center"},
                                                            {"HorizontalAlignment", "Left"},
                                                            {"HideBackground", "false"},
                                                            {"BackgroundImageId", "button.png"},
                                                            {"MinWidth", "82"},
                                                            {"HideFocusRect", "false"},
                                                            {"FocusRectInset", "3"},
                                                            {"WordWrap", "false"},
                                                            {"Cursor", "Default"},
                                                        }),
                                                        WEXOverlapPanel::elementDefaults());
  return defaults;
}

WEXButton::~WEXButton() {
  // The superview may keep these views alive longer than the button, so the pointers back to it
  // are cleared first.
  if (QVControlView* view = controlView()) {
    view->setTarget(nullptr);
    view->setAction(nullptr);
  }
  if (m_button) {
    m_button->setEventTarget(nullptr);
    m_button->removeFromSuperview();
  }
}

WEXViewClass WEXButton::viewClass() const { return WEXViewClass::of<QVControlView>("QVControlView"); }

QVControlView* WEXButton::controlView() const { return dynamic_cast<QVControlView*>(outerContentView()); }

// Null until initializeView() has made the native button; until then setFocus() and isFocused()
// return false.
ns::View* WEXButton::focusProxy() { return m_button.get(); }

void WEXButton::initializeView(ns::View* view) {
  WEXOverlapPanel::initializeView(view);
  auto* control = dynamic_cast<QVControlView*>(view);
  // With another class of view none of the parts are made, and redraw() then returns at once.
  if (!control) return;
  control->setEventTarget(this);
  if (ns::Window* window = control->window()) window->setAcceptsMouseMovedEvents(true);
  control->setEnabled(true);
  control->setTarget(this);
  control->setAction(&clickThroughEventTarget);

  // One markup child is shown as it is; more than one, only the text.
  if (childCount() == 1) m_child = ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(childAtIndex(0)));
  else if (childCount() > 1) removeAllChildren();
  // Taken out of the button so that it can go into m_childView below; m_child keeps it alive in
  // between.
  if (m_child) removeChild(m_child.get());

  WEXHost* h = host();
  m_bgImage = createKind<WEXImage>(h, "Image");
  m_txt = createKind<WEXBaseElement>(h, "Text");
  m_txtView = createKind<WEXBaseElement>(h, "VerticalPanel");
  m_childView = createKind<WEXBaseElement>(h, "VerticalPanel");
  if (!m_bgImage || !m_txt || !m_txtView || !m_childView) {
    WEX_REPORT(kSource, "Button parts could not be made");
    return;
  }
  m_bgImage->setValueForProperty("NineGrid", "HorizontalStretchMode");
  m_bgImage->setValueForProperty("NineGrid", "VerticalStretchMode");
  m_bgImage->setValueForProperty(boolValueForProperty("HideBackground") ? "false" : "true", "Visible");

  m_txt->setValueForProperty(text(), "Text");
  const char* const paddings[] = {"InnerPaddingTop", "InnerPaddingBottom", "InnerPaddingLeft", "InnerPaddingRight"};
  m_txtView->setValueForProperty("true", "FillVertical");
  m_txtView->setValueForProperty("true", "FillHorizontal");
  m_txtView->setValueForProperty("Center", "HorizontalAlignment");
  m_txtView->setValueForProperty("Center", "VerticalAlignment");
  m_childView->setValueForProperty("true", "FillVertical");
  m_childView->setValueForProperty("true", "FillHorizontal");
  // A markup child follows the button's own alignment, while the text panel above is centered
  // whatever the button says.
  m_childView->setValueForProperty(stringValueForEnumProperty("HorizontalAlignment"), "HorizontalAlignment");
  m_childView->setValueForProperty(stringValueForEnumProperty("VerticalAlignment"), "VerticalAlignment");
  for (const char* padding : paddings) {
    // Has to be read before the loop below sets the button's paddings to zero. Without that
    // zeroing, a padding of 8 would count twice, on the button and on the panel, and come to 16.
    const Ryx::String value = decimal(floatValueForProperty(padding));
    m_txtView->setValueForProperty(value, padding);
    m_childView->setValueForProperty(value, padding);
  }
  // The paddings now live on the two panels.
  for (const char* padding : paddings) setValueForProperty("0", padding);

  // The order is the stacking order, since views are added child by child: the background lies
  // under the text and the markup child.
  addChild(m_bgImage.get());
  addChild(m_txtView.get());
  addChild(m_childView.get());
  m_txtView->addChild(m_txt.get());
  if (m_child) m_childView->addChild(m_child.get());
  // Only one of the two panels has something to show: the text panel is hidden as soon as there is
  // a markup child.
  m_txtView->setValueForProperty(m_child ? "false" : "true", "Visible");

  m_button = ns::make<QVButton>(control->frame());
  m_button->setButtonType(ns::ButtonType::MomentaryPushIn);
  m_button->setBezelStyle(6);
  m_button->setBordered(false);
  m_button->setEventTarget(this);
  // Without a title of its own, a native button would draw AppKit's default one over the label.
  m_button->setTitle(" ");
  // The views of the parts are added later and land above this one; fitFocusButton() brings it
  // back to the top.
  control->addSubview(m_button);
}

void WEXButton::arrangeChildrenInRect(const ns::Rect& rect) {
  WEXOverlapPanel::arrangeChildrenInRect(rect);
  // The background covers the whole button, paddings included.
  if (m_bgImage) {
    // The view's frame already has the size of the border rectangle here; the rectangle itself
    // serves when there is no view.
    const ns::View* view = outerContentView();
    const ns::Size size = view ? view->frame().size : borderRect().size;
    m_bgImage->setElementFrame(ns::MakeRect(0, 0, size.width, size.height));
  }
  fitFocusButton();
}

void WEXButton::releaseSlices() {
  // The mutex is recursive because parseStatesFromImage() and handlePropertyChanged() call this
  // while holding it.
  std::lock_guard<std::recursive_mutex> lock(m_parserLock);
  m_background = m_hoverBackground = m_pushedBackground = m_disabledBackground = m_defaultBackground = nullptr;
}

bool WEXButton::parseStatesFromImage(const cg::Image& image) {
  std::lock_guard<std::recursive_mutex> lock(m_parserLock);
  releaseSlices();
  // The slices lie side by side in the order of the array below. A picture 410 wide gives slices
  // of 82 that start at 0, 82, 164, 246 and 328.
  const float width = static_cast<float>(image.width()) / 5;
  ns::Ref<WEXAnimatedImage>* const slices[] = {&m_background, &m_hoverBackground, &m_pushedBackground,
                                               &m_disabledBackground, &m_defaultBackground};
  for (int i = 0; i < 5; ++i) {
    const cg::Image slice =
        image.subImage(ns::MakeRect(std::floor(i * width), 0, width, static_cast<float>(image.height())));
    if (slice) *slices[i] = WEXAnimatedImage::animatedImageWithImageFrameCount(slice, 1);
  }
  // A single missing slice makes the whole picture count as not loaded.
  return m_background && m_hoverBackground && m_pushedBackground && m_disabledBackground && m_defaultBackground;
}

bool WEXButton::ensureBackgroundLoaded() {
  if (m_fParsedImage) return true;
  std::lock_guard<std::recursive_mutex> lock(m_parserLock);
  cg::Image image = WEXImageFromHost(*this, stringValueForProperty("BackgroundImageId"));
  // Five slices side by side, or nothing.
  if (image && image.width() % 5 != 0) image = cg::Image();
  // The flag stays false, so the next redraw() tries again; until then the button shows no
  // background.
  if (!image) return false;
  m_fParsedImage = parseStatesFromImage(image);
  if (!m_fParsedImage) return false;
  m_sourceImage = image;
  const int sliceWidth = image.width() / 5;
  // The minimum only grows: a slice 100 wide raises a MinWidth of 82 to 100, while one of 60
  // leaves it at 82. The parsed flag is already set, so a redraw caused by this change does not
  // parse again.
  if (static_cast<float>(sliceWidth) > floatValueForProperty("MinWidth")) setValueForProperty(decimal(sliceWidth), "MinWidth");
  if (static_cast<float>(image.height()) > floatValueForProperty("MinHeight"))
    setValueForProperty(decimal(static_cast<float>(image.height())), "MinHeight");
  return true;
}

ns::Ref<WEXAnimatedImage> WEXButton::sliceForState() {
  // The order of the tests is the precedence. The pushed state is tested as a bit because it is
  // added to hover, and a default button under the mouse shows the hover slice, not its own.
  if (isTrueDisabled()) return m_disabledBackground;
  if (m_state & StatePushedBit) return m_pushedBackground;
  if (m_state == StateHover) return m_hoverBackground;
  if (boolValueForProperty("IsDefaultButton")) return m_defaultBackground;
  return m_background;
}

int WEXButton::shownSlice() const {
  // The result is the index in the order of the slices, 0 to 4. -1 means that the background is
  // hidden, has no picture or shows one that is not a current slice.
  if (!m_bgImage || !m_bgImage->boolValueForProperty("Visible") || !m_bgImage->animatedImage()) return -1;
  const WEXAnimatedImage* shown = m_bgImage->animatedImage().get();
  const WEXAnimatedImage* const slices[] = {m_background.get(), m_hoverBackground.get(), m_pushedBackground.get(),
                                            m_disabledBackground.get(), m_defaultBackground.get()};
  for (int i = 0; i < 5; ++i)
    if (slices[i] == shown) return i;
  return -1;
}

void WEXButton::redraw() {
  if (!m_bgImage || !m_txtView || !m_txt) return;
  const ns::Ref<WEXButton> keep(this);
  // Each property below is compared before it is set, so a redraw that changes nothing causes no
  // property changes.
  if (ensureBackgroundLoaded() && !boolValueForProperty("HideBackground")) {
    const ns::Ref<WEXAnimatedImage> slice = sliceForState();
    if (m_bgImage->animatedImage() != slice) {
      m_bgImage->setAnimatedImage(slice);
      if (ns::View* view = m_bgImage->outerContentView()) view->setNeedsDisplay(true);
    }
    if (!m_bgImage->boolValueForProperty("Visible")) m_bgImage->setValueForProperty("true", "Visible");
  } else if (m_bgImage->boolValueForProperty("Visible")) {
    m_bgImage->setValueForProperty("false", "Visible");
  }
  if (m_child) {
    if (m_txtView->boolValueForProperty("Visible")) m_txtView->setValueForProperty("false", "Visible");
  } else {
    if (!m_txtView->boolValueForProperty("Visible")) m_txtView->setValueForProperty("true", "Visible");
    const Ryx::String label = text();
    if (m_txt->text() != label) m_txt->setValueForProperty(label, "Text");
  }
  fitFocusButton();
}

void WEXButton::fitFocusButton() {
  QVControlView* control = controlView();
  if (m_button && control) {
    const ns::Rect whole = ns::MakeRect(0, 0, control->frame().size.width, control->frame().size.height);
    if (m_button->frame() != whole) {
      m_button->setFrame(whole);
      // The cursor areas depend on the control's size, so they are dropped only when the size has
      // changed.
      if (ns::Window* window = control->window()) window->invalidateCursorRectsForView(control);
    }
  }
  keepFocusButtonOnTop();
}

void WEXButton::keepFocusButtonOnTop() {
  // Over the pictures and the label, so its focus ring shows; the mouse goes
  // through it to the control view.
  QVControlView* control = controlView();
  // The last subview is drawn on top. If that is already the focus button, it is not taken out and
  // put in again on every redraw.
  if (!m_button || !control || control->subviews().back().get() == m_button.get()) return;
  const ns::Ref<QVButton> button = m_button;
  button->removeFromSuperview();
  control->addSubview(button);
}

void WEXButton::updateView(ns::View* view) {
  WEXOverlapPanel::updateView(view);
  auto* control = dynamic_cast<ns::Control*>(view);
  if (!control) {
    // Another class of view: only the element's own state is refreshed.
    WEX_REPORT(kSource, "[control isKindOfClass:[NSControl class]]");
    return;
  }
  // Runs on each layout pass and each highlight change, so everything from here on must bear
  // repetition.
  control->setEnabled(!isTrueDisabled());
  auto* controlView = dynamic_cast<QVControlView*>(view);
  if (controlView) {
    if (controlView->eventTarget() != this) controlView->setEventTarget(this);
    if (control->target() != this) control->setTarget(this);
    if (!control->hasAction()) control->setAction(&clickThroughEventTarget);
    if (ns::Window* window = control->window()) window->setAcceptsMouseMovedEvents(true);
  }
  redraw();
  if (controlView) {
    // Return presses the default button, Escape the control its window's
    // root names as its EscapeKeyAction.
    Ryx::String key = boolValueForProperty("IsDefaultButton") ? Ryx::String("\r") : Ryx::String();
    // A default button keeps Return even if it is also the escape control. The empty key is set as
    // well, which clears one left from an earlier state.
    if (key.IsEmpty() && isEscapeKeyAction()) key = Ryx::String::FromChar(ns::EscapeCharacter);
    controlView->setKeyEquivalent(key);
    const Value cursor = valueForProperty("Cursor");
    controlView->viewHelper()->setMouseOverCursor(cursor.isCursor() ? std::optional<ns::Cursor>(cursor.cursor())
                                                                     : std::nullopt);
  }
  if (m_button) {
    // The ring of the focus proxy, as the button's settings say.
    m_button->viewHelper()->setFocusRingInset(floatValueForProperty("FocusRectInset"));
    m_button->viewHelper()->setHidesFocusRing(boolValueForProperty("HideFocusRect"));
    m_button->setNeedsDisplay(true);
  }
}

bool WEXButton::isEscapeKeyAction() {
  const Ryx::String id = elementId();
  // An empty id would otherwise equal an empty EscapeKeyAction and give Escape to a button nobody
  // named.
  if (id.IsEmpty()) return false;
  WEXElement* root = this;
  while (root->parent()) root = root->parent();
  return root->valueForPropertyUseGlobalDefault("EscapeKeyAction", false).stringValue() == id;
}

bool WEXButton::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXOverlapPanel::handlePropertyChanged(property);
  const bool disabled = property == Ryx::String("Disabled");
  const bool strip = property == Ryx::String("BackgroundImageId");
  // Only these three properties change what redraw() shows; for others the base class's answer
  // stands.
  if (!disabled && !strip && property != Ryx::String("HideBackground")) return handled;
  if (disabled) {
    if (auto* control = dynamic_cast<ns::Control*>(outerContentView())) control->setEnabled(!isTrueDisabled());
  } else if (strip) {
    std::lock_guard<std::recursive_mutex> lock(m_parserLock);
    // With the slices gone and the flag cleared, the redraw() below loads the new picture.
    m_sourceImage = cg::Image();
    releaseSlices();
    m_fParsedImage = false;
  }
  redraw();
  return true;
}

void WEXButton::controlAction(ns::Object*) {
  if (isTrueDisabled()) return;
  // sendControlHit() may release the last other reference, and m_state is still written after it.
  const ns::Ref<WEXButton> keep(this);
  sendControlHit();
  m_state = StateNormal;
}

void WEXButton::mouseEntered(const ns::Event&) {
  m_state = StateHover;
  redraw();
}

void WEXButton::mouseExited(const ns::Event&) {
  m_state = StateNormal;
  redraw();
}

void WEXButton::mouseDown(const ns::Event&) {
  // Added to the state, not put in its place, so hover is kept under the pushed bit.
  m_state |= StatePushedBit;
  redraw();
}

void WEXButton::mouseUp(const ns::Event& event) {
  if (ns::View* view = outerContentView()) {
    const ns::Point p = view->convertPointFromView(event.locationInWindow(), nullptr);
    // Replaces the whole state, which also clears the pushed bit. The event's point is in window
    // coordinates and is converted to the view's first.
    if (view->mouseInRect(p, view->visibleRect())) m_state = StateHover;
  }
  redraw();
}

}  // namespace wex
