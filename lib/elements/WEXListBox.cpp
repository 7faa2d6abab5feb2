/*
 * Shows child elements as equally high rows of a list view that is the document of a scroll view.
 * Measuring stores the common row size in m_itemSize, and arranging then stacks the children by
 * it, so measuring has to come first. A click goes from the list's action to listBoxHit, which
 * stores SelectedIndex; the property change updates the list and the highlighted item, and then
 * the host is told. Row numbers throughout come from rowItems, so they agree on which children
 * count.
 */
#include "lib/elements/WEXListBox.h"

#include <algorithm>

#include "lib/views/WEXListBoxView.h"
#include "lib/views/WEXScrollView.h"
#include "port/appkit/Window.h"

namespace wex {

namespace {
// A value that is no colour becomes nullopt, so the list is told that none is set.
std::optional<cg::Color> colorOf(const Value& value) {
  return value.isColor() ? std::optional<cg::Color>(value.color()) : std::nullopt;
}
}  // namespace

ns::Ref<WEXBaseElement> WEXListBox::create() { return ns::make<WEXListBox>(); }

WEXListBox::~WEXListBox() {
  // The list may outlive the element in its scroll view: it reports to nobody.
  if (WEXListBoxView* list = listBoxView()) {
    list->setTarget(nullptr);
    list->setEventTarget(nullptr);
    list->setAction(nullptr);
    list->setDoubleAction(nullptr);
  }
}

WEXViewClass WEXListBox::viewClass() const { return WEXViewClass::of<WEXScrollView>("WEXScrollView"); }

WEXScrollView* WEXListBox::scrollView() const { return dynamic_cast<WEXScrollView*>(outerContentView()); }

// Null until initializeView has installed the list, so callers check the result.
WEXListBoxView* WEXListBox::listBoxView() const {
  WEXScrollView* scroll = scrollView();
  return scroll ? dynamic_cast<WEXListBoxView*>(scroll->documentView()) : nullptr;
}

ns::View* WEXListBox::innerContentView() { return listBoxView(); }

ns::View* WEXListBox::focusProxy() { return listBoxView(); }

void WEXListBox::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  auto* scroll = dynamic_cast<WEXScrollView*>(view);
  if (!scroll) return;
  scroll->setAutoresizesSubviews(true);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setBorderType(ns::BorderType::BezelBorder);
  // Read after the scrollers and border are set, because they decide how much room is left for the
  // list.
  const ns::Size content = scroll->contentSize();
  auto list = ns::make<WEXListBoxView>(ns::MakeRect(0, 0, content.width, content.height));
  // The width follows the scroll view; the height is set by arrangeChildrenInRect from the number
  // of rows.
  list->setAutoresizingMask(ns::ViewWidthSizable | ns::ViewMaxYMargin);
  list->setTarget(this);
  // The actions reach the element through the list's target, which the
  // element clears when it goes.
  list->setAction([](ns::Object* sender) {
    // The cast needs no check: this action is installed only on a WEXListBoxView.
    auto* from = static_cast<WEXListBoxView*>(sender);
    if (auto* box = dynamic_cast<WEXListBox*>(from->target())) box->listBoxHit(from);
  });
  list->setDoubleAction([](ns::Object* sender) {
    auto* from = static_cast<WEXListBoxView*>(sender);
    if (auto* box = dynamic_cast<WEXListBox*>(from->target())) box->listBoxDoubleHit(from);
  });
  scroll->setDocumentView(list);
  list->setEventTarget(this);
  scroll->viewHelper()->setInterceptFocusOfView(list.get());
  list->viewHelper()->setInterceptFocusOfView(nullptr);
}

void WEXListBox::updateView(ns::View* view) {
  if (WEXListBoxView* list = listBoxView(); list && view == scrollView()) {
    // The count goes in before updateSelectedIndex, so that the list already knows its rows when
    // it gets the index.
    list->setItemCount(itemCount());
    list->setDisabled(isTrueDisabled());
    list->setSeparatorColor(colorOf(valueForPropertyUseGlobalDefault("ItemSeparatorColor", false)));
    list->setBackgroundColor(colorOf(valueForPropertyUseGlobalDefault("BackgroundColor", false)));
    list->setHighlightedBackgroundColor(colorOf(valueForProperty("HighlightedBackgroundColor")));
    updateSelectedIndex();
    list->setNeedsDisplay(true);
  }
  WEXBaseElement::updateView(view);
}

void WEXListBox::updateSelectedIndex() {
  // A missing value means no selection, -1, and not row 0. With three rows, index 2 stays, while 3
  // is stored back as -1 so that the property and the list agree.
  const Value stored = valueForPropertyUseGlobalDefault("SelectedIndex", false);
  int index = stored.isNothing() ? -1 : stored.intValue();
  if (index >= itemCount()) {
    setValueForProperty("-1", "SelectedIndex");
    index = -1;
  }
  if (WEXListBoxView* list = listBoxView()) list->setSelectedIndex(index);
}

// Built anew on each call, so a child collapsed or removed since then is left out. The pointers
// own nothing: use them only while the children stay in the tree.
std::vector<WEXBaseElement*> WEXListBox::rowItems() {
  std::vector<WEXBaseElement*> items;
  for (const ns::Ref<WEXElement>& child : children())
    if (auto* item = dynamic_cast<WEXBaseElement*>(child.get()); item && !item->isCollapsed()) items.push_back(item);
  return items;
}

int WEXListBox::itemCount() { return static_cast<int>(rowItems().size()); }

ns::Size WEXListBox::desiredContentSizeWithMax(ns::Size) {
  const std::vector<WEXBaseElement*> items = rowItems();
  // Starts from zero so that rows can shrink again after a large item has gone. Width and height
  // each take the largest value found, and each has its own fallback when that is zero.
  m_itemSize = ns::Size{};
  for (WEXBaseElement* item : items) m_itemSize = WEXMaxSize(m_itemSize, item->elementSize());
  if (m_itemSize.width == 0) m_itemSize.width = 80;
  if (m_itemSize.height == 0) m_itemSize.height = 20;
  int rows = static_cast<int>(items.size());
  // The maximum is applied after the minimum and wins if they conflict. With 3 and 5 as limits,
  // one item gives 3 rows and ten give 5; at a row height of 18, five rows ask for 90 of content
  // height.
  rows = std::max(rows, intValueForProperty("MinItemsVisible"));
  rows = std::min(rows, intValueForProperty("MaxItemsVisible"));
  rows = std::max(rows, 0);
  WEXScrollView* scroll = scrollView();
  // Before there is a scroll view, the fallbacks match what initializeView sets up, so the size
  // does not change once the view exists.
  const ns::Size frame = ns::ScrollView::frameSizeForContentSize(
      ns::MakeSize(m_itemSize.width, rows * m_itemSize.height), scroll ? scroll->hasHorizontalScroller() : false,
      scroll ? scroll->hasVerticalScroller() : true, scroll ? scroll->borderType() : ns::BorderType::BezelBorder);
  if (WEXListBoxView* list = listBoxView()) list->setItemHeight(m_itemSize.height);
  return frame;
}

WEXPadding WEXListBox::layoutPadding() {
  WEXScrollView* scroll = scrollView();
  if (!scroll) return {};
  // What the border and the scroller take of the scroll view's frame.
  const ns::Rect frame = scroll->frame();
  const ns::Rect clip = scroll->contentView()->frame();
  // With a frame of 100 by 80 and a clip at (2, 2) of 81 by 76, left and top are 2, right is 100 -
  // 81 - 2 = 17 and bottom is 80 - 76 - 2 = 2.
  WEXPadding padding;
  padding.left = clip.origin.x;
  padding.top = clip.origin.y;  // the scroll view is flipped
  padding.right = frame.size.width - clip.size.width - padding.left;
  padding.bottom = frame.size.height - clip.size.height - padding.top;
  return padding;
}

void WEXListBox::arrangeChildrenInRect(const ns::Rect&) {
  WEXListBoxView* list = listBoxView();
  if (!list) return;
  const std::vector<WEXBaseElement*> items = rowItems();
  const float height = m_itemSize.height;
  // The rows are placed in the list's own bounds, not in the given rectangle, so the list is
  // resized before its bounds are read. Three rows of 20 make it 60 high, with tops at 0, 20 and
  // 40.
  list->setFrameSize(ns::MakeSize(list->frame().size.width, static_cast<float>(items.size()) * height));
  const ns::Rect bounds = list->bounds();
  float y = bounds.origin.y;
  for (WEXBaseElement* item : items) {
    placeChildWithFrameAllowRTL(item, ns::MakeRect(bounds.origin.x, y, bounds.size.width, height), false);
    y += height;
  }
}

bool WEXListBox::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXBaseElement::handlePropertyChanged(property);
  if (property != Ryx::String("SelectedIndex")) return handled;
  // Setting the highlight may run code that lets go of the list box or an item; keep and hold see
  // them through the loop.
  const ns::Ref<WEXListBox> keep(this);
  if (WEXListBoxView* list = listBoxView()) {
    list->setSelectedIndex(intValueForProperty("SelectedIndex"));
    list->scrollSelectedItemToVisible();
    list->setNeedsDisplay(true);
  }
  const Value stored = valueForPropertyUseGlobalDefault("SelectedIndex", false);
  // -1 matches no row, so a missing or cleared selection takes the highlight off each item.
  const int selected = stored.isNothing() ? -1 : stored.intValue();
  int row = 0;
  for (WEXBaseElement* item : rowItems()) {
    const ns::Ref<WEXBaseElement> hold(item);
    item->setHighlighted(row++ == selected);
  }
  return true;
}

void WEXListBox::listBoxHit(WEXListBoxView* list) {
  const ns::Ref<WEXListBox> keep(this);
  // Stored before the host is told, so a host that reads SelectedIndex in controlHit sees the new
  // row. The reference above covers a host that removes the list box in that call.
  setValueForProperty(Ryx::String::FromInt(list->selectedIndex()), "SelectedIndex");
  if (WEXHost* h = host()) h->controlHit(this);
}

// Does not store the index: the single-click action has already done so by then.
void WEXListBox::listBoxDoubleHit(WEXListBoxView*) {
  if (WEXHost* h = host()) h->controlDoubleClicked(this);
}

bool WEXListBox::becomeFirstResponder() {
  // Redraws from the outermost view, so that the change of focus shows around the list as well.
  if (ns::View* v = outermostView()) v->setNeedsDisplay(true);
  return WEXBaseElement::becomeFirstResponder();
}

bool WEXListBox::resignFirstResponder() {
  // The ring around the view is erased with the superview.
  if (ns::View* v = outermostView(); v && v->superview()) v->superview()->setNeedsDisplay(true);
  return WEXBaseElement::resignFirstResponder();
}

}  // namespace wex
