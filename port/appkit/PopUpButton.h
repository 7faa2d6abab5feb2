#pragma once
// A pop-up button drawn by us: a bezel with the chosen item's title and an
// arrow, and a menu that opens as an overlay in the same window. A click,
// Space or Down opens it; Up and Down move the highlight; Return or Space
// choose; Escape or a click outside close it with no choice. The items may
// be rebuilt while the menu is open (a layout pass): it stays open, its
// highlight kept within the items.
//
// Metrics: the button is kHeight points high; its title starts kTitleInset
// points in and the arrow takes the last kArrowWidth; menu rows are
// kItemHeight high, the menu at least as wide as the button, below it (above
// when the window has no room below).

#include "port/appkit/Control.h"
#include "port/appkit/Menu.h"

namespace ns {

class PopUpMenuOverlay;

class PopUpButton : public Control {
 public:
  static constexpr float kHeight = 22;
  static constexpr float kTitleInset = 8;
  static constexpr float kArrowWidth = 18;
  static constexpr float kItemHeight = 20;

  explicit PopUpButton(const Rect& frame = Rect{});
  ~PopUpButton() override;

  Menu* menu() const { return m_menu.get(); }
  int numberOfItems() const { return m_menu->numberOfItems(); }
  void addItemWithTitle(const Ryx::String& title);
  void removeAllItems();
  MenuItem* itemAtIndex(int index) const { return m_menu->itemAtIndex(index); }
  Ryx::String itemTitleAtIndex(int index) const;
  // -1 (or any index outside the items) selects none.
  void selectItemAtIndex(int index);
  int indexOfSelectedItem() const { return m_selected; }
  Ryx::String titleOfSelectedItem() const { return itemTitleAtIndex(m_selected); }

  // ---- The menu
  bool isMenuOpen() const { return static_cast<bool>(m_overlay); }
  void openMenu();
  // Without a choice.
  void closeMenu();
  int highlightedIndex() const { return m_highlighted; }
  // The menu's rectangle in the window's content view.
  Rect menuRect() const;
  // The item chosen: selected, the menu closed, the action sent.
  void chooseItemAtIndex(int index);

  bool acceptsFirstResponder() override { return isEnabled(); }
  bool resignFirstResponder() override;
  void viewDidMoveToWindow() override;
  Size cellSizeForBounds(const Rect& bounds) const override;
  void setEnabled(bool enabled) override;
  void keyDown(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event&) override {}
  void mouseUp(const Event&) override {}
  void drawRect(const Rect& dirtyRect) override;

 private:
  friend class PopUpMenuOverlay;
  void setHighlighted(int index);
  Ref<Menu> m_menu;
  int m_selected = -1;
  int m_highlighted = -1;
  Ref<PopUpMenuOverlay> m_overlay;
};

// The open menu: it covers the window's content view so that a click outside
// the menu closes it.
class PopUpMenuOverlay : public View {
 public:
  PopUpMenuOverlay(const Rect& frame, PopUpButton* button) : View(frame), m_button(button) {}
  void detach() { m_button = nullptr; }
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;
  // The item row under a point of this view, or -1.
  int itemAtPoint(Point point) const;

 private:
  PopUpButton* m_button;  // not owned: the button closes the overlay before it goes
  bool m_pressedInside = false;
};

}  // namespace ns
