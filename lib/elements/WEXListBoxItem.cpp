/*
 * Shows a list row as either its one child element or, when it has none, its own attributed text.
 * initializeView builds the text view and starts watching the row's frame, updateView refills the
 * text view and hides or shows it, and the two layout methods hand sizing and placement to the
 * child if there is one. The text view is null until initializeView has run with a view, so the
 * methods that use it test it first.
 */
#include "lib/elements/WEXListBox.h"
#include "lib/public/WEXAssertion.h"
#include "lib/views/QVTextView.h"
#include "lib/views/WEXListBoxView.h"

namespace wex {

namespace {
constexpr const char* kSource = "lib/elements/WEXListBoxItem";
}  // namespace

ns::Ref<WEXBaseElement> WEXListBoxItem::create() { return ns::make<WEXListBoxItem>(); }

WEXListBoxItem::WEXListBoxItem() = default;
WEXListBoxItem::~WEXListBoxItem() = default;

ns::Ref<WEXDefaults> WEXListBoxItem::elementDefaults() const {
  // Built on the first call and then shared by all items, since it is a function static.
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({
                                                                {"PaddingTop", "2"},
                                                                {"PaddingRight", "2"},
                                                                {"PaddingBottom", "2"},
                                                                {"PaddingLeft", "2"},
                                                            }),
                                                            WEXBaseElement::elementDefaults());
  return defaults;
}

WEXViewClass WEXListBoxItem::viewClass() const { return WEXViewClass::of<WEXListBoxItemView>("WEXListBoxItemView"); }

void WEXListBoxItem::initializeView(ns::View* view) {
  if (!view) return;
  view->setPostsFrameChangedNotifications(true);
  // The callback holds a bare this, not a reference, so the observation must not outlive the item.
  m_frameObserver = ns::NotificationCenter::defaultCenter().observe(
      ns::ViewFrameDidChangeNotification, view, [this](const ns::Notification&) { viewFrameDidChange(); });
  m_textView = ns::make<QVTextView>(view->bounds());
  m_textView->setVerticalAlignment(1);
  view->addSubview(m_textView);
}

void WEXListBoxItem::updateView(ns::View*) {
  if (!m_textView) return;
  // A child takes the place of the text. The hidden text view is still given the current text
  // below.
  m_textView->setHidden(childCount() > 0);
  m_textView->setAttributedString(attributedText());
  m_textView->setNeedsDisplay(true);
}

void WEXListBoxItem::viewFrameDidChange() {
  if (m_textView && outerContentView()) m_textView->setFrame(outerContentView()->bounds());
}

WEXBaseElement* WEXListBoxItem::onlyChild() {
  if (childCount() == 0) return nullptr;
  // Extra children are reported but not refused: the first is still measured and placed, and the
  // others get no frame from this class.
  if (childCount() > 1) WEX_REPORT(kSource, "List box item has more than one child");
  return dynamic_cast<WEXBaseElement*>(childAtIndex(0));
}

ns::Size WEXListBoxItem::desiredContentSizeWithMax(ns::Size size) {
  if (WEXBaseElement* child = onlyChild()) return child->desiredContentSizeWithMax(size);
  // The text is measured for the offered width only; the offered height is not passed on. Before
  // the text view exists the size is zero.
  return m_textView ? m_textView->textSizeForWidth(size.width) : ns::Size{};
}

void WEXListBoxItem::arrangeChildrenInRect(const ns::Rect& rect) {
  if (WEXBaseElement* child = onlyChild()) placeChildWithFrameAllowRTL(child, rect, true);
}

}  // namespace wex
