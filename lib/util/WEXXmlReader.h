#pragma once
// Reads an XML file with expat and hands its tags and text to a delegate.
// Markup is read with namespace processing (an element then has a namespace and
// a local name), resource files without it. The text of CDATA sections is
// dropped; comments and processing instructions are ignored.

#include <utility>
#include <vector>

#include "platform/core/String.h"

namespace wex {

using XmlAttributes = std::vector<std::pair<Ryx::String, Ryx::String>>;

class XmlReaderDelegate {
 public:
  virtual void didStartElement(const Ryx::String& name, const Ryx::String& namespaceURI,
                               const XmlAttributes& attributes) = 0;
  virtual void didEndElement(const Ryx::String& name, const Ryx::String& namespaceURI) = 0;
  virtual void foundCharacters(const Ryx::String&) {}

 protected:
  ~XmlReaderDelegate() = default;
};

class XmlReader {
 public:
  explicit XmlReader(bool processNamespaces) : m_processNamespaces(processNamespaces) {}

  // False when the file cannot be read or is not well-formed; everything handed
  // to the delegate before the error stands.
  bool parseFile(const Ryx::String& path, XmlReaderDelegate& delegate);
  bool parseBytes(const char* bytes, size_t length, XmlReaderDelegate& delegate);

  // The reason of the last failure, e.g. "not well-formed (invalid token) at line 3".
  const Ryx::String& error() const { return m_error; }

 private:
  bool m_processNamespaces;
  Ryx::String m_error;
};

// The value of an attribute, or null when it is absent.
const Ryx::String* findAttribute(const XmlAttributes& attributes, const char* name);

}  // namespace wex
