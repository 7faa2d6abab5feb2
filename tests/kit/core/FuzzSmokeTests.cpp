// The fuzz entry points run as ordinary tests over the seed corpus
// (corpus/make_corpus.py): each seed as it is, then a few thousand bounded,
// deterministic mutations of them, so the g++ build exercises the targets too.
// The seeds are checked as well: each parses under the schema its header
// picks, together they reach every value parser through both bindings and
// through the catalogue's own schemas, and the dictionary names every element.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/core/Log.h"
#include "kit/core/ParseContext.h"
#include "kit/modules/OmraTables.h"
#include "tests/kit/core/FuzzTargets.h"
#include "tests/support/FuzzMutations.h"

namespace {

struct Seed {
  std::string name;
  std::string bytes;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of one corpus folder, by name.
std::vector<Seed> corpus(const char* folder) {
  std::vector<Seed> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TCS_FUZZ_CORPUS) / folder))
    seeds.push_back({entry.path().filename().string(), readFile(entry.path())});
  std::sort(seeds.begin(), seeds.end(), [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return seeds;
}

// Every seed once, then bounded mutations of them.
template <typename Target>
void runSeededAndMutated(Target target, const std::vector<Seed>& seeds, unsigned seed, int iterations) {
  ASSERT_FALSE(seeds.empty());
  VASK_XML_SetLogCallback(nullptr, nullptr);
  std::vector<std::string> bytes;
  for (const Seed& s : seeds) bytes.push_back(s.bytes);
  test::RunSeededAndMutated(target, bytes, "{}[]\",:\\<>/=!", seed, iterations);
}

TEST(FuzzSmoke, JsonParser) { runSeededAndMutated(kit_test::FuzzJsonParser, corpus("json_parser"), 20240601u, 3000); }
TEST(FuzzSmoke, ParseContext) {
  runSeededAndMutated(kit_test::FuzzParseContext, corpus("parse_context"), 20240602u, 3000);
}

// The seeds name the default protocol host; a build may configure another.
std::string withConfiguredHost(std::string text) {
  const std::string written = "tovel.example", configured = VASK_TOVEL_PROTOCOL_HOST;
  for (size_t at = 0; (at = text.find(written, at)) != std::string::npos; at += configured.size())
    text.replace(at, written.size(), configured);
  return text;
}

// The value types in a parsed tree; an enumeration counts as one type, -1.
void collectTypes(const VASK_XML_Member* node, std::set<int>* types) {
  for (const VASK_XML_Member* m = node->value.list.head; m; m = m->next) {
    if (m->type == VASK_XML_TYPE_STRUCT) collectTypes(m, types);
    else types->insert(m->type < 0 ? -1 : m->type);
  }
}

std::string typeNames(const std::set<int>& types) {
  static const char* const kNames[] = {"Struct", "Blank",     "Blob",       "Bool", "DateTime",   "Int",
                                       "Long",   "String",    "IPAddress",  "MACAddress", "UUID", "IPv6Address"};
  std::string out;
  for (int t : types) out += std::string(out.empty() ? "" : " ") + (t < 0 ? "enum" : kNames[t]);
  return out;
}

TEST(FuzzSeeds, EachParsesUnderItsSchemaAndTogetherTheyReachEveryValueParser) {
  std::set<int> json, xml, catalogue;
  const std::vector<Seed> seeds = corpus("parse_context");
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    const std::string bytes = withConfiguredHost(seed.bytes);
    kit_test::ParseContextInput in;
    ASSERT_TRUE(kit_test::DecodeParseContextInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &in));
    VASK_XML_Struct out;
    VASK_XML_Struct_Init(&out);
    VASK_MemoryReader reader = {in.message, in.size, 0};
    char message[256];
    EXPECT_EQ(VASK_XML_Parse(VASK_Memory_Read, &reader, in.schema, &out, 0, in.flags, in.startRow, in.allowance,
                             message, sizeof message),
              VASK_XML_PARSE_OK)
        << message;
    // A whole message is also valid; an answer that reports a failure in error mode.
    if (in.startRow == 0 && !(in.flags & (VASK_XML_PARSE_FLAG_BARE | VASK_XML_PARSE_FLAG_APPEND))) {
      const bool errorMode = seed.name.find("-error") != std::string::npos;
      EXPECT_TRUE(VASK_XML_Validate(in.schema, &out, errorMode));
    }
    std::set<int> types;
    collectTypes(&out, &types);
    ((in.flags & VASK_XML_PARSE_FLAG_JSON) ? json : xml).insert(types.begin(), types.end());
    if (in.schema != kit_test::ParseContextSchema(0) && in.schema != kit_test::ParseContextSchema(1) &&
        in.schema != kit_test::ParseContextSchema(2))
      catalogue.insert(types.begin(), types.end());
    VASK_XML_Struct_Clear(&out);
  }
  const std::set<int> everyType = {-1,
                                   VASK_XML_TYPE_BLOB,
                                   VASK_XML_TYPE_BOOL,
                                   VASK_XML_TYPE_DATETIME,
                                   VASK_XML_TYPE_INT,
                                   VASK_XML_TYPE_LONG,
                                   VASK_XML_TYPE_STRING,
                                   VASK_XML_TYPE_IPADDRESS,
                                   VASK_XML_TYPE_MACADDRESS,
                                   VASK_XML_TYPE_UUID,
                                   VASK_XML_TYPE_IPV6ADDRESS};
  std::set<int> catalogueTypes = everyType;
  catalogueTypes.erase(VASK_XML_TYPE_BLOB);  // no catalogue member holds a blob
  EXPECT_EQ(typeNames(json), typeNames(everyType));
  EXPECT_EQ(typeNames(xml), typeNames(everyType));
  EXPECT_EQ(typeNames(catalogue), typeNames(catalogueTypes));
}

// The entries of a libFuzzer dictionary: quoted texts with \\, \" and \xNN escapes.
std::set<std::string> dictionaryEntries(const std::string& text) {
  std::set<std::string> entries;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
    std::string entry;
    for (size_t i = open + 1; i + 1 < line.size(); ++i) {
      if (line[i] != '\\') {
        entry += line[i];
      } else if (line[++i] == 'x') {
        entry += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        entry += line[i];
      }
    }
    entries.insert(entry);
  }
  return entries;
}

TEST(FuzzSeeds, DictionaryNamesEveryElementOfEverySchema) {
  const std::set<std::string> entries = dictionaryEntries(readFile(std::filesystem::path(TCS_FUZZ_CORPUS) / "kit.dict"));
  ASSERT_FALSE(entries.empty());
  std::string missing;
  for (size_t i = 0; i < kit_test::ParseContextSchemaCount(); ++i) {
    const VASK_XML_Schema* schema = kit_test::ParseContextSchema(i);
    for (size_t e = 0; e < schema->elementCount; ++e)
      if (!entries.count(schema->elements[e].name)) missing += std::string(" ") + schema->elements[e].name;
  }
  EXPECT_EQ(missing, "") << "not in kit.dict: run corpus/make_corpus.py --listing";
}

}  // namespace
