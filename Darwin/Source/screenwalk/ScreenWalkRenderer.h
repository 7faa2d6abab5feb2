#pragma once
// Draws the state the screen walk shows, and checks it: the wizard's window
// with its sheet composited at the sheet's place (top centre), and the list
// of what is wrong with the state: a framework assertion, a log line of a
// missing target, container or path match, a resource not found, a shown
// pane other than the state's, a visible element outside the window's
// content (or the sheet's) rectangle, a sheet over its largest size.

#include <string>
#include <vector>

#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"
#include "port/appkit/AssertionHandler.h"
#include "port/graphics/Image.h"

namespace screenwalk {

// The window as drawn, with the sheet over it; null without a window.
cg::Image renderState(TovelConnectShowAllScreensController& controller);

// One line per fault: "<kind>: <detail>", naming the element where there is one.
std::vector<std::string> checkState(TovelConnectShowAllScreensController& controller,
                                    const std::vector<std::string>& logLines,
                                    const std::vector<ns::RecordingAssertionHandler::Failure>& assertions);

// A name made safe as one component of a path: letters, digits, '-', '_' and
// '.' kept, anything else '_', never "." or "..".
std::string fileComponent(const std::string& name);

}  // namespace screenwalk
