#pragma once
// The owner-drawn list inside a list box's scroll view (flipped: row 0 at the
// top): rows of one height, the band of the selected row, the separators above
// every row but the first, mouse tracking (each row touched is selected and
// reported; a press with the Command key deselects the selected row), the Up
// and Down arrows, and the double action of a double click. The element sets
// everything; the setters do not redraw.

#include <optional>

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/appkit/Control.h"
#include "port/appkit/View.h"

namespace wex {

class WEXListBoxView : public ns::View, public WEXView {
 public:
  explicit WEXListBoxView(const ns::Rect& frame = ns::Rect{});

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  bool isFlipped() const override { return true; }

  bool isDisabled() const { return m_disabled; }
  void setDisabled(bool disabled) { m_disabled = disabled; }
  int itemCount() const { return m_itemCount; }
  void setItemCount(int count) { m_itemCount = count; }
  float itemHeight() const { return m_itemHeight; }
  void setItemHeight(float height) { m_itemHeight = height; }
  void setAction(ns::Action action) { m_action = std::move(action); }
  void setDoubleAction(ns::Action action) { m_doubleAction = std::move(action); }
  ns::Object* target() const { return m_target; }
  void setTarget(ns::Object* target) { m_target = target; }  // not owned
  void setBackgroundColor(const std::optional<cg::Color>& color) { m_backgroundColor = color; }
  void setHighlightedBackgroundColor(const std::optional<cg::Color>& color) { m_highlightedBackgroundColor = color; }
  void setSeparatorColor(const std::optional<cg::Color>& color) { m_separatorColor = color; }

  int selectedIndex() const { return m_selectedIndex; }
  // A different index is kept and its row scrolled into view.
  void setSelectedIndex(int index);
  ns::Rect itemFrame(int index) const;
  // The row under a point of this view; -1 above the first row (or without rows' height).
  int itemUnderPoint(ns::Point point) const;
  void scrollItemToVisible(int index);
  void scrollSelectedItemToVisible();

  bool acceptsFirstResponder() override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;

  void mouseDown(const ns::Event& event) override;
  void mouseDragged(const ns::Event& event) override;
  void mouseUp(const ns::Event& event) override;
  void keyDown(const ns::Event& event) override;
  void moveUp() override;
  void moveDown() override;

  void drawRect(const ns::Rect& dirtyRect) override;
  void drawBackgroundInRect(const ns::Rect& rect);
  void resetCursorRects() override;

 private:
  void continueTrackingAt(ns::Point point);
  void finishedTrackingAt(ns::Point point);
  void sendAction();
  void sendDoubleAction();
  void invalidateFocusRing();
  WEXBaseElement* targetElement() const;

  ns::Ref<WEXViewHelper> m_helper;
  bool m_disabled = false;
  std::optional<cg::Color> m_backgroundColor;
  std::optional<cg::Color> m_highlightedBackgroundColor;
  std::optional<cg::Color> m_separatorColor;
  int m_itemCount = 0;
  float m_itemHeight = 0;
  int m_selectedIndex = -1;
  bool m_deselecting = false;
  ns::Action m_action;
  ns::Action m_doubleAction;
  ns::Object* m_target = nullptr;  // not owned: the element, which clears it
};

// The view of one list item; the item puts its label or its child's views in it.
class WEXListBoxItemView : public ns::View, public WEXView {
 public:
  explicit WEXListBoxItemView(const ns::Rect& frame = ns::Rect{});
  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  void drawRect(const ns::Rect& dirtyRect) override;
  void resetCursorRects() override;

 private:
  ns::Ref<WEXViewHelper> m_helper;
};

}  // namespace wex
