#include "Darwin/Source/TovelConnectSheet.h"

#include <initializer_list>
#include <utility>

#include "lib/public/WEXElement.h"
#include "port/appkit/Window.h"

namespace {

using wex::WEXElement;

using Properties = std::initializer_list<std::pair<const char*, const char*>>;

ns::Ref<WEXElement> makeElement(wex::WEXParser& parser, const char* kind, const char* id, Properties properties) {
  ns::Ref<WEXElement> element = parser.createElement(kind);
  element->setValueForProperty(wex::Value(Ryx::String(id)), "Id");
  for (const auto& [name, text] : properties) element->setValueForProperty(wex::Value(Ryx::String(text)), Ryx::String(name));
  return element;
}

}  // namespace

TovelConnectSheet::TovelConnectSheet(const Ryx::String& contentPath, const Ryx::String& templatePath,
                                     const Ryx::String& backgroundPath, wex::WEXHost* host,
                                     WEXElement* disableElement, wex::Localizer* localizer)
    : m_host(host), m_disableElement(disableElement) {
  m_parser = wex::WEXParser::parserWithHost(this);
  if (localizer) m_parser->setLocalizer(localizer);
  wex::WEXParser& parser = *m_parser;
  m_sheetElement = makeElement(parser, "OverlapPanel", "SheetElement",
                               {{"FillVertical", "true"}, {"FillHorizontal", "true"}, {"HorizontalAlignment", "Center"},
                                {"VerticalAlignment", "Center"}, {"BackgroundColor", "Clear"}});
  if (!backgroundPath.IsEmpty()) {
    const int slash = backgroundPath.IndexOf('/', -1, true);
    ns::Ref<WEXElement> background = makeElement(parser, "Image", "SheetBackground",
                                                 {{"FillHorizontal", "true"}, {"FillVertical", "true"},
                                                  {"HorizontalStretchMode", "NineGrid"},
                                                  {"VerticalStretchMode", "NineGrid"}});
    background->setValueForProperty(wex::Value(backgroundPath.Substring(slash + 1)), "ImageId");
    m_sheetElement->addChild(background.get());
  }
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
  m_hasContent = static_cast<bool>(loaded);
  if (!templatePath.IsEmpty()) {
    ns::Ref<wex::WEXParser> templateParser = wex::WEXParser::parserWithHost(this);
    if (ns::Ref<WEXElement> frame = templateParser->loadFile(templatePath)) {
      for (const char* property : {"TextColor", "HighlightedTextColor", "DisabledTextColor", "FontName", "FontSize"})
        content->takePropertyFromElement(property, frame.get());
      if (WEXElement* container = frame->findElementWithId("PopupContainer"))
        for (const char* property : {"PaddingLeft", "PaddingRight", "PaddingTop", "PaddingBottom"})
          content->takePropertyFromElement(property, container);
    }
  }
  if (!loaded) return;
  const Ryx::String kind = loaded->elementName();
  const bool dialog = kind == Ryx::String("QuenDialog");
  if (dialog || kind == Ryx::String("Window")) {
    for (const auto& child : loaded->children()) {
      loaded->removeChild(child.get());
      (dialog && child->elementName() == Ryx::String("Button") ? buttons : body)->addChild(child.get());
    }
    content->addChild(body.get());
    if (dialog) content->addChild(buttons.get());
  } else {
    content->addChild(loaded.get());
  }
}

TovelConnectSheet::~TovelConnectSheet() {
  // The tree goes before its host.
  m_sheetElement = nullptr;
  m_parser = nullptr;
}

Ryx::String TovelConnectSheet::visibleText(WEXElement* element) {
  for (const auto& child : element->children())
    if (child->boolValueForProperty("Visible") && !child->boolValueForProperty("Collapsed"))
      return child->stringValueForProperty("Text");
  return element->stringValueForProperty("Text");
}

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
  return !m_host || m_host->canElementChangeTextTo(element, text);
}
bool TovelConnectSheet::handleKeystrokeInElement(const Ryx::String& keystroke, WEXElement* element) {
  return m_host && m_host->handleKeystrokeInElement(keystroke, element);
}
void TovelConnectSheet::controlDoubleClicked(WEXElement* element) {
  if (m_host) m_host->controlDoubleClicked(element);
}
void TovelConnectSheet::controlHit(WEXElement* element) {
  if (m_host) m_host->controlHit(element);
}
wex::Value TovelConnectSheet::resolveBinding(const Ryx::String& identifier) {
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
