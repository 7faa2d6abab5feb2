// A synthetic answer of the GetDevices method, built as a member tree by
// walking the catalogue's own output schema (so every member has the row's
// element and type) and written with the kit's JSON writer.
#pragma once

#include <string>

#include "kit/core/Schema.h"

namespace bench {

// The output schema of GetDevices, as the client parses and validates it.
const VASK_XML_Schema& GetDevicesOutputSchema();

// The JSON text of a successful answer listing `devices` devices. The tree it
// is written from has passed the schema's validation; an empty text means it
// did not (or memory ran out).
std::string MakeGetDevicesAnswer(int devices);

}  // namespace bench
