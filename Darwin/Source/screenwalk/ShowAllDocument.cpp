#include "Darwin/Source/screenwalk/ShowAllDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>

namespace {

const xmlChar* xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

Ryx::String fromXml(const xmlChar* text) {
  return text ? Ryx::String::FromUtf8(reinterpret_cast<const char*>(text)) : Ryx::String();
}

Ryx::String takeXml(xmlChar* text) {
  const Ryx::String value = fromXml(text);
  xmlFree(text);
  return value;
}

}  // namespace

ShowAllDocument::ShowAllDocument(const Ryx::String& path, Log log) : m_log(std::move(log)) {
  const std::string file = path.ToUtf8String();
  // No network, no entities from outside, no DTD: the file is data only.
  if (!file.empty()) m_document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

ShowAllDocument::~ShowAllDocument() {
  if (m_document) xmlFreeDoc(m_document);
}

xmlNode* ShowAllDocument::root() const { return m_document ? xmlDocGetRootElement(m_document) : nullptr; }

std::vector<xmlNode*> ShowAllDocument::nodesForXPath(const Ryx::String& path, xmlNode* context) const {
  std::vector<xmlNode*> found;
  if (!m_document) return found;
  xmlXPathContextPtr xpath = xmlXPathNewContext(m_document);
  if (!xpath) return found;
  xpath->node = context ? context : reinterpret_cast<xmlNode*>(m_document);
  const std::string expression = path.ToUtf8String();
  if (xmlXPathObjectPtr result = xmlXPathEvalExpression(xml(expression), xpath)) {
    if (result->type == XPATH_NODESET && result->nodesetval)
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) found.push_back(result->nodesetval->nodeTab[i]);
    xmlXPathFreeObject(result);
  }
  xmlXPathFreeContext(xpath);
  return found;
}

xmlNode* ShowAllDocument::nodeForXPath(const Ryx::String& path, xmlNode* context) const {
  const std::vector<xmlNode*> found = nodesForXPath(path, context);
  if (found.empty()) {
    if (m_log) m_log(Ryx::String::Format("No matches for navigated xpath '%1'", path));
    return nullptr;
  }
  if (found.size() > 1 && m_log) m_log(Ryx::String::Format("Multiple matches for navigated xpath '%1'", path));
  return found.front();
}

Ryx::String ShowAllDocument::literal(const Ryx::String& text) {
  const std::string value = text.ToUtf8String();
  if (value.find('\'') == std::string::npos) return Ryx::String::FromUtf8(("'" + value + "'").c_str());
  if (value.find('"') == std::string::npos) return Ryx::String::FromUtf8(("\"" + value + "\"").c_str());
  // Both kinds: each single quote becomes a piece of its own.
  std::string out = "concat('";
  for (const char c : value) {
    if (c == '\'') out += "', \"'\", '";
    else out += c;
  }
  out += "')";
  return Ryx::String::FromUtf8(out.c_str());
}

bool ShowAllDocument::hasAttribute(xmlNode* element, const char* name) {
  return element && element->type == XML_ELEMENT_NODE && xmlHasProp(element, xml(name)) != nullptr;
}

Ryx::String ShowAllDocument::attribute(xmlNode* element, const char* name) {
  if (!hasAttribute(element, name)) return {};
  return takeXml(xmlGetProp(element, xml(name)));
}

void ShowAllDocument::setAttribute(xmlNode* element, const char* name, const Ryx::String& value) {
  if (element && element->type == XML_ELEMENT_NODE) xmlSetProp(element, xml(name), xml(value.ToUtf8String()));
}

std::vector<xmlNode*> ShowAllDocument::children(xmlNode* element, const char* name) {
  std::vector<xmlNode*> found;
  if (!element) return found;
  for (xmlNode* child = element->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, xml(name)) == 0) found.push_back(child);
  return found;
}

Ryx::String ShowAllDocument::name(xmlNode* node) { return node ? fromXml(node->name) : Ryx::String(); }

Ryx::String ShowAllDocument::stringValue(xmlNode* node) {
  return node ? takeXml(xmlNodeGetContent(node)) : Ryx::String();
}

xmlNode* ShowAllDocument::parent(xmlNode* node) {
  return node && node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
}
