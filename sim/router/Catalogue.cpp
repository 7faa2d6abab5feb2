/*
 * Reads a line-based description of modules, methods, member trees and enums, and checks JSON
 * bodies against it. Parse builds the trees by indentation in a local catalogue, assigns each
 * method its module at the end and only then hands the result over; Omra does this once for the
 * built-in text. A method obtained from Find goes to CheckRequest or CheckResponse, which let
 * Check descend through schema and JSON together. An empty string means the body fits; otherwise
 * the text names the first problem and its path.
 */
#include "sim/router/Catalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace sim::router {

// The data file's text, built in (EmbeddedCatalogue.cpp, generated).
const char* EmbeddedCatalogueText();

namespace {

// The casts are needed because isspace is undefined for negative char values. Text made only of
// blanks becomes "".
std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

// Returns at least one part, since an empty text gives a single "", so callers may read the first
// without a check. Empty parts are kept: a table row "| a | b |" split at "|" gives "", "a", "b",
// "".
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t found = text.find(separator, start);
    parts.push_back(Trim(std::string_view(text).substr(start, found == std::string::npos ? std::string::npos : found - start)));
    if (found == std::string::npos) break;
    start = found + separator.size();
  }
  return parts;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value forms the protocol's value types read (blanks around allowed).
bool IsIpv4Text(const std::string& raw) {
  const std::string text = Trim(raw);
  // A blank text passes as an address that is not set; the MAC and IPv6 checks do the same.
  if (text.empty()) return true;
  std::vector<std::string> parts = Split(text, ".");
  if (parts.size() != 4) return false;
  for (const std::string& part : parts) {
    // The limit of three digits also keeps atoi within range. Leading zeros pass, as in "010".
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit)) return false;
    if (std::atoi(part.c_str()) > 255) return false;
  }
  return true;
}

bool IsMacText(const std::string& raw) {
  const std::string text = Trim(raw);
  if (text.empty()) return true;
  if (text.size() != 17) return false;
  // Six pairs of hex digits and five colons make 17 characters, with the colons at indexes 2, 5,
  // 8, 11 and 14, where i % 3 is 2.
  for (size_t i = 0; i < text.size(); ++i)
    if (i % 3 == 2 ? text[i] != ':' : !IsHex(text[i])) return false;
  return true;
}

bool IsUuidText(const std::string& raw) {
  const std::string text = Trim(raw);
  // Digits per group; with the four dashes between them a UUID has 36 characters. Unlike an
  // address it may not be blank: the first group already fails on an empty text.
  const size_t groups[] = {8, 4, 4, 4, 12};
  size_t position = 0;
  for (size_t g = 0; g < 5; ++g) {
    if (g > 0) {
      if (position >= text.size() || text[position] != '-') return false;
      ++position;
    }
    for (size_t i = 0; i < groups[g]; ++i, ++position)
      if (position >= text.size() || !IsHex(text[position])) return false;
  }
  return position == text.size();
}

bool IsDateTimeText(const std::string& raw) {
  const std::string text = Trim(raw);
  // A "d" stands for any digit and other characters for themselves. Only the form is checked, so a
  // month of 99 passes.
  const char* pattern = "dddd-dd-ddTdd:dd:dd";
  size_t i = 0;
  for (; pattern[i]; ++i) {
    if (i >= text.size()) return false;
    if (pattern[i] == 'd' ? !IsDigit(text[i]) : text[i] != pattern[i]) return false;
  }
  // The fraction may have any number of digits, and the zone may be missing, "Z" or a signed
  // offset. After the seconds, ".25+01:00" passes, while "+0100" fails because its offset has four
  // characters instead of five.
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i == text.size()) return true;
  if (text[i] == 'Z') return i + 1 == text.size();
  if (text[i] != '+' && text[i] != '-') return false;
  const std::string offset = text.substr(i + 1);
  return offset.size() == 5 && IsDigit(offset[0]) && IsDigit(offset[1]) && offset[2] == ':' && IsDigit(offset[3]) &&
         IsDigit(offset[4]);
}

bool IsIpv6Text(const std::string& raw) {
  const std::string text = Trim(raw);
  if (text.empty()) return true;
  if (text == "::") return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return IsHex(c) || c == ':' || c == '.'; }) &&
         text.find(':') != std::string::npos;
}

// "name: Type, optional, repeated, error mode, flag 0x20"
bool ParseMemberLine(const std::string& text, SchemaMember& member, std::string& error) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    error = "a member without a type";
    return false;
  }
  member.name = Trim(text.substr(0, colon));
  std::vector<std::string> words = Split(text.substr(colon + 1), ",");
  const std::string type = words[0];
  static const char* const kTypes[] = {"Struct", "Bool", "Int", "Long", "String", "DateTime",
                                       "IPAddress", "MACAddress", "UUID", "IPv6Address"};
  if (StartsWith(type, "enum -")) {
    member.type = "enum";
    // Skipping five characters leaves the minus sign in place, so "enum -12" gives -12. The enum
    // table is keyed by the same signed number.
    member.enumCode = std::atoi(type.c_str() + 5);
  } else if (std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes)) {
    member.type = type;
  } else {
    error = "unknown type \"" + type + "\"";
    return false;
  }
  // "error mode" and "flag 0x20" are accepted without being stored. Any other word stops the
  // parse, so a new flag in the data has to be added here.
  for (size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "optional") member.optional = true;
    else if (words[i] == "repeated") member.repeated = true;
    else if (words[i] != "error mode" && words[i] != "flag 0x20") {
      error = "unknown member flag \"" + words[i] + "\"";
      return false;
    }
  }
  return true;
}

std::string Describe(const Json& value) {
  std::string text = value.dump();
  // A longer text is cut to 37 characters plus three dots, so the result never exceeds 40.
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

}  // namespace

const std::vector<std::string>& StandardResults() {
  static const std::vector<std::string> results = {
      "_ErrorAbortedAction", "_ErrorInvalidInput",  "_ErrorInvalidOutput", "_ErrorNotReady",    "_ErrorSessionVerification",
      "_ErrorUnauthorized",  "_ErrorUnexpected",    "_ErrorUnknownAction", "_ErrorUnknownSession"};
  return results;
}

// The pointer leads into children and holds only until that vector changes.
const SchemaMember* SchemaMember::Child(std::string_view childName) const {
  for (const SchemaMember& child : children)
    if (child.name == childName) return &child;
  return nullptr;
}

std::vector<std::string> CatalogueMethod::Results() const {
  std::vector<std::string> results = {"OK", "Error"};
  results.insert(results.end(), ownResults.begin(), ownResults.end());
  for (const std::string& standard : StandardResults()) {
    results.push_back(standard);
    // The extra result goes directly after "_ErrorAbortedAction", so the insertion depends on that
    // entry being in StandardResults.
    if (standard == "_ErrorAbortedAction" && disallowedAction) results.push_back("_ErrorDisallowedAction");
  }
  return results;
}

bool CatalogueMethod::HasResult(const std::string& value) const {
  const std::vector<std::string> results = Results();
  return std::find(results.begin(), results.end(), value) != results.end();
}

bool Catalogue::Parse(const std::string& text, Catalogue& catalogue, std::string& error) {
  // Everything is gathered here first, so a failed parse leaves the caller's catalogue as it was.
  Catalogue parsed;
  std::istringstream lines(text);
  std::string line, section;
  int number = 0;
  CatalogueMethod* method = nullptr;
  SchemaMember* tree = nullptr;           // the Input or Output being read
  std::vector<SchemaMember*> open;        // the last member read at each depth
  std::vector<std::pair<int, std::string>> firstRows;  // each module's first method row
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // getline leaves the carriage return of a CRLF line ending in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // A section header clears the method and tree, so a member line cannot attach to a method from
    // before it. Lines in a section not handled below are passed over.
    if (trimmed[0] == '[') {
      section = trimmed;
      method = nullptr;
      tree = nullptr;
      continue;
    }
    if (section == "[modules]") {
      std::vector<std::string> cells = Split(trimmed, "|");
      // The bars at both ends of a row add an empty part each, so six cells give eight parts and
      // the first cell is at index 1.
      if (cells.size() < 8) return fail("a module row needs six cells");
      CatalogueModule module;
      module.name = cells[2];
      module.path = cells[3];
      // A lone "-" means no services. In the others only the text before the colon is kept, or all
      // of it when there is no colon.
      if (cells[6] != "-")
        for (const std::string& service : Split(cells[6], ";")) module.services.push_back(Trim(service.substr(0, service.find(':'))));
      parsed.m_modules.push_back(module);
      // atoi stops at the first non-digit, so a cell such as "12-20" would give 12. A module whose
      // cell does not begin with a digit takes no methods.
      if (!cells[5].empty() && IsDigit(cells[5][0])) firstRows.emplace_back(std::atoi(cells[5].c_str()), module.name);
    } else if (section == "[methods]") {
      if (StartsWith(trimmed, "Module ")) continue;
      // Nesting is told by the spaces of the untrimmed line. The line is known not to be blank, so
      // a position is always found.
      const size_t indent = line.find_first_not_of(' ');
      if (indent == 0 && StartsWith(trimmed, "- Row ")) {
        CatalogueMethod next;
        std::string rest = trimmed.substr(6);
        if (!rest.empty() && rest.back() == '.') rest.pop_back();
        next.row = std::atoi(rest.c_str());
        // For "- Row 12 GetThing: flags 0x3." the rest is "12 GetThing: flags 0x3", with the space
        // at 2 and the colon at 11. The name is then the 11 - 2 - 1 = 8 characters from index 3.
        const size_t nameStart = rest.find(' ');
        const size_t colon = rest.find(':');
        if (nameStart == std::string::npos || colon == std::string::npos) return fail("a method row without a name");
        next.name = rest.substr(nameStart + 1, colon - nameStart - 1);
        // The offsets 6 and 18 are the lengths of the two prefixes. An attribute that matches
        // nothing is ignored, unlike an unknown member flag.
        for (const std::string& attribute : Split(rest.substr(colon + 1), ";")) {
          if (StartsWith(attribute, "flags ")) next.flags = static_cast<unsigned>(std::strtoul(attribute.c_str() + 6, nullptr, 16));
          else if (StartsWith(attribute, "own result values "))
            next.ownResults = Split(attribute.substr(18), ",");
          else if (attribute == "_ErrorDisallowedAction") next.disallowedAction = true;
          else if (attribute == "called by the setup engine") next.calledByEngine = true;
        }
        // The roots are Structs so that members can be attached to them and Check expects an
        // object for the whole body.
        next.input.name = next.name;
        next.input.type = "Struct";
        next.output.name = "output";
        next.output.type = "Struct";
        parsed.m_methods.push_back(next);
        // The pointer is taken after push_back, which may move all the methods. That also
        // invalidates tree and the entries of open; clearing tree keeps them from being used until
        // an Input or Output line sets them again.
        method = &parsed.m_methods.back();
        tree = nullptr;
        continue;
      }
      if (!method) return fail("a member outside a method");
      if (indent == 2 && StartsWith(trimmed, "- Input:")) {
        // With "none" tree is null, so a member line that follows is refused before the null entry
        // in open is read.
        tree = trimmed == "- Input: none." ? nullptr : &method->input;
        open.assign(1, tree);
        continue;
      }
      if (indent == 2 && StartsWith(trimmed, "- Output:")) {
        method->hasOutput = trimmed != "- Output: none.";
        tree = method->hasOutput ? &method->output : nullptr;
        open.assign(1, tree);
        continue;
      }
      if (!tree || indent < 4 || indent % 2 != 0 || !StartsWith(trimmed, "- ")) return fail("a line the catalogue does not know");
      // Members start at four spaces and go two deeper per level: 4 is depth 0, 6 is depth 1.
      const size_t depth = (indent - 4) / 2;
      // open holds the root and the chain down to the last member, so a line may go at most one
      // level deeper than that member. Directly after the root only depth 0 is possible.
      if (depth + 1 > open.size()) return fail("a member indented below no struct");
      SchemaMember member;
      if (!ParseMemberLine(trimmed.substr(2), member, error)) return fail(error);
      SchemaMember* parent = open[depth];
      if (parent->type != "Struct") return fail("a member inside a value");
      parent->children.push_back(member);
      // Adding a child may move its earlier siblings, so their pointers and everything below them
      // are dropped here. Ancestors live in other vectors and stay valid. With root, A and B open,
      // a new C at depth 0 leaves root and C.
      open.resize(depth + 1);
      open.push_back(&parent->children.back());
    } else if (section == "[value enums]") {
      std::vector<std::string> cells = Split(trimmed, "|");
      if (cells.size() < 4) return fail("an enum row needs three cells");
      // The code keeps its minus sign and matches a member's enumCode. A repeated code replaces
      // the earlier list.
      parsed.m_enums[std::atoi(cells[1].c_str())] = Split(cells[2], ",");
    }
  }
  // Rows follow the module order: a method belongs to the last module starting at or before it.
  for (CatalogueMethod& each : parsed.m_methods) {
    // A later match overwrites an earlier one, so the modules must be listed by rising first row.
    // With starts at 1, 10 and 25, row 12 takes the first module, then the second, and stays
    // there.
    for (const auto& [first, module] : firstRows)
      if (each.row >= first) each.module = module;
    if (each.module.empty()) {
      error = "no module holds row " + std::to_string(each.row);
      return false;
    }
  }
  catalogue = std::move(parsed);
  return true;
}

// The static is initialised once, on first use, even when several threads call at the same time,
// and the reference stays valid until the program's static objects are destroyed.
const Catalogue& Catalogue::Omra() {
  static const Catalogue catalogue = [] {
    Catalogue parsed;
    std::string error;
    if (!Parse(EmbeddedCatalogueText(), parsed, error)) std::abort();  // the build's own data file
    return parsed;
  }();
  return catalogue;
}

// Null when no method has the name. The pointer leads into this catalogue and must not outlive it.
const CatalogueMethod* Catalogue::Find(std::string_view name) const {
  for (const CatalogueMethod& method : m_methods)
    if (method.name == name) return &method;
  return nullptr;
}

const std::vector<std::string>* Catalogue::Enum(int code) const {
  auto found = m_enums.find(code);
  return found == m_enums.end() ? nullptr : &found->second;
}

std::string Catalogue::Check(const SchemaMember& member, const Json& value, const std::string& path) const {
  const auto wrong = [&](const std::string& what) { return path + ": " + what + " (" + Describe(value) + ")"; };
  if (member.type == "Struct") {
    // An array's first child describes every item, and the index joins the path, as in
    // "GetThing.items[2]".
    if (member.IsArray()) {
      if (!value.is_array()) return wrong("not an array");
      for (size_t i = 0; i < value.size(); ++i) {
        std::string problem = Check(member.children[0], value[i], path + "[" + std::to_string(i) + "]");
        if (!problem.empty()) return problem;
      }
      return std::string();
    }
    if (!value.is_object()) return wrong("not an object");
    // Members that are present are checked first, then the required ones are looked for. An
    // optional member may be left out, but if it is present its value must fit its type, so null
    // is refused for an optional Int.
    for (const auto& [key, item] : value.items()) {
      const SchemaMember* child = member.Child(key);
      if (!child) return path + ": unexpected member \"" + key + "\"";
      std::string problem = Check(*child, item, path + "." + key);
      if (!problem.empty()) return problem;
    }
    for (const SchemaMember& child : member.children)
      if (!child.optional && !value.contains(child.name)) return path + ": missing member \"" + child.name + "\"";
    return std::string();
  }
  if (member.type == "Bool") return value.is_boolean() ? std::string() : wrong("not a boolean");
  if (member.type == "Int" || member.type == "Long") {
    // A number with a fraction part, even 1.0, is not an integer here. Long has no further range
    // check.
    if (!value.is_number_integer()) return wrong("not an integer");
    if (member.type == "Int") {
      // Unsigned values are compared as unsigned, because a very large one read as int64_t could
      // turn negative and seem to fit. 2147483647 passes and 2147483648 does not.
      const bool fits = value.is_number_unsigned()
                            ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                            : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                  value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
      if (!fits) return wrong("outside 32 bits");
    }
    return std::string();
  }
  // Blank addresses may also come as null.
  if (value.is_null() && (member.type == "IPAddress" || member.type == "IPv6Address" || member.type == "MACAddress"))
    return std::string();
  if (!value.is_string()) return wrong("not a string");
  const std::string text = value.get<std::string>();
  // A JSON string may carry an escaped zero character, which would end the text early for code
  // that reads it as a C string.
  if (text.find('\0') != std::string::npos) return wrong("a NUL inside");
  if (member.type == "String") return std::string();
  if (member.type == "DateTime") return IsDateTimeText(text) ? std::string() : wrong("not a date and time");
  if (member.type == "IPAddress") return IsIpv4Text(text) ? std::string() : wrong("not an IPv4 address");
  if (member.type == "MACAddress") return IsMacText(text) ? std::string() : wrong("not a MAC address");
  if (member.type == "UUID") return IsUuidText(text) ? std::string() : wrong("not a UUID");
  if (member.type == "IPv6Address") return IsIpv6Text(text) ? std::string() : wrong("not an IPv6 address");
  if (member.type == "enum") {
    // Parse does not check that an enum code has a row, so a missing one shows up only here. The
    // value must match exactly, without the trimming that addresses get.
    const std::vector<std::string>* values = Enum(member.enumCode);
    if (!values) return wrong("an enum the catalogue lacks");
    return std::find(values->begin(), values->end(), text) != values->end() ? std::string() : wrong("not a value of the enum");
  }
  return wrong("a type the catalogue lacks");
}

std::string Catalogue::CheckRequest(const CatalogueMethod& method, const Json& body) const {
  return Check(method.input, body, method.name);
}

std::string Catalogue::CheckResponse(const CatalogueMethod& method, const Json& body) const {
  const std::string root = method.name + "Response";
  if (!body.is_object()) return root + ": not an object";
  for (const auto& [key, item] : body.items())
    if (key != "result" && key != "error" && key != "sideEffects" && key != "output")
      return root + ": unexpected member \"" + key + "\"";
  // contains has to come first: reading a missing key of a const object with [] is undefined.
  if (!body.contains("result") || !body["result"].is_string()) return root + ": no result text";
  const std::string result = body["result"].get<std::string>();
  // The allowed results depend on the method, through its own values and its disallowedAction
  // flag.
  if (!method.HasResult(result)) return root + ": \"" + result + "\" is no result of the method";
  if (body.contains("error") && !body["error"].is_string()) return root + ".error: not a string";
  if (body.contains("sideEffects")) {
    const Json& effects = body["sideEffects"];
    if (!effects.is_array()) return root + ".sideEffects: not an array";
    for (const Json& effect : effects)
      if (!effect.is_string()) return root + ".sideEffects: an item that is no string";
  }
  // Output belongs only to "OK" from a method that has one, and is then required. In all other
  // cases, such as "Error", its presence is the problem.
  const bool wantsOutput = result == "OK" && method.hasOutput;
  if (!wantsOutput) return body.contains("output") ? root + ": output on an answer without one" : std::string();
  if (!body.contains("output")) return root + ": missing member \"output\"";
  return Check(method.output, body["output"], root + ".output");
}

}  // namespace sim::router
