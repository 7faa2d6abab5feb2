/*
 * Collects styles and colours from resource files and builds a style when it is first asked for.
 * Reading keeps a style's attributes as text but parses a colour at once, and a later entry
 * replaces an earlier one with the same Id. defaultsForId parses the text, calls itself for the
 * bases and caches the result. Adding a file empties that cache.
 */
#include "lib/util/WEXResourcesImp.h"

#include "lib/public/WEXAssertion.h"
#include "lib/util/WEXBinding.h"
#include "platform/core/Array.h"

namespace wex {
namespace {
constexpr const char* kSource = "lib/util/WEXResourcesImp";

bool named(const Ryx::String& name, const char* plain, const char* qualified) {
  return name == Ryx::String(plain) || name == Ryx::String(qualified);
}
}  // namespace

WEXResourcesImp::WEXResourcesImp(WEXHost* host)
    : m_host(host), m_propertyParser(WEXPropertyParser::propertyParserNotKeeping(this)) {}

void WEXResourcesImp::addResourcesFromURL(const Ryx::String& path) {
  XmlReader reader(false);
  if (!reader.parseFile(path, *this))
    WEX_REPORT(kSource, Ryx::String::Format("Error parsing resource file: %1", reader.error()));
  // Cached styles may rest on entries the new file has replaced. This also runs after a failed
  // parse, because entries read before the error stay in the tables.
  m_defaults.clear();
}

void WEXResourcesImp::didStartElement(const Ryx::String& name, const Ryx::String&,
                                      const XmlAttributes& attributes) {
  if (named(name, "Defaults", "Resource.Defaults")) {
    if (const Ryx::String* id = findAttribute(attributes, "Id")) m_unparsedDefaults[*id] = attributes;
  } else if (named(name, "Color", "Resource.Color")) {
    const Ryx::String* text = findAttribute(attributes, "Color");
    // A resource colour cannot name another one: the global parser has no resources.
    const Value color = WEXPropertyParser::globalParser().parseValueForProperty(text ? *text : Ryx::String(), "Color");
    if (const Ryx::String* id = findAttribute(attributes, "Id")) m_colors[*id] = color.color();
  }
}

ns::Ref<WEXDefaults> WEXResourcesImp::defaultsForId(const Ryx::String& resourceId) {
  const auto cached = m_defaults.find(resourceId);
  if (cached != m_defaults.end()) return cached->second;
  const auto unparsed = m_unparsedDefaults.find(resourceId);
  // If A is based on B and B on A, asking for A marks it, resolves B, and B's request for A ends
  // here with null instead of recursing forever.
  if (unparsed == m_unparsedDefaults.end() || m_resolving.count(resourceId)) return nullptr;
  // Copied: resolving the bases may not change the table, but keep the entry safe.
  const XmlAttributes attributes = unparsed->second;

  ValueMap own;
  Ryx::String name;
  Ryx::String bases;
  for (const auto& [attribute, text] : attributes) {
    if (attribute == Ryx::String("Id")) {
      name = text;
    } else if (attribute == Ryx::String("Base")) {
      bases = text;
    } else if (text.StartsWith(U'~')) {
      // Identifiers of style bindings are resolved by the host alone.
      own[attribute] = WEXBinding::bindingWithAttributeDelegate(text, m_host);
    } else {
      // This parser looks into the same set, so a style may name a colour entry by its Id.
      own[attribute] = m_propertyParser->parseValueForProperty(text, attribute);
    }
  }
  ns::Ref<WEXDefaults> defaults = WEXDefaults::defaultsWithProperties(std::move(own));
  defaults->setName(name);

  m_resolving.insert(resourceId);
  // "a, b" splits into "a" and " b", and the trim makes the second "b"; empty items are passed
  // over.
  for (const Ryx::String& item : bases.Split(U',')) {
    const Ryx::String baseId = item.TrimStart();
    if (baseId.IsEmpty()) continue;
    defaults->addBaseDefaults(defaultsForId(baseId));
  }
  m_resolving.erase(resourceId);

  // Cached only once the bases are joined, so m_resolving has to catch a request made during the
  // loop.
  m_defaults[resourceId] = defaults;
  return defaults;
}

Value WEXResourcesImp::valueForPropertyInResource(const Ryx::String& property, const Ryx::String& resourceId) {
  const ns::Ref<WEXDefaults> defaults = defaultsForId(resourceId);
  return defaults ? defaults->objectForKey(property) : Value();
}

std::optional<cg::Color> WEXResourcesImp::colorForId(const Ryx::String& resourceId) {
  const auto found = m_colors.find(resourceId);
  if (found == m_colors.end()) return std::nullopt;
  return found->second;
}

ns::Ref<ns::Object> WEXResourcesImp::imageForId(const Ryx::String&) { return nullptr; }

}  // namespace wex
