/*
 * Passes reports to one handler shared by the whole process, which ignores them until another is
 * set.
 */
#include "lib/public/WEXAssertion.h"

namespace wex {
namespace {

class IgnoringHandler final : public AssertionHandler {
 public:
  void handleFailure(const AssertionReport&) override {}
};

IgnoringHandler g_ignoring;
AssertionHandler* g_handler = &g_ignoring;

}  // namespace

AssertionHandler& currentAssertionHandler() { return *g_handler; }

AssertionHandler* setAssertionHandler(AssertionHandler* handler) {
  // The built-in handler is answered as null, and null sets it again, so a caller can pass the
  // answer back later to restore what was there before.
  AssertionHandler* previous = g_handler == &g_ignoring ? nullptr : g_handler;
  g_handler = handler ? handler : &g_ignoring;
  return previous;
}

void reportAssertion(const char* source, int line, const Ryx::String& message) {
  g_handler->handleFailure({Ryx::String(source), line, {}, message});
}

void reportAssertionInFunction(const char* function, const char* source, int line,
                               const Ryx::String& message) {
  g_handler->handleFailure({Ryx::String(source), line, Ryx::String(function), message});
}

}  // namespace wex
