/*
 * Loads one state of the screen walk at a time into a wizard, as the description file lays it
 * down. The constructor indexes the items and the string table; loadItemState then clears the last
 * state, loads the item's file, adds its sub-items, applies settings and shows page and sheet.
 * Sub-items come before settings, because settings look for their targets by id in the finished
 * trees. Most problems are logged or reported and the load carries on, while m_missingResources
 * collects the names that were not found. The host methods at the end answer the framework's
 * questions about resources, bindings and clicks.
 */
#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"

#include <algorithm>

#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXElement.h"
#include "port/appkit/Window.h"

namespace {

using Ryx::String;
using wex::WEXElement;

constexpr const char* kSource = "Darwin/Source/screenwalk/TovelConnectShowAllScreensController";

// The path a walk stands for, as the developer reads it in a log line; the
// walk itself compares the names.
String quoted(const String& text) { return String("'") + text + "'"; }

// The sub-state an AddSubItem names: its State, else the enclosing state's name.
String subStateOf(const ShowAllNode* add, const ShowAllNode* state) {
  // Inside a state "Start", an AddSubItem without a State stands for "Start" of the sub-item. A
  // State that is present but empty is taken as given.
  return add->hasAttribute("State") ? add->attribute("State") : state->attribute("Name");
}

}  // namespace

TovelConnectShowAllScreensController::TovelConnectShowAllScreensController(ScreenWalkApplication& application,
                                                                           const String& showAllPath,
                                                                           std::vector<String> resourceArray)
    : m_application(application), m_resourceArray(std::move(resourceArray)) {
  // The document comes first, since both calls below read it. Its log callback holds `this`, so
  // the document must not outlive the controller.
  m_showAllXML = std::make_unique<ShowAllDocument>(showAllPath, [this](const String& line) { LogInfo(line); });
  createNavigationIndex();
  createStringTableEntries();
  m_wizard = std::make_unique<TovelConnectWizard>(owner(), m_application.FindLocalizedResource("QuenDialogFrame", "wex"),
                                                  String());
}

TovelConnectShowAllScreensController::~TovelConnectShowAllScreensController() {
  // The trees go before their host.
  m_cachedSheet.reset();
  m_wexWizard.reset();
  // The main wizard goes last, as the sheet was built on its root element.
  m_wizard.reset();
}

// ---- The description file

void TovelConnectShowAllScreensController::createNavigationIndex() {
  // Only Items directly below the root are indexed. A file that could not be read has no root,
  // which gives no items and no error here.
  for (ShowAllNode* item : ShowAllDocument::children(m_showAllXML->root(), "Item")) {
    const String name = item->attribute("Name");
    std::vector<String> states;
    for (ShowAllNode* state : ShowAllDocument::children(item, "State")) {
      const String stateName = state->attribute("Name");
      // Only a SetPage with a PageId counts as a page, matching what loadItemState looks for.
      const size_t pages = ShowAllDocument::childrenWith(state, "SetPage", "PageId").size();
      const size_t subItems = ShowAllDocument::children(state, "AddSubItem").size();
      if (pages > 1)
        LogInfo(String::Format("Node found in xml for ShowAllScreens with multiple SetPage nodes. Set name - %1", stateName));
      if (pages == 0 && subItems == 0) {
        state->setAttribute("PageId", stateName);
        LogInfo(String::Format("Node found in xml for ShowAllScreens with no apparent content.  "
                               "ShowAllScreensController may need to be updated. State name - %1",
                               stateName));
      }
      states.push_back(stateName);
    }
    // An item without states is listed with one state that bears its own name. loadItemState finds
    // no such State node and falls back on the Item alone.
    if (states.empty()) states.push_back(name);
    // A second Item of the same name replaces the states listed for the first but keeps its place,
    // so the index stays in the file's order.
    const auto same = std::find_if(m_pagesDictionary.begin(), m_pagesDictionary.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (same != m_pagesDictionary.end()) same->second = std::move(states);
    else m_pagesDictionary.emplace_back(name, std::move(states));
  }
}

void TovelConnectShowAllScreensController::createStringTableEntries() {
  for (ShowAllNode* entry : ShowAllDocument::children(m_showAllXML->root(), "StringTableEntry")) {
    // An entry lacking a Name is passed over, while one whose Name is empty is reported.
    if (!entry->hasAttribute("Name")) continue;
    const String name = entry->attribute("Name");
    if (name.IsEmpty()) wex::reportAssertion(kSource, __LINE__, "StringTableEntry has no name!");
    // A text that cannot be looked up leaves no entry; the miss shows when loadSettings needs it
    // for an expression.
    if (std::optional<String> text = m_application.LookupLocalizedString(entry->attribute("StringTableId")))
      m_stringTableDictionary[name] = *text;
  }
}

std::vector<String> TovelConnectShowAllScreensController::statesOfItem(const String& item) const {
  // The answer is a copy. A known item has at least one state, so an empty list means the name is
  // unknown.
  for (const auto& [name, states] : m_pagesDictionary)
    if (name == item) return states;
  return {};
}

// ---- Showing a state

void TovelConnectShowAllScreensController::loadItemState(const String& item, const String& state) {
  // Hiding first enables the wizard's tree again and clears m_sheetShown, so the flag does not
  // outlast the sheet that is dropped next.
  hideCachedSheet();
  m_cachedSheet.reset();
  // The list covers one state only, so it is emptied before the first lookup of the new one.
  m_missingResources.clear();
  // Every state draws the same, whatever was shown before it: the frame's
  // root outlives the states, so the bindings the last one set go first.
  m_localizer.reseed();
  if (WEXElement* root = m_wizard->rootElement())
    for (const String& name : m_stateBindings) root->setValueForBinding(wex::Value(), name);
  m_stateBindings.clear();
  const ShowAllDocument::Nodes items = m_showAllXML->descendants("Item", "Name", item);
  ShowAllDocument::Nodes states;
  // States are gathered from all Items of that name, so a state of a repeated Item can be found
  // too.
  for (ShowAllNode* candidate : items)
    for (ShowAllNode* found : ShowAllDocument::childrenWhere(candidate, "State", "Name", state)) states.push_back(found);
  const String itemPath = String("//Item[@Name=") + quoted(item) + "]";
  ShowAllNode* stateNode = m_showAllXML->first(states, itemPath + "/State[@Name=" + quoted(state) + "]");
  // The state was found directly below an Item, so its parent is the right one even when several
  // Items share the name.
  ShowAllNode* itemNode = stateNode ? stateNode->parent : m_showAllXML->first(items, itemPath);
  if (!itemNode) {
    // Nothing names a file to load: the window stays as it was.
    LogInfo(String::Format("The screen walk has no item '%1'.", item));
    // m_currentItem and m_currentState still name the last state loaded to the end, which
    // setPseudoLocalized would load again.
    return;
  }
  // Cleared first, so a state without a SetPage does not inherit the page of the one before.
  m_currentPage = String();
  if (stateNode)
    if (ShowAllNode* page = m_showAllXML->first(ShowAllDocument::childrenWith(stateNode, "SetPage", "PageId"),
                                                "./SetPage/@PageId"))
      m_currentPage = page->attribute("PageId");

  // The same parser reads the sub-items later, so they share this host and localizer.
  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(this);
  parser->setLocalizer(this);
  const String resource = itemNode->attribute("ResourceId");
  const String path = lookup(resource);
  // A failed load is logged and does not stop the state; the steps below work on whatever root the
  // wizard has.
  if (!m_wizard->loadContent(path, parser.get()))
    LogInfo(String::Format("The screen walk could not load '%1'.", resource));
  WEXElement* root = m_wizard->rootElement();
  if (!root) return;
  root->setValueForProperty(wex::Value(String::Format("Test: %1 / %2", item, state)), "Title");
  root->setValueForProperty(wex::Value("true"), "CanClose");
  // Forced values go on after the old state's bindings were emptied and before the new settings,
  // so a SetExpression of the same name has the last word.
  applyForcedBindings(root);
  // A sheet takes its largest size from the window: the window first gets
  // the size of this state's page.
  if (!m_currentPage.IsEmpty()) m_wizard->showPaneWithId(m_currentPage);
  // The layout is brought up to date now because loadSubItemsFrom may build the sheet next.
  m_wizard->updateWEXNow();

  if (stateNode) loadSubItemsFrom(stateNode, root, root, parser.get());

  ShowAllNode* documentRoot = m_showAllXML->root();
  // From here each layer can override the one before: defaults, then the document's settings, the
  // item's, and last the state's with its sub-items. A property that is "false" for the document
  // and "true" for the state ends as "true".
  resetSettings(root);
  loadSettings(documentRoot, root);
  loadSettings(itemNode, root);
  // The sheet is a tree of its own, so the same layers are run once more on its root.
  if (m_cachedSheet) {
    WEXElement* sheetRoot = m_cachedSheet->rootElement();
    resetSettings(sheetRoot);
    loadSettings(documentRoot, sheetRoot);
    loadSettings(itemNode, sheetRoot);
  }
  if (stateNode) loadAllSettingsFrom(stateNode);

  // Repeated because the settings may have moved m_currentPage to another pane since the first
  // call.
  if (!m_currentPage.IsEmpty()) m_wizard->showPaneWithId(m_currentPage);
  m_wizard->updateWEXNow();
  m_wizard->present();
  // The sheet comes last: it disables the wizard's tree and is laid out after it.
  showCachedSheet();
  // Remembered only now, so a load that returned early is not taken for the current state.
  m_currentItem = item;
  m_currentState = state;
}

void TovelConnectShowAllScreensController::loadSubItemsFrom(ShowAllNode* state, WEXElement* parent,
                                                            WEXElement* rootElement, wex::WEXParser* parser) {
  for (ShowAllNode* add : ShowAllDocument::children(state, "AddSubItem")) {
    const String subState = subStateOf(add, state);
    const String subItem = add->attribute("SubItem");
    const String containerId = add->attribute("ContainerId");
    WEXElement* next = nullptr;
    // This id is no element to search for but stands for the sheet. Its root becomes the parent
    // for nested sub-items, so their containers are looked for there. A second one in the same
    // state replaces the first.
    if (containerId == String("PopupContainer")) {
      m_cachedSheet = std::make_unique<TovelConnectSheet>(
          lookup(subItem), m_application.FindLocalizedResource("QuenDialogFrame", "wex"),
          m_application.FindLocalizedResource("popup_mac", "png"), this, rootElement, this);
      WEXElement* sheetRoot = m_cachedSheet->rootElement();
      // Set on the sheet's root as well, since the sheet has its own tree beside the wizard's.
      sheetRoot->setValueForBinding(wex::Value(m_application.IsRightToLeft() ? "RightToLeft" : "LeftToRight"),
                                    "LayoutDirection");
      applyForcedBindings(sheetRoot);
      next = sheetRoot;
    } else {
      const String path = lookup(subItem);
      // With an empty path the parser is not asked at all; lookup has already noted the name as
      // missing.
      ns::Ref<WEXElement> loaded = path.IsEmpty() ? ns::Ref<WEXElement>() : parser->loadFile(path);
      if (!loaded) {
        // Nothing to add: the container stays as it is.
        LogInfo(String::Format("The screen walk could not load the sub-item '%1'.", subItem));
        // Skips the nested sub-items too, as they would have no parent to go into.
        continue;
      }
      // ContainerId is not used for a file with this kind of root: its children are meant for the
      // wizard's content panel, which also serves as parent for nested sub-items.
      if (loaded->elementName() == String("OverlapPanel")) {
        WEXElement* content = m_wizard->contentPanel();
        for (const auto& child : loaded->children()) {
          loaded->removeChild(child.get());
          if (content) content->addChild(child.get());
        }
        next = content;
      } else if (WEXElement* container = parent->findElementWithId(containerId)) {
        // Here the loaded element itself is the parent for the next level.
        container->addChild(loaded.get());
        next = loaded.get();
      } else {
        wex::reportAssertion(kSource, __LINE__, String::Format("Could not find container element %1", containerId));
      }
    }
    // Reached with null when the container or the content panel is missing; nested sub-items are
    // then left out.
    if (!next) continue;
    // Goes one level deeper with the sub-item's matching state. The recursion ends where a state
    // has no AddSubItem, so the description must not nest a sub-item's state in itself.
    if (ShowAllNode* item = findSubItem(subItem))
      if (ShowAllNode* nested = findSubState(item, subState)) loadSubItemsFrom(nested, next, rootElement, parser);
  }
}

// ---- Settings

ShowAllNode* TovelConnectShowAllScreensController::findSubItem(const String& resourceId) {
  // Sub-items are found by resource id anywhere in the document, so one description can serve
  // several items.
  return m_showAllXML->first(m_showAllXML->descendants("SubItem", "ResourceId", resourceId),
                             String("//SubItem[@ResourceId=") + quoted(resourceId) + "]");
}

ShowAllNode* TovelConnectShowAllScreensController::findSubState(ShowAllNode* subItem, const String& state) {
  return m_showAllXML->first(ShowAllDocument::childrenWhere(subItem, "State", "Name", state),
                             String("./State[@Name=") + quoted(state) + "]");
}

void TovelConnectShowAllScreensController::loadSettings(ShowAllNode* node, WEXElement* element) {
  // Either may be null, such as the root of a document that could not be read.
  if (!node || !element) return;
  for (ShowAllNode* set : ShowAllDocument::children(node, "SetProperty")) {
    const String targetId = set->attribute("TargetId");
    // That layer is left to resetSettings, which collapses it, and showCachedSheet, which opens
    // it.
    if (targetId == String("PopupLayer")) continue;
    WEXElement* target = element->findElementWithId(targetId);
    if (!target) {
      LogInfo(String::Format("Target element could not be found: '%1'", targetId));
      continue;
    }
    const String property = set->attribute("Property");
    const String value = set->attribute("Value");
    // The value is passed on as text, "true" and numbers included.
    target->setValueForProperty(wex::Value(value), property);
    WEXElement* content = m_wizard->contentPanel();
    // Making a pane visible also makes it the current page. With TargetId 'Done', Property
    // 'Visible' and Value 'true', the page becomes 'Done', which loadItemState then shows and
    // checkState expects. Only a target directly below the content panel counts, judged by the
    // parent's id.
    if (value == String("true") && property == String("Visible") && content && target->parent() &&
        target->parent()->elementId() == content->elementId())
      m_currentPage = targetId;
  }
  for (ShowAllNode* expression : ShowAllDocument::children(node, "SetExpression")) {
    const String name = expression->attribute("Name");
    // resetSettings keeps this binding at "false", whatever the description says.
    if (name == String("IsPopupShowing")) continue;
    wex::Value value;
    bool found = true;
    // The first attribute present decides, in the order string, boolean, number; the string table
    // is asked only when none of them is there.
    if (expression->hasAttribute("StringValue")) {
      value = wex::Value(expression->attribute("StringValue"));
    } else if (expression->hasAttribute("BooleanValue")) {
      value = wex::Value(expression->attribute("BooleanValue"));
    } else if (expression->hasAttribute("NumberValue")) {
      // As written: a number stays its text.
      value = wex::Value(expression->attribute("NumberValue"));
    } else {
      const auto entry = m_stringTableDictionary.find(expression->attribute("StringTableValue"));
      found = entry != m_stringTableDictionary.end();
      if (found) value = wex::Value(entry->second);
    }
    // A name missing from the string table is reported, and the binding is still set, with an
    // empty value.
    if (!found) wex::reportAssertion(kSource, __LINE__, String::Format("Value not found for expression: '%1'", name));
    element->setValueForBinding(value, name);
    // Remembered so that the next loadItemState can empty them. The sheet's bindings need no list,
    // because the sheet is dropped with its tree.
    if (element == m_wizard->rootElement()) m_stateBindings.push_back(name);
  }
}

void TovelConnectShowAllScreensController::resetSettings(WEXElement* element) {
  // The starting point before any setting is applied; the element must not be null. The two layers
  // are optional, and a tree without them is left alone.
  element->setValueForBinding(wex::Value("false"), "IsPopupShowing");
  if (WEXElement* main = element->findElementWithId("MainLayer"))
    main->setValueForProperty(wex::Value("false"), "Disabled");
  if (WEXElement* popup = element->findElementWithId("PopupLayer"))
    popup->setValueForProperty(wex::Value("true"), "Collapsed");
}

void TovelConnectShowAllScreensController::loadAllSettingsFrom(ShowAllNode* state) {
  // Works from the outside in: the state's own settings, then each sub-item's, then those of its
  // nested state. The innermost is applied last and wins.
  loadSettings(state, m_wizard->rootElement());
  if (m_cachedSheet) loadSettings(state, m_cachedSheet->rootElement());
  for (ShowAllNode* add : ShowAllDocument::children(state, "AddSubItem")) {
    ShowAllNode* item = findSubItem(add->attribute("SubItem"));
    if (!item) continue;
    loadSettings(item, m_wizard->rootElement());
    if (m_cachedSheet) loadSettings(item, m_cachedSheet->rootElement());
    // Picks the nested state by the same rule as loadSubItemsFrom, so settings follow the path by
    // which the elements were added.
    if (ShowAllNode* nested = findSubState(item, subStateOf(add, state))) loadAllSettingsFrom(nested);
  }
}

void TovelConnectShowAllScreensController::applyForcedBindings(WEXElement* element) {
  if (!element) return;
  for (const auto& [binding, value] : m_forcedBindings) element->setValueForBinding(wex::Value(value), binding);
}

void TovelConnectShowAllScreensController::forceValueForBinding(const String& value, const String& binding) {
  // One entry is kept per binding. The list outlives the state, so later loads apply the value
  // again through applyForcedBindings.
  const auto same = std::find_if(m_forcedBindings.begin(), m_forcedBindings.end(),
                                 [&](const auto& entry) { return entry.first == binding; });
  if (same != m_forcedBindings.end()) same->second = value;
  else m_forcedBindings.emplace_back(binding, value);
  if (WEXElement* root = m_wizard->rootElement()) {
    root->setValueForBinding(wex::Value(value), binding);
    // The wizard's update is only scheduled here, while a shown sheet is laid out at once below. A
    // hidden sheet waits for showCachedSheet.
    m_wizard->scheduleUpdate();
  }
  if (m_cachedSheet && m_cachedSheet->rootElement()) {
    m_cachedSheet->rootElement()->setValueForBinding(wex::Value(value), binding);
    if (m_sheetShown) m_cachedSheet->rootElement()->updateLayoutAll();
  }
}

void TovelConnectShowAllScreensController::setPseudoLocalized(int mode) {
  m_localizer.setMode(mode);
  // Loads the state again in the new mode; before the first complete load only the mode is set.
  // The arguments refer to the members themselves, so loadItemState must not change those before
  // it has finished reading its parameters.
  if (!m_currentItem.IsEmpty() && !m_currentState.IsEmpty()) loadItemState(m_currentItem, m_currentState);
}

// ---- The sheet, laid out over the wizard without a modal run

void TovelConnectShowAllScreensController::showCachedSheet() {
  // A sheet whose content is missing is not shown, and m_sheetShown stays false.
  if (!m_cachedSheet || !m_cachedSheet->hasContent()) return;
  WEXElement* root = m_wizard->rootElement();
  if (WEXElement* layer = root->findElementWithId("PopupLayer")) {
    layer->setValueForProperty(wex::Value("false"), "Collapsed");
    for (const auto& child : layer->children())
      if (child->elementName() == String("OverlapPanel")) {
        // Only the first OverlapPanel in the layer is taken out.
        layer->removeChild(child.get());
        break;
      }
  }
  // Blocks the wizard while the sheet lies over it; hideCachedSheet turns it back.
  root->setValueForProperty(wex::Value("true"), "Disabled");
  // The wizard is laid out before the sheet, which takes its largest size from the window.
  root->updateLayoutAll();
  m_cachedSheet->rootElement()->updateLayoutAll();
  m_sheetShown = true;
}

void TovelConnectShowAllScreensController::hideCachedSheet() {
  // Does nothing when no sheet is shown, so callers need not check first. The sheet object is
  // kept, and the PopupLayer stays open until resetSettings collapses it on the next load.
  if (!m_sheetShown) return;
  m_sheetShown = false;
  if (WEXElement* root = m_wizard->rootElement()) {
    root->setValueForProperty(wex::Value("false"), "Disabled");
    root->updateLayoutAll();
  }
}

// ---- Windows

void TovelConnectShowAllScreensController::loadWEX(const String& name) {
  m_missingResources.clear();
  // The old wizard is dropped before the new one is built; a plain assignment would have both
  // alive for a moment.
  m_wexWizard.reset();
  // This wizard stands beside the main one. window() and WEX() go on answering for the main
  // wizard.
  m_wexWizard = std::make_unique<TovelConnectWizard>(owner(), m_application.FindLocalizedResource(name, "wex"), String());
  m_wexWizard->scheduleUpdate();
  m_wexWizard->updateWEXNow();
  m_wexWizard->present();
}

ns::Window* TovelConnectShowAllScreensController::window() {
  // Null as long as the wizard has no root element.
  return m_wizard->rootElement() ? m_wizard->rootElement()->window() : nullptr;
}

WEXElement* TovelConnectShowAllScreensController::WEX() { return m_wizard->rootElement(); }

// ---- Host answers

bool TovelConnectShowAllScreensController::windowElementShouldClose(WEXElement*) {
  // Closing drops the sheet for good, while a hit on a control only hides it.
  hideCachedSheet();
  m_cachedSheet.reset();
  return true;
}

void TovelConnectShowAllScreensController::controlHit(WEXElement*) { hideCachedSheet(); }

wex::Value TovelConnectShowAllScreensController::resolveBinding(const String& identifier) {
  return m_application.ResolveBinding(identifier);
}

String TovelConnectShowAllScreensController::lookup(const String& name) {
  const String path = m_application.FindLocalizedResource(name, String());
  // Each miss is noted, repeats included, and the caller gets the empty path to deal with.
  if (path.IsEmpty()) m_missingResources.push_back(name);
  return path;
}

String TovelConnectShowAllScreensController::resourceFileWithName(const String& name) { return lookup(name); }

String TovelConnectShowAllScreensController::imageByNameIsFile(const String& name, bool) {
  String path = m_application.FindLocalizedResource(name, String());
  // A name like "Logo.PNG" is tried as written and then as "logo.png". Only when both fail is it
  // noted, once and in its first spelling.
  if (path.IsEmpty()) path = m_application.FindLocalizedResource(name.ToLowerAscii(), String());
  if (path.IsEmpty()) m_missingResources.push_back(name);
  return path;
}

String TovelConnectShowAllScreensController::FindLocalizedResource(const String& name, const String& extension) {
  // For "Frame" with "wex", a first miss is not noted because the name has a capital; the second
  // request for "frame" is noted as "frame.wex".
  const String path = m_application.FindLocalizedResource(name, extension);
  // The wizard asks again lower-cased: only that answer counts as missing.
  if (path.IsEmpty() && name == name.ToLowerAscii())
    m_missingResources.push_back(extension.IsEmpty() ? name : name + "." + extension);
  return path;
}
