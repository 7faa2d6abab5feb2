// The type table's Parse and Format handlers of the built-in value types,
// written in ValueTexts.cpp and installed by the table in Members.cpp.
#pragma once

#include <cstddef>

#include "kit/core/Members.h"

// Blob: base64.
bool vask_parse_blob_node(VASK_XML_Member* node, const char* text);
bool vask_format_blob_node(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node);
// Bool, DateTime, Int, Long and the four address types.
bool vask_parse_fixed_node(VASK_XML_Member* node, const char* text);
bool vask_format_fixed_node(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node);
// String: the text itself.
bool vask_parse_string_node(VASK_XML_Member* node, const char* text);
bool vask_format_string_node(size_t* count, VASK_WriteCallback write, void* context, const VASK_XML_Member* node);
