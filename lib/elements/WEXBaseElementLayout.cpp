// The base element's layout (measuring, arranging, the layout cache), its
// views, the default button, its text attributes and the keyboard focus; its
// properties, bindings and tree are in WEXBaseElement.cpp.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "lib/elements/WEXBaseElement.h"
#include "lib/elements/WEXBaseElementShared.h"
#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXView.h"
#include "lib/util/WEXBinding.h"
#include "lib/views/QVView.h"
#include "port/appkit/Control.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Workspace.h"

namespace wex {

using namespace base_element;

// ---- Layout

bool WEXBaseElement::layoutPassRunning() const {
  // Only the element whose updateLayoutAll() is running carries the flag, so an element deep in
  // the tree learns of the pass by climbing its parents. The climb ends at the first parent that
  // is missing or is no WEXBaseElement.
  for (const WEXBaseElement* element = this; element; element = dynamic_cast<const WEXBaseElement*>(element->m_parent))
    if (element->m_layoutPassRunning) return true;
  return false;
}

void WEXBaseElement::updateLayoutAll() {
  // A view asked for while a pass runs starts no second pass.
  if (layoutPassRunning()) return;
  // Keeps the element alive until its flag is cleared at the end, whatever the steps between do to
  // the tree.
  const ns::Ref<WEXBaseElement> keep(this);
  m_layoutPassRunning = true;
  setLayoutCacheEnabled(true);
  // The order of the next steps matters: bindings come before the properties are read, views and
  // the children created along with them must exist before measuring, and arranging uses the
  // measured sizes.
  validateLoadedBindingsInTree();
  ensureViewHierarchyInSuperview(nullptr);
  const float largest = std::numeric_limits<float>::max();
  // The outermost element gets no practical limit, so its own maxContentSize() and its content
  // decide how large it becomes.
  updateElementSizeWithMax(ns::MakeSize(largest, largest));
  updateChildLayout();
  createKeyViewLoop();
  setLayoutCacheEnabled(false);
  m_layoutPassRunning = false;
}

// A pass makes missing views; an element that never has any (a virtual one,
// or one without a window for window()) does not start one.
ns::View* WEXBaseElement::view() {
  if (!outermostView() && (isWindow() || viewClass()) && !layoutPassRunning()) updateTopLevelLayout();
  return outermostView();
}

ns::Window* WEXBaseElement::window() {
  if (!m_window && isWindow() && !layoutPassRunning()) updateTopLevelLayout();
  return m_window.get();
}

// The view that sits in the superview. A window has no border view and falls back to its content
// view; a virtual element gives null.
ns::View* WEXBaseElement::outermostView() const {
  return m_borderView ? m_borderView.get() : outerContentView();
}

// Measures from the leaves up: the limit shrinks by the paddings on the way down, and the sizes
// come back through the hooks. With 200x100 available, an outer padding of 10 and an inner one of
// 5 on each side, the border gets 180x80 and the content 170x70, unless maxContentSize() is
// smaller.
void WEXBaseElement::updateElementSizeWithMax(ns::Size available) {
  const ns::Size least = minContentSize();
  const ns::Size most = maxContentSize();
  const ns::Rect border = borderRectFromElementSize(available);
  const ns::Rect content = contentRectFromBorderSize(border.size);
  const float limitWidth = std::min(most.width, content.size.width);
  const float limitHeight = std::min(most.height, content.size.height);
  const WEXPadding pad = layoutPadding();
  beginUpdatingChildSizesWithMax(ns::MakeSize(atLeastZero(limitWidth - pad.left - pad.right),
                                              atLeastZero(limitHeight - pad.top - pad.bottom)));
  // Each child's size is handed to lastChildHasElementSize() before the next child's limit is
  // asked for, so a panel can offer what is left. Collapsed children take no part in either call.
  const ns::Ref<WEXChildEnumerator> children = childEnumeratorForMeasurement();
  while (WEXBaseElement* child = children->nextObject()) {
    if (child->isCollapsed()) continue;
    child->updateElementSizeWithMax(maxLayoutSizeForNextChild());
    lastChildHasElementSize(child->elementSize());
  }
  doneUpdatingChildSizes();
  const ns::Size desired = desiredContentSizeWithMax(ns::MakeSize(limitWidth, limitHeight));
  // The limit wins over the minimum.
  const float width = std::min(std::max(least.width, desired.width), limitWidth);
  // With a minimum of 82, a desired 60 and a limit of 50, max() gives 82 and min() then cuts it to
  // 50.
  const float height = std::min(std::max(least.height, desired.height), limitHeight);
  setBorderSize(ns::MakeSize(width, height));
}

// Works from the top down: arranging gives each placed child its frame, and with it the layout
// rectangle in which that child then arranges its own children.
void WEXBaseElement::updateChildLayout() {
  if (isCollapsed()) return;
  arrangeChildrenInRect(m_layoutRect);
  // A copy, so that a child list changed during the loop neither breaks the iteration nor frees a
  // child in use.
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->updateChildLayout();
}

WEXPadding WEXBaseElement::outerPadding() {
  WEXPadding padding{floatValueForProperty("PaddingTop"), floatValueForProperty("PaddingRight"),
                     floatValueForProperty("PaddingBottom"), floatValueForProperty("PaddingLeft")};
  // The properties name the sides for left-to-right text. With PaddingLeft 10 and PaddingRight 4,
  // a right-to-left element gets 4 on the left and 10 on the right.
  if (isRightToLeft()) std::swap(padding.left, padding.right);
  return padding;
}

WEXPadding WEXBaseElement::innerPadding() {
  WEXPadding padding{floatValueForProperty("InnerPaddingTop"), floatValueForProperty("InnerPaddingRight"),
                     floatValueForProperty("InnerPaddingBottom"), floatValueForProperty("InnerPaddingLeft")};
  if (isRightToLeft()) std::swap(padding.left, padding.right);
  return padding;
}

ns::Rect WEXBaseElement::borderRectFromElementSize(ns::Size size) {
  return WEXInsetRect(ns::MakeRect(0, 0, size.width, size.height), outerPadding());
}

ns::Rect WEXBaseElement::contentRectFromBorderSize(ns::Size size) {
  return WEXInsetRect(ns::MakeRect(0, 0, size.width, size.height), innerPadding());
}

// Both paddings come off in one inset, so the result is in the border rectangle's coordinates, not
// the content rectangle's.
ns::Rect WEXBaseElement::layoutRectFromBorderSize(ns::Size size) {
  const WEXPadding l = layoutPadding();
  const WEXPadding i = innerPadding();
  return WEXInsetRect(ns::MakeRect(0, 0, size.width, size.height),
                      {l.top + i.top, l.right + i.right, l.bottom + i.bottom, l.left + i.left});
}

// The reverse of borderRectFromElementSize(), with the border's corner as origin: a 100x40 border
// with a padding of 5 on each side gives (-5, -5, 110, 50).
ns::Rect WEXBaseElement::elementRectFromBorderSize(ns::Size size) {
  const WEXPadding p = outerPadding();
  return ns::MakeRect(-p.left, -p.bottom, size.width + p.left + p.right, size.height + p.top + p.bottom);
}

// Turns a parent given in the child's coordinates into a child given in the parent's. A parent at
// (-5, -5) and a child at (0, 0) become a parent at (0, 0) and a child at (5, 5).
void WEXBaseElement::invertRectRelationshipOfParentToChild(ns::Rect& parent, ns::Rect& child) {
  child.origin.x -= parent.origin.x;
  child.origin.y -= parent.origin.y;
  parent.origin = ns::Point{};
}

// Builds the rectangles outward from the border, for measuring. The element's origin ends at zero,
// so an earlier position is lost until a parent places the element again.
void WEXBaseElement::setBorderSize(ns::Size size) {
  m_borderRect = ns::MakeRect(0, 0, size.width, size.height);
  m_elementRect = elementRectFromBorderSize(size);
  m_contentRect = contentRectFromBorderSize(size);
  m_layoutRect = layoutRectFromBorderSize(size);
  invertRectRelationshipOfParentToChild(m_borderRect, m_contentRect);
  // Must follow the border and content step, which zeroes the border's origin. The other way
  // round, the offset of the border within the element would be wiped out.
  invertRectRelationshipOfParentToChild(m_elementRect, m_borderRect);
  updateViewFrames();
}

// The counterpart of setBorderSize(): works inward from a frame chosen by the parent. The minimum
// and maximum sizes are not applied again here.
void WEXBaseElement::setElementFrame(const ns::Rect& frame) {
  m_elementRect = frame;
  m_borderRect = borderRectFromElementSize(frame.size);
  m_contentRect = contentRectFromBorderSize(m_borderRect.size);
  m_layoutRect = layoutRectFromBorderSize(m_borderRect.size);
  updateViewFrames();
}

void WEXBaseElement::setElementOrigin(ns::Point origin) {
  m_elementRect.origin = origin;
  updateViewFrames();
}

void WEXBaseElement::placeChildWithFrameAllowRTL(WEXBaseElement* child, ns::Rect frame, bool allowRTL) {
  if (!child) return;
  if (allowRTL && isRightToLeft()) {
    // Mirrored across the border rectangle's width.
    const WEXPadding inner = innerPadding();
    // With a border 200 wide and a frame 50 wide at x 20, the mirrored x is 200 - 50 - 20 = 130,
    // which leaves the same 20 on the right.
    frame.origin.x = m_contentRect.size.width + inner.left + inner.right - frame.size.width - frame.origin.x;
  }
  child->setElementFrame(frame);
}

void WEXBaseElement::placeChildWithOriginAllowRTL(WEXBaseElement* child, ns::Point origin, bool allowRTL) {
  if (!child) return;
  // Takes the size from the child's last measurement, so the child must have been measured before.
  placeChildWithFrameAllowRTL(child, ns::Rect{origin, child->elementSize()}, allowRTL);
}

ns::Rect WEXBaseElement::applyHorizontalAlignmentToChildRectInParentRect(int alignment, ns::Rect child,
                                                                       const ns::Rect& parent) {
  // Whole coordinates keep edges sharp. The left edge rounds up and the right one down, so a child
  // that fits is not pushed out of the parent. Centring 50 in 101 gives 25.5, floored to 25; a
  // child wider than the parent starts left of it.
  switch (alignment) {
    case 1: child.origin.x = std::floor(parent.origin.x + parent.size.width / 2 - child.size.width / 2); break;
    case 2: child.origin.x = std::floor(parent.origin.x + parent.size.width - child.size.width); break;
    default: child.origin.x = std::ceil(parent.origin.x); break;
  }
  return child;
}

ns::Rect WEXBaseElement::applyVerticalAlignmentToChildRectInParentRect(int alignment, ns::Rect child,
                                                                     const ns::Rect& parent) {
  // The y axis points up, so the default case, the top, is the highest origin: a child 20 high in
  // a parent 101 high from y 0 goes to 81. Case 2 is the bottom.
  switch (alignment) {
    case 1: child.origin.y = std::floor(parent.origin.y + parent.size.height / 2 - child.size.height / 2); break;
    case 2: child.origin.y = std::ceil(parent.origin.y); break;
    default: child.origin.y = std::floor(parent.origin.y + parent.size.height - child.size.height); break;
  }
  return child;
}

ns::Rect WEXBaseElement::alignChildRectInLayoutRect(ns::Rect child, const ns::Rect& area) {
  // The alignment is this element's own, not the child's. Nothing is mirrored here; that is left
  // to the placing methods.
  child = applyHorizontalAlignmentToChildRectInParentRect(intValueForProperty("HorizontalAlignment"), child, area);
  return applyVerticalAlignmentToChildRectInParentRect(intValueForProperty("VerticalAlignment"), child, area);
}

ns::AffineTransform WEXBaseElement::rtlLayoutTransform() {
  if (auto* cached = dynamic_cast<WEXCachedValue<ns::AffineTransform>*>(cachedLayoutObject(kCachedRTLLayoutTransform).get()))
    return cached->value;
  // Maps x to width - x and leaves y alone: in a content rectangle 100 wide, 30 becomes 70.
  const ns::AffineTransform transform{-1, 0, 0, 1, m_contentRect.size.width, 0};
  setCachedLayoutObjectForKey(ns::make<WEXCachedValue<ns::AffineTransform>>(transform), kCachedRTLLayoutTransform);
  return transform;
}

// ---- Views

void WEXBaseElement::ensureViewHierarchyInSuperview(ns::View* superview) {
  if (isWindow() && superview) WEX_REPORT(kSource, "Trying to embed a window in another element!");
  ensureViewObjectsInSuperview(superview);
  updateBorderView();
  updateView(m_contentView.get());
  // A collapsed element still gets and updates its own views, but its children's are not made
  // until it is expanded.
  if (isCollapsed()) return;
  ns::View* inner = innerContentView();
  // Copied only now because initializeView(), run above, may replace the children, as WEXButton
  // does. A virtual element has no inner view, so its children go straight into the superview.
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->ensureViewHierarchyInSuperview(inner ? inner : superview);
}

void WEXBaseElement::ensureViewObjectsInSuperview(ns::View* superview) {
  if (m_contentView) {
    // An element taken out of its parent left its view behind; back in a
    // tree, the view goes back in.
    if (m_borderView && superview && m_borderView->superview() != superview) superview->addSubview(m_borderView);
    return;
  }
  // A placeholder size; updateViewFrames() sets the real one once the element has been measured.
  const ns::Rect initial = ns::MakeRect(0, 0, 25, 25);
  if (isWindow()) {
    const WEXWindowClass windowMaker = windowClass();
    if (!windowMaker) {
      WEX_REPORT(kSource, "Got a Nil window class");
      return;
    }
    m_window = windowMaker.make(initial, windowStyleMask());
    // AppKit would otherwise release the window when it closes, while m_window still refers to it.
    m_window->setReleasedWhenClosed(false);
    m_borderView = nullptr;
    m_contentView = m_window->contentView();
  } else {
    const WEXViewClass viewMaker = viewClass();
    // Both view members stay null, so later passes come through here again and views are made once
    // a class is available.
    if (!viewMaker) return;  // a virtual element
    ns::Ref<ns::View> content = viewMaker.make(initial);
    if (!dynamic_cast<WEXView*>(content.get()))
      WEX_REPORT(kSource, Ryx::String::Format("%1 does not conform to WEXView", Ryx::String(viewMaker.name)));
    ns::Ref<ns::View> border = ns::make<QVView>(initial);
    border->addSubview(content);
    if (superview) superview->addSubview(border);
    m_borderView = border;
    m_contentView = content;
  }
  // A window's border view is null here, and the cast of a null pointer gives null, so it is
  // skipped.
  for (ns::View* view : {m_borderView.get(), m_contentView.get()})
    if (auto* element = dynamic_cast<WEXView*>(view)) element->setEventTarget(this);
  // Runs once per content view, after the members and the event target are set, because the kinds
  // reach their view through them.
  initializeView(m_contentView.get());
}

void WEXBaseElement::updateBorderView() {
  if (m_borderView) {
    m_borderView->setHidden(!isVisible());
    auto* border = dynamic_cast<WEXView*>(m_borderView.get());
    WEXViewHelper* helper = border ? border->viewHelper() : nullptr;
    if (!helper) {
      WEX_REPORT(kSource, Ryx::String::Format("%1 is returning a nil viewHelper", Ryx::String("QVView")));
    } else {
      // A value that is no color clears the one set on the helper earlier, so removing the
      // property also removes the color.
      const Value borderColor = valueForPropertyUseGlobalDefault("BorderColor", false);
      const Value backgroundColor = valueForPropertyUseGlobalDefault("BackgroundColor", false);
      helper->setBorderColor(borderColor.isColor() ? std::optional<cg::Color>(borderColor.color()) : std::nullopt);
      helper->setBackgroundColor(backgroundColor.isColor() ? std::optional<cg::Color>(backgroundColor.color())
                                                           : std::nullopt);
      helper->setRoundedCorners(boolValueForProperty("RoundedCorners"));
    }
    // The old tooltip goes first, so that an emptied ToolTipText leaves none behind.
    m_borderView->removeAllToolTips();
    const Ryx::String toolTip = stringValueForProperty("ToolTipText");
    if (!toolTip.IsEmpty()) m_borderView->setToolTip(toolTip);
    m_borderView->setNeedsDisplay(true);
  } else if (!isWindow() && !viewClass() && !isVisible()) {
    hideChildViews();
  }
}

void WEXBaseElement::hideChildViews() {
  // Goes down only through virtual elements. Hiding a view hides its subviews too, so the search
  // stops at the first element with a view class on each branch.
  for (const auto& child : m_children) {
    if (!child->isWindow() && !child->viewClass())
      child->hideChildViews();
    else if (ns::View* view = child->outermostView())
      view->setHidden(true);
  }
}

void WEXBaseElement::setBorderViewHidden(bool hidden) {
  if (m_borderView) m_borderView->setHidden(hidden);
}

void WEXBaseElement::updateViewFrames() {
  if (m_window) {
    // Only the content size is set; where the window stands on the screen is left alone.
    m_window->setContentSize(m_contentRect.size);
    return;
  }
  if (!m_borderView) return;
  // The border rectangle is relative to the element and the frame to the superview: an element at
  // (20, 30) with its border at (5, 5) puts the view at (25, 35).
  m_borderView->setFrame(ns::OffsetRect(m_borderRect, m_elementRect.origin.x, m_elementRect.origin.y));
  // The content view fills the border view, inner padding included; the padding is kept by the
  // layout rectangle instead.
  if (m_contentView) m_contentView->setFrame(ns::MakeRect(0, 0, m_borderRect.size.width, m_borderRect.size.height));
  m_borderView->setNeedsDisplay(true);
  if (m_contentView) m_contentView->setNeedsDisplay(true);
}

void WEXBaseElement::removeViewFromParent() {
  if (isWindow() || m_window) return;
  // The members still hold the views, so ensureViewObjectsInSuperview() can put them back later
  // without making new ones.
  if (ns::View* outermost = outermostView()) outermost->removeFromSuperview();
}

void WEXBaseElement::viewWillBeInstalled() {
  // Called for its effect: it runs the layout pass that makes missing views, which the focus
  // search needs.
  view();
  findInitialFocus();
  startAnimatingAll();
}

void WEXBaseElement::viewHasBeenRemoved() { stopAnimatingAll(); }

void WEXBaseElement::releaseCachedObjectsInTree() {
  releaseCachedObjects();
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->releaseCachedObjectsInTree();
}

void WEXBaseElement::setLayoutCacheEnabled(bool enabled) {
  // Each element has its own cache, so the switch has to reach the whole tree.
  m_layoutCache->setEnabled(enabled);
  for (const auto& child : m_children) child->setLayoutCacheEnabled(enabled);
}

ns::Ref<ns::Object> WEXBaseElement::cachedLayoutObject(const Ryx::String& key) const {
  return m_layoutCache->objectForKey(key);
}

void WEXBaseElement::setCachedLayoutObjectForKey(const ns::Ref<ns::Object>& object, const Ryx::String& key) {
  m_layoutCache->setObjectForKey(object, key);
}

namespace {
void setHighlightedInTree(WEXBaseElement& element, bool highlighted,
                          void (*store)(WEXBaseElement&, bool)) {
  store(element, highlighted);
  for (const ns::Ref<WEXElement>& child : element.children())
    if (auto* base = dynamic_cast<WEXBaseElement*>(child.get())) setHighlightedInTree(*base, highlighted, store);
}
}  // namespace

void WEXBaseElement::setHighlighted(bool highlighted) {
  // The flags are stored before the redraw because textAttributes() picks the text color by them.
  // The whole subtree is marked, but only this element's content view is updated.
  setHighlightedInTree(*this, highlighted,
                       [](WEXBaseElement& element, bool flag) { element.setHighlightedFlag(flag); });
  ns::View* outermost = view();
  // The kinds expect their content view here, not the border view.
  updateView(m_contentView.get());
  if (outermost) outermost->setNeedsDisplay(true);
}

void WEXBaseElement::collectTabStopViews(std::vector<ns::View*>& views) {
  // Leaves out the whole subtree. Otherwise an element comes before its children, and those in
  // child order.
  if (isCollapsed()) return;
  if (isTabStop() && m_contentView) views.push_back(m_contentView.get());
  for (const auto& child : m_children) child->collectTabStopViews(views);
}

// ---- Default button

void WEXBaseElement::forceDefaultButton() {
  ns::View* outermost = view();
  // A window element uses its own window, others the one their view sits in. With neither, no key
  // is sent.
  ns::Window* target = m_window ? m_window.get() : outermost ? outermost->window() : nullptr;
  if (!target) return;
  // The Enter key of the numeric keypad, which the default button answers.
  const Ryx::String enter = Ryx::String::FromChar(ns::EnterCharacter);
  target->keyDown(ns::Event::keyEvent(ns::EventType::KeyDown, ns::Point{}, 0, 0, target->windowNumber(), enter,
                                      enter, false, 0));
}

void WEXBaseElement::sendControlHit() {
  const Ryx::String target = stringValueForProperty("Target");
  // Both prefixes are needed, since "https:" does not begin with "http:". Such a target is opened
  // by the workspace and the host hears nothing of the hit.
  if (target.StartsWith(Ryx::String("http:")) || target.StartsWith(Ryx::String("https:"))) {
    ns::Workspace::sharedWorkspace().openURL(target);
    return;
  }
  if (m_host) m_host->controlHit(this);
}

// ---- Text

cg::Font WEXBaseElement::font() {
  // Markup sizes are pixels at 96 per inch; fonts are made in points.
  const float size = floatValueForProperty("FontSize") * 96 / 72;
  const Ryx::String name = stringValueForProperty("FontName");
  cg::Font font = name.IsEmpty() ? cg::Font() : cg::Font::fontWithName(name, size);
  // An empty or unknown name falls back to the system font at the same size, and before the next
  // steps, so weight and italics apply to it as well.
  if (font.isNull()) font = cg::Font::systemFontOfSize(size);
  cg::FontManager& manager = cg::FontManager::sharedFontManager();
  font = WEXConvertFontToWeight(font, WEXWeightForFontWeightName(stringValueForProperty("FontWeight")), manager);
  if (boolValueForProperty("Italic")) font = manager.convertFontToHaveTrait(font, cg::ItalicFontMask);
  return font;
}

cg::TextAttributes WEXBaseElement::textAttributes() {
  // An empty or differently typed entry makes the cast null, and the attributes are built anew.
  // updateLayoutAll() enables the cache for the length of a pass.
  if (auto* cached = dynamic_cast<WEXCachedValue<cg::TextAttributes>*>(cachedLayoutObject(kCachedTextAttributes).get()))
    return cached->value;
  cg::TextAttributes attributes;
  attributes.font = font();
  // Disabled beats highlighted, and highlighted beats normal. If the chosen property holds no
  // color, the foreground is left unset.
  const Value color = isTrueDisabled() ? valueForProperty("DisabledTextColor")
                      : m_highlighted  ? valueForProperty("HighlightedTextColor")
                                       : valueForProperty("TextColor");
  if (color.isColor()) attributes.foregroundColor = color.color();
  if (boolValueForProperty("Underline") && allowUnderlineStyle()) attributes.underlineStyle = cg::UnderlineStyleSingle;
  cg::ParagraphStyle paragraph = cg::ParagraphStyle::defaultParagraphStyle();
  if (isRightToLeft()) {
    paragraph.alignment = cg::TextAlignment::Right;
    paragraph.baseWritingDirection = cg::WritingDirection::RightToLeft;
  }
  // Wrapping wins over TextClipping, which is read only for text that does not wrap.
  if (boolValueForProperty("WordWrap"))
    paragraph.lineBreakMode = cg::LineBreakMode::WordWrapping;
  else if (stringValueForProperty("TextClipping") == Ryx::String("CharacterEllipsis"))
    paragraph.lineBreakMode = cg::LineBreakMode::TruncatingTail;
  else
    paragraph.lineBreakMode = cg::LineBreakMode::Clipping;
  attributes.paragraphStyle = paragraph;
  setCachedLayoutObjectForKey(ns::make<WEXCachedValue<cg::TextAttributes>>(attributes), kCachedTextAttributes);
  return attributes;
}

cg::AttributedString WEXBaseElement::attributedText() { return cg::AttributedString(text(), textAttributes()); }

// ---- Focus

void WEXBaseElement::createKeyViewLoop() {
  // Runs at the end of a pass, because AppKit orders the loop by the views' positions, and those
  // are final only then.
  ns::View* outermost = outermostView();
  if (outermost && outermost->window()) outermost->window()->recalculateKeyViewLoop();
}

bool WEXBaseElement::findInitialFocus() {
  if (isCollapsed()) return false;
  // The search is depth first and ends at the first element that has the property, so at most one
  // takes the focus even if several ask for it.
  if (!boolValueForProperty("HasInitialFocus")) {
    const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
    for (const auto& child : children)
      if (child->findInitialFocus()) return true;
    return false;
  }
  ns::View* focus = innerContentView();
  if (!focus) {
    m_deferredInitialFocus = true;  // taken when the view is updated
  } else if (focus->acceptsFirstResponder() && focus->window()) {
    focus->window()->makeFirstResponder(focus);
  }
  // True means that the element was found, not that it has the focus: the search ends here even if
  // its view refuses or has no window yet.
  return true;
}

bool WEXBaseElement::isFocused() {
  ns::View* proxy = focusProxy();
  ns::Window* window = proxy ? proxy->window() : nullptr;
  if (!window) return false;
  ns::Responder* first = window->firstResponder();
  if (first == proxy) return true;
  // While a text control is edited, AppKit makes its field editor the first responder instead of
  // the control, so that editor counts as the control's focus.
  auto* control = dynamic_cast<ns::Control*>(proxy);
  return control && control->currentEditor() && first == control->currentEditor();
}

bool WEXBaseElement::setFocus() {
  ns::View* proxy = focusProxy();
  if (!isFocusable() || !proxy) return false;
  // The references in the lambda keep the window and the view alive until the run loop gets to it.
  // A true result therefore means that the focus was asked for, not that it has moved.
  if (ns::Window* window = proxy->window()) {
    // Later, and also while a sheet or a mouse-tracking loop runs.
    ns::RunLoop::mainRunLoop().perform(
        [window = ns::Ref<ns::Window>(window), proxy = ns::Ref<ns::View>(proxy)] { window->makeFirstResponder(proxy.get()); },
        0, {ns::DefaultRunLoopMode, ns::ConnectionReplyMode, ns::ModalPanelRunLoopMode, ns::EventTrackingRunLoopMode});
  }
  proxy->setNeedsDisplay(true);
  return true;
}

WEXElement* WEXBaseElement::focusedChild() {
  // The element itself is tested before its children, so a focused parent is returned without
  // searching below it.
  if (isFocusable() && isFocused()) return this;
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children)
    if (WEXElement* focused = child->focusedChild()) return focused;
  return nullptr;
}

}  // namespace wex
