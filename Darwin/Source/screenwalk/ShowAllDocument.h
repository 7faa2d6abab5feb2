#pragma once
// The screen walk's description file as a tree of elements and attributes,
// read once with the framework's XML reader. Its few path forms are walks
// over the tree that compare names: a name is never pasted into a query, so a
// name holding either quote, or both, is found as it is named.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/String.h"

struct ShowAllNode {
  Ryx::String name;
  std::vector<std::pair<Ryx::String, Ryx::String>> attributes;  // in the file's order
  std::vector<std::unique_ptr<ShowAllNode>> children;
  ShowAllNode* parent = nullptr;  // null for the root element

  bool hasAttribute(const char* attribute) const;
  // The attribute's value; empty when the element has none.
  Ryx::String attribute(const char* attribute) const;
  void setAttribute(const char* attribute, const Ryx::String& value);
};

class ShowAllDocument {
 public:
  using Log = std::function<void(const Ryx::String& line)>;
  using Nodes = std::vector<ShowAllNode*>;

  // An unreadable or malformed file leaves no document (root() is null).
  ShowAllDocument(const Ryx::String& path, Log log);
  ~ShowAllDocument();
  ShowAllDocument(const ShowAllDocument&) = delete;
  ShowAllDocument& operator=(const ShowAllDocument&) = delete;

  ShowAllNode* root() const { return m_root.get(); }

  // "//<element>[@<attribute>='<value>']": every such element of the
  // document, the root included, in document order.
  Nodes descendants(const char* element, const char* attribute, const Ryx::String& value) const;
  // "./<element>", "./<element>[@<attribute>]" and
  // "./<element>[@<attribute>='<value>']" below `node`.
  static Nodes children(const ShowAllNode* node, const char* element);
  static Nodes childrenWith(const ShowAllNode* node, const char* element, const char* attribute);
  static Nodes childrenWhere(const ShowAllNode* node, const char* element, const char* attribute,
                             const Ryx::String& value);

  // The first node found: none is logged with the path (as it reads, for
  // the developer) and answers null; more than one is logged.
  ShowAllNode* first(const Nodes& found, const Ryx::String& path) const;

 private:
  std::unique_ptr<ShowAllNode> m_root;
  Log m_log;
};
