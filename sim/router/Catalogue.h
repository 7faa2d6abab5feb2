#pragma once
// The Omra method catalogue as the simulated router knows it: read from the
// protocol's data file (built into the program) with a reader of its own, so
// that the router checks requests and its own answers against the schemas
// without anything of the kit. Per method: module, row, credentials, result
// values, and the member trees of the request and of "output".

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sim::router {

using Json = nlohmann::ordered_json;

struct SchemaMember {
  std::string name;
  // "Struct", "Bool", "Int", "Long", "String", "DateTime", "IPAddress",
  // "MACAddress", "UUID", "IPv6Address" or "enum".
  std::string type;
  int enumCode = 0;  // for "enum": the type code (-14 and below)
  bool optional = false;
  bool repeated = false;
  std::vector<SchemaMember> children;

  // A Struct whose only member is repeated travels as a JSON array of its items.
  bool IsArray() const { return type == "Struct" && children.size() == 1 && children[0].repeated; }
  const SchemaMember* Child(std::string_view childName) const;
};

struct CatalogueMethod {
  int row = -1;
  std::string module;  // "core", "wirelessap", ...
  std::string name;
  unsigned flags = 0;
  bool calledByEngine = false;
  std::vector<std::string> ownResults;
  bool disallowedAction = false;  // "_ErrorDisallowedAction" is one of its results
  SchemaMember input;             // the request: a Struct
  bool hasOutput = false;
  SchemaMember output;  // the "output" member: a Struct

  // Flag 1 marks the methods sent without the administrator's credentials.
  bool NeedsCredentials() const { return (flags & 1) == 0; }
  // Every result value, in the enumeration's order.
  std::vector<std::string> Results() const;
  bool HasResult(const std::string& value) const;
};

struct CatalogueModule {
  std::string name;
  std::string path;  // "/omra/core/"
  std::vector<std::string> services;  // "/omra/core/Core", ...
};

class Catalogue {
 public:
  // False, with the line and what is wrong in error, for a text that does not read.
  static bool Parse(const std::string& text, Catalogue& catalogue, std::string& error);
  // The catalogue the program was built with.
  static const Catalogue& Omra();

  const std::vector<CatalogueMethod>& Methods() const { return m_methods; }
  const std::vector<CatalogueModule>& Modules() const { return m_modules; }
  const CatalogueMethod* Find(std::string_view name) const;
  // The values of a value enum; null for an unknown code.
  const std::vector<std::string>* Enum(int code) const;

  // Empty when the JSON value has the member's form; else what is wrong
  // (path: where the value sits, for the message).
  std::string Check(const SchemaMember& member, const Json& value, const std::string& path) const;
  // A request body: the method's input members and nothing else.
  std::string CheckRequest(const CatalogueMethod& method, const Json& body) const;
  // An answer: "result" (a value of the method), optional "error" (text) and
  // "sideEffects" (texts), and "output" exactly when the result is "OK" and
  // the method has output.
  std::string CheckResponse(const CatalogueMethod& method, const Json& body) const;

 private:
  std::vector<CatalogueModule> m_modules;
  std::vector<CatalogueMethod> m_methods;
  std::map<int, std::vector<std::string>> m_enums;
};

// The standard result values every method has after its own, in order.
const std::vector<std::string>& StandardResults();

}  // namespace sim::router
