/*
 * Builds a tree of elements from markup while an XML reader calls back in document order. A start
 * callback creates an element and pushes it on a stack, character callbacks collect in a buffer,
 * and an end callback pops the element and hands it to the one below. The buffer is emptied before
 * each push and pop, so text reaches the element that encloses it. Factories come from a
 * process-wide registry, which has to be filled before a load because an unlisted name yields the
 * unknown kind.
 */
#include "lib/util/WEXParserImp.h"

#include <unordered_map>

#include "lib/elements/WEXColoredBlock.h"
#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXBinding.h"
#include "platform/core/Array.h"

namespace wex {
namespace {

std::unordered_map<Ryx::String, WEXElementFactory, StringHash>& registry() {
  static std::unordered_map<Ryx::String, WEXElementFactory, StringHash> kinds = [] {
    std::unordered_map<Ryx::String, WEXElementFactory, StringHash> map;
    map.reserve(20);
    return map;
  }();
  return kinds;
}

// Files whose load is under way: an Include that comes back to one of them, or
// nests without end, would never finish.
std::vector<Ryx::String>& filesBeingLoaded() {
  static std::vector<Ryx::String> files;
  return files;
}
constexpr size_t kMostNestedLoads = 32;

// Words separated by runs of white space and line breaks, joined by one blank.
Ryx::String sanitize(const Ryx::String& text) {
  Ryx::StringBuilder result;
  const int length = text.Length();
  int at = 0;
  while (at < length) {
    while (at < length && Ryx::String::IsWhiteSpace(static_cast<char32_t>(text.At(at)))) ++at;
    const int start = at;
    while (at < length && !Ryx::String::IsWhiteSpace(static_cast<char32_t>(text.At(at)))) ++at;
    // Trailing white space leaves start at the end of the text, and no empty word is appended: " a
    // \n b " gives "a b".
    if (at > start) {
      if (!result.IsEmpty()) result.Append(U' ');
      result.Append(text.Substring(start, at - start));
    }
  }
  return result.ToString();
}

}  // namespace

// ---- The public face

ns::Ref<WEXParser> WEXParser::parserWithHost(WEXHost* host) { return ns::make<WEXParserImp>(host); }

ns::Ref<WEXElement> WEXParser::loadFile(const Ryx::String&) {
  WEX_REPORT("lib/public/WEXParser", "This is an abstract base class.");
  return nullptr;
}

ns::Ref<WEXElement> WEXParser::createElement(const Ryx::String&) {
  WEX_REPORT("lib/public/WEXParser", "This is an abstract base class.");
  return nullptr;
}

void WEXParser::setLocalizer(Localizer*) { WEX_REPORT("lib/public/WEXParser", "This is an abstract base class."); }

// ---- The registry

void WEXParserImp::registerClassForElement(WEXElementFactory factory, const Ryx::String& name) {
  // Null is never stored, so createElementWithAttributes can call whatever classForElement returns
  // without a check.
  if (factory) registry()[name] = factory;
}

WEXElementFactory WEXParserImp::classForElement(const Ryx::String& name) {
  // Looked up with find, because operator[] would insert a null factory and make
  // elementIsRegistered true for the name.
  const auto found = registry().find(name);
  return found == registry().end() ? &WEXUnknown::create : found->second;
}

bool WEXParserImp::elementIsRegistered(const Ryx::String& name) { return registry().count(name) != 0; }

void WEXParserImp::unregisterAllElements() { registry().clear(); }

// ---- Parsing

WEXParserImp::WEXParserImp(WEXHost* host) : m_host(host), m_resources(ns::make<WEXResourcesImp>(host)) {
  if (m_host)
    for (const Ryx::String& path : m_host->resourcesURLs()) m_resources->addResourcesFromURL(path);
  m_propertyParser = WEXPropertyParser::propertyParserWithResources(m_resources);
  m_elementStack.reserve(10);
}

ns::Ref<WEXElement> WEXParserImp::loadFile(const Ryx::String& path) { return load(path, nullptr, 0); }

ns::Ref<WEXElement> WEXParserImp::loadBytes(const char* bytes, size_t length) { return load({}, bytes, length); }

ns::Ref<WEXElement> WEXParserImp::load(const Ryx::String& path, const char* bytes, size_t length) {
  // What a failed file left behind does not belong to this one.
  m_elementStack.clear();
  m_textBuffer.Clear();
  m_rootElement.reset();
  // The list is shared by all parsers in the process, so a nested load through another parser
  // object is counted and compared too. With 32 loads open the next one is refused.
  auto& loading = filesBeingLoaded();
  if (loading.size() >= kMostNestedLoads) return nullptr;
  // Paths are compared as plain text, so two spellings of one file pass here and meet only the
  // nesting limit. Markup in memory has no path and skips the comparison.
  if (!path.IsEmpty())
    for (const Ryx::String& open : loading)
      if (open == path) return nullptr;
  m_parseURL = path;
  loading.push_back(path);
  XmlReader reader(true);
  const bool ok = bytes ? reader.parseBytes(bytes, length, *this) : reader.parseFile(path, *this);
  // Popped before the result is tested, since an entry left by a failed parse would make every
  // later load of that path return null.
  loading.pop_back();
  m_parseURL = {};
  if (!ok) return nullptr;
  return m_rootElement;
}

ns::Ref<WEXElement> WEXParserImp::createElement(const Ryx::String& name) { return createElementWithAttributes(name, nullptr); }

ns::Ref<WEXBaseElement> WEXParserImp::createElementWithAttributes(const Ryx::String& name, const XmlAttributes* attributes) {
  // "Button.a.b" gives the type "Button" and the style Ids "a" and "b"; the full name is kept on
  // the defaults.
  const Ryx::Array<Ryx::String> components = name.Split(U'.');
  const Ryx::String type = components.IsEmpty() ? Ryx::String() : components[0];
  ns::Ref<WEXBaseElement> element = classForElement(type)();
  element->setPropertyParser(m_propertyParser);
  element->setHost(m_host);

  ValueMap values;
  if (attributes) {
    // didStartElement gives this text to a child element instead; setting it here as well would
    // keep it twice.
    const bool textBecomesChild = !element->embeddedTextEquivalent().IsEmpty();
    for (const auto& [property, text] : *attributes) {
      if (textBecomesChild && property == Ryx::String("Text")) continue;
      if (text.StartsWith(U'~'))
        values[property] = WEXBinding::bindingWithAttributeDelegate(text, element.get());
      else
        values[property] = m_propertyParser->parseValueForProperty(text, property);
    }
  }
  ns::Ref<WEXDefaults> defaults = WEXDefaults::defaultsWithProperties(std::move(values));
  defaults->setName(name);
  defaults->addBaseDefaults(element->elementDefaults());
  if (components.Size() == 2) {
    defaults->addBaseDefaults(m_resources->defaultsForId(components[1]));
  } else if (components.Size() > 2) {
    // Two or more styles are gathered in a set of their own first, so the element's defaults take
    // them as a single base.
    ns::Ref<WEXDefaults> styles = WEXDefaults::defaults();
    for (int i = 1; i < components.Size(); ++i) styles->addBaseDefaults(m_resources->defaultsForId(components[i]));
    defaults->addBaseDefaults(styles);
  }
  element->setPropertyDefaults(defaults);
  element->finishCreateElement();
  return element;
}

void WEXParserImp::didStartElement(const Ryx::String& name, const Ryx::String& namespaceURI,
                                   const XmlAttributes& attributes) {
  flushTextBuffer();
  // Data elements act on the enclosing element and are not pushed; didEndElement skips them by the
  // same test, as a pop there would remove the enclosing element.
  if (namespaceURI == Ryx::String(WEXExpressionsNamespace)) {
    handleDataElement(name, attributes);
    return;
  }
  ns::Ref<WEXBaseElement> element = createElementWithAttributes(name, &attributes);
  m_elementStack.push_back(element);
  if (!m_rootElement) m_rootElement = element;
  const Ryx::String equivalent = element->embeddedTextEquivalent();
  if (!equivalent.IsEmpty()) {
    if (const Ryx::String* text = findAttribute(attributes, "Text")) {
      // The child is opened and closed at once, so it precedes children from nested markup. The
      // nested call recurses until a kind has no equivalent of its own.
      const XmlAttributes only = {{"Text", *text}};
      didStartElement(equivalent, {}, only);
      didEndElement(equivalent, {});
    }
  }
}

void WEXParserImp::didEndElement(const Ryx::String&, const Ryx::String& namespaceURI) {
  if (namespaceURI == Ryx::String(WEXExpressionsNamespace)) return;
  flushTextBuffer();
  if (m_elementStack.empty()) return;
  const ns::Ref<WEXBaseElement> element = m_elementStack.back();
  m_elementStack.pop_back();
  // Localised only here, after the flush has delivered the last of the element's text.
  if (m_localizer) element->setText(m_localizer->localizeString(element->text()));
  // A child beyond the parent's most children stays outside the tree.
  if (!m_elementStack.empty()) m_elementStack.back()->addChild(element.get());
}

void WEXParserImp::foundCharacters(const Ryx::String& text) { m_textBuffer.Append(text); }

void WEXParserImp::flushTextBuffer() {
  if (m_textBuffer.IsEmpty()) return;
  const Ryx::String text = sanitize(m_textBuffer.ToString());
  m_textBuffer.Clear();
  if (text.IsEmpty() || m_elementStack.empty()) return;
  const ns::Ref<WEXBaseElement> top = m_elementStack.back();
  const Ryx::String equivalent = top->embeddedTextEquivalent();
  if (equivalent.IsEmpty()) {
    top->addText(text);
    return;
  }
  // didStartElement flushes the buffer itself, so the text goes in only after the child is pushed.
  // Put in earlier, it would be flushed to the parent again and recurse without end.
  didStartElement(equivalent, {}, {});
  m_textBuffer.Append(text);
  didEndElement(equivalent, {});
}

void WEXParserImp::handleDataElement(const Ryx::String& name, const XmlAttributes& attributes) {
  if (name != Ryx::String("Property") || m_elementStack.empty()) return;
  const Ryx::String* property = findAttribute(attributes, "Name");
  const Ryx::String* value = findAttribute(attributes, "StringValue");
  if (property && value) m_elementStack.back()->setValueForProperty(*value, *property);
}

}  // namespace wex
