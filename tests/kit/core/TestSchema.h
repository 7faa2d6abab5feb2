// A small hand-written protocol for the kit's tests, shaped like an Omra
// method (result, error, sideEffects, output) plus XML-only rows (an attribute,
// a second namespace, a skipping struct), and a deep chain for nesting limits.
#pragma once

#include "kit/core/Schema.h"

namespace kit_test {

// Element numbers: the element table is sorted by (namespace, name bytes).
enum Element : int32_t {
  E_GetThings = 0, E_GetThingsResponse, E_addr, E_big, E_blob, E_count, E_error, E_flag, E_id, E_item,
  E_items, E_kind, E_label, E_mac, E_nested, E_output, E_result, E_sideEffects, E_string, E_v6, E_when,
  E_extra, E_note,  // namespace 1
};

// Enumerations: -1 the result, -2 a kind.
enum : int32_t { T_Result = -1, T_Kind = -2 };
enum : int32_t { RES_OK = 0, RES_Error = 1, RES_ErrorBusy = 2 };

extern const VASK_XML_Schema kRequestSchema;   // GetThings
extern const VASK_XML_Schema kResponseSchema;  // GetThingsResponse
extern const VASK_XML_Schema kChainSchema;     // "n" nested twenty deep

// Rows of the response schema.
enum ResponseRow : int32_t {
  RR_root = 0, RR_result, RR_error, RR_sideEffects, RR_output, RR_string, RR_count, RR_big, RR_flag, RR_addr,
  RR_mac, RR_v6, RR_label, RR_kind, RR_when, RR_blob, RR_id, RR_items, RR_nested, RR_item, RR_extra, RR_note,
  RR_itemLabel, RR_itemCount,
};
// Rows of the request schema.
enum RequestRow : int32_t { QR_root = 0, QR_label, QR_count, QR_nested, QR_extra, QR_note };

}  // namespace kit_test
