#pragma once
// The screen walk's description file as a document tree: read once, queried
// by path below any of its elements. Names that go into a path are written
// as path literals of their own (never pasted between quotes), so that a
// name holding a quote is found as it is named.

#include <functional>
#include <vector>

#include "platform/core/String.h"

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

class ShowAllDocument {
 public:
  using Log = std::function<void(const Ryx::String& line)>;

  // Reads the file keeping white space and CDATA as they are; an unreadable
  // file leaves no document (root() is null).
  ShowAllDocument(const Ryx::String& path, Log log);
  ~ShowAllDocument();
  ShowAllDocument(const ShowAllDocument&) = delete;
  ShowAllDocument& operator=(const ShowAllDocument&) = delete;

  xmlNode* root() const;

  // The nodes the path finds below `context` (the document when null), in
  // document order; attributes come back as their attribute nodes.
  std::vector<xmlNode*> nodesForXPath(const Ryx::String& path, xmlNode* context) const;
  // The first node the path finds; null (and logged) when none, logged when
  // more than one.
  xmlNode* nodeForXPath(const Ryx::String& path, xmlNode* context) const;

  // A path literal of the text: in single or double quotes, or a concat() of
  // both kinds when the text holds both.
  static Ryx::String literal(const Ryx::String& text);

  // The attribute's value; null when the element has none.
  static bool hasAttribute(xmlNode* element, const char* name);
  static Ryx::String attribute(xmlNode* element, const char* name);
  static void setAttribute(xmlNode* element, const char* name, const Ryx::String& value);
  // The child elements of that name, in order.
  static std::vector<xmlNode*> children(xmlNode* element, const char* name);
  static Ryx::String name(xmlNode* node);
  // The text of a node (an attribute's value, an element's content).
  static Ryx::String stringValue(xmlNode* node);
  static xmlNode* parent(xmlNode* node);

 private:
  xmlDoc* m_document = nullptr;
  Log m_log;
};
