// Schemas and validation. A schema is constant data: namespace,
// element and enum tables shared by a protocol, plus the rows of one message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/Members.h"

struct VASK_XML_ElementInfo {
  uint8_t namespaceIndex;
  const char* name;
};

// Flags of a schema node.
enum : uint8_t {
  VASK_XML_NODE_OPTIONAL = 0x01,
  VASK_XML_NODE_REPEATED = 0x02,
  VASK_XML_NODE_SKIP_UNKNOWN = 0x04,
  VASK_XML_NODE_ERROR_MODE = 0x08,
  VASK_XML_NODE_ATTRIBUTE = 0x10,
  VASK_XML_NODE_UNUSED_20 = 0x20,
};

struct VASK_XML_SchemaNode {
  int32_t parent;  // row 0 names itself
  int32_t element;
  VASK_XML_Type type;
  uint8_t flags;
};

struct VASK_XML_Schema {
  size_t namespaceCount;
  const char* const* namespaces;
  size_t elementCount;
  const VASK_XML_ElementInfo* elements;  // sorted by (namespace index, name bytes)
  size_t nodeCount;
  const VASK_XML_SchemaNode* nodes;  // sorted by parent row
  const VASK_XML_EnumValues* enums;  // enumeration k (type -k) is entry k-1
};

// Lookups (false or null when nothing matches). An end of null means "to the NUL".
bool VASK_XML_Find_Namespace(uint32_t* index, const VASK_XML_Schema* schema, const char* text, const char* end);
bool VASK_XML_Find_Element(int32_t* element, const VASK_XML_Schema* schema, const char* namespaceText,
                           const char* namespaceEnd, const char* name, const char* nameEnd);
bool VASK_XML_Find_ElementByPath(int32_t* element, const VASK_XML_Schema* schema, const char* text, const char* end);
const VASK_XML_SchemaNode* VASK_XML_Find_ChildNodes(int32_t* first, int32_t* end, const VASK_XML_Schema* schema,
                                                    int32_t parentRow);
const VASK_XML_SchemaNode* VASK_XML_Find_ChildNode(int32_t* row, const VASK_XML_Schema* schema, int32_t parentRow,
                                                   int32_t element);
const VASK_XML_SchemaNode* VASK_XML_Find_ChildNodeByName(int32_t* row, const VASK_XML_Schema* schema,
                                                         int32_t parentRow, const char* name);

// The local name of an element, or "" for an element number outside the table.
const char* vask_element_name(const VASK_XML_Schema* schema, int32_t element);

// Validation; error mode validates a response whose result reports a failure.
bool VASK_XML_Validate(const VASK_XML_Schema* schema, const VASK_XML_Member* node, bool errorMode);
bool VASK_XML_ValidateRow(const VASK_XML_Schema* schema, const VASK_XML_Member* node, bool errorMode, int32_t row);
bool VASK_XML_ValidateEx(const VASK_XML_Schema* schema, const VASK_XML_Member* node, bool errorMode, int32_t row,
                         char* message, size_t messageSize);

// Formats into a 2048-byte area, logs it at level 0 with a newline and copies
// it into buffer (size-1 bytes at most, cut at a character boundary).
void VASK_XML_FormatError(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
