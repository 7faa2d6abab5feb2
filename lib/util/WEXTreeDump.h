#pragma once
// A textual dump of an element tree, one line per element, indented two blanks
// per level: the markup name, "#" and the Id, the text in quotes, then each of
// the chosen properties that the element sets itself (markup, style, kind or
// explicit value; global defaults left out) as Name=value (a masked edit's
// text shows as "(masked)"); on request the
// element rectangle of the last layout and the border rectangle within it.
//
//   VerticalPanel #Main [0 0 120 40] border [0 0 120 40]
//     Text "Hello world" TextColor=#ff0000 [0 20 120 20] border [0 0 120 20]

#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "platform/core/String.h"

namespace wex {

Ryx::String dumpElementTree(WEXBaseElement& root, const std::vector<Ryx::String>& properties = {},
                            bool rectangles = false);

}  // namespace wex
