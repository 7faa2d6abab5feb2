#pragma once
// How the framework reports misuse and values it cannot parse: to the process's
// assertion handler (port/appkit/AssertionHandler.h), after which it goes on
// with its fallback; a report never stops the program.

#include "platform/core/String.h"
#include "port/appkit/AssertionHandler.h"

namespace wex {

// A report in a method; `condition` may be null.
inline void reportAssertion(const char* source, int line, const Ryx::String& message,
                            const char* condition = nullptr) {
  ns::AssertionHandler::currentHandler().handleFailure(condition, source, line, message);
}
// A report in a free function.
inline void reportAssertionInFunction(const char* function, const char* source, int line,
                                      const Ryx::String& message) {
  ns::AssertionHandler::currentHandler().handleFailureInFunction(function, source, line, message);
}

}  // namespace wex

// Reports `message` unless `condition` holds.
#define WEX_ASSERT(condition, source, message)                                   \
  do {                                                                           \
    if (!(condition)) ::wex::reportAssertion(source, __LINE__, message, #condition); \
  } while (0)
#define WEX_REPORT(source, message) ::wex::reportAssertion(source, __LINE__, message)
