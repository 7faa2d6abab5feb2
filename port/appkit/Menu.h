/*
 * Holds a tree of counted objects: a menu owns its items, and an item may own a submenu. Setters
 * only store values; the state is read later, when a key event is matched or a control draws the
 * items. Because ownership runs downward through counts, a menu must not contain itself through a
 * submenu: it would never be freed, and the key search would recurse without end.
 */
#pragma once
// Menus as a model: items with titles, key equivalents (Command is Ctrl here),
// actions, states and submenus. A backend may show them; key equivalents work
// without one.

#include <vector>

#include "port/appkit/Control.h"

namespace ns {

class Menu;

class MenuItem : public Object {
 public:
  MenuItem(const Ryx::String& title, Action action, const Ryx::String& keyEquivalent)
      : m_title(title), m_action(std::move(action)), m_keyEquivalent(keyEquivalent) {}
  // Answers a disabled item with no action, which key matching therefore passes over.
  static Ref<MenuItem> separatorItem();

  const Ryx::String& title() const { return m_title; }
  void setTitle(const Ryx::String& title) { m_title = title; }
  const Ryx::String& keyEquivalent() const { return m_keyEquivalent; }
  void setKeyEquivalent(const Ryx::String& key) { m_keyEquivalent = key; }
  unsigned keyEquivalentModifierMask() const { return m_modifiers; }
  void setKeyEquivalentModifierMask(unsigned mask) { m_modifiers = mask; }
  const Action& action() const { return m_action; }
  void setAction(Action action) { m_action = std::move(action); }
  Object* target() const { return m_target; }
  void setTarget(Object* target) { m_target = target; }  // not owned
  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  int state() const { return m_state; }
  void setState(int state) { m_state = state; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isHidden() const { return m_hidden; }
  void setHidden(bool hidden) { m_hidden = hidden; }
  bool isSeparatorItem() const { return m_separator; }
  Menu* submenu() const { return m_submenu.get(); }
  void setSubmenu(const Ref<Menu>& menu) { m_submenu = menu; }

 private:
  Ryx::String m_title;
  Action m_action;
  Ryx::String m_keyEquivalent;
  // An item given just a key answers to Command plus that key until another mask is set.
  unsigned m_modifiers = CommandKeyMask;
  // Takes no reference, so the target must outlive its use here or be cleared first.
  Object* m_target = nullptr;
  int m_tag = 0;
  int m_state = 0;
  bool m_enabled = true;
  bool m_hidden = false;
  bool m_separator = false;
  Ref<Menu> m_submenu;
};

class Menu : public Object {
 public:
  explicit Menu(const Ryx::String& title = Ryx::String()) : m_title(title) {}
  const Ryx::String& title() const { return m_title; }
  void setTitle(const Ryx::String& title) { m_title = title; }
  // The reference shows the live list; adding or removing items invalidates iterators into it, so
  // copy it before running code that may edit the menu.
  const std::vector<Ref<MenuItem>>& itemArray() const { return m_items; }
  int numberOfItems() const { return static_cast<int>(m_items.size()); }
  MenuItem* itemAtIndex(int index) const;
  MenuItem* itemWithTitle(const Ryx::String& title) const;
  MenuItem* itemWithTag(int tag) const;
  void addItem(const Ref<MenuItem>& item);
  Ref<MenuItem> addItemWithTitle(const Ryx::String& title, Action action, const Ryx::String& keyEquivalent);
  void removeItem(MenuItem* item);
  // Drops this menu's references only; an item held by another Ref lives on.
  void removeAllItems() { m_items.clear(); }
  // The enabled item (here or in a submenu) whose key and modifiers the key
  // event has performs its action.
  bool performKeyEquivalent(const Event& event);

 private:
  Ryx::String m_title;
  std::vector<Ref<MenuItem>> m_items;
};

}  // namespace ns
