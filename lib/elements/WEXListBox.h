#pragma once
// The list box: its items in equally high rows of an owner-drawn list inside a
// scroll view with a vertical scroller and a bezel, one row selectable by mouse
// or arrows. SelectedIndex is the truth; the list's index comes back through
// its action, and each action is the host's controlHit (a double click then
// also its controlDoubleClicked).
//
// Rows, the band, SelectedIndex and the highlighted item all count the items
// that are not collapsed: a collapsed item takes no row.

#include "lib/elements/WEXBaseElement.h"
#include "port/appkit/NotificationCenter.h"

namespace wex {

class QVTextView;
class WEXListBoxView;
class WEXScrollView;

class WEXListBox : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  ~WEXListBox() override;
  Ryx::String elementName() const override { return "ListBox"; }
  int maxChildren() const override { return UnlimitedChildren; }
  WEXViewClass viewClass() const override;

  WEXScrollView* scrollView() const;
  WEXListBoxView* listBoxView() const;
  ns::View* innerContentView() override;
  ns::View* focusProxy() override;
  bool isFocusable() override { return !isTrueDisabled(); }

  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  // SelectedIndex at or past the item count becomes -1.
  void updateSelectedIndex();
  // The items that are not collapsed.
  int itemCount();
  // The items that take rows, in order.
  std::vector<WEXBaseElement*> rowItems();
  ns::Size itemSize() const { return m_itemSize; }

  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  WEXPadding layoutPadding() override;
  void arrangeChildrenInRect(const ns::Rect& rect) override;
  bool handlePropertyChanged(const Ryx::String& property) override;

  void listBoxHit(WEXListBoxView* list);
  void listBoxDoubleHit(WEXListBoxView* list);
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

 private:
  ns::Size m_itemSize;
};

class WEXListBoxItem : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  WEXListBoxItem();
  ~WEXListBoxItem() override;
  Ryx::String elementName() const override { return "ListBoxItem"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  int maxChildren() const override { return 1; }
  WEXViewClass viewClass() const override;

  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  void arrangeChildrenInRect(const ns::Rect& rect) override;
  // The label shown when the item has no child.
  QVTextView* textView() const { return m_textView.get(); }
  void viewFrameDidChange();

 private:
  // The one child, reported when there are more.
  WEXBaseElement* onlyChild();
  ns::Ref<QVTextView> m_textView;
  ns::ObserverToken m_frameObserver;
};

}  // namespace wex
