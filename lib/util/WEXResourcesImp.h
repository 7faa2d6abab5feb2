#pragma once
// A resource set: the Defaults (styles) and Color entries of resource files.
// Entries are read as text and a Defaults entry is resolved (its values parsed,
// its bases joined) when it is first used.

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "lib/public/WEXHost.h"
#include "lib/public/WEXResources.h"
#include "lib/util/WEXDefaults.h"
#include "lib/util/WEXPropertyParser.h"
#include "lib/util/WEXXmlReader.h"

namespace wex {

class WEXResourcesImp : public WEXResources, private XmlReaderDelegate {
 public:
  // `host` resolves the bindings of Defaults values; it is not owned (may be null).
  explicit WEXResourcesImp(WEXHost* host);

  void addResourcesFromURL(const Ryx::String& path) override;
  // Null when no entry has the Id.
  ns::Ref<WEXDefaults> defaultsForId(const Ryx::String& resourceId);
  Value valueForPropertyInResource(const Ryx::String& property, const Ryx::String& resourceId) override;
  std::optional<cg::Color> colorForId(const Ryx::String& resourceId) override;
  ns::Ref<ns::Object> imageForId(const Ryx::String& resourceId) override;

  WEXPropertyParser& propertyParser() const { return *m_propertyParser; }

 private:
  void didStartElement(const Ryx::String& name, const Ryx::String& namespaceURI,
                       const XmlAttributes& attributes) override;
  void didEndElement(const Ryx::String&, const Ryx::String&) override {}

  WEXHost* m_host;
  std::unordered_map<Ryx::String, ns::Ref<WEXDefaults>, StringHash> m_defaults;
  std::unordered_map<Ryx::String, cg::Color, StringHash> m_colors;
  std::unordered_map<Ryx::String, XmlAttributes, StringHash> m_unparsedDefaults;
  ns::Ref<WEXPropertyParser> m_propertyParser;
  // Ids whose resolution is under way: a Base chain that comes back to one of
  // them is taken as a missing base.
  std::unordered_set<Ryx::String, StringHash> m_resolving;
};

}  // namespace wex
