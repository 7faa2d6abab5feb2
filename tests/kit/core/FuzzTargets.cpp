/*
 * Turns raw fuzz bytes into runs of the kit's JSON parser and of its parse context. For the parse
 * context a header is decoded first and picks the schema and options; the parsed tree then passes
 * through validation and both writers before it is cleared. Only a difference between the whole
 * and the split JSON parse aborts here. The results of the other calls are ignored.
 */
#include "tests/kit/core/FuzzTargets.h"

#include <cstdlib>
#include <string>

#include "kit/core/ParseContext.h"
#include "kit/core/Serialize.h"
#include "kit/modules/OmraTables.h"
#include "kit/modules/SoftwareUpdate.h"
#include "tests/kit/core/JsonTrace.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/core/TestSchema.h"

namespace kit_test {

namespace {
constexpr size_t kTestSchemas = 3;
constexpr size_t kOmraSchemas = 2 * size_t{VASK_Tovel_omra_MethodCount};
constexpr size_t kSchemaCount = kTestSchemas + kOmraSchemas + 2;
}  // namespace

size_t ParseContextSchemaCount() { return kSchemaCount; }

// Wraps the index, so a header byte needs no range check. Past the test schemas, even offsets are
// outputs and odd ones inputs: index 7 leaves offset 4, the output of row 2.
const VASK_XML_Schema* ParseContextSchema(size_t index) {
  static const VASK_XML_Schema* const kTest[kTestSchemas] = {&kResponseSchema, &kRequestSchema, &kChainSchema};
  index %= kSchemaCount;
  if (index < kTestSchemas) return kTest[index];
  index -= kTestSchemas;
  if (index < kOmraSchemas)
    return index % 2 ? &VASK_Tovel_omra_InputSchemas[index / 2] : &VASK_Tovel_omra_OutputSchemas[index / 2];
  return index == kOmraSchemas ? &VASK_Tovel_schemas_OutputSchema : &VASK_Tovel_schemas_InputSchema;
}

bool DecodeParseContextInput(const uint8_t* data, size_t size, ParseContextInput* out) {
  if (size < kParseContextHeader) return false;
  out->schema = ParseContextSchema(data[1]);
  out->flags = data[0] & 7;
  // Needs the schema set above, whose row count bounds the starting row.
  out->startRow = int32_t(data[2] % out->schema->nodeCount);
  out->allowance = (data[0] & 8) ? 64 : 0;
  out->message = data + kParseContextHeader;
  out->size = size - kParseContextHeader;
  return true;
}

int FuzzJsonParser(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The modulus is size + 1, so the cut may leave either piece empty: 9 bytes starting with 19 are
  // cut at 9.
  const size_t cut = size ? data[0] % (size + 1) : 0;
  JsonOutcome whole = ParseJsonPieces({input});
  JsonOutcome split = ParseJsonPieces({input.substr(0, cut), input.substr(cut)});
  if (!(whole == split)) std::abort();
  return 0;
}

int FuzzParseContext(const uint8_t* data, size_t size) {
  ParseContextInput in;
  if (!DecodeParseContextInput(data, size, &in)) return 0;
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_MemoryReader reader = {in.message, in.size, 0};
  char message[128];
  VASK_XML_Parse(VASK_Memory_Read, &reader, in.schema, &out, 0, in.flags, in.startRow, in.allowance, message,
                 sizeof message);
  // Runs whatever the parse returned, so partly filled trees reach the validator and the writers
  // too.
  VASK_XML_Validate(in.schema, &out, false);
  std::string text;
  VASK_XML_Serialize(nullptr, StringWrite, &text, in.schema, &out, VASK_XML_SERIALIZE_JSON, in.startRow);
  VASK_XML_Serialize(nullptr, StringWrite, &text, in.schema, &out, 0, in.startRow);
  VASK_XML_Struct_Clear(&out);
  return 0;
}

}  // namespace kit_test
