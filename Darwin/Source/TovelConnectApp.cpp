/*
 * Turns application events into calls on the setup object and builds the menu bar. Launch prepares
 * the setup object before its first page is shown, and Quit in the menu asks the engine the same
 * question as closing the window. The titles written here are starting values, which the
 * localization replaces by tag.
 */
#include "Darwin/Source/TovelConnectApp.h"

#include "Darwin/Source/MacSetup.h"
#include "port/appkit/Application.h"
#include "port/appkit/Window.h"

void TovelConnectApp::ApplicationDidFinishLaunching() {
  m_setup.OnLaunched();
  m_setup.ShowFirstPage();
}

bool TovelConnectApp::ApplicationShouldTerminate() { return m_setup.HandleSetupClose(); }

void TovelConnectApp::ApplicationWillTerminate() {
  m_setup.SetBackButtonEnabled(false);
  m_setup.SetNextButtonEnabled(false);
  m_setup.SetCancelButtonEnabled(false);
}

ns::Ref<ns::Menu> TovelConnectApp::BuildMainMenu() {
  auto item = [](ns::Menu& menu, const char* title, int tag, const char* key, ns::Action action, bool enabled) {
    ns::Ref<ns::MenuItem> entry = menu.addItemWithTitle(title, std::move(action), key);
    entry->setTag(tag);
    entry->setEnabled(enabled);
    return entry;
  };
  auto main = ns::make<ns::Menu>("MainMenu");
  auto application = ns::make<ns::Menu>("Setup");
  item(*application, "About @@Title@@", 1, "", nullptr, false);
  application->addItem(ns::MenuItem::separatorItem());
  item(*application, "Hide @@Title@@", 2, "h",
       [](ns::Object*) {
         // Iconified: this desktop has no hiding of a whole application.
         if (ns::Window* window = ns::Application::sharedApplication().keyWindow()) window->miniaturize();
       },
       true);
  // Nothing on this desktop to hide or show beside the own window.
  item(*application, "Hide Others", 3, "", nullptr, false);
  item(*application, "Show All", 4, "", nullptr, false);
  application->addItem(ns::MenuItem::separatorItem());
  item(*application, "Quit @@Title@@", 5, "q",
       [this](ns::Object*) {
         // Terminate runs only after the engine has agreed; a refused close leaves the application
         // running.
         if (ApplicationShouldTerminate()) m_setup.Terminate();
       },
       true);
  auto edit = ns::make<ns::Menu>("Edit");
  item(*edit, "Cut", 6, "x", nullptr, true);
  item(*edit, "Copy", 7, "c", nullptr, true);
  item(*edit, "Paste", 8, "v", nullptr, true);
  item(*edit, "Delete", 9, "", nullptr, true);
  item(*edit, "Select All", 10, "a", nullptr, true);
  edit->addItem(ns::MenuItem::separatorItem());
  // The item keeps tag 0, so the localization knows it by its address. The pointer does not own
  // the item and is good only while the menu lives.
  m_palette = item(*edit, "Special Characters", 0, "", nullptr, false).get();
  // LocalizeMenus changes only the items inside the submenus, so the holders keep the titles
  // "Setup" and "Edit" given here.
  for (const ns::Ref<ns::Menu>& menu : {application, edit}) {
    ns::Ref<ns::MenuItem> holder = main->addItemWithTitle(menu->title(), nullptr, "");
    holder->setSubmenu(menu);
  }
  return main;
}
