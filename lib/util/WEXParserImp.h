#pragma once
// Reads one markup file into a tree of elements, and holds the process-wide
// registry of element kinds by markup name.

#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXParser.h"
#include "lib/util/WEXPropertyParser.h"
#include "lib/util/WEXResourcesImp.h"
#include "lib/util/WEXXmlReader.h"
#include "platform/core/StringBuilder.h"

namespace wex {

// Makes a new element of one kind.
using WEXElementFactory = ns::Ref<WEXBaseElement> (*)();

class WEXParserImp : public WEXParser, private XmlReaderDelegate {
 public:
  // ---- The registry (main thread only)
  // A second registration of a name replaces the first.
  static void registerClassForElement(WEXElementFactory factory, const Ryx::String& name);
  // The registered kind, else the unknown kind (which makes a ColoredBlock).
  static WEXElementFactory classForElement(const Ryx::String& name);
  static bool elementIsRegistered(const Ryx::String& name);
  static void unregisterAllElements();

  // Reads the host's resource files, in order; the host is not owned.
  explicit WEXParserImp(WEXHost* host);

  ns::Ref<WEXElement> loadFile(const Ryx::String& path) override;
  // The same for markup held in memory.
  ns::Ref<WEXElement> loadBytes(const char* bytes, size_t length);
  ns::Ref<WEXElement> createElement(const Ryx::String& name) override;
  void setLocalizer(Localizer* localizer) override { m_localizer = localizer; }
  // One element with its styles and attributes (null: none).
  ns::Ref<WEXBaseElement> createElementWithAttributes(const Ryx::String& name, const XmlAttributes* attributes);

  WEXHost* host() const { return m_host; }
  WEXResourcesImp& resources() const { return *m_resources; }
  const ns::Ref<WEXPropertyParser>& propertyParser() const { return m_propertyParser; }

 private:
  void didStartElement(const Ryx::String& name, const Ryx::String& namespaceURI,
                       const XmlAttributes& attributes) override;
  void didEndElement(const Ryx::String& name, const Ryx::String& namespaceURI) override;
  void foundCharacters(const Ryx::String& text) override;
  void flushTextBuffer();
  void handleDataElement(const Ryx::String& name, const XmlAttributes& attributes);
  ns::Ref<WEXElement> load(const Ryx::String& path, const char* bytes, size_t length);

  WEXHost* m_host;
  ns::Ref<WEXResourcesImp> m_resources;
  ns::Ref<WEXPropertyParser> m_propertyParser;
  std::vector<ns::Ref<WEXBaseElement>> m_elementStack;
  ns::Ref<WEXBaseElement> m_rootElement;
  Ryx::String m_parseURL;
  Ryx::StringBuilder m_textBuffer;
  Localizer* m_localizer = nullptr;
};

}  // namespace wex
