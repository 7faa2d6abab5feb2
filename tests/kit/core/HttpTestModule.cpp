/*
 * Constant tables that describe a JSON method and a SOAP method to the HTTP layer. Each method row
 * points to an input and an output schema, whose rows name elements and enumerations by number, so
 * the tables hold together only while their order matches the enums in the header. Tests pass
 * kModule and a row number to a call.
 */
#include "tests/kit/core/HttpTestModule.h"

namespace http_test {
namespace {

const char* const kNamespaces[] = {"urn:loop:test/", "http://schemas.xmlsoap.org/soap/envelope/"};

// The position is the element number: Checksum is 0, and Envelope at 17 must equal E_Envelope. A
// new name goes in at its sorted place both here and in the enum.
const VASK_XML_ElementInfo kElements[] = {
    {0, "Checksum"}, {0, "Lookup"}, {0, "LookupResponse"}, {0, "Ping"}, {0, "PingResponse"}, {0, "Serial"},
    {0, "URI"},      {0, "count"},  {0, "error"},          {0, "label"}, {0, "name"},        {0, "output"},
    {0, "result"},   {0, "secret"}, {0, "sideEffects"},    {0, "string"},
    {1, "Body"},     {1, "Envelope"}, {1, "Header"},
};

// In the order of the PING_ values; the null ends the list.
const char* const kPingResults[] = {"OK", "Error", "ErrorBusy", "_ErrorUnauthorized", nullptr};
const VASK_XML_EnumValues kEnums[] = {kPingResults};

const VASK_XML_SchemaNode kPingInput[] = {
    {0, E_Ping, VASK_XML_TYPE_STRUCT, 0x00},
    {0, E_name, VASK_XML_TYPE_STRING, 0x00},
    {0, E_secret, VASK_XML_TYPE_STRING, 0x01},
};
// The first column is the parent's row: count and label name row 4, output, while string names row
// 3, sideEffects.
const VASK_XML_SchemaNode kPingOutput[] = {
    {0, E_PingResponse, VASK_XML_TYPE_STRUCT, 0x08},  // 0
    {0, E_result, T_PingResult, 0x08},                // 1
    {0, E_error, VASK_XML_TYPE_STRING, 0x09},         // 2
    {0, E_sideEffects, VASK_XML_TYPE_STRUCT, 0x01},   // 3
    {0, E_output, VASK_XML_TYPE_STRUCT, 0x00},        // 4
    {3, E_string, VASK_XML_TYPE_STRING, 0x03},        // 5
    {4, E_count, VASK_XML_TYPE_INT, 0x00},            // 6
    {4, E_label, VASK_XML_TYPE_STRING, 0x01},         // 7
};
const VASK_XML_SchemaNode kLookupInput[] = {
    {0, E_Envelope, VASK_XML_TYPE_STRUCT, 0x0C},
    {0, E_Header, VASK_XML_TYPE_STRUCT, 0x05},
    {0, E_Body, VASK_XML_TYPE_STRUCT, 0x08},
    {2, E_Lookup, VASK_XML_TYPE_STRUCT, 0x00},
    {3, E_Serial, VASK_XML_TYPE_STRING, 0x00},
};
const VASK_XML_SchemaNode kLookupOutput[] = {
    {0, E_Envelope, VASK_XML_TYPE_STRUCT, 0x0C},
    {0, E_Header, VASK_XML_TYPE_STRUCT, 0x05},
    {0, E_Body, VASK_XML_TYPE_STRUCT, 0x08},
    {2, E_LookupResponse, VASK_XML_TYPE_STRUCT, 0x08},
    {3, E_URI, VASK_XML_TYPE_STRING, 0x01},
    {3, E_Checksum, VASK_XML_TYPE_LONG, 0x01},
};

// The row count comes from sizeof, so the argument must be the array itself, not a pointer to it.
#define HTTP_TEST_SCHEMA(rows) \
  {2, kNamespaces, sizeof kElements / sizeof kElements[0], kElements, sizeof rows / sizeof rows[0], rows, kEnums}
const VASK_XML_Schema kPingInputSchema = HTTP_TEST_SCHEMA(kPingInput);
const VASK_XML_Schema kPingOutputSchema = HTTP_TEST_SCHEMA(kPingOutput);
const VASK_XML_Schema kLookupInputSchema = HTTP_TEST_SCHEMA(kLookupInput);
const VASK_XML_Schema kLookupOutputSchema = HTTP_TEST_SCHEMA(kLookupOutput);
#undef HTTP_TEST_SCHEMA

// The elements from below the Envelope down to the one that holds the caller's members. The -1
// ends the path and is counted in the length 3 given in the method row.
const int32_t kLookupInputPath[] = {E_Body, E_Lookup, -1};
const int32_t kLookupOutputPath[] = {E_Body, E_LookupResponse, -1};

constexpr VASK_CLIENT_Method PingRow(const char* httpMethod, uint32_t flags) {
  return {httpMethod, "/OMRA/", "urn:loop:test/Ping", nullptr, &kPingInputSchema, nullptr, 0,
          &kPingOutputSchema, nullptr, 0, flags, E_result, T_PingResult, PING_OK, PING_OK};
}

// Indexed by the M_ values, so the order of the rows is fixed. Lookup has no path and no result
// element (-1).
const VASK_CLIENT_Method kMethods[M_Count] = {
    PingRow("POST", 0x0C),
    {"POST", nullptr, "urn:loop:test/Lookup", nullptr, &kLookupInputSchema, kLookupInputPath, 3,
     &kLookupOutputSchema, kLookupOutputPath, 3, 0, -1, 0, -1, -1},
    PingRow("POST", 0x0D),
    PingRow("POST", 0x0F),
    PingRow("GET", 0x0F),
};

}  // namespace

const VASK_CLIENT_Module kModule = {nullptr, kMethods, M_Count};

}  // namespace http_test
