/*
 * Keeps the pointer to the handler in use, which is never null because setting null selects the
 * built-in default.
 */
#include "port/appkit/AssertionHandler.h"

namespace ns {

namespace {
AssertionHandler g_default;
AssertionHandler* g_current = &g_default;
}  // namespace

void AssertionHandler::handleFailure(const char*, const char*, int, const Ryx::String&) {}

void AssertionHandler::handleFailureInFunction(const char*, const char*, int, const Ryx::String&) {}

AssertionHandler& AssertionHandler::currentHandler() { return *g_current; }

AssertionHandler* AssertionHandler::setCurrentHandler(AssertionHandler* handler) {
  AssertionHandler* previous = g_current;
  g_current = handler ? handler : &g_default;
  // Null stands for the default, so passing the result back here restores either kind.
  return previous == &g_default ? nullptr : previous;
}

}  // namespace ns
