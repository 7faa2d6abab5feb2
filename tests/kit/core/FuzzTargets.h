// Fuzz entry points of the kit's parsers: run by libFuzzer when built with
// clang, and as a bounded run over the seed corpus in the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/Schema.h"

namespace kit_test {
// The JSON parser, fed whole and split at a point chosen by the input; the two
// outcomes must agree (aborts otherwise).
int FuzzJsonParser(const uint8_t* data, size_t size);
// The parse context, under the schema and options the input's header picks.
int FuzzParseContext(const uint8_t* data, size_t size);

// An input of the parse-context target: three header bytes, then the message.
//   byte 0: bits 0-2 the parse flags (bare, append, JSON), bit 3 a 64-byte allowance
//   byte 1: the schema (ParseContextSchema), modulo their count
//   byte 2: the starting row, modulo the schema's row count
constexpr size_t kParseContextHeader = 3;
struct ParseContextInput {
  const VASK_XML_Schema* schema;
  uint32_t flags;
  int32_t startRow;
  size_t allowance;
  const uint8_t* message;
  size_t size;
};
// False for an input shorter than the header.
bool DecodeParseContextInput(const uint8_t* data, size_t size, ParseContextInput* out);

// The schemas byte 1 picks from: 0-2 the test schemas (response, request,
// chain); then output and input of every Omra method by row (3 + 2 * row and
// 4 + 2 * row); then the software-update output and input.
size_t ParseContextSchemaCount();
const VASK_XML_Schema* ParseContextSchema(size_t index);
}  // namespace kit_test
