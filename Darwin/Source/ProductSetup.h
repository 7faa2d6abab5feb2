#pragma once
// The application object as the product runs it: the engine's own steps and
// services over the process-wide router operations, and the router's cached
// facts for the error-details sheet.

#include <memory>

#include "Darwin/Source/MacSetup.h"
#include "setup/RouterOperations.h"

// What the router operations know of the router and the way to it; empty
// texts for what is not known.
ErrorDetailsRouterFacts RouterFactsOf(const RouterOperations& router);

std::unique_ptr<MacSetup> MakeProductSetup();
