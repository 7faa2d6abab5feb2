#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"

#include <algorithm>

#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXElement.h"
#include "port/appkit/Window.h"

namespace {

using Ryx::String;
using wex::WEXElement;

constexpr const char* kSource = "Darwin/Source/screenwalk/TovelConnectShowAllScreensController";

String lit(const String& text) { return ShowAllDocument::literal(text); }

}  // namespace

TovelConnectShowAllScreensController::TovelConnectShowAllScreensController(ScreenWalkApplication& application,
                                                                           const String& showAllPath,
                                                                           std::vector<String> resourceArray)
    : m_application(application), m_resourceArray(std::move(resourceArray)) {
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
  m_wizard.reset();
}

// ---- The description file

void TovelConnectShowAllScreensController::createNavigationIndex() {
  for (xmlNode* item : ShowAllDocument::children(m_showAllXML->root(), "Item")) {
    const String name = ShowAllDocument::attribute(item, "Name");
    std::vector<String> states;
    for (xmlNode* state : ShowAllDocument::children(item, "State")) {
      const String stateName = ShowAllDocument::attribute(state, "Name");
      const size_t pages = m_showAllXML->nodesForXPath("./SetPage[@PageId]", state).size();
      const size_t subItems = m_showAllXML->nodesForXPath("./AddSubItem", state).size();
      if (pages > 1)
        LogInfo(String::Format("Node found in xml for ShowAllScreens with multiple SetPage nodes. Set name - %1", stateName));
      if (pages == 0 && subItems == 0) {
        ShowAllDocument::setAttribute(state, "PageId", stateName);
        LogInfo(String::Format("Node found in xml for ShowAllScreens with no apparent content.  "
                               "ShowAllScreensController may need to be updated. State name - %1",
                               stateName));
      }
      states.push_back(stateName);
    }
    if (states.empty()) states.push_back(name);
    const auto same = std::find_if(m_pagesDictionary.begin(), m_pagesDictionary.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (same != m_pagesDictionary.end()) same->second = std::move(states);
    else m_pagesDictionary.emplace_back(name, std::move(states));
  }
}

void TovelConnectShowAllScreensController::createStringTableEntries() {
  for (xmlNode* entry : ShowAllDocument::children(m_showAllXML->root(), "StringTableEntry")) {
    if (!ShowAllDocument::hasAttribute(entry, "Name")) continue;
    const String name = ShowAllDocument::attribute(entry, "Name");
    if (name.IsEmpty()) wex::reportAssertion(kSource, __LINE__, "StringTableEntry has no name!");
    if (std::optional<String> text = m_application.LookupLocalizedString(ShowAllDocument::attribute(entry, "StringTableId")))
      m_stringTableDictionary[name] = *text;
  }
}

std::vector<String> TovelConnectShowAllScreensController::statesOfItem(const String& item) const {
  for (const auto& [name, states] : m_pagesDictionary)
    if (name == item) return states;
  return {};
}

// ---- Showing a state

void TovelConnectShowAllScreensController::loadItemState(const String& item, const String& state) {
  hideCachedSheet();
  m_cachedSheet.reset();
  m_missingResources.clear();
  // Every state draws the same, whatever was shown before it: the frame's
  // root outlives the states, so the bindings the last one set go first.
  m_localizer.reseed();
  if (WEXElement* root = m_wizard->rootElement())
    for (const String& name : m_stateBindings) root->setValueForBinding(wex::Value(), name);
  m_stateBindings.clear();
  xmlNode* stateNode =
      m_showAllXML->nodeForXPath(String("//Item[@Name=") + lit(item) + "]/State[@Name=" + lit(state) + "]", nullptr);
  xmlNode* itemNode = stateNode ? ShowAllDocument::parent(stateNode)
                                : m_showAllXML->nodeForXPath(String("//Item[@Name=") + lit(item) + "]", nullptr);
  if (!itemNode) {
    // Nothing names a file to load: the window stays as it was.
    LogInfo(String::Format("The screen walk has no item '%1'.", item));
    return;
  }
  m_currentPage = String();
  if (stateNode)
    if (xmlNode* page = m_showAllXML->nodeForXPath("./SetPage/@PageId", stateNode))
      m_currentPage = ShowAllDocument::stringValue(page);

  ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(this);
  parser->setLocalizer(this);
  const String resource = ShowAllDocument::attribute(itemNode, "ResourceId");
  const String path = lookup(resource);
  if (!m_wizard->loadContent(path, parser.get()))
    LogInfo(String::Format("The screen walk could not load '%1'.", resource));
  WEXElement* root = m_wizard->rootElement();
  if (!root) return;
  root->setValueForProperty(wex::Value(String::Format("Test: %1 / %2", item, state)), "Title");
  root->setValueForProperty(wex::Value("true"), "CanClose");
  applyForcedBindings(root);
  // A sheet takes its largest size from the window: the window first gets
  // the size of this state's page.
  if (!m_currentPage.IsEmpty()) m_wizard->showPaneWithId(m_currentPage);
  m_wizard->updateWEXNow();

  if (stateNode) loadSubItemsFrom(stateNode, root, root, parser.get());

  xmlNode* documentRoot = m_showAllXML->root();
  resetSettings(root);
  loadSettings(documentRoot, root);
  loadSettings(itemNode, root);
  if (m_cachedSheet) {
    WEXElement* sheetRoot = m_cachedSheet->rootElement();
    resetSettings(sheetRoot);
    loadSettings(documentRoot, sheetRoot);
    loadSettings(itemNode, sheetRoot);
  }
  if (stateNode) loadAllSettingsFrom(stateNode);

  if (!m_currentPage.IsEmpty()) m_wizard->showPaneWithId(m_currentPage);
  m_wizard->updateWEXNow();
  m_wizard->present();
  showCachedSheet();
  m_currentItem = item;
  m_currentState = state;
}

void TovelConnectShowAllScreensController::loadSubItemsFrom(xmlNode* state, WEXElement* parent, WEXElement* rootElement,
                                                            wex::WEXParser* parser) {
  for (xmlNode* add : ShowAllDocument::children(state, "AddSubItem")) {
    const String subState = ShowAllDocument::hasAttribute(add, "State") ? ShowAllDocument::attribute(add, "State")
                                                                         : ShowAllDocument::attribute(state, "Name");
    const String subItem = ShowAllDocument::attribute(add, "SubItem");
    const String containerId = ShowAllDocument::attribute(add, "ContainerId");
    WEXElement* next = nullptr;
    if (containerId == String("PopupContainer")) {
      m_cachedSheet = std::make_unique<TovelConnectSheet>(
          lookup(subItem), m_application.FindLocalizedResource("QuenDialogFrame", "wex"),
          m_application.FindLocalizedResource("popup_mac", "png"), this, rootElement, this);
      WEXElement* sheetRoot = m_cachedSheet->rootElement();
      sheetRoot->setValueForBinding(wex::Value(m_application.IsRightToLeft() ? "RightToLeft" : "LeftToRight"),
                                    "LayoutDirection");
      applyForcedBindings(sheetRoot);
      next = sheetRoot;
    } else {
      const String path = lookup(subItem);
      ns::Ref<WEXElement> loaded = path.IsEmpty() ? ns::Ref<WEXElement>() : parser->loadFile(path);
      if (!loaded) {
        // Nothing to add: the container stays as it is.
        LogInfo(String::Format("The screen walk could not load the sub-item '%1'.", subItem));
        continue;
      }
      if (loaded->elementName() == String("OverlapPanel")) {
        WEXElement* content = m_wizard->contentPanel();
        for (const auto& child : loaded->children()) {
          loaded->removeChild(child.get());
          if (content) content->addChild(child.get());
        }
        next = content;
      } else if (WEXElement* container = parent->findElementWithId(containerId)) {
        container->addChild(loaded.get());
        next = loaded.get();
      } else {
        wex::reportAssertion(kSource, __LINE__, String::Format("Could not find container element %1", containerId));
      }
    }
    if (!next) continue;
    if (xmlNode* item = m_showAllXML->nodeForXPath(String("//SubItem[@ResourceId=") + lit(subItem) + "]", nullptr))
      if (xmlNode* nested = m_showAllXML->nodeForXPath(String("./State[@Name=") + lit(subState) + "]", item))
        loadSubItemsFrom(nested, next, rootElement, parser);
  }
}

// ---- Settings

void TovelConnectShowAllScreensController::loadSettings(xmlNode* node, WEXElement* element) {
  if (!node || !element) return;
  for (xmlNode* set : m_showAllXML->nodesForXPath("./SetProperty", node)) {
    const String targetId = ShowAllDocument::attribute(set, "TargetId");
    if (targetId == String("PopupLayer")) continue;
    WEXElement* target = element->findElementWithId(targetId);
    if (!target) {
      LogInfo(String::Format("Target element could not be found: '%1'", targetId));
      continue;
    }
    const String property = ShowAllDocument::attribute(set, "Property");
    const String value = ShowAllDocument::attribute(set, "Value");
    target->setValueForProperty(wex::Value(value), property);
    WEXElement* content = m_wizard->contentPanel();
    if (value == String("true") && property == String("Visible") && content && target->parent() &&
        target->parent()->elementId() == content->elementId())
      m_currentPage = targetId;
  }
  for (xmlNode* expression : m_showAllXML->nodesForXPath("./SetExpression", node)) {
    const String name = ShowAllDocument::attribute(expression, "Name");
    if (name == String("IsPopupShowing")) continue;
    wex::Value value;
    bool found = true;
    if (ShowAllDocument::hasAttribute(expression, "StringValue")) {
      value = wex::Value(ShowAllDocument::attribute(expression, "StringValue"));
    } else if (ShowAllDocument::hasAttribute(expression, "BooleanValue")) {
      value = wex::Value(ShowAllDocument::attribute(expression, "BooleanValue"));
    } else if (ShowAllDocument::hasAttribute(expression, "NumberValue")) {
      // As written: a number stays its text.
      value = wex::Value(ShowAllDocument::attribute(expression, "NumberValue"));
    } else {
      const auto entry = m_stringTableDictionary.find(ShowAllDocument::attribute(expression, "StringTableValue"));
      found = entry != m_stringTableDictionary.end();
      if (found) value = wex::Value(entry->second);
    }
    if (!found) wex::reportAssertion(kSource, __LINE__, String::Format("Value not found for expression: '%1'", name));
    element->setValueForBinding(value, name);
    if (element == m_wizard->rootElement()) m_stateBindings.push_back(name);
  }
}

void TovelConnectShowAllScreensController::resetSettings(WEXElement* element) {
  element->setValueForBinding(wex::Value("false"), "IsPopupShowing");
  if (WEXElement* main = element->findElementWithId("MainLayer"))
    main->setValueForProperty(wex::Value("false"), "Disabled");
  if (WEXElement* popup = element->findElementWithId("PopupLayer"))
    popup->setValueForProperty(wex::Value("true"), "Collapsed");
}

void TovelConnectShowAllScreensController::loadAllSettingsFrom(xmlNode* state) {
  loadSettings(state, m_wizard->rootElement());
  if (m_cachedSheet) loadSettings(state, m_cachedSheet->rootElement());
  for (xmlNode* add : ShowAllDocument::children(state, "AddSubItem")) {
    const String subItem = ShowAllDocument::attribute(add, "SubItem");
    xmlNode* item = m_showAllXML->nodeForXPath(String("//SubItem[@ResourceId=") + lit(subItem) + "]", nullptr);
    if (!item) continue;
    loadSettings(item, m_wizard->rootElement());
    if (m_cachedSheet) loadSettings(item, m_cachedSheet->rootElement());
    const String subState = ShowAllDocument::hasAttribute(add, "State") ? ShowAllDocument::attribute(add, "State")
                                                                         : ShowAllDocument::attribute(state, "Name");
    if (xmlNode* nested = m_showAllXML->nodeForXPath(String("./State[@Name=") + lit(subState) + "]", item))
      loadAllSettingsFrom(nested);
  }
}

void TovelConnectShowAllScreensController::applyForcedBindings(WEXElement* element) {
  if (!element) return;
  for (const auto& [binding, value] : m_forcedBindings) element->setValueForBinding(wex::Value(value), binding);
}

void TovelConnectShowAllScreensController::forceValueForBinding(const String& value, const String& binding) {
  const auto same = std::find_if(m_forcedBindings.begin(), m_forcedBindings.end(),
                                 [&](const auto& entry) { return entry.first == binding; });
  if (same != m_forcedBindings.end()) same->second = value;
  else m_forcedBindings.emplace_back(binding, value);
  if (WEXElement* root = m_wizard->rootElement()) {
    root->setValueForBinding(wex::Value(value), binding);
    m_wizard->scheduleUpdate();
  }
  if (m_cachedSheet && m_cachedSheet->rootElement()) {
    m_cachedSheet->rootElement()->setValueForBinding(wex::Value(value), binding);
    if (m_sheetShown) m_cachedSheet->rootElement()->updateLayoutAll();
  }
}

void TovelConnectShowAllScreensController::setPseudoLocalized(int mode) {
  m_localizer.setMode(mode);
  if (!m_currentItem.IsEmpty() && !m_currentState.IsEmpty()) loadItemState(m_currentItem, m_currentState);
}

// ---- The sheet, laid out over the wizard without a modal run

void TovelConnectShowAllScreensController::showCachedSheet() {
  if (!m_cachedSheet || !m_cachedSheet->hasContent()) return;
  WEXElement* root = m_wizard->rootElement();
  if (WEXElement* layer = root->findElementWithId("PopupLayer")) {
    layer->setValueForProperty(wex::Value("false"), "Collapsed");
    for (const auto& child : layer->children())
      if (child->elementName() == String("OverlapPanel")) {
        layer->removeChild(child.get());
        break;
      }
  }
  root->setValueForProperty(wex::Value("true"), "Disabled");
  root->updateLayoutAll();
  m_cachedSheet->rootElement()->updateLayoutAll();
  m_sheetShown = true;
}

void TovelConnectShowAllScreensController::hideCachedSheet() {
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
  m_wexWizard.reset();
  m_wexWizard = std::make_unique<TovelConnectWizard>(owner(), m_application.FindLocalizedResource(name, "wex"), String());
  m_wexWizard->scheduleUpdate();
  m_wexWizard->updateWEXNow();
  m_wexWizard->present();
}

ns::Window* TovelConnectShowAllScreensController::window() {
  return m_wizard->rootElement() ? m_wizard->rootElement()->window() : nullptr;
}

WEXElement* TovelConnectShowAllScreensController::WEX() { return m_wizard->rootElement(); }

// ---- Host answers

bool TovelConnectShowAllScreensController::windowElementShouldClose(WEXElement*) {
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
  if (path.IsEmpty()) m_missingResources.push_back(name);
  return path;
}

String TovelConnectShowAllScreensController::resourceFileWithName(const String& name) { return lookup(name); }

String TovelConnectShowAllScreensController::imageByNameIsFile(const String& name, bool) {
  String path = m_application.FindLocalizedResource(name, String());
  if (path.IsEmpty()) path = m_application.FindLocalizedResource(name.ToLowerAscii(), String());
  if (path.IsEmpty()) m_missingResources.push_back(name);
  return path;
}

String TovelConnectShowAllScreensController::FindLocalizedResource(const String& name, const String& extension) {
  const String path = m_application.FindLocalizedResource(name, extension);
  // The wizard asks again lower-cased: only that answer counts as missing.
  if (path.IsEmpty() && name == name.ToLowerAscii())
    m_missingResources.push_back(extension.IsEmpty() ? name : name + "." + extension);
  return path;
}
