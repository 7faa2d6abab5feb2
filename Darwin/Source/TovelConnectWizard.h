#pragma once
// The one wizard window: its tree is built from the frame markup and the
// content markup, whose buttons go to the button row and whose other children
// (one pane per page) to the content panel; exactly one pane is shown at a
// time. It is the host of the whole window tree: every element event goes to
// the owner, and every change asks for one coalesced layout pass.

#include <memory>
#include <utility>
#include <vector>

#include "Darwin/Source/WizardWindow.h"
#include "lib/public/WEXParser.h"
#include "port/appkit/RunLoop.h"

// What the wizard asks of the application object.
class WizardOwner {
 public:
  // The path of a localized resource; empty when there is none.
  virtual Ryx::String FindLocalizedResource(const Ryx::String& name, const Ryx::String& extension) = 0;
  virtual wex::Value ResolveBinding(const Ryx::String& name) = 0;
  // Whether the application may end now (asked when the wizard is closed).
  virtual bool ShouldTerminate() = 0;
  virtual bool HandleFocusChanged(const Ryx::String& id, bool focus) = 0;
  virtual bool HandleTextChanged(const Ryx::String& id, const Ryx::String& text) = 0;
  // Each answers whether it handled the hit.
  virtual bool HandleCheckBoxHit(wex::WEXElement* element) = 0;
  virtual bool HandleButtonHit(wex::WEXElement* element) = 0;
  virtual bool HandleLocaleListHit(wex::WEXElement* element) = 0;
  virtual void HandleListDoubleClick(wex::WEXElement* list) = 0;
  virtual void LogInfo(const Ryx::String& line) = 0;

 protected:
  ~WizardOwner() = default;
};

class TovelConnectWizard : public WizardWindow, public wex::WEXHost {
 public:
  // `contentPath` may be empty; each additional file's children join the
  // content panel when its root is an OverlapPanel.
  TovelConnectWizard(WizardOwner& owner, const Ryx::String& framePath, const Ryx::String& contentPath,
                     const std::vector<Ryx::String>& additionalContent = {});
  ~TovelConnectWizard() override;

  // Both the frame and the content were read: without them there is no
  // window, and the application cannot go on.
  bool isLoaded() const { return m_windowElement && m_contentLoaded; }

  // Loads a content file into the frame's panels (emptied first); its root,
  // or null when it cannot be read.
  ns::Ref<wex::WEXElement> loadContent(const Ryx::String& path);

  // WizardWindow
  wex::WEXElement* rootElement() override { return m_windowElement.get(); }
  wex::WEXHost* host() override { return this; }
  wex::WEXElement* nextButton() override { return buttonWithId("NextButton"); }
  wex::WEXElement* cancelButton() override { return buttonWithId("CancelButton"); }
  wex::WEXElement* backButton() { return buttonWithId("BackButton"); }
  wex::WEXElement* contentPanel() const { return m_contentPanel; }
  wex::WEXElement* buttonsPanel() const { return m_buttonsPanel; }
  Ryx::String currentPaneId() override;
  void showPaneWithId(const Ryx::String& id) override;
  void hideAllPanes() override;
  void showWindowCentered() override;
  void present() override;
  void scheduleUpdate() override;
  void invalidate() override;
  // The pending layout pass, now.
  void updateWEXNow();
  // How many passes ran (for the owner's diagnostics and tests).
  int layoutPasses() const { return m_layoutPasses; }

  wex::WEXElement* buttonWithId(const Ryx::String& id);
  wex::WEXElement* findElementWithId(const Ryx::String& id);

  // WEXHost
  bool windowElementShouldClose(wex::WEXElement* element) override;
  bool handleFocusChangedWithFocus(wex::WEXElement* element, bool focus) override;
  bool canElementChangeTextTo(wex::WEXElement* element, const Ryx::String& text) override;
  bool handleKeystrokeInElement(const Ryx::String& keystroke, wex::WEXElement* element) override;
  void controlDoubleClicked(wex::WEXElement* element) override;
  void controlHit(wex::WEXElement* element) override;
  wex::Value resolveBinding(const Ryx::String& identifier) override;
  Ryx::String resourceFileWithName(const Ryx::String& name) override;
  Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) override;
  std::vector<Ryx::String> resourcesURLs() override;

 private:
  void showPaneElement(wex::WEXElement* pane);
  void hidePaneElement(wex::WEXElement* pane);
  ns::Ref<wex::WEXElement> loadContentWithParser(const Ryx::String& path, wex::WEXParser* parser);
  // The content's CanClose (a binding) evaluated onto the window's root.
  void takeCanClose();

  WizardOwner& m_owner;
  ns::Ref<wex::WEXParser> m_parser;
  ns::Ref<wex::WEXElement> m_windowElement;
  // The content file's root, emptied: its CanClose is evaluated at every pass.
  ns::Ref<wex::WEXElement> m_contentRoot;
  wex::WEXElement* m_contentPanel = nullptr;  // inside the tree, not owned
  wex::WEXElement* m_buttonsPanel = nullptr;  // inside the tree, not owned
  // The run loops on which a layout pass is already pending, with the
  // number that cancels it.
  std::vector<std::pair<ns::RunLoop, uint64_t>> m_updateRunLoops;
  bool m_contentLoaded = false;
  bool m_invalidated = false;
  int m_layoutPasses = 0;
};
