// A hand-made module for the HTTP layer's tests: a JSON method shaped like a
// router method (result, error, sideEffects, output) and a SOAP method wrapped
// in Envelope and Body, plus variants of the JSON row's flags.
#pragma once

#include "kit/core/Http.h"

namespace http_test {

// Element numbers (sorted by namespace, then name bytes).
enum Element : int32_t {
  E_Checksum = 0, E_Lookup, E_LookupResponse, E_Ping, E_PingResponse, E_Serial, E_URI, E_count, E_error, E_label,
  E_name, E_output, E_result, E_secret, E_sideEffects, E_string,
  E_Body, E_Envelope, E_Header,  // SOAP envelope namespace
};

constexpr int32_t T_PingResult = -1;
enum : int32_t { PING_OK = 0, PING_Error = 1, PING_ErrorBusy = 2, PING_ErrorUnauthorized = 3 };

// Method rows.
enum : int {
  M_Ping = 0,        // JSON, credentials
  M_Lookup = 1,      // SOAP, basic credentials, no path
  M_PingOpen = 2,    // JSON without credentials
  M_PingNoBody = 3,  // JSON, no credentials, no body, no content type
  M_PingGet = 4,     // GET, no credentials, no body
  M_Count = 5,
};

extern const VASK_CLIENT_Module kModule;

}  // namespace http_test
