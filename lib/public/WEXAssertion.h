#pragma once
// The process-wide assertion handler. The framework reports misuse and values
// it cannot parse here and then goes on with its fallback; a report never stops
// the program. The default handler ignores every report; tests install one that
// records them.

#include "platform/core/String.h"

namespace wex {

struct AssertionReport {
  Ryx::String source;    // e.g. "lib/util/WEXPropertyParser"
  int line = 0;
  Ryx::String function;  // the function of a report from a free function, else empty
  Ryx::String message;
};

class AssertionHandler {
 public:
  virtual ~AssertionHandler() = default;
  virtual void handleFailure(const AssertionReport& report) = 0;
};

// The handler in use (never null: the ignoring one when none is set).
AssertionHandler& currentAssertionHandler();
// Installs `handler` (null restores the ignoring one) and answers the previous
// one, or null when that was the ignoring one. The caller keeps ownership.
AssertionHandler* setAssertionHandler(AssertionHandler* handler);

void reportAssertion(const char* source, int line, const Ryx::String& message);
void reportAssertionInFunction(const char* function, const char* source, int line,
                               const Ryx::String& message);

}  // namespace wex

// Reports `message` unless `condition` holds.
#define WEX_ASSERT(condition, source, message)                         \
  do {                                                                 \
    if (!(condition)) ::wex::reportAssertion(source, __LINE__, message); \
  } while (0)
#define WEX_REPORT(source, message) ::wex::reportAssertion(source, __LINE__, message)
