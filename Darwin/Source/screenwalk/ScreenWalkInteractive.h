#pragma once
// The screen walk on the screen: the states one after the other in the
// wizard's own window, stepped with the Test menu's Back and Forward
// (Ctrl+Left and Ctrl+Right), ended with Ctrl+Q or by closing the window.
// A sheet is shown as the offscreen walk lays it out, not run modally.

#include <utility>
#include <vector>

#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"

namespace screenwalk {

using StateList = std::vector<std::pair<Ryx::String, Ryx::String>>;

// Runs until the user ends it; the toolkit's backend must be the GTK one.
void runInteractive(TovelConnectShowAllScreensController& controller, const StateList& states);

}  // namespace screenwalk
