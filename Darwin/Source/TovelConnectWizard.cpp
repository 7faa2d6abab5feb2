/*
 * Builds the wizard window from a frame file, spreads a content file's top-level children over the
 * frame's content and button panels, and shows one pane at a time by collapsing its siblings. As
 * host of that element tree it passes hits, focus, text changes and bindings on to the owner.
 * Layout runs in passes queued on the run loop, at most one pending for each loop, with the
 * pending ones kept in m_updateRunLoops. The frame has to be loaded before the content, and
 * invalidate() ends it all: after it no pass can be scheduled.
 */
#include "Darwin/Source/TovelConnectWizard.h"

#include <algorithm>
#include <cstdio>

#include "lib/public/WEXElement.h"
#include "port/appkit/Window.h"

namespace {

using wex::WEXElement;

// Tests only that a path was given and never looks at the disk; a path to a missing file still
// reaches the parser.
bool exists(const Ryx::String& path) { return !path.IsEmpty(); }

Ryx::String idOf(WEXElement* element) { return element ? element->elementId() : Ryx::String(); }

}  // namespace

TovelConnectWizard::TovelConnectWizard(WizardOwner& owner, const Ryx::String& framePath,
                                       const Ryx::String& contentPath,
                                       const std::vector<Ryx::String>& additionalContent)
    : m_owner(owner) {
  // A first layout pass is pending from the start.
  scheduleUpdate();
  m_parser = wex::WEXParser::parserWithHost(this);
  // The frame comes first because loading the content looks up the panels in it. Without a frame
  // the content is parsed but not placed.
  if (exists(framePath)) m_windowElement = m_parser->loadFile(framePath);
  // Without a content path the additional files are not loaded either.
  if (contentPath.IsEmpty()) return;
  m_contentLoaded = static_cast<bool>(loadContentWithParser(contentPath, m_parser.get()));
  for (const Ryx::String& path : additionalContent) {
    ns::Ref<WEXElement> extra = m_parser->loadFile(path);
    // Only the children of an OverlapPanel can join the panes. A file that fails to load or has
    // another root is logged and skipped, and the remaining ones are still tried.
    if (!extra || extra->elementName() != Ryx::String("OverlapPanel")) {
      m_owner.LogInfo(Ryx::String::Format("Url '%1' was not an OverlapPanel.  Not adding to our Wizard content.", path));
      continue;
    }
    for (const auto& child : extra->children()) {
      extra->removeChild(child.get());
      if (m_contentPanel) m_contentPanel->addChild(child.get());
    }
  }
}

TovelConnectWizard::~TovelConnectWizard() { invalidate(); }

// May run more than once: a later call, such as the destructor's, finds the tree and the list of
// passes already empty.
void TovelConnectWizard::invalidate() {
  // No pass may run on a wizard that is going, not even one asked for while
  // its tree is taken apart.
  m_invalidated = true;
  // The window is reached through the element tree, so it must be taken off the screen before the
  // tree is dropped.
  if (m_windowElement) {
    if (ns::Window* window = m_windowElement->window()) window->orderOut();
  }
  // The tree goes with its host: nothing in it may reach the wizard later.
  m_contentPanel = nullptr;
  m_buttonsPanel = nullptr;
  m_windowElement = nullptr;
  m_contentRoot = nullptr;
  m_parser = nullptr;
  // Cancels the passes on every loop, not just the current one, because each holds a bare pointer
  // to this wizard.
  for (const auto& [loop, number] : m_updateRunLoops) ns::RunLoop::cancelPerform(number);
  m_updateRunLoops.clear();
}

ns::Ref<WEXElement> TovelConnectWizard::loadContent(const Ryx::String& path) {
  return loadContentWithParser(path, nullptr);
}

// Replaces the content in three steps: empty the panels, parse the file, then deal its children
// out. The panels are emptied before the file is read, so a failed load leaves them empty and
// returns null.
ns::Ref<WEXElement> TovelConnectWizard::loadContentWithParser(const Ryx::String& path, wex::WEXParser* parser) {
  if (m_windowElement) {
    for (const char* id : {"DialogContent", "DialogButtons", "PopupContainer"})
      if (WEXElement* panel = m_windowElement->findElementWithId(id)) panel->removeAllChildren();
    // Groups and cached Ids still refer to the content just removed; they are cleared so that the
    // lookups below start from the present tree.
    if (wex::WEXRadioGroups* groups = m_windowElement->radioGroups()) groups->clear();
    m_windowElement->clearCachedElementIds();
  }
  ns::Ref<wex::WEXParser> own;
  // `own` keeps a parser made here alive until the method returns.
  if (!parser) {
    own = wex::WEXParser::parserWithHost(this);
    parser = own.get();
  }
  ns::Ref<WEXElement> loaded = exists(path) ? parser->loadFile(path) : ns::Ref<WEXElement>();
  if (!m_windowElement) return loaded;
  m_contentPanel = m_windowElement->findElementWithId("DialogContent");
  if (m_contentPanel) {
    m_contentPanel->setValueForProperty(wex::Value::boolean(true), "FillHorizontal");
    m_contentPanel->setValueForProperty(wex::Value::boolean(true), "FillVertical");
  }
  m_buttonsPanel = m_windowElement->findElementWithId("DialogButtons");
  if (!loaded) return loaded;
  // The content decides the title, the Escape key, closing and the direction.
  for (const char* property : {"Title", "EscapeKeyAction", "CanClose", "LayoutDirection"})
    m_windowElement->takePropertyFromElement(property, loaded.get());
  // Kept although its children move out, because takeCanClose() goes on reading CanClose from it.
  m_contentRoot = loaded;
  // Only top-level Buttons go to the button row; a Button inside a pane stays there. Children
  // Welcome, License and a Button "Next" give two panes and one button in the row.
  for (const auto& child : loaded->children()) {
    WEXElement* target = child->elementName() == Ryx::String("Button") ? m_buttonsPanel : m_contentPanel;
    loaded->removeChild(child.get());
    if (target) target->addChild(child.get());
  }
  return loaded;
}

// Searches the button row alone, so a button within a pane is not found here, while
// findElementWithId() covers the whole window.
WEXElement* TovelConnectWizard::buttonWithId(const Ryx::String& id) {
  return m_buttonsPanel ? m_buttonsPanel->findElementWithId(id) : nullptr;
}

WEXElement* TovelConnectWizard::findElementWithId(const Ryx::String& id) {
  return m_windowElement ? m_windowElement->findElementWithId(id) : nullptr;
}

// ---- Panes

Ryx::String TovelConnectWizard::currentPaneId() {
  // The current pane is not stored but read from the tree: the first child that is not collapsed.
  // The Id is empty when all are collapsed.
  if (!m_contentPanel) return {};
  for (const auto& pane : m_contentPanel->children())
    if (!pane->boolValueForProperty("Collapsed")) return pane->elementId();
  return {};
}

void TovelConnectWizard::showPaneWithId(const Ryx::String& id) {
  if (m_contentPanel) {
    for (const auto& pane : m_contentPanel->children()) {
      // An empty Id matches no pane, not even one without an Id, which is how hideAllPanes()
      // works. An unknown Id likewise hides them all.
      if (!id.IsEmpty() && pane->elementId() == id) showPaneElement(pane.get());
      else hidePaneElement(pane.get());
    }
  }
  scheduleUpdate();
}

void TovelConnectWizard::hideAllPanes() { showPaneWithId(Ryx::String()); }

void TovelConnectWizard::showPaneElement(WEXElement* pane) {
  // A pane already shown keeps its focus and its animations.
  if (!pane->boolValueForProperty("Collapsed")) return;
  pane->setValueForProperty(wex::Value::boolean(false), "Collapsed");
  pane->setValueForProperty(wex::Value::boolean(true), "FillVertical");
  pane->setValueForProperty(wex::Value::boolean(true), "FillHorizontal");
  // Comes last, so that the pane is already expanded and set to fill when it is told of its
  // installation.
  pane->viewWillBeInstalled();
}

void TovelConnectWizard::hidePaneElement(WEXElement* pane) {
  // A pane already hidden is skipped, so the removal call and the release of cached objects happen
  // once for each time it is hidden.
  if (pane->boolValueForProperty("Collapsed")) return;
  pane->setValueForProperty(wex::Value::boolean(true), "Collapsed");
  pane->viewHasBeenRemoved();
  pane->releaseCachedObjectsInTree();
}

// ---- Window and updates

void TovelConnectWizard::showWindowCentered() {
  // Lays out first, so that the window is centered at the size its content gives it.
  updateWEXNow();
  if (!m_windowElement) return;
  if (ns::Window* window = m_windowElement->window()) {
    window->center();
    window->makeKeyAndOrderFront();
  }
}

void TovelConnectWizard::present() {
  if (!m_windowElement) return;
  if (ns::Window* window = m_windowElement->window()) window->makeKeyAndOrderFront();
}

// Calls made before the loop comes round are merged: three property changes in a row on one loop
// lead to a single pass.
void TovelConnectWizard::scheduleUpdate() {
  if (m_invalidated) return;
  ns::RunLoop loop = ns::RunLoop::currentRunLoop();
  for (const auto& pending : m_updateRunLoops)
    if (pending.first == loop) return;
  // Every mode: a sheet's nested run must see its own changes laid out.
  const uint64_t number = loop.perform([this] { updateWEXNow(); }, 0.0, {ns::RunLoopCommonModes});
  // The entry blocks further requests on this loop until updateWEXNow() removes it.
  m_updateRunLoops.emplace_back(loop, number);
}

void TovelConnectWizard::updateWEXNow() {
  // A pass run directly takes the place of the pending one, which must not
  // run later (perhaps after this host has gone).
  for (const auto& pending : m_updateRunLoops)
    if (pending.first == ns::RunLoop::currentRunLoop()) ns::RunLoop::cancelPerform(pending.second);
  // First: a change made during the pass asks for one more.
  // A pass run directly (showWindowCentered) takes the pending one's place:
  // that one is cancelled, or it would fire later, perhaps on a wizard gone.
  const ns::RunLoop loop = ns::RunLoop::currentRunLoop();
  std::erase_if(m_updateRunLoops, [&](const auto& pending) {
    if (pending.first != loop) return false;
    ns::RunLoop::cancelPerform(pending.second);
    return true;
  });
  ++m_layoutPasses;
  if (!m_windowElement) return;
  // Run in every pass, since the content's CanClose may have changed since it was loaded.
  takeCanClose();
  m_windowElement->updateLayoutAll();
}

void TovelConnectWizard::takeCanClose() {
  if (m_windowElement && m_contentRoot) m_windowElement->takePropertyFromElement("CanClose", m_contentRoot.get());
}

// ---- Host answers

bool TovelConnectWizard::windowElementShouldClose(WEXElement* element) {
  // Windows of other elements may close without the owner being asked.
  if (element != m_windowElement.get()) return true;
  // While the content forbids closing (AllowUserToClose "false"), the engine is not even asked.
  takeCanClose();
  // CanClose was refreshed just before, so this uses the content's present answer and not the one
  // from the last pass.
  if (!m_windowElement->boolValueForProperty("CanClose")) return false;
  return m_owner.ShouldTerminate();
}

bool TovelConnectWizard::handleFocusChangedWithFocus(WEXElement* element, bool focus) {
  // A null element is reported with an empty Id.
  return m_owner.HandleFocusChanged(idOf(element), focus);
}

bool TovelConnectWizard::canElementChangeTextTo(WEXElement* element, const Ryx::String& text) {
  return m_owner.HandleTextChanged(idOf(element), text);
}

bool TovelConnectWizard::handleKeystrokeInElement(const Ryx::String&, WEXElement*) { return false; }

void TovelConnectWizard::controlDoubleClicked(WEXElement* element) {
  if (!element) return;
  const Ryx::String kind = element->elementName();
  // An item stands for its parent list, so the owner is given the list whichever of the two was
  // hit. Double clicks on other kinds are ignored.
  WEXElement* list = kind == Ryx::String("ListBoxItem") ? element->parent()
                     : kind == Ryx::String("ListBox")   ? element
                                                        : nullptr;
  if (list) m_owner.HandleListDoubleClick(list);
}

void TovelConnectWizard::controlHit(WEXElement* element) {
  if (!element) return;
  const Ryx::String kind = element->elementName();
  // Stays false both for a kind not named below and for a hit the owner declines; either way the
  // hit is logged.
  bool handled = false;
  if (kind == Ryx::String("CheckBox")) handled = m_owner.HandleCheckBoxHit(element);
  else if (kind == Ryx::String("Button") || kind == Ryx::String("HyperLink")) handled = m_owner.HandleButtonHit(element);
  else if (kind == Ryx::String("DropDown")) handled = m_owner.HandleLocaleListHit(element);
  if (!handled)
    m_owner.LogInfo(Ryx::String::Format("<%1 id='%2'/> control was hit but not handled", kind, element->elementId()));
}

wex::Value TovelConnectWizard::resolveBinding(const Ryx::String& identifier) { return m_owner.ResolveBinding(identifier); }

Ryx::String TovelConnectWizard::resourceFileWithName(const Ryx::String& name) {
  Ryx::String path = m_owner.FindLocalizedResource(name, Ryx::String());
  // The second try uses lower case, so "Logo.PNG" also finds a resource stored as "logo.png". When
  // both fail the path is empty.
  if (path.IsEmpty()) path = m_owner.FindLocalizedResource(name.ToLowerAscii(), Ryx::String());
  return path;
}

Ryx::String TovelConnectWizard::imageByNameIsFile(const Ryx::String& name, bool isFile) {
  if (!isFile) return resourceFileWithName(name);
  const std::string path = name.ToUtf8String();
  // Opened only to learn whether the file can be read; an unreadable one gives an empty path, the
  // same answer as a resource that is not found.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::fclose(file);
  return name;
}

std::vector<Ryx::String> TovelConnectWizard::resourcesURLs() {
  std::vector<Ryx::String> files;
  for (const char* name : {"Setup", "QuenBase"}) {
    const Ryx::String path = m_owner.FindLocalizedResource(name, "prc");
    // Stops at the first name not found, so the list holds both files, "Setup" alone or nothing,
    // with "Setup" in front.
    if (path.IsEmpty()) break;
    files.push_back(path);
  }
  return files;
}
