/*
 * Defines three constant schemas over small static tables. Each schema row names its parent by row
 * index, its element by position in the element table, and its type, where a negative code picks
 * an enumeration list. The request and response schemas share one set of namespaces, elements and
 * enumerations, while the chain schema has its own. Since all links are plain indices, the order
 * of entries is part of the data.
 */
#include "tests/kit/core/TestSchema.h"

namespace kit_test {
namespace {

const char* const kNamespaces[] = {"urn:test:core/", "urn:test:other/"};

// The first field indexes kNamespaces. The order must match the Element enum and stay sorted by
// namespace, then name bytes, so upper case precedes lower case and "GetThings" precedes its
// longer namesake.
const VASK_XML_ElementInfo kElements[] = {
    {0, "GetThings"}, {0, "GetThingsResponse"}, {0, "addr"}, {0, "big"}, {0, "blob"}, {0, "count"},
    {0, "error"}, {0, "flag"}, {0, "id"}, {0, "item"}, {0, "items"}, {0, "kind"}, {0, "label"},
    {0, "mac"}, {0, "nested"}, {0, "output"}, {0, "result"}, {0, "sideEffects"}, {0, "string"},
    {0, "v6"}, {0, "when"}, {1, "extra"}, {1, "note"},
};

// A value is its position here, so "ErrorBusy" at 2 equals RES_ErrorBusy. The null entry ends the
// list.
const char* const kResultValues[] = {"OK", "Error", "ErrorBusy", nullptr};
const char* const kKindValues[] = {"small", "large", nullptr};
// Type code -n selects entry n - 1: T_Result (-1) gives entry 0 and T_Kind (-2) entry 1.
const VASK_XML_EnumValues kEnums[] = {kResultValues, kKindValues};

// Children of one parent sit together and after it. Row 22 has parent 19 (item), whose parent is
// 17 (items), under 4 (output). Inserting a row shifts later indices, so parents and ResponseRow
// must change with it.
const VASK_XML_SchemaNode kResponseRows[] = {
    // parent  element               type                         flags
    {0,  E_GetThingsResponse, VASK_XML_TYPE_STRUCT,      0x08},  // 0
    {0,  E_result,            T_Result,                  0x08},  // 1
    {0,  E_error,             VASK_XML_TYPE_STRING,      0x09},  // 2
    {0,  E_sideEffects,       VASK_XML_TYPE_STRUCT,      0x01},  // 3
    {0,  E_output,            VASK_XML_TYPE_STRUCT,      0x00},  // 4
    {3,  E_string,            VASK_XML_TYPE_STRING,      0x03},  // 5
    {4,  E_count,             VASK_XML_TYPE_INT,         0x01},  // 6
    {4,  E_big,               VASK_XML_TYPE_LONG,        0x01},  // 7
    {4,  E_flag,              VASK_XML_TYPE_BOOL,        0x01},  // 8
    {4,  E_addr,              VASK_XML_TYPE_IPADDRESS,   0x01},  // 9
    {4,  E_mac,               VASK_XML_TYPE_MACADDRESS,  0x01},  // 10
    {4,  E_v6,                VASK_XML_TYPE_IPV6ADDRESS, 0x01},  // 11
    {4,  E_label,             VASK_XML_TYPE_STRING,      0x01},  // 12
    {4,  E_kind,              T_Kind,                    0x01},  // 13
    {4,  E_when,              VASK_XML_TYPE_DATETIME,    0x01},  // 14
    {4,  E_blob,              VASK_XML_TYPE_BLOB,        0x01},  // 15
    {4,  E_id,                VASK_XML_TYPE_UUID,        0x01},  // 16
    {4,  E_items,             VASK_XML_TYPE_STRUCT,      0x01},  // 17
    {4,  E_nested,            VASK_XML_TYPE_STRUCT,      0x05},  // 18
    {17, E_item,              VASK_XML_TYPE_STRUCT,      0x03},  // 19
    {18, E_extra,             VASK_XML_TYPE_STRING,      0x01},  // 20
    {18, E_note,              VASK_XML_TYPE_STRING,      0x11},  // 21
    {19, E_label,             VASK_XML_TYPE_STRING,      0x01},  // 22
    {19, E_count,             VASK_XML_TYPE_INT,         0x01},  // 23
};

const VASK_XML_SchemaNode kRequestRows[] = {
    // parent  element      type                    flags
    {0, E_GetThings, VASK_XML_TYPE_STRUCT, 0x00},  // 0
    {0, E_label,     VASK_XML_TYPE_STRING, 0x00},  // 1
    {0, E_count,     VASK_XML_TYPE_INT,    0x01},  // 2
    {0, E_nested,    VASK_XML_TYPE_STRUCT, 0x05},  // 3
    {3, E_extra,     VASK_XML_TYPE_STRING, 0x01},  // 4
    {3, E_note,      VASK_XML_TYPE_STRING, 0x11},  // 5
};

const char* const kChainNamespaces[] = {""};
const VASK_XML_ElementInfo kChainElements[] = {{0, "n"}};
constexpr int kChainRows = 20;
// Built in a constexpr constructor, so kChain is a compile-time constant like the hand-written
// tables.
struct ChainRows {
  VASK_XML_SchemaNode rows[kChainRows];
  constexpr ChainRows() : rows() {
    rows[0] = {0, 0, VASK_XML_TYPE_STRUCT, 0};
    // Row i hangs under row i - 1, so row 19 is the twentieth level.
    for (int i = 1; i < kChainRows; ++i) rows[i] = {i - 1, 0, VASK_XML_TYPE_STRUCT, 0x01};
  }
};
constexpr ChainRows kChain;

}  // namespace

const VASK_XML_Schema kResponseSchema = {2, kNamespaces, sizeof kElements / sizeof kElements[0], kElements,
                                         sizeof kResponseRows / sizeof kResponseRows[0], kResponseRows, kEnums};
const VASK_XML_Schema kRequestSchema = {2, kNamespaces, sizeof kElements / sizeof kElements[0], kElements,
                                        sizeof kRequestRows / sizeof kRequestRows[0], kRequestRows, kEnums};
const VASK_XML_Schema kChainSchema = {1, kChainNamespaces, 1, kChainElements, kChainRows, kChain.rows, nullptr};

}  // namespace kit_test
