// A handler table that records every JSON parser callback as a compact trace.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "kit/core/JsonParser.h"

namespace kit_test {

// Turns each parser callback into a short word in one text, so that a whole parse can be compared
// as a string. The handlers get the JsonTrace through the parser's user data and all go through
// add, which also counts the calls and can abort at a chosen one. ParseJsonPieces ties this
// together: it creates a parser, feeds the pieces until one fails, and returns the trace with any
// error.
struct JsonTrace {
  std::string text;
  int abortAt = -1;  // the call number (from 0) whose handler returns 0
  int calls = 0;
  std::vector<size_t> tokenPositions;
  VASK_JSON_Parser* parser = nullptr;

  int add(const std::string& item) {
    if (!text.empty()) text += ' ';
    text += item;
    if (parser) tokenPositions.push_back(VASK_JSON_Parser_GetTokenPosition(parser));
    // The counter goes up even when the call aborts, so calls ends at abortAt + 1.
    return calls++ == abortAt ? 0 : 1;
  }
  static JsonTrace* of(void* u) { return static_cast<JsonTrace*>(u); }
  static std::string quoted(const char* bytes, size_t length, uint32_t flags) {
    std::string s = "\"" + std::string(bytes, length) + "\"";
    if (flags) s += "/" + std::to_string(flags);
    return s;
  }

  static const VASK_JSON_Handlers& handlers() {
    // The initialisers are positional and must stay in the order of the fields of
    // VASK_JSON_Handlers.
    static const VASK_JSON_Handlers h = {
        [](void* u) { return of(u)->add("null"); },
        [](void* u, int v) { return of(u)->add(v ? "true" : "false"); },
        [](void* u, const char* b, size_t n, uint32_t f) { return of(u)->add("s" + quoted(b, n, f)); },
        [](void* u, double, int64_t i, uint32_t f) {
          char buffer[48];
          // Only the integer and any non-zero flags are shown, so 1.5 becomes "n1/1". The longest
          // result, with 20 characters of integer and 10 of flags, fits the buffer.
          std::snprintf(buffer, sizeof buffer, "n%" PRId64 "%s%s", i, f ? "/" : "", f ? std::to_string(f).c_str() : "");
          return of(u)->add(buffer);
        },
        [](void* u) { return of(u)->add("{"); },
        [](void* u) { return of(u)->add("}"); },
        [](void* u, const char* b, size_t n, uint32_t f) { return of(u)->add("k" + quoted(b, n, f)); },
        [](void* u) { return of(u)->add("["); },
        [](void* u) { return of(u)->add("]"); },
        [](void* u) { return of(u)->add("i"); },
    };
    return h;
  }
};

// The outcome of one parse: the trace and, on failure, "error@position".
struct JsonOutcome {
  std::string trace;
  int error = 0;
  size_t position = 0;
  bool operator==(const JsonOutcome&) const = default;
};
inline void PrintTo(const JsonOutcome& o, std::ostream* os) {
  *os << "[" << o.trace << "] error " << o.error << "@" << o.position;
}

// Feeds the pieces, then the end of input (with the last piece, or alone).
inline JsonOutcome ParseJsonPieces(const std::vector<std::string>& pieces, bool finalWithLast = false,
                                   VASK_JSON_Encoding encoding = 0) {
  JsonTrace trace;
  VASK_JSON_Parser* p = VASK_JSON_Parser_Create(&JsonTrace::handlers(), nullptr);
  VASK_JSON_Parser_SetUserData(p, &trace);
  // Has to come before the first Parse; the parser refuses a change later.
  VASK_JSON_Parser_SetEncoding(p, encoding);
  bool ok = true;
  for (size_t i = 0; ok && i < pieces.size(); ++i)
    ok = VASK_JSON_Parser_Parse(p, pieces[i].data(), pieces[i].size(), finalWithLast && i + 1 == pieces.size());
  // Sent only if no piece failed and the last one did not already carry the end. With no pieces at
  // all it is sent in either mode.
  if (ok && !(finalWithLast && !pieces.empty())) ok = VASK_JSON_Parser_Parse(p, nullptr, 0, true);
  JsonOutcome out;
  out.trace = trace.text;
  if (!ok) {
    // Read before the parser is freed; after a success both fields stay 0.
    out.error = VASK_JSON_Parser_GetError(p);
    out.position = VASK_JSON_Parser_GetErrorPosition(p);
  }
  VASK_JSON_Parser_Free(p);
  return out;
}

}  // namespace kit_test
