#include "tests/kit/core/FuzzTargets.h"

#include <cstdlib>
#include <string>

#include "kit/core/ParseContext.h"
#include "kit/core/Serialize.h"
#include "tests/kit/core/JsonTrace.h"
#include "tests/kit/core/KitTestSupport.h"
#include "tests/kit/core/TestSchema.h"

namespace kit_test {

int FuzzJsonParser(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = size ? data[0] % (size + 1) : 0;
  JsonOutcome whole = ParseJsonPieces({input});
  JsonOutcome split = ParseJsonPieces({input.substr(0, cut), input.substr(cut)});
  if (!(whole == split)) std::abort();
  return 0;
}

int FuzzParseContext(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  static const VASK_XML_Schema* const kSchemas[3] = {&kResponseSchema, &kRequestSchema, &kChainSchema};
  const VASK_XML_Schema* schema = kSchemas[(selector >> 4) % 3];
  uint32_t flags = selector & 7;
  int32_t row = (selector & 8) ? int32_t((selector >> 4) % schema->nodeCount) : 0;
  size_t allowance = (selector & 0x80) ? 64 : 0;
  VASK_XML_Struct out;
  VASK_XML_Struct_Init(&out);
  VASK_MemoryReader reader = {data + 1, size - 1, 0};
  char message[128];
  VASK_XML_Parse(VASK_Memory_Read, &reader, schema, &out, 0, flags, row, allowance, message, sizeof message);
  VASK_XML_Validate(schema, &out, false);
  std::string text;
  VASK_XML_Serialize(nullptr, StringWrite, &text, schema, &out, VASK_XML_SERIALIZE_JSON, row);
  VASK_XML_Serialize(nullptr, StringWrite, &text, schema, &out, 0, row);
  VASK_XML_Struct_Clear(&out);
  return 0;
}

}  // namespace kit_test
