#pragma once
// The application's delegate: launch (the animator, bindings, step handlers
// and window, then the first page), the question whether to end (asked of
// the setup engine), and the moment after the event loop has ended (the
// wizard's buttons off). It also builds the menu bar in code: a model with
// the tags the string table localizes, shown by no backend; its key
// equivalents work (Ctrl+Q asks the same question as closing the window).

#include "port/appkit/Menu.h"

class MacSetup;

class TovelConnectApp {
 public:
  explicit TovelConnectApp(MacSetup& setup) : m_setup(setup) {}

  void ApplicationDidFinishLaunching();
  bool ApplicationShouldTerminate();
  bool ApplicationShouldTerminateAfterLastWindowClosed() const { return true; }
  // After the event loop: Back, Next and Cancel off. The object itself is
  // deleted by main, once.
  void ApplicationWillTerminate();

  // The application and Edit menus; the item that would open the character
  // palette is remembered for the localization.
  ns::Ref<ns::Menu> BuildMainMenu();
  const ns::MenuItem* CharacterPaletteItem() const { return m_palette; }

 private:
  MacSetup& m_setup;
  const ns::MenuItem* m_palette = nullptr;
};
