#pragma once
// The text forms of the framework's colour and cursor values, which are the
// toolkit's own types (cg::Color, ns::Cursor).

#include "platform/core/String.h"
#include "port/appkit/Cursor.h"
#include "port/appkit/Geometry.h"

namespace wex {

// "#rrggbb": each component times 255.99998 (the largest float below 256),
// cut to a whole number; alpha is not written.
Ryx::String hexText(const cg::Color& color);

// The first markup name of the kind ("Arrow", "Hand", "SizeWE", ...).
Ryx::String cursorName(const ns::Cursor& cursor);

}  // namespace wex
