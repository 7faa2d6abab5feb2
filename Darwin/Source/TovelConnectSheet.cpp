/*
 * Builds a modal sheet from markup, runs it over the wizard window and returns the value of the
 * control that ended it. The constructor makes the element tree; runSheet then makes the panel,
 * disables the wizard's tree and blocks in a nested modal loop until the sheet is finished or
 * aborted. The sheet is the host of its own tree: it handles hits and layout passes itself and
 * hands bindings, resources and other events to the wizard's host. A static pointer admits one
 * running sheet at a time, and m_loaded marks when layout passes and ending take effect.
 */
#include "Darwin/Source/TovelConnectSheet.h"

#include <initializer_list>
#include <utility>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXElement.h"
#include "platform/system/LogFile.h"
#include "port/appkit/Application.h"
#include "port/appkit/View.h"

namespace {

using wex::WEXElement;

using Properties = std::initializer_list<std::pair<const char*, const char*>>;

Ryx::String describe(const ns::Window* window) {
  if (!window) return "no window";
  const ns::Rect f = window->frame();
  return Ryx::String::Format("<window %1 at (%2, %3), %4 x %5>", Ryx::String::FromInt(window->windowNumber()),
                             Ryx::String::FromDouble(f.origin.x), Ryx::String::FromDouble(f.origin.y),
                             Ryx::String::FromDouble(f.size.width), Ryx::String::FromDouble(f.size.height));
}

// No element of the tree may reach its host any more, even one still held
// elsewhere.
void detachHost(WEXElement* element) {
  // An element that is not a WEXBaseElement has no host to clear here, but its children are still
  // visited.
  if (auto* base = dynamic_cast<wex::WEXBaseElement*>(element)) base->setHost(nullptr);
  for (const auto& child : element->children()) detachHost(child.get());
}

ns::Ref<WEXElement> makeElement(wex::WEXParser& parser, const char* kind, const char* id, Properties properties) {
  ns::Ref<WEXElement> element = parser.createElement(kind);
  element->setValueForProperty(wex::Value(Ryx::String(id)), "Id");
  for (const auto& [name, text] : properties) element->setValueForProperty(wex::Value(Ryx::String(text)), Ryx::String(name));
  return element;
}

}  // namespace

// Set by runSheet for the length of the modal run; abortRunningSheet finds the sheet to end
// through it. It does not own the sheet.
TovelConnectSheet* TovelConnectSheet::s_runningSheet = nullptr;

// ---- The panel

TovelConnectSheetPanel::TovelConnectSheetPanel(const ns::Rect& contentRect, TovelConnectSheet* sheet)
    : ns::Panel(contentRect, ns::BorderlessWindowMask), m_sheet(sheet) {}

void TovelConnectSheetPanel::keyDown(const ns::Event& event) {
  const Ryx::String& characters = event.characters();
  if (m_sheet && characters.Length() == 1 && characters.At(0) == ns::EscapeCharacter) {
    // Handling the key can end the sheet and drop its reference to this panel, so the panel holds
    // itself until the call has returned.
    const ns::Ref<ns::Window> keep(this);
    m_sheet->escapeKeyHit();
    return;
  }
  ns::Panel::keyDown(event);
}

// ---- The tree

TovelConnectSheet::TovelConnectSheet(const Ryx::String& contentPath, const Ryx::String& templatePath,
                                     const Ryx::String& backgroundPath, wex::WEXHost* host,
                                     WEXElement* disableElement, wex::Localizer* localizer)
    : m_host(host), m_disableElement(disableElement) {
  // The sheet, not the wizard, is the host of these elements. Setting properties can therefore ask
  // it for a layout pass while the tree is half built; scheduleUpdate ignores such requests as
  // long as m_building is set.
  m_parser = wex::WEXParser::parserWithHost(this);
  if (localizer) m_parser->setLocalizer(localizer);
  wex::WEXParser& parser = *m_parser;
  m_sheetElement = makeElement(parser, "OverlapPanel", "SheetElement",
                               {{"FillVertical", "true"}, {"FillHorizontal", "true"}, {"HorizontalAlignment", "Center"},
                                {"VerticalAlignment", "Center"}, {"BackgroundColor", "Clear"},
                                // the content mirrors with the wizard's language
                                {"LayoutDirection", "~LayoutDirection"}});
  if (!backgroundPath.IsEmpty()) {
    // The image id is only the last part of the path: "art/sheet.png" gives "sheet.png".
    const int slash = backgroundPath.IndexOf('/', -1, true);
    ns::Ref<WEXElement> background = makeElement(parser, "Image", "SheetBackground",
                                                 {{"FillHorizontal", "true"}, {"FillVertical", "true"},
                                                  {"HorizontalStretchMode", "NineGrid"},
                                                  {"VerticalStretchMode", "NineGrid"}});
    background->setValueForProperty(wex::Value(backgroundPath.Substring(slash + 1)), "ImageId");
    m_sheetElement->addChild(background.get());
  }
  // These paddings are defaults; a template with a PopupContainer replaces all four further down.
  ns::Ref<WEXElement> content = makeElement(
      parser, "VerticalPanel", "SheetContent",
      {{"FillVertical", "true"}, {"FillHorizontal", "true"}, {"HorizontalAlignment", "Center"},
       {"VerticalAlignment", "Center"}, {"PaddingLeft", "24"}, {"PaddingRight", "24"}, {"PaddingBottom", "20"},
       {"PaddingTop", "30"}, {"MinWidth", "300"}, {"MinHeight", "200"}});
  content->takePropertyFromElement("LayoutDirection", m_sheetElement.get());
  // Never larger than the wizard's window.
  if (m_disableElement) {
    if (ns::Window* window = m_disableElement->root()->window()) {
      const ns::Rect frame = window->frame();
      if (frame.size.width > 0 && frame.size.height > 0) {
        // The sheet stays 20 narrower and 10 lower than the wizard: a window of 800 x 600 allows
        // at most 780 x 590. A window without a size sets no limit, as the subtraction would give
        // a negative one.
        m_sheetElement->setValueForProperty(wex::Value(Ryx::String::FromInt(static_cast<int>(frame.size.width) - 20)), "MaxWidth");
        m_sheetElement->setValueForProperty(wex::Value(Ryx::String::FromInt(static_cast<int>(frame.size.height) - 10)), "MaxHeight");
      }
    }
  }
  m_sheetElement->addChild(content.get());
  ns::Ref<WEXElement> body = makeElement(parser, "VerticalPanel", "SheetVertical",
                                         {{"FillVertical", "true"}, {"FillHorizontal", "true"},
                                          {"HorizontalAlignment", "Center"}, {"VerticalAlignment", "Center"}});
  ns::Ref<WEXElement> buttons = makeElement(parser, "HorizontalPanel", "SheetHorizontal",
                                            {{"FillHorizontal", "true"}, {"HorizontalAlignment", "Right"},
                                             {"VerticalAlignment", "Bottom"}});
  ns::Ref<WEXElement> loaded = contentPath.IsEmpty() ? ns::Ref<WEXElement>() : parser.loadFile(contentPath);
  // An empty path and an unreadable file both end here as false. The tree is still completed, and
  // runSheet later refuses to show it.
  m_hasContent = static_cast<bool>(loaded);
  m_contentPath = contentPath;
  if (!templatePath.IsEmpty()) {
    // The template only lends its text style and paddings. Its own elements never join the sheet's
    // tree and are released at the end of this block.
    ns::Ref<wex::WEXParser> templateParser = wex::WEXParser::parserWithHost(this);
    if (ns::Ref<WEXElement> frame = templateParser->loadFile(templatePath)) {
      for (const char* property : {"TextColor", "HighlightedTextColor", "DisabledTextColor", "FontName", "FontSize"})
        content->takePropertyFromElement(property, frame.get());
      if (WEXElement* container = frame->findElementWithId("PopupContainer"))
        for (const char* property : {"PaddingLeft", "PaddingRight", "PaddingTop", "PaddingBottom"})
          content->takePropertyFromElement(property, container);
    }
  }
  if (loaded) distribute(loaded.get(), content.get(), body.get(), buttons.get());
  // From here on a change in the tree may schedule a layout pass.
  m_building = false;
}

// Made when the sheet is first shown: a tree only drawn elsewhere (the
// screen walk) never gets a window of its own.
void TovelConnectSheet::makePanel() {
  if (m_panel) return;
  // The size may still be zero before the first layout; updateWEXNow gives the panel its real
  // frame before the sheet begins.
  ns::View* view = m_sheetElement->view();
  const ns::Size size = view ? view->frame().size : ns::Size{};
  m_panel = ns::make<TovelConnectSheetPanel>(ns::MakeRect(0, 0, size.width, size.height), this);
  if (view) m_panel->setContentView(ns::Ref<ns::View>(view));
  m_panel->setFloatingPanel(true);
  m_panel->setAcceptsMouseMovedEvents(true);
  // The panel paints no ground of its own, so what shows is the tree with its background image.
  m_panel->setBackgroundColor(ns::Color::clearColor());
  m_panel->setOpaque(false);
}

// Sorts the loaded markup into the sheet by the kind of its root. For a QuenDialog holding a
// label, a grid and two buttons, the label and grid go to the body and the buttons to the row
// below. A Window puts all its children, buttons included, into the body. Any other root is added
// whole, and the body and button row are not used.
void TovelConnectSheet::distribute(WEXElement* loaded, WEXElement* content, WEXElement* body, WEXElement* buttons) {
  const Ryx::String escape = loaded->stringValueForProperty("EscapeKeyAction");
  // Markup that names no action keeps the one already set.
  if (!escape.IsEmpty()) m_escapeKeyAction = escape;
  const Ryx::String kind = loaded->elementName();
  const bool dialog = kind == Ryx::String("QuenDialog");
  if (dialog || kind == Ryx::String("Window")) {
    for (const auto& child : loaded->children()) {
      loaded->removeChild(child.get());
      (dialog && child->elementName() == Ryx::String("Button") ? buttons : body)->addChild(child.get());
    }
    content->addChild(body);
    if (dialog) content->addChild(buttons);
  } else {
    content->addChild(loaded);
  }
}

TovelConnectSheet::~TovelConnectSheet() {
  // Stops scheduleUpdate first: a pass posted during the teardown would call back into a sheet
  // that is gone.
  m_building = true;
  cancelPendingUpdates();
  end();
  if (s_runningSheet == this) s_runningSheet = nullptr;
  // The panel goes first, then the tree, both before the host: nothing of
  // them can reach this sheet or the wizard later.
  if (m_panel) {
    m_panel->detach();
    m_panel->orderOut();
    m_panel = nullptr;
  }
  if (m_sheetElement) detachHost(m_sheetElement.get());
  m_sheetElement = nullptr;
  m_parser = nullptr;
}

void TovelConnectSheet::log(int level, const Ryx::String& line) const {
  if (m_log) m_log(level, line);
}

// ---- The modal run

wex::Value TovelConnectSheet::runSheet() {
  if (s_runningSheet) {
    // The one running sheet keeps the wizard; this one gets no window.
    log(Ryx::LogLevel::Error, "A sheet is already showing: the new sheet is not shown and is answered as cancelled.");
    return {};
  }
  // Checked before show, so a sheet that cannot be read never disables the wizard.
  if (!m_hasContent) {
    log(Ryx::LogLevel::Error,
        Ryx::String::Format("The sheet '%1' could not be read: it is not shown and is answered as cancelled.",
                            m_contentPath));
    return {};
  }
  // Clears the result of an earlier run; an aborted sheet then answers with this empty value.
  m_returnValue = wex::Value();
  s_runningSheet = this;
  show();
  s_runningSheet = nullptr;
  return m_returnValue;
}

WEXElement* TovelConnectSheet::popupLayer() const {
  return m_disableElement ? m_disableElement->findElementWithId("PopupLayer") : nullptr;
}

void TovelConnectSheet::show() {
  makePanel();
  if (WEXElement* layer = popupLayer()) {
    layer->setValueForProperty(wex::Value::boolean(false), "Collapsed");
    // An OverlapPanel already in the popup layer is taken out. The loop ends right after the
    // removal and so does not walk on through a changed list.
    for (const auto& child : layer->children())
      if (child->elementName() == Ryx::String("OverlapPanel")) {
        layer->removeChild(child.get());
        break;
      }
  }
  if (m_disableElement) {
    m_disableElement->setValueForProperty(wex::Value::boolean(true), "Disabled");
    m_disableElement->updateLayoutAll();
    // Draws the disabled wizard at once, before the nested loop takes over.
    if (ns::Window* parent = m_disableElement->root()->window()) parent->display();
  }
  // The first layout sizes the panel before it is placed over the wizard.
  m_loaded = true;
  // m_loaded is set just for this call, because updateWEXNow does nothing without it. It is
  // cleared again so that start does not take the sheet for one already running.
  updateWEXNow();
  m_loaded = false;
  start();
}

void TovelConnectSheet::start() {
  ns::Application& application = ns::Application::sharedApplication();
  application.activateIgnoringOtherApps(true);
  if (m_loaded) return;
  ns::Window* parent = m_disableElement ? m_disableElement->root()->window() : nullptr;
  log(Ryx::LogLevel::Info, Ryx::String::Format("disableElement root window: %1", describe(parent)));
  // beginSheet only attaches the panel, and its handler only logs. The waiting is done by
  // runModalForWindow below.
  application.beginSheet(m_panel.get(), parent, [this](int) {
    log(Ryx::LogLevel::Info, Ryx::String::Format("%1 in %2 did end", describe(m_panel.get()),
                                                 Ryx::String::Format("<sheet %1>", m_contentPath)));
  });
  m_panel->makeKeyAndOrderFront();
  // Must be set before the modal run, which blocks: layout passes, end and abortRunningSheet all
  // test it while the run goes on.
  m_loaded = true;
  application.runModalForWindow(m_panel.get());
}

void TovelConnectSheet::end() {
  // A second call does nothing. The destructor calls end even after a normal finish, and without
  // this test it would stop a modal run that belongs to another window.
  if (!m_loaded) return;
  m_loaded = false;
  ns::Application& application = ns::Application::sharedApplication();
  // A run opened from the sheet (its message box) is innermost: it ends
  // first, then the sheet's own.
  const bool nested = application.modalWindow() != m_panel.get();
  application.stopModal();
  if (nested) application.stopModal();
  application.endSheet(m_panel.get());
}

void TovelConnectSheet::restoreDisabledTree() {
  if (WEXElement* layer = popupLayer()) layer->setValueForProperty(wex::Value::boolean(true), "Collapsed");
  if (m_disableElement) {
    m_disableElement->setValueForProperty(wex::Value::boolean(false), "Disabled");
    m_disableElement->updateLayoutAll();
  }
}

// Ends the run with the element's value. The value is stored last, yet runSheet still reads it:
// this is called from inside the modal loop, which can return only after this call has unwound.
// The element is held because closing the sheet may release it.
void TovelConnectSheet::finishWithElementHit(WEXElement* element) {
  const ns::Ref<WEXElement> keep(element);
  if (m_panel) m_panel->orderOut();
  end();
  restoreDisabledTree();
  m_returnValue = sheetFinishedByControlHit(element);
}

// Aborting cleans up as finishing does: a sheet without a control to end it
// must not leave the wizard disabled under its popup layer.
void TovelConnectSheet::abortSheet() {
  if (m_panel) m_panel->orderOut();
  end();
  restoreDisabledTree();
}

void TovelConnectSheet::abortRunningSheet() {
  TovelConnectSheet* sheet = s_runningSheet;
  if (!sheet || !sheet->m_loaded) return;
  // Goes the way of a pressed Cancel, so the caller gets that control's value. It skips the button
  // handler and the test whether the control closes the sheet, so neither can keep the sheet open.
  if (WEXElement* cancel = sheet->m_sheetElement->findElementWithId("Cancel")) sheet->finishWithElementHit(cancel);
  else sheet->abortSheet();
}

// Unlike abortSheet, this leaves the modal run, m_loaded and the popup layer as they are.
void TovelConnectSheet::hide() {
  if (m_panel) m_panel->orderOut();
  if (m_disableElement) {
    m_disableElement->setValueForProperty(wex::Value::boolean(false), "Disabled");
    m_disableElement->updateLayoutAll();
  }
}

void TovelConnectSheet::escapeKeyHit() {
  WEXElement* element = m_sheetElement ? m_sheetElement->findElementWithId(m_escapeKeyAction) : nullptr;
  // Escape acts as a click on the named control, through the same button handler and closing test.
  // A missing or disabled control makes the key do nothing.
  if (!element || element->boolValueForProperty("Disabled")) return;
  controlHit(element);
}

// ---- Updates

void TovelConnectSheet::scheduleUpdate() {
  if (m_building) return;
  ns::RunLoop loop = ns::RunLoop::currentRunLoop();
  // One pass per run loop is enough: ten changes in a row lead to one layout. The pass removes its
  // entry when it runs, so the next change can post again.
  for (const auto& pending : m_updateRunLoops)
    if (pending.first == loop) return;
  // Every mode: the sheet's own nested run must see its changes laid out.
  const uint64_t number = loop.perform([this] { updateWEXNow(); }, 0.0, {ns::RunLoopCommonModes});
  m_updateRunLoops.emplace_back(loop, number);
}

void TovelConnectSheet::cancelPendingUpdates() {
  // The posted blocks hold a plain pointer to this sheet and must not outlive it.
  for (const auto& pending : m_updateRunLoops) ns::RunLoop::cancelPerform(pending.second);
  m_updateRunLoops.clear();
}

void TovelConnectSheet::updateWEXNow() {
  const ns::RunLoop loop = ns::RunLoop::currentRunLoop();
  // A pass run directly takes the place of the pending one, which must not
  // run later (perhaps after this host has gone).
  std::erase_if(m_updateRunLoops, [&](const auto& pending) {
    if (!(pending.first == loop)) return false;
    ns::RunLoop::cancelPerform(pending.second);
    return true;
  });
  // Only while the sheet runs (and in its first layout).
  if (!m_loaded || !m_sheetElement) return;
  m_sheetElement->updateLayoutAll();
  ns::View* view = m_sheetElement->view();
  if (!view || !m_panel) return;
  // The panel takes the tree's size; its top-left corner stays.
  const ns::Rect old = m_panel->frame();
  const ns::Size size = view->frame().size;
  // The origin is the bottom-left corner, so it moves as the height changes. With y 100 and height
  // 200, a new height of 260 gives y 40, and the top edge stays at 300.
  m_panel->setFrame(ns::MakeRect(old.origin.x, old.origin.y + old.size.height - size.height, size.width, size.height),
                    false);
  m_panel->setViewsNeedDisplay(true);
}

// Of several alternative children the first one shown gives the text; when none is shown, the
// element's own text is used.
Ryx::String TovelConnectSheet::visibleText(WEXElement* element) {
  for (const auto& child : element->children())
    if (child->boolValueForProperty("Visible") && !child->boolValueForProperty("Collapsed"))
      return child->stringValueForProperty("Text");
  return element->stringValueForProperty("Text");
}

// Writes the grid as plain text, one line per row with label and value parted by a space. Rows
// without exactly two cells are left out, and the line break is put before each later row, so none
// trails at the end.
Ryx::String TovelConnectSheet::detailsText(WEXElement* grid) {
  Ryx::String text;
  if (!grid) return text;
  for (const auto& row : grid->children()) {
    const auto cells = row->children();
    if (cells.size() != 2) continue;
    if (!text.IsEmpty()) text = text + Ryx::String("\n");
    text = text + cells[0]->stringValueForProperty("Text") + Ryx::String(" ") + visibleText(cells[1].get());
  }
  return text;
}

bool TovelConnectSheet::handleFocusChangedWithFocus(WEXElement* element, bool focus) {
  return m_host && m_host->handleFocusChangedWithFocus(element, focus);
}
bool TovelConnectSheet::canElementChangeTextTo(WEXElement* element, const Ryx::String& text) {
  // Without a host the text change is allowed, while the other questions here answer false.
  return !m_host || m_host->canElementChangeTextTo(element, text);
}
bool TovelConnectSheet::handleKeystrokeInElement(const Ryx::String& keystroke, WEXElement* element) {
  return m_host && m_host->handleKeystrokeInElement(keystroke, element);
}
void TovelConnectSheet::controlDoubleClicked(WEXElement* element) {
  if (m_host) m_host->controlDoubleClicked(element);
}
void TovelConnectSheet::controlHit(WEXElement* element) {
  if (!element) return;
  const ns::Ref<WEXElement> keep(element);
  const Ryx::String kind = element->elementName();
  // The order matters: the button handler may keep a hit for itself, then the sheet tests whether
  // the control closes it, and only what is left reaches the wizard's host. The element is held
  // throughout, since a handler may end the sheet.
  if ((kind == Ryx::String("Button") || kind == Ryx::String("HyperLink")) && m_buttonHandler &&
      m_buttonHandler(element))
    return;  // the shell took it; the sheet stays open
  if (shouldControlHitCloseSheet(element)) {
    finishWithElementHit(element);
    return;
  }
  if (m_host) m_host->controlHit(element);
}
wex::Value TovelConnectSheet::resolveBinding(const Ryx::String& identifier) {
  // Names in the sheet's markup are looked up by the wizard's host, so both share the same values;
  // without a host the value is empty.
  return m_host ? m_host->resolveBinding(identifier) : wex::Value();
}
Ryx::String TovelConnectSheet::resourceFileWithName(const Ryx::String& name) {
  return m_host ? m_host->resourceFileWithName(name) : Ryx::String();
}
Ryx::String TovelConnectSheet::imageByNameIsFile(const Ryx::String& name, bool isFile) {
  return m_host ? m_host->imageByNameIsFile(name, isFile) : Ryx::String();
}
std::vector<Ryx::String> TovelConnectSheet::resourcesURLs() {
  return m_host ? m_host->resourcesURLs() : std::vector<Ryx::String>();
}
