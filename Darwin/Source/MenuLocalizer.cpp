/*
 * Gives the items one level below the menu bar their localized titles. An item's tag picks a key
 * from a fixed table, the lookup turns the key into text, and the bundle's name is filled in
 * before the title is set. An item without a usable tag or text is logged and keeps its title, so
 * one gap does not stop the rest.
 */
#include "Darwin/Source/MenuLocalizer.h"

#include <string>

using Ryx::String;

namespace MenuLocalizer {

namespace {
constexpr int kCharacterPaletteTag = 11;
}

String KeyForTag(int tag) {
  // The order is the mapping: tag 1 reads index 0 and tag 11 index 10. A key added at the end also
  // needs a higher kCharacterPaletteTag.
  static const char* const kKeys[] = {
      "IDS_MACMENU_ABOUT",  "IDS_MACMENU_HIDEAPP", "IDS_MACMENU_HIDEOTHERS", "IDS_MACMENU_SHOWALL",
      "IDS_MACMENU_QUITAPP", "IDS_MACMENU_CUT",    "IDS_MACMENU_COPY",       "IDS_MACMENU_PASTE",
      "IDS_MACMENU_DELETE", "IDS_MACMENU_SELECTALL", "IDS_MACMENU_SPECIALCHARACTERS",
  };
  if (tag < 1 || tag > kCharacterPaletteTag) return String();
  return kKeys[tag - 1];
}

void LocalizeMenus(ns::Menu& mainMenu, const std::function<std::optional<String>(const String&)>& lookup,
                   const String& bundleName, const ns::MenuItem* characterPalette, Ryx::LogFile log) {
  using Ryx::LogLevel::Info;
  log.Write(Info, "Localizing menus.");
  for (const auto& top : mainMenu.itemArray()) {
    if (!top->submenu()) continue;
    for (const auto& item : top->submenu()->itemArray()) {
      int tag = item->tag();
      if (tag == 0) {
        if (item->isSeparatorItem()) continue;
        if (item.get() != characterPalette) {
          log.Write(Info, "No string ID %1 for menu item %2", 0, item->title());
          continue;
        }
        tag = kCharacterPaletteTag;
      } else if (KeyForTag(tag).IsEmpty()) {
        log.Write(Info, "Bad tag value %1 in menu definition, menu item %2", tag, item->title());
        continue;
      }
      const std::optional<String> text = lookup(KeyForTag(tag));
      if (!text || text->IsEmpty()) {
        log.Write(Info, "Missing or empty localized menu text for id %1, menu item %2", tag, item->title());
        continue;
      }
      std::string title = text->ToUtf8String();
      const std::string name = bundleName.ToUtf8String();
      const std::string marker = "@@Title@@";
      // The search goes on behind the inserted name, so a name that itself contains the marker
      // cannot loop forever.
      for (size_t at = title.find(marker); at != std::string::npos; at = title.find(marker, at + name.size()))
        title.replace(at, marker.size(), name);
      item->setTitle(String::FromUtf8(title.c_str(), static_cast<int>(title.size())));
    }
  }
}

}  // namespace MenuLocalizer
