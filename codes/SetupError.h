#pragma once
// The system's result codes: 32-bit values in the Windows result style, where
// a negative value is a failure. The setup errors (0x82BF01nn), the kit's
// results (0x82BF02nn) and the router's result values (0x82BF03nn) each have
// a name beginning "S_E_", which is also the key of the error's text
// ("IDS_" followed by the name).
//
// This table sits below the application object, which names errors for their
// texts, and the setup engine above it.

#include <cstdint>

#include "platform/core/String.h"

namespace SetupError {

// General codes of the Windows result style.
inline constexpr int32_t S_OK = 0;
inline constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr int32_t E_ABORT = static_cast<int32_t>(0x80004004);
inline constexpr int32_t E_UNEXPECTED = static_cast<int32_t>(0x8000FFFF);

constexpr int32_t Code(uint32_t value) { return static_cast<int32_t>(value); }

// Setup errors.
inline constexpr int32_t S_E_OPERATION_CANCELLED_BY_USER = Code(0x82BF0100);
inline constexpr int32_t S_E_DID_NOT_ELEVATE_UNEXPECTED = Code(0x82BF0101);
inline constexpr int32_t S_E_UPDATE_DOWNLOADED = Code(0x82BF0102);
inline constexpr int32_t S_E_UPDATE_DOWNLOAD_FAILED = Code(0x82BF0103);
inline constexpr int32_t S_E_UPDATE_CRC_FAILED = Code(0x82BF0104);
inline constexpr int32_t S_E_UPDATE_EXTRACT_FAILED = Code(0x82BF0105);
inline constexpr int32_t S_E_NO_USABLE_ADAPTERS_FOUND = Code(0x82BF0106);
inline constexpr int32_t S_E_NATIVE_WIFI_DISABLED = Code(0x82BF0107);
inline constexpr int32_t S_E_AIRPORT_DISABLED = Code(0x82BF0108);
inline constexpr int32_t S_E_WPA_NOT_SUPPORTED = Code(0x82BF0109);
inline constexpr int32_t S_E_CONNECTED_TO_MULTIPLE_NETWORKS = Code(0x82BF010A);
inline constexpr int32_t S_E_COULDNT_GET_MAC_ADDRESS = Code(0x82BF010B);
inline constexpr int32_t S_E_GATEWAY_IS_NOT_HOTSPOT = Code(0x82BF010C);
inline constexpr int32_t S_E_NO_GATEWAY_FOUND = Code(0x82BF010D);
inline constexpr int32_t S_E_NO_SSIDS_FOUND = Code(0x82BF010E);
inline constexpr int32_t S_E_NO_FACTORY_RESET_SSIDS_FOUND = Code(0x82BF010F);
inline constexpr int32_t S_E_SPECIFIC_SSID_NOT_FOUND = Code(0x82BF0110);
inline constexpr int32_t S_E_ADAPTER_ASSOCIATION_TIMEOUT = Code(0x82BF0111);
inline constexpr int32_t S_E_ADAPTER_NO_IP_TIMEOUT = Code(0x82BF0112);
inline constexpr int32_t S_E_WRONG_ROUTER_PASSWORD = Code(0x82BF0113);
inline constexpr int32_t S_E_WRONG_MODEL_NAME = Code(0x82BF0114);
inline constexpr int32_t S_E_WRONG_SERIAL_NUMBER = Code(0x82BF0115);
inline constexpr int32_t S_E_CANNOT_CONFIGURE_WAN = Code(0x82BF0116);
inline constexpr int32_t S_E_WAN_CONNECTION_UNKNOWN = Code(0x82BF0117);
inline constexpr int32_t S_E_WAN_CABLE_UNPLUGGED = Code(0x82BF0118);
inline constexpr int32_t S_E_USER_CLICKED_BACK = Code(0x82BF0119);

// The kit's results.
inline constexpr int32_t S_E_VASKCLIENT_REQUEST_INVALID = Code(0x82BF0200);
inline constexpr int32_t S_E_VASKCLIENT_RESPONSE_INVALID = Code(0x82BF0201);
inline constexpr int32_t S_E_VASKCLIENT_SOAP_FAULT = Code(0x82BF0202);
inline constexpr int32_t S_E_VASKCLIENT_XML_PARSE = Code(0x82BF0203);
inline constexpr int32_t S_E_VASKCLIENT_HTTP_AUTH = Code(0x82BF0204);
inline constexpr int32_t S_E_VASKCLIENT_HTTP_UNKNOWN = Code(0x82BF0205);
inline constexpr int32_t S_E_VASKCLIENT_CONNECTION = Code(0x82BF0206);
inline constexpr int32_t S_E_VASKCLIENT_OUT_OF_MEMORY = Code(0x82BF0207);
inline constexpr int32_t S_E_VASKCLIENT_INVALID_ARG = Code(0x82BF0208);
inline constexpr int32_t S_E_VASKCLIENT_UNKNOWN = Code(0x82BF0209);
inline constexpr int32_t S_E_VASKCLIENT_OMRA_METHOD = Code(0x82BF020A);
inline constexpr int32_t S_E_VASKCLIENT_TIMEOUT = Code(0x82BF020B);
inline constexpr int32_t S_E_VASKCLIENT_UNKNOWNHOST = Code(0x82BF020C);
inline constexpr int32_t S_E_VASKCLIENT_TLSCONNECTION = Code(0x82BF020D);

// The router's result values.
inline constexpr int32_t S_E_OMRARESULT_ABORTEDACTION = Code(0x82BF0300);
inline constexpr int32_t S_E_OMRARESULT_INVALIDINPUT = Code(0x82BF0301);
inline constexpr int32_t S_E_OMRARESULT_INVALIDOUTPUT = Code(0x82BF0302);
inline constexpr int32_t S_E_OMRARESULT_NOTREADY = Code(0x82BF0303);
inline constexpr int32_t S_E_OMRARESULT_SESSIONVERIFICATION = Code(0x82BF0304);
inline constexpr int32_t S_E_OMRARESULT_UNAUTHORIZED = Code(0x82BF0305);
inline constexpr int32_t S_E_OMRARESULT_UNEXPECTED = Code(0x82BF0306);
inline constexpr int32_t S_E_OMRARESULT_UNKNOWNACTION = Code(0x82BF0307);
inline constexpr int32_t S_E_OMRARESULT_UNKNOWNSESSION = Code(0x82BF0308);

constexpr bool Failed(int32_t code) { return code < 0; }

}  // namespace SetupError

// The code's "S_E_" name; any other code as its eight upper-case hexadecimal
// digits ("80004005", and "00000000" for 0).
Ryx::String GetSetupErrorName(int32_t code);

// A result code of the kit (0 to 13, 0x8000) as a setup error: 0 stays 0,
// 10 and any unlisted value give S_E_VASKCLIENT_UNKNOWN.
int32_t MapKitResult(int kitResult);

// A router result value that is an error ("_ErrorNotReady" ...) by its name
// (exact comparison); any other value, or none, gives S_E_OMRARESULT_UNEXPECTED.
// Success values are the caller's to recognise first.
int32_t MapOmraResultName(const Ryx::String& resultName);
