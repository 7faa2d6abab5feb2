#pragma once
// Texts between the engine's strings and the kit's C strings.

#include <string>

#include "platform/core/String.h"

namespace router_text {

// The UTF-8 bytes of the text.
std::string Utf8(const Ryx::String& text);
// The ASCII bytes of the text; empty when it holds a character outside 1..127.
std::string Ascii(const Ryx::String& text);
// A kit text (null: empty) as a string.
Ryx::String FromKit(const char* text);

}  // namespace router_text
