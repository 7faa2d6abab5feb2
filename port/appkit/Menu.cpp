/*
 * Builds, searches and edits a menu's item list, and turns a key event into an item's action.
 * Lookups walk the list in insertion order and hand back borrowed pointers, null when nothing
 * matches. Key handling goes depth first through submenus and stops at the first item that
 * performs.
 */
#include "port/appkit/Menu.h"

#include <algorithm>

namespace ns {

Ref<MenuItem> MenuItem::separatorItem() {
  Ref<MenuItem> item = make<MenuItem>(Ryx::String(), Action{}, Ryx::String());
  item->m_separator = true;
  item->m_enabled = false;
  return item;
}

// The range is tested before the cast, since -1 as size_t would be a huge index.
MenuItem* Menu::itemAtIndex(int index) const {
  return index >= 0 && index < numberOfItems() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

MenuItem* Menu::itemWithTitle(const Ryx::String& title) const {
  for (const Ref<MenuItem>& item : m_items)
    if (item->title() == title) return item.get();
  return nullptr;
}

MenuItem* Menu::itemWithTag(int tag) const {
  for (const Ref<MenuItem>& item : m_items)
    if (item->tag() == tag) return item.get();
  return nullptr;
}

void Menu::addItem(const Ref<MenuItem>& item) {
  if (item) m_items.push_back(item);
}

Ref<MenuItem> Menu::addItemWithTitle(const Ryx::String& title, Action action, const Ryx::String& keyEquivalent) {
  Ref<MenuItem> item = make<MenuItem>(title, std::move(action), keyEquivalent);
  addItem(item);
  return item;
}

// Compares by identity and drops each entry for that item; an unknown pointer changes nothing.
void Menu::removeItem(MenuItem* item) {
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [item](const Ref<MenuItem>& i) { return i.get() == item; }),
                m_items.end());
}

bool Menu::performKeyEquivalent(const Event& event) {
  constexpr unsigned kRelevant = ShiftKeyMask | ControlKeyMask | AlternateKeyMask | CommandKeyMask;
  // The copy keeps the items alive and the loop valid if an action edits this menu.
  const std::vector<Ref<MenuItem>> items = m_items;
  for (const Ref<MenuItem>& item : items) {
    if (item->submenu() && item->submenu()->performKeyEquivalent(event)) return true;
    if (!item->isEnabled() || item->isHidden() || item->keyEquivalent().IsEmpty() || !item->action()) continue;
    if (item->keyEquivalent() != event.charactersIgnoringModifiers()) continue;
    // Modifiers must match exactly within these four bits: Command plus Shift does not trigger a
    // Command item. Other flag bits are ignored.
    if ((event.modifierFlags() & kRelevant) != (item->keyEquivalentModifierMask() & kRelevant)) continue;
    const Action call = item->action();
    call(item.get());
    return true;
  }
  return false;
}

}  // namespace ns
