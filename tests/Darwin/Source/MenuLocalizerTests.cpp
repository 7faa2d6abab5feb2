/*
 * Runs MenuLocalizer over a small menu tree and checks both the resulting titles and the log. The
 * fixture prepares an application without running it, for its log, and answers string lookups from
 * a map instead of real resources. Each item in the test stands for one outcome: text found, text
 * missing or empty, tag without a string, or the palette item picked out by pointer.
 */
#include "Darwin/Source/MenuLocalizer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

class MenuLocalizerTest : public ::testing::Test {
 protected:
  MenuLocalizerTest() : app(roots.Root() + "/dist") {
    app.MakeBundle();
    app.PrepareWithoutRun();
  }

  // Returns a raw pointer that stays usable because the menu holds the item, so it must not
  // outlive that menu.
  ns::MenuItem* Add(ns::Menu& menu, const char* title, int tag) {
    auto item = ns::make<ns::MenuItem>(title, nullptr, "");
    item->setTag(tag);
    menu.addItem(item);
    return item.get();
  }

  void Localize(ns::Menu& main, const ns::MenuItem* palette) {
    MenuLocalizer::LocalizeMenus(
        main,
        [this](const Ryx::String& key) -> std::optional<Ryx::String> {
          const auto found = strings.find(Utf8(key));
          // An absent key gives nullopt while a present but empty one gives an empty string; the
          // test expects both to leave the title alone.
          if (found == strings.end()) return std::nullopt;
          return Ryx::String::FromUtf8(found->second.c_str());
        },
        "Setup", palette, app.GetLog());
  }

  // PASTE is present but empty and CUT is left out, to cover both fallbacks. QUITAPP carries the
  // placeholder twice, so replacing just the first one would fail the test.
  std::map<std::string, std::string> strings{
      {"IDS_MACMENU_ABOUT", "About @@Title@@"},      {"IDS_MACMENU_QUITAPP", "Quit @@Title@@ (@@Title@@)"},
      {"IDS_MACMENU_COPY", "Copy"},                   {"IDS_MACMENU_SPECIALCHARACTERS", "Special Characters\xE2\x80\xA6"},
      {"IDS_MACMENU_PASTE", ""},
  };
  // Must stay declared before app, whose initializer reads roots.Root(); members are built in
  // declaration order.
  test::TempRoots roots;
  test::TestApplication app;
};

TEST_F(MenuLocalizerTest, ItemsAreTitledByTag) {
  ns::Menu main;
  auto appMenu = ns::make<ns::Menu>("Setup");
  auto editMenu = ns::make<ns::Menu>("Edit");
  ns::MenuItem* about = Add(*appMenu, "About", 1);
  ns::MenuItem* quit = Add(*appMenu, "Quit", 5);
  ns::MenuItem* odd = Add(*appMenu, "Odd", 12);
  ns::MenuItem* copy = Add(*editMenu, "copy", 7);
  ns::MenuItem* paste = Add(*editMenu, "paste", 8);
  ns::MenuItem* cut = Add(*editMenu, "cut", 6);
  // Shares tag 0 with the untagged item below, so only the pointer passed to Localize tells them
  // apart.
  ns::MenuItem* palette = Add(*editMenu, "palette", 0);
  ns::MenuItem* untagged = Add(*editMenu, "untagged", 0);
  editMenu->addItem(ns::MenuItem::separatorItem());
  // The tagged items sit one level down, so the localizer has to descend from main through each
  // holder's submenu to reach them.
  for (const auto& menu : {appMenu, editMenu}) {
    auto holder = ns::make<ns::MenuItem>(menu->title(), nullptr, "");
    holder->setSubmenu(menu);
    main.addItem(holder);
  }
  Localize(main, palette);

  EXPECT_EQ(Utf8(about->title()), "About Setup");
  EXPECT_EQ(Utf8(quit->title()), "Quit Setup (Setup)");
  EXPECT_EQ(Utf8(odd->title()), "Odd");
  EXPECT_EQ(Utf8(copy->title()), "Copy");
  EXPECT_EQ(Utf8(paste->title()), "paste");
  EXPECT_EQ(Utf8(cut->title()), "cut");
  EXPECT_EQ(Utf8(palette->title()), "Special Characters\xE2\x80\xA6");
  EXPECT_EQ(Utf8(untagged->title()), "untagged");
  const auto lines = test::LogLines(app.GetLog());
  EXPECT_TRUE(test::HasLogLine(lines, "Localizing menus."));
  EXPECT_TRUE(test::HasLogLine(lines, "Bad tag value 12 in menu definition, menu item Odd"));
  EXPECT_TRUE(test::HasLogLine(lines, "No string ID 0 for menu item untagged"));
  EXPECT_TRUE(test::HasLogLine(lines, "Missing or empty localized menu text for id 8, menu item paste"));
  EXPECT_TRUE(test::HasLogLine(lines, "Missing or empty localized menu text for id 6, menu item cut"));
}

}  // namespace
