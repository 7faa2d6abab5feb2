// The generated Omra and software-update tables: element indices, method rows,
// schema rows and enumerations with their known values, looked up through the
// kit's own schema functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/modules/ClientCall.h"
#include "kit/modules/OmraTables.h"
#include "kit/modules/SoftwareUpdate.h"

namespace {

// Works by joining adjacent string literals, so module must itself be a literal. The result ends
// in a slash, and a method name can follow directly.
#define OMRA_NS(module) "http://" VASK_TOVEL_PROTOCOL_HOST "/omra/" module "/"

// Schema 0 serves for every name lookup here, which relies on it carrying the namespace and
// element tables that the expected indices refer to.
const VASK_XML_Schema* anyOmraSchema() { return &VASK_Tovel_omra_OutputSchemas[0]; }

int32_t omraElement(const char* ns, const char* name) {
  int32_t element = -1;
  // -1 can't be a table index, so it can stand for "not found", and the tests below compare
  // against it directly.
  if (!VASK_XML_Find_Element(&element, anyOmraSchema(), ns, nullptr, name, nullptr)) return -1;
  return element;
}

struct ElementCase {
  const char* ns;
  const char* name;
  int32_t index;
};

TEST(OmraCatalogue, ElementIndices) {
  // A name such as "result" occurs once per namespace with a different index, so a lookup must use
  // both parts. As the table is sorted, adding an element shifts the ones after it: "string" in
  // core is 36 and the devicelist entries start at 37.
  const ElementCase cases[] = {
      {OMRA_NS("core"), "CheckAdminPassword", 0},
      {OMRA_NS("core"), "CheckAdminPasswordResponse", 1},
      {OMRA_NS("core"), "error", 22},
      {OMRA_NS("core"), "output", 31},
      {OMRA_NS("core"), "result", 32},
      {OMRA_NS("core"), "sideEffects", 35},
      {OMRA_NS("core"), "string", 36},
      {OMRA_NS("devicelist"), "DeleteDevice", 37},
      {OMRA_NS("devicelist"), "Device", 39},
      {OMRA_NS("devicelist"), "Property", 46},
      {OMRA_NS("devicelist"), "SetDeviceProperties", 47},
      {OMRA_NS("devicelist"), "result", 78},
      {OMRA_NS("devicelist"), "string", 83},
      {OMRA_NS("firmwareupdate"), "GetFirmwareUpdateSettings", 86},
      {OMRA_NS("firmwareupdate"), "result", 108},
      {OMRA_NS("firmwareupdate"), "string", 111},
      {OMRA_NS("guestnetwork"), "result", 131},
      {OMRA_NS("guestnetwork"), "string", 133},
      {OMRA_NS("locale"), "TimeZone", 144},
      {OMRA_NS("locale"), "result", 152},
      {OMRA_NS("locale"), "string", 154},
      {OMRA_NS("ownednetwork"), "result", 170},
      {OMRA_NS("router"), "ConnectPPPWAN", 173},
      {OMRA_NS("router"), "result", 278},
      {OMRA_NS("router"), "string", 285},
      {OMRA_NS("ui"), "GetRemoteSetting", 300},
      {OMRA_NS("ui"), "result", 307},
      {OMRA_NS("ui"), "string", 309},
      {OMRA_NS("wirelessap"), "NewRadioSettings", 323},
      {OMRA_NS("wirelessap"), "RadioInfo", 324},
      {OMRA_NS("wirelessap"), "result", 372},
      {OMRA_NS("wirelessap"), "string", 382},
      {OMRA_NS("wirelessap"), "StopWPSServerSessionResponse", 334},
  };
  for (const ElementCase& c : cases) EXPECT_EQ(omraElement(c.ns, c.name), c.index) << c.ns << c.name;
  EXPECT_EQ(VASK_Tovel_omra_ElementCount, 396);
}

TEST(OmraCatalogue, CharacterRangeElementsSitInTheUnicodeNamespace) {
  for (const char* name : {"UnicodeRange", "lowCodepoint", "highCodepoint"}) {
    // Only presence matters here, so any index from 0 up will do. The two checks after it make
    // sure that the same names aren't found under core or guestnetwork.
    EXPECT_GE(omraElement(OMRA_NS("unicode"), name), 0) << name;
    EXPECT_EQ(omraElement(OMRA_NS("core"), name), -1) << name;
    EXPECT_EQ(omraElement(OMRA_NS("guestnetwork"), name), -1) << name;
  }
  // The unicode namespace has no methods, so no result or string elements.
  EXPECT_EQ(omraElement(OMRA_NS("unicode"), "result"), -1);
}

TEST(OmraCatalogue, ElementTableIsSortedByNamespaceThenNameBytes) {
  // Comparing neighbours is enough to prove the whole order. The comparison is strict, so a name
  // listed twice in one namespace fails as well.
  for (int i = 1; i < VASK_Tovel_omra_ElementCount; ++i) {
    const VASK_XML_ElementInfo& a = VASK_Tovel_omra_Elements[i - 1];
    const VASK_XML_ElementInfo& b = VASK_Tovel_omra_Elements[i];
    EXPECT_TRUE(a.namespaceIndex < b.namespaceIndex ||
                (a.namespaceIndex == b.namespaceIndex && std::strcmp(a.name, b.name) < 0))
        << i;
  }
}

// request, response and resultElement are indices into the element table. resultEnum is a negative
// type code that selects an enumeration.
struct MethodCase {
  int row;
  const char* module;
  const char* name;
  uint32_t flags;
  int32_t request;
  int32_t response;
  int32_t resultEnum;
  int32_t resultElement;
};

TEST(OmraCatalogue, MethodRowsCarryTheirActionFlagsAndRoots) {
  // Result codes don't simply follow the row number: row 10 has -11 but row 13 has -17, because
  // enumerations of ordinary values, such as -14, take codes in between.
  const MethodCase cases[] = {
      {0, "core", "CheckAdminPassword", 0x0C, 0, 1, -1, 32},
      {1, "core", "FactoryReset", 0x04, 2, 3, -2, 32},
      {3, "core", "GetDeviceInfo", 0x0D, 6, 7, -4, 32},
      {7, "core", "SetAdminPassword", 0x0C, 14, 15, -8, 32},
      {10, "devicelist", "GetDevices", 0x0D, 40, 41, -11, 78},
      {13, "firmwareupdate", "GetFirmwareUpdateSettings", 0x0D, 86, 87, -17, 108},
      {17, "guestnetwork", "GetGuestNetworkSettings", 0x0C, 114, 115, -21, 131},
      {23, "locale", "SetTimeSettings", 0x0C, 142, 143, -27, 152},
      {26, "ownednetwork", "SetNetworkOwner", 0x04, 163, 164, -30, 170},
      {36, "router", "GetWANSettings", 0x0C, 193, 194, -42, 278},
      {47, "router", "SetWANSettings", 0x0C, 216, 217, -56, 278},
      {49, "ui", "SetRemoteSetting", 0x0C, 302, 303, -61, 307},
      {51, "wirelessap", "GetRadioInfo", 0x0C, 316, 317, -63, 372},
      {58, "wirelessap", "StopWPSServerSession", 0x0C, 333, 334, -71, 372},
  };
  const VASK_CLIENT_Module* module = VASK_Module_Tovel_omra();
  // Stops the test on a different count, because the rows below are used as indices without a
  // further check.
  ASSERT_EQ(module->methodCount, 59u);
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VASK_CLIENT_Method& m = module->methods[c.row];
    EXPECT_STREQ(m.httpMethod, "POST");
    EXPECT_STREQ(m.path, "/OMRA/");
    // The action is the module's namespace followed by the method name, for example
    // ".../omra/core/" and "FactoryReset".
    EXPECT_EQ(std::string(m.action),
              std::string("http://" VASK_TOVEL_PROTOCOL_HOST "/omra/") + c.module + "/" + c.name);
    EXPECT_EQ(m.flags, c.flags);
    EXPECT_EQ(m.inputPath, nullptr);
    EXPECT_EQ(m.outputPath, nullptr);
    // Without a path, the method's own element is the root, hence row 0. The update service
    // further down differs, with its element inside an envelope.
    EXPECT_EQ(m.inputRow, 0);
    EXPECT_EQ(m.outputRow, 0);
    EXPECT_EQ(m.inputSchema->nodes[0].element, c.request);
    EXPECT_EQ(m.inputSchema->nodes[0].flags, 0);
    EXPECT_EQ(m.outputSchema->nodes[0].element, c.response);
    EXPECT_EQ(m.outputSchema->nodes[0].flags, 0x08);
    // This has to be the "result" of the method's own namespace: 32 for core, 78 for devicelist,
    // as in the ElementIndices table.
    EXPECT_EQ(m.resultElement, c.resultElement);
    EXPECT_EQ(m.resultType, c.resultEnum);
    // 0 is the position of "OK" in the result enumerations.
    EXPECT_EQ(m.okValue, 0);
    EXPECT_EQ(m.okValue2, 0);
  }
}

TEST(OmraCatalogue, RowFlagCountsAndTheRowsWithoutCredentials) {
  const VASK_CLIENT_Module* module = VASK_Module_Tovel_omra();
  int counts[16] = {};
  std::vector<std::string> rows04;
  for (size_t i = 0; i < module->methodCount; ++i) {
    uint32_t flags = module->methods[i].flags;
    // Guards the array access in the next line, since flags are used directly as an index into 16
    // counters.
    ASSERT_LT(flags, 16u);
    ++counts[flags];
    // The name is taken from the root element of the input schema.
    if (flags == 0x04) rows04.push_back(VASK_Tovel_omra_Elements[module->methods[i].inputSchema->nodes[0].element].name);
  }
  // The three counts add up to 59, the full number of methods, so no other combination of flags
  // occurs.
  EXPECT_EQ(counts[0x0D], 24);
  EXPECT_EQ(counts[0x0C], 28);
  EXPECT_EQ(counts[0x04], 7);
  EXPECT_EQ(rows04, (std::vector<std::string>{"FactoryReset", "SetNetworkOwner", "ConnectPPPWAN", "DisconnectPPPWAN",
                                              "Reconnect6rdTunnel", "ReleaseDHCPIPv6WANLease",
                                              "ReleaseDHCPWANLease"}));
  // Flag 8 marks exactly the methods that cannot answer "_ErrorDisallowedAction".
  for (size_t i = 0; i < module->methodCount; ++i) {
    const VASK_CLIENT_Method& m = module->methods[i];
    bool disallowable = false;
    // Code -n is entry n - 1, so -8 reads entry 7. This needs a negative resultType; a null
    // pointer ends the list.
    for (VASK_XML_EnumValues v = m.outputSchema->enums[-m.resultType - 1]; *v; ++v)
      disallowable |= std::strcmp(*v, "_ErrorDisallowedAction") == 0;
    // Checked in both directions. FactoryReset (0x04) lists the text and lacks the flag;
    // SetAdminPassword (0x0C) doesn't list it and has the flag.
    EXPECT_EQ((m.flags & VASK_CLIENT_METHOD_NEVER_DISALLOWED) != 0, !disallowable) << i;
  }
  // Get methods that do send credentials, and the two others that do not.
  for (int row : {17, 36, 51, 52}) EXPECT_EQ(module->methods[row].flags & 1u, 0u) << row;
  for (int row : {5, 8}) EXPECT_EQ(module->methods[row].flags & 1u, 1u) << row;
}

TEST(OmraCatalogue, SchemaCountsAndRowTotals) {
  // Totals over all methods notice a row gained or lost in a schema that no other test spells out,
  // though not two changes that cancel out.
  size_t input = 0, output = 0;
  for (int i = 0; i < VASK_Tovel_omra_MethodCount; ++i) {
    input += VASK_Tovel_omra_InputSchemas[i].nodeCount;
    output += VASK_Tovel_omra_OutputSchemas[i].nodeCount;
  }
  EXPECT_EQ(2 * VASK_Tovel_omra_MethodCount, 118);
  EXPECT_EQ(input, 224u);
  EXPECT_EQ(output, 621u);
}

// The element is given by name instead of index to keep the tables readable. A negative type is an
// enumeration code; the others are built-in types.
struct Row {
  int32_t parent;
  const char* element;
  VASK_XML_Type type;
  uint8_t flags;
};

// Returns void because ASSERT_GE needs that, and a failed assertion leaves this helper but not the
// calling test. Just the leading rows are compared, so callers that need the whole schema check
// nodeCount as well.
void expectRows(const VASK_XML_Schema& schema, const std::vector<Row>& rows) {
  ASSERT_GE(schema.nodeCount, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Adds the row number to failure messages, which would otherwise all point at the same lines.
    SCOPED_TRACE(i);
    EXPECT_EQ(schema.nodes[i].parent, rows[i].parent);
    // Compares the local name alone; the namespace isn't checked here.
    EXPECT_STREQ(vask_element_name(&schema, schema.nodes[i].element), rows[i].element);
    EXPECT_EQ(schema.nodes[i].type, rows[i].type);
    EXPECT_EQ(schema.nodes[i].flags, rows[i].flags);
  }
}

TEST(OmraCatalogue, OutputSchemaOpensWithTheCommonMembers) {
  // GetDeviceInfo: root, result, error, sideEffects, output, the side-effect item, then the output members.
  const VASK_XML_Schema& s = VASK_Tovel_omra_OutputSchemas[3];
  // Parents are row numbers: the first "string" hangs under 3, sideEffects, and the last under 13,
  // services.
  expectRows(s, {{0, "GetDeviceInfoResponse", 0, 0x08},
                 {0, "result", -4, 0x08},
                 {0, "error", 7, 0x09},
                 {0, "sideEffects", 0, 0x01},
                 {0, "output", 0, 0x00},
                 {3, "string", 7, 0x03},
                 {4, "manufacturer", 7, 0x00},
                 {4, "modelNumber", 7, 0x00},
                 {4, "hardwareVersion", 7, 0x00},
                 {4, "description", 7, 0x00},
                 {4, "serialNumber", 7, 0x00},
                 {4, "firmwareVersion", 7, 0x00},
                 {4, "firmwareDate", 4, 0x00},
                 {4, "services", 0, 0x00},
                 {13, "string", 7, 0x03}});
  // Together with the 15 rows above, this shows that nothing follows the last one.
  EXPECT_EQ(s.nodeCount, 15u);
  // A method without output has no "output" row.
  expectRows(VASK_Tovel_omra_OutputSchemas[7], {{0, "SetAdminPasswordResponse", 0, 0x08},
                                                {0, "result", -8, 0x08},
                                                {0, "error", 7, 0x09},
                                                {0, "sideEffects", 0, 0x01},
                                                {3, "string", 7, 0x03}});
  EXPECT_EQ(VASK_Tovel_omra_OutputSchemas[7].nodeCount, 5u);
}

TEST(OmraCatalogue, InputSchemaRowsAreBreadthFirst) {
  // GetDevices input, and SetRoutingSettings with its 0x20 member.
  expectRows(VASK_Tovel_omra_InputSchemas[10], {{0, "GetDevices", 0, 0x00},
                                                {0, "deviceIDs", 0, 0x01},
                                                {0, "sinceRevision", 5, 0x01},
                                                {1, "UUID", 10, 0x03}});
  // Parent numbers never fall from one row to the next, which is what breadth-first order means
  // here. "interface" has parent 6 (settings), which has parent 4 (the entry item) under 3
  // (entries).
  expectRows(VASK_Tovel_omra_InputSchemas[46], {{0, "SetRoutingSettings", 0, 0x00},
                                                {0, "isNATEnabled", 3, 0x00},
                                                {0, "isDynamicRoutingEnabled", 3, 0x00},
                                                {0, "entries", 0, 0x00},
                                                {3, "NamedStaticRouteEntry", 0, 0x03},
                                                {4, "name", 7, 0x00},
                                                {4, "settings", 0, 0x00},
                                                {6, "interface", -32, 0x20},
                                                {6, "destinationLAN", 8, 0x00},
                                                {6, "networkPrefixLength", 5, 0x00},
                                                {6, "gateway", 8, 0x01}});
  // A method without input still has its root row.
  EXPECT_EQ(VASK_Tovel_omra_InputSchemas[0].nodeCount, 1u);
}

// The code must be negative, as -code - 1 is the array index: -8 reads entry 7. The values are
// copied up to the null that ends the list.
std::vector<std::string> enumValues(VASK_XML_Type code) {
  std::vector<std::string> out;
  for (VASK_XML_EnumValues v = VASK_Tovel_omra_Enums[-code - 1]; *v; ++v) out.push_back(*v);
  return out;
}

TEST(OmraCatalogue, ResultEnumsFollowTheRule) {
  // A result list starts with "OK" and "Error", then has the method's own values, then the shared
  // ones with a leading underscore. Code -8 has one own value: 2 + 1 + 9 = 12.
  EXPECT_EQ(enumValues(-8), (std::vector<std::string>{
                                "OK", "Error", "ErrorInvalidAdminPassword", "_ErrorAbortedAction",
                                "_ErrorInvalidInput", "_ErrorInvalidOutput", "_ErrorNotReady",
                                "_ErrorSessionVerification", "_ErrorUnauthorized", "_ErrorUnexpected",
                                "_ErrorUnknownAction", "_ErrorUnknownSession"}));
  EXPECT_EQ(enumValues(-2), (std::vector<std::string>{
                                "OK", "Error", "ErrorDeviceBusy", "ErrorDisallowedRemoteCall", "_ErrorAbortedAction",
                                "_ErrorDisallowedAction", "_ErrorInvalidInput", "_ErrorInvalidOutput",
                                "_ErrorNotReady", "_ErrorSessionVerification", "_ErrorUnauthorized",
                                "_ErrorUnexpected", "_ErrorUnknownAction", "_ErrorUnknownSession"}));
  // Own values in byte order: upper case before lower case.
  std::vector<std::string> wan = enumValues(-56);
  // Ensures that the two positions read next exist.
  ASSERT_GT(wan.size(), 7u);
  // After the common "ErrorInvalidM", 'T' (0x54) sorts before 'a' (0x61). Ordering without regard
  // to case would swap the two.
  EXPECT_EQ(wan[5], "ErrorInvalidMTU");
  EXPECT_EQ(wan[6], "ErrorInvalidMaxIdleMinutes");
  // With no own values, the 2 leading and 9 shared ones remain.
  EXPECT_EQ(enumValues(-63).size(), 11u);  // GetRadioInfo: no own values
}

TEST(OmraCatalogue, ValueEnumsKeepTheirTextsAndOrder) {
  // Unlike the own values of a result, these aren't sorted: "Static" stands before "Bridge". The
  // comparison covers position as well as text, so a reordered list fails.
  EXPECT_EQ(enumValues(-57), (std::vector<std::string>{"Static", "Bridge", "6rd Tunnel", "SLAAC", "DHCPv6"}));
  EXPECT_EQ(enumValues(-73), (std::vector<std::string>{"WEP-64", "WEP-128"}));
  EXPECT_EQ(enumValues(-75), (std::vector<std::string>{"2.4GHz", "5GHz"}));
  EXPECT_EQ(enumValues(-78), (std::vector<std::string>{"802.11a", "802.11b", "802.11g", "802.11n", "802.11ac",
                                                       "802.11an", "802.11bg", "802.11bn", "802.11gn", "802.11anac",
                                                       "802.11bgn"}));
  EXPECT_EQ(enumValues(-79)[4], "WPA2-Personal");
  EXPECT_EQ(enumValues(-80), (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(enumValues(-14), (std::vector<std::string>{"Checking", "Downloading", "Installing", "Rebooting"}));
}

TEST(OmraCatalogue, ServicesListTheirMethods) {
  const VASK_CLIENT_Module* module = VASK_Module_Tovel_omra();
  int services = 0;
  const VASK_CLIENT_Service* settings = nullptr;
  const VASK_CLIENT_Service* locale2 = nullptr;
  // An entry with a null uri ends the service list, so it has no stored length.
  for (const VASK_CLIENT_Service* s = module->services; s->uri; ++s) {
    ++services;
    std::string uri = s->uri;
    if (uri == "http://" VASK_TOVEL_PROTOCOL_HOST "/omra/ui/Settings") settings = s;
    if (uri == "http://" VASK_TOVEL_PROTOCOL_HOST "/omra/locale/Locale2") locale2 = s;
  }
  EXPECT_EQ(services, 13);
  // settings stays null when its URI isn't in the list, so this must come before the members are
  // read.
  ASSERT_NE(settings, nullptr);
  // Compares addresses: a service has to point at the module's own method rows, not at equal
  // copies. The null after the two entries ends the list.
  EXPECT_EQ(settings->methods[0], &module->methods[48]);
  EXPECT_EQ(settings->methods[1], &module->methods[49]);
  EXPECT_EQ(settings->methods[2], nullptr);
  ASSERT_NE(locale2, nullptr);
  int n = 0;
  // Walks to the closing null while n counts, which checks that the service lists rows 19 to 23 in
  // table order.
  for (const VASK_CLIENT_Method* const* m = locale2->methods; *m; ++m, ++n) EXPECT_EQ(*m, &module->methods[19 + n]);
  EXPECT_EQ(n, 5);
}

struct TextCase {
  int method;
  int index;
  const char* text;  // null: no text
};

TEST(OmraCatalogue, ResultTextsByMethodAndIndex) {
  // Covers both ends of each range. Method 7 has 12 values, so index 12 is the first without text,
  // and with 59 methods 59 is the first missing row. Index 5 differs by method: row 1 has two own
  // values before it, row 51 none.
  const TextCase cases[] = {
      {7, 0, "OK"},
      {7, 2, "ErrorInvalidAdminPassword"},
      {7, 8, "_ErrorUnauthorized"},
      {7, 11, "_ErrorUnknownSession"},
      {7, 12, nullptr},
      {7, -1, nullptr},
      {1, 5, "_ErrorDisallowedAction"},
      {51, 5, "_ErrorNotReady"},
      {59, 0, nullptr},
      {-1, 0, nullptr},
  };
  for (const TextCase& c : cases) {
    const char* text = VASK_CLIENT_Method_GetResultText(VASK_Module_Tovel_omra(), c.method, c.index);
    // The null case has its own branch, so that "no text" is tested as a null pointer and not as a
    // string.
    if (c.text) EXPECT_STREQ(text, c.text) << c.method << "/" << c.index;
    else EXPECT_EQ(text, nullptr) << c.method << "/" << c.index;
  }
  // The update service's method has no result element.
  EXPECT_EQ(VASK_CLIENT_Method_GetResultText(VASK_Module_Tovel_schemas(), 0, 0), nullptr);
  // A null module must be tolerated and gives no text.
  EXPECT_EQ(VASK_CLIENT_Method_GetResultText(nullptr, 0, 0), nullptr);
}

// Has no closing slash, unlike OMRA_NS, so the action in the method test adds its own before the
// name.
#define SOAP_SERVICE_NS "http://" VASK_TOVEL_PROTOCOL_HOST "/schemas"
#define SOAP_ENVELOPE_NS "http://schemas.xmlsoap.org/soap/envelope/"

TEST(SoftwareUpdateCatalogue, ElementTableAndNamespaces) {
  const VASK_XML_Schema* s = &VASK_Tovel_schemas_OutputSchema;
  EXPECT_EQ(s->elementCount, 34u);
  // The service namespace is number 0 and the envelope's number 1. The elements follow the same
  // order, which puts Body, Envelope and Header last, at 31 to 33.
  EXPECT_STREQ(s->namespaces[0], SOAP_SERVICE_NS);
  EXPECT_STREQ(s->namespaces[1], SOAP_ENVELOPE_NS);
  const ElementCase cases[] = {
      {SOAP_SERVICE_NS, "CPUFamily", 0},  {SOAP_SERVICE_NS, "Checksum", 4},
      {SOAP_SERVICE_NS, "DownloadURI", 8}, {SOAP_SERVICE_NS, "GetSoftwareByTypeRequest", 11},
      {SOAP_SERVICE_NS, "GetSoftwareByTypeResponse", 12}, {SOAP_SERVICE_NS, "MacAddress", 21},
      {SOAP_SERVICE_NS, "Version", 30},  {SOAP_ENVELOPE_NS, "Body", 31},
      {SOAP_ENVELOPE_NS, "Envelope", 32}, {SOAP_ENVELOPE_NS, "Header", 33},
  };
  for (const ElementCase& c : cases) {
    // Reset in each round, so a lookup that fails can't pass with the index of the previous one.
    int32_t element = -1;
    EXPECT_TRUE(VASK_XML_Find_Element(&element, s, c.ns, nullptr, c.name, nullptr)) << c.name;
    EXPECT_EQ(element, c.index) << c.name;
  }
  // Found whatever the byte order of the two URIs (the host is a setting).
  uint32_t index = 9;
  // index starts at 9, which is no valid namespace here, so the lookup must really store its
  // result.
  EXPECT_TRUE(VASK_XML_Find_Namespace(&index, s, SOAP_ENVELOPE_NS, nullptr));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(VASK_XML_Find_Namespace(&index, s, SOAP_SERVICE_NS, nullptr));
  EXPECT_EQ(index, 0u);
}

TEST(SoftwareUpdateCatalogue, MethodRowAndSchemas) {
  const VASK_CLIENT_Module* module = VASK_Module_Tovel_schemas();
  ASSERT_EQ(module->methodCount, 1u);
  EXPECT_EQ(module->services, nullptr);
  const VASK_CLIENT_Method& m = module->methods[0];
  EXPECT_STREQ(m.httpMethod, "POST");
  EXPECT_EQ(m.path, nullptr);
  EXPECT_STREQ(m.action, SOAP_SERVICE_NS "/GetSoftwareByTypeRequest");
  EXPECT_EQ(m.flags, 0u);
  // There is no result element, so this and both ok values hold -1. 0 couldn't express that, as it
  // is a real element index and a real value position.
  EXPECT_EQ(m.resultElement, -1);
  EXPECT_EQ(m.okValue, -1);
  EXPECT_EQ(m.okValue2, -1);
  ASSERT_NE(m.inputPath, nullptr);
  // The path leads from Body (31) to the request element (11) and ends with -1. Three numbers are
  // read straight from the pointer, so the path must be at least that long.
  EXPECT_EQ(std::vector<int32_t>(m.inputPath, m.inputPath + 3), (std::vector<int32_t>{31, 11, -1}));
  EXPECT_EQ(std::vector<int32_t>(m.outputPath, m.outputPath + 3), (std::vector<int32_t>{31, 12, -1}));
  // Row 3 is the method's own element, after Envelope 0, Header 1 and Body 2, and matches the end
  // of the path.
  EXPECT_EQ(m.inputRow, 3);
  EXPECT_EQ(m.outputRow, 3);
  EXPECT_EQ(m.inputSchema->nodeCount, 26u);
  EXPECT_EQ(m.outputSchema->nodeCount, 11u);
  // Compares the first 6 of 26 rows; the two type checks that follow sample the rest.
  expectRows(*m.inputSchema, {{0, "Envelope", 0, 0x0C},
                              {0, "Header", 0, 0x05},
                              {0, "Body", 0, 0x08},
                              {2, "GetSoftwareByTypeRequest", 0, 0x00},
                              {3, "SerialNumber", 7, 0x00},
                              {3, "GUID", 10, 0x00}});
  // Type -2 is entry 1 of enums and -1 is entry 0, the two lists sampled at the end of this test.
  EXPECT_EQ(m.inputSchema->nodes[19].type, -2);  // InstalledSoftwareType
  EXPECT_EQ(m.inputSchema->nodes[23].type, -1);  // OSName
  expectRows(*m.outputSchema, {{0, "Envelope", 0, 0x0C},
                               {0, "Header", 0, 0x05},
                               {0, "Body", 0, 0x08},
                               {2, "GetSoftwareByTypeResponse", 0, 0x08},
                               {3, "UUID", 10, 0x01},
                               {3, "DownloadURI", 7, 0x01},
                               {3, "Version", 7, 0x01},
                               {3, "Revision", 7, 0x01},
                               {3, "ReleaseDate", 4, 0x01},
                               {3, "DateFormat", 7, 0x01},
                               {3, "Checksum", 6, 0x01}});
  EXPECT_STREQ(m.outputSchema->enums[1][4], "Z9-KV650");
  EXPECT_STREQ(m.outputSchema->enums[0][7], "OSX_10_8");
}

}  // namespace
