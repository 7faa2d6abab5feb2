/*
 * Turns an XML file into a tree of nodes and answers simple path queries on it. The reader calls
 * TreeBuilder tag by tag, and the finished tree moves into the document only when the whole file
 * was read. Queries return plain pointers into that tree, so they hold only as long as the
 * document lives. A caller usually collects nodes first and then passes them to first, which picks
 * one and logs a miss or a surplus.
 */
#include "Darwin/Source/screenwalk/ShowAllDocument.h"

#include "lib/util/WEXXmlReader.h"

namespace {

// Builds the tree from the reader's tags; character data is not kept, since
// no path of the walk reads an element's text.
class TreeBuilder : public wex::XmlReaderDelegate {
 public:
  void didStartElement(const Ryx::String& name, const Ryx::String&, const wex::XmlAttributes& attributes) override {
    auto node = std::make_unique<ShowAllNode>();
    node->name = name;
    node->attributes = attributes;
    node->parent = m_current;
    // The plain pointer is taken before the node is moved into its owner, as `node` is null
    // afterwards.
    ShowAllNode* made = node.get();
    if (m_current) m_current->children.push_back(std::move(node));
    else root = std::move(node);
    m_current = made;
  }
  void didEndElement(const Ryx::String&, const Ryx::String&) override {
    // Climbs back to the enclosing element; after the root's end tag this is null again.
    if (m_current) m_current = m_current->parent;
  }

  std::unique_ptr<ShowAllNode> root;

 private:
  // The innermost element still open; it is owned by the tree and not by this pointer.
  ShowAllNode* m_current = nullptr;
};

void collect(ShowAllNode* node, const Ryx::String& element, const char* attribute, const Ryx::String& value,
             ShowAllDocument::Nodes& found) {
  // The presence test keeps a search for an empty value from matching elements that lack the
  // attribute, since attribute() answers empty for both.
  if (node->name == element && node->hasAttribute(attribute) && node->attribute(attribute) == value)
    found.push_back(node);
  // Children follow their parent, which gives the order of the document.
  for (const auto& child : node->children) collect(child.get(), element, attribute, value, found);
}

}  // namespace

bool ShowAllNode::hasAttribute(const char* attribute) const {
  return wex::findAttribute(attributes, attribute) != nullptr;
}

Ryx::String ShowAllNode::attribute(const char* attribute) const {
  const Ryx::String* value = wex::findAttribute(attributes, attribute);
  return value ? *value : Ryx::String();
}

void ShowAllNode::setAttribute(const char* attribute, const Ryx::String& value) {
  const Ryx::String key(attribute);
  // An existing attribute keeps its place in the list; a new one goes to the end.
  for (auto& [name, old] : attributes)
    if (name == key) {
      old = value;
      return;
    }
  attributes.emplace_back(key, value);
}

ShowAllDocument::ShowAllDocument(const Ryx::String& path, Log log) : m_log(std::move(log)) {
  if (path.IsEmpty()) return;
  TreeBuilder builder;
  // No namespaces: names are compared as written. A file that is not
  // well-formed is no document at all, not the part read before the fault.
  wex::XmlReader reader(false);
  // On failure the partly built tree dies with the builder and m_root stays null.
  if (reader.parseFile(path, builder)) m_root = std::move(builder.root);
}

ShowAllDocument::~ShowAllDocument() = default;

ShowAllDocument::Nodes ShowAllDocument::descendants(const char* element, const char* attribute,
                                                    const Ryx::String& value) const {
  Nodes found;
  if (m_root) collect(m_root.get(), Ryx::String(element), attribute, value, found);
  return found;
}

ShowAllDocument::Nodes ShowAllDocument::children(const ShowAllNode* node, const char* element) {
  Nodes found;
  // A null node gives an empty list, so the root of a document that failed to load can be passed
  // straight in.
  if (!node) return found;
  const Ryx::String name(element);
  for (const auto& child : node->children)
    if (child->name == name) found.push_back(child.get());
  return found;
}

ShowAllDocument::Nodes ShowAllDocument::childrenWith(const ShowAllNode* node, const char* element,
                                                     const char* attribute) {
  Nodes found;
  for (ShowAllNode* child : children(node, element))
    if (child->hasAttribute(attribute)) found.push_back(child);
  return found;
}

ShowAllDocument::Nodes ShowAllDocument::childrenWhere(const ShowAllNode* node, const char* element,
                                                      const char* attribute, const Ryx::String& value) {
  Nodes found;
  for (ShowAllNode* child : childrenWith(node, element, attribute))
    if (child->attribute(attribute) == value) found.push_back(child);
  return found;
}

ShowAllNode* ShowAllDocument::first(const Nodes& found, const Ryx::String& path) const {
  if (found.empty()) {
    if (m_log) m_log(Ryx::String::Format("No matches for navigated xpath '%1'", path));
    return nullptr;
  }
  // A surplus is only logged; the first node in the list is still the answer.
  if (found.size() > 1 && m_log) m_log(Ryx::String::Format("Multiple matches for navigated xpath '%1'", path));
  return found.front();
}
