#pragma once
// The menu bar's titles from the string table: each item of each submenu of
// the main menu is chosen by its tag (1-11); "@@Title@@" in a text becomes
// the bundle's name.

#include <functional>
#include <optional>

#include "platform/core/String.h"
#include "platform/system/LogFile.h"
#include "port/appkit/Menu.h"

namespace MenuLocalizer {

// The key of a tag, empty outside 1-11.
Ryx::String KeyForTag(int tag);

// `characterPalette` is the item that opens the character palette (tag 0,
// localized as tag 11); null when there is none.
void LocalizeMenus(ns::Menu& mainMenu, const std::function<std::optional<Ryx::String>(const Ryx::String&)>& lookup,
                   const Ryx::String& bundleName, const ns::MenuItem* characterPalette, Ryx::LogFile log);

}  // namespace MenuLocalizer
