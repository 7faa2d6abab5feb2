#pragma once
// The screen walk: shows any page of the wizard in any of its states without
// the setup engine. A description file lists the items (a content file),
// their states (the pane to show, the sub-items to add into containers or as
// a sheet) and the settings (element properties and binding values) of each;
// the walk loads a state into a test wizard built from the frame alone,
// optionally stretching every text as a longer translation would.
// The sheet of a state is laid out over the wizard, never run modally: a walk
// must never wait for an answer. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Darwin/Source/TovelConnectSheet.h"
#include "Darwin/Source/TovelConnectWizard.h"
#include "Darwin/Source/screenwalk/PseudoLocalizer.h"
#include "Darwin/Source/screenwalk/ScreenWalkApplication.h"
#include "Darwin/Source/screenwalk/ShowAllDocument.h"
#include "lib/public/WEXHost.h"

class TovelConnectShowAllScreensController : public wex::WEXHost, public wex::Localizer, private WizardOwner {
 public:
  // Item name -> its state names, in the file's order.
  using NavigationIndex = std::vector<std::pair<Ryx::String, std::vector<Ryx::String>>>;

  // `showAllPath` is the description file; `resourceArray` the style files
  // every parser reads.
  TovelConnectShowAllScreensController(ScreenWalkApplication& application, const Ryx::String& showAllPath,
                                       std::vector<Ryx::String> resourceArray);
  ~TovelConnectShowAllScreensController() override;
  TovelConnectShowAllScreensController(const TovelConnectShowAllScreensController&) = delete;
  TovelConnectShowAllScreensController& operator=(const TovelConnectShowAllScreensController&) = delete;

  // Whether the description file was read.
  bool hasDocument() const { return m_showAllXML->root() != nullptr; }

  void loadItemState(const Ryx::String& item, const Ryx::String& state);
  // A window whose frame is that markup file (no content), in place of the
  // last one.
  void loadWEX(const Ryx::String& name);
  void setPseudoLocalized(int mode);
  int pseudoLocalized() const { return m_localizer.mode(); }
  // Set on every tree the walk loads from now on, and on the shown ones.
  void forceValueForBinding(const Ryx::String& value, const Ryx::String& binding);

  Ryx::String currentItem() const { return m_currentItem; }
  Ryx::String currentState() const { return m_currentState; }
  // The pane the state shows; empty when none.
  Ryx::String currentPage() const { return m_currentPage; }
  const NavigationIndex& pagesDictionary() const { return m_pagesDictionary; }
  // The states of the item; empty when the index has no such item.
  std::vector<Ryx::String> statesOfItem(const Ryx::String& item) const;
  const std::map<Ryx::String, Ryx::String>& stringTableEntries() const { return m_stringTableDictionary; }
  ns::Window* window();
  wex::WEXElement* WEX();
  TovelConnectWizard& wizard() { return *m_wizard; }
  TovelConnectWizard* wexWizard() { return m_wexWizard.get(); }
  // The sheet of the state shown; null when it has none.
  TovelConnectSheet* cachedSheet() { return m_cachedSheet.get(); }
  // Whether the cached sheet is laid out over the wizard.
  bool isSheetShown() const { return m_sheetShown; }
  bool handleControlInController(wex::WEXElement*) { return true; }
  // What closing the test wizard's window does besides (nothing by default).
  void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }

  // WEXHost
  void scheduleUpdate() override {}
  bool windowElementShouldClose(wex::WEXElement* element) override;
  bool handleFocusChangedWithFocus(wex::WEXElement*, bool) override { return true; }
  bool canElementChangeTextTo(wex::WEXElement*, const Ryx::String&) override { return true; }
  bool handleKeystrokeInElement(const Ryx::String&, wex::WEXElement*) override { return false; }
  void controlDoubleClicked(wex::WEXElement*) override {}
  void controlHit(wex::WEXElement* element) override;
  wex::Value resolveBinding(const Ryx::String& identifier) override;
  Ryx::String resourceFileWithName(const Ryx::String& name) override;
  Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) override;
  std::vector<Ryx::String> resourcesURLs() override { return m_resourceArray; }

  // Localizer
  Ryx::String localizeString(const Ryx::String& text) override { return m_localizer.localizeString(text); }

  // The resource names a lookup found nothing for, since the last state was loaded.
  const std::vector<Ryx::String>& missingResources() const { return m_missingResources; }

 private:
  void createNavigationIndex();
  void createStringTableEntries();
  void loadSubItemsFrom(ShowAllNode* state, wex::WEXElement* parent, wex::WEXElement* rootElement,
                        wex::WEXParser* parser);
  // "//SubItem[@ResourceId=...]" and "./State[@Name=...]" below it.
  ShowAllNode* findSubItem(const Ryx::String& resourceId);
  ShowAllNode* findSubState(ShowAllNode* subItem, const Ryx::String& state);
  void loadSettings(ShowAllNode* node, wex::WEXElement* element);
  void resetSettings(wex::WEXElement* element);
  void loadAllSettingsFrom(ShowAllNode* state);
  void applyForcedBindings(wex::WEXElement* element);
  void showCachedSheet();
  void hideCachedSheet();
  Ryx::String lookup(const Ryx::String& name);
  WizardOwner& owner() { return *this; }

  // WizardOwner: the test wizards answer through the application, and take
  // every event as handled (a walk drives nothing).
  Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) override;
  wex::Value ResolveBinding(const Ryx::String& name) override { return resolveBinding(name); }
  bool ShouldTerminate() override {
    if (m_closeAction) m_closeAction();
    return true;
  }
  bool HandleFocusChanged(const Ryx::String&, bool) override { return true; }
  bool HandleTextChanged(const Ryx::String&, const Ryx::String&) override { return true; }
  bool HandleCheckBoxHit(wex::WEXElement*) override { return true; }
  bool HandleButtonHit(wex::WEXElement*) override { return true; }
  bool HandleLocaleListHit(wex::WEXElement*) override { return true; }
  void HandleListDoubleClick(wex::WEXElement*) override {}
  void LogInfo(const Ryx::String& line) override { m_application.LogInfo(line); }

  ScreenWalkApplication& m_application;
  std::unique_ptr<TovelConnectWizard> m_wizard;
  std::unique_ptr<TovelConnectWizard> m_wexWizard;
  std::unique_ptr<TovelConnectSheet> m_cachedSheet;
  std::unique_ptr<ShowAllDocument> m_showAllXML;
  NavigationIndex m_pagesDictionary;
  std::map<Ryx::String, Ryx::String> m_stringTableDictionary;
  PseudoLocalizer m_localizer;
  std::vector<Ryx::String> m_resourceArray;
  Ryx::String m_currentItem;
  Ryx::String m_currentState;
  Ryx::String m_currentPage;
  std::vector<std::pair<Ryx::String, Ryx::String>> m_forcedBindings;  // in the order given
  std::vector<Ryx::String> m_missingResources;
  std::vector<Ryx::String> m_stateBindings;  // set on the frame's root by the shown state
  bool m_sheetShown = false;
  std::function<void()> m_closeAction;
};
