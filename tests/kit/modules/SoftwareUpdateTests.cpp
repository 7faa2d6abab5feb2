// The software-update service's classes: the SOAP request as sent, and
// answers read back through the response class.
#include <gtest/gtest.h>

#include <string>

#include "kit/modules/OmraTables.h"
#include "kit/modules/SoftwareUpdate.h"
#include "tests/kit/modules/ModulesTestSupport.h"

namespace {

using modules_test::ReadResponse;
using modules_test::RequestBody;
using Vask::Tovel_schemas::GetSoftwareByTypeRequestResponseStruct;
using Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct;

// Checks how the software-update module's row 0 is written and read, using the serialiser and
// parser directly with no target or device. Requests go from the setters through RequestBody into
// text that is compared with the expected XML; answers go from text through ReadResponse into the
// response class and are read with its getters. Both directions depend on the module returned
// here, whose tables fix the element order and which members must be present.
const VASK_CLIENT_Module* soap() { return VASK_Module_Tovel_schemas(); }

// Sets all 22 members, since a request lacking one is refused. The calls run in exactly the
// reverse of the order in which the elements are written, so output that merely followed the calls
// would fail the comparison.
void fillRequest(GetSoftwareByTypeRequestStruct& r) {
  // Set in an order unlike the schema's; empty texts, a zero UUID and blank addresses included.
  r.SetCountryCode("CH");
  r.SetLanguageCode("de");
  r.SetOSName(-1);  // a text outside the list: written empty
  r.SetInstalledSoftwareRevision("");
  r.SetInstalledSoftwareVersion("1.2");
  VASK_XML_UUID raw = {{0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}};
  r.SetInstalledSoftwareUUID(Vask::UUID(&raw));
  // Given as an index and written as the text that belongs to it.
  r.SetInstalledSoftwareType(2);  // Z9-KV430
  r.SetCPUFamily("");
  // Contains characters that XML reserves, so the expected body holds &lt;, &gt; and &amp; in
  // their place.
  r.SetCPUName("Core <i7> & more");
  r.SetCPUVendor("");
  r.SetCPUSpeed("2400");
  r.SetOSServicePack("");
  r.SetOSVersion("10.8.2");
  // A default address is written as an empty element, whereas the default UUID set below is
  // written out as zeros.
  r.SetGatewayMacAddress(Vask::MACAddress());
  r.SetIPSubnetMask(Vask::IPAddress(255, 255, 255, 0));
  r.SetIPAddress(Vask::IPAddress());
  r.SetHostname("mac");
  r.SetMacAddress(Vask::MACAddress(0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f));
  r.SetDescription("");
  r.SetName("Kitchen");
  r.SetGUID(Vask::UUID());
  r.SetSerialNumber("SN1");
}

TEST(SoftwareUpdate, RequestBodyByteForByte) {
  GetSoftwareByTypeRequestStruct request;
  fillRequest(request);
  // Starts at a value other than 0, so the success checked below must have been stored by
  // RequestBody.
  VASK_CLIENT_Result result = 99;
  // With flags of 0 the text has the XML declaration, the envelope and a line break between
  // elements, but none after the closing Envelope tag.
  std::string body = RequestBody(soap(), 0, request, 0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
            "<Body>\n"
            "<GetSoftwareByTypeRequest xmlns=\"http://" VASK_TOVEL_PROTOCOL_HOST "/schemas\">\n"
            "<SerialNumber>SN1</SerialNumber>\n"
            "<GUID>00000000-0000-0000-0000-000000000000</GUID>\n"
            "<Name>Kitchen</Name>\n"
            "<Description></Description>\n"
            "<MacAddress>0A:1B:2C:3D:4E:5F</MacAddress>\n"
            "<Hostname>mac</Hostname>\n"
            "<IPAddress></IPAddress>\n"
            "<IPSubnetMask>255.255.255.0</IPSubnetMask>\n"
            "<GatewayMacAddress></GatewayMacAddress>\n"
            "<OSVersion>10.8.2</OSVersion>\n"
            "<OSServicePack></OSServicePack>\n"
            "<CPUSpeed>2400</CPUSpeed>\n"
            "<CPUVendor></CPUVendor>\n"
            "<CPUName>Core &lt;i7&gt; &amp; more</CPUName>\n"
            "<CPUFamily></CPUFamily>\n"
            "<InstalledSoftwareType>Z9-KV430</InstalledSoftwareType>\n"
            "<InstalledSoftwareUUID>12345678-9abc-def0-0123-456789abcdef</InstalledSoftwareUUID>\n"
            "<InstalledSoftwareVersion>1.2</InstalledSoftwareVersion>\n"
            "<InstalledSoftwareRevision></InstalledSoftwareRevision>\n"
            "<OSName></OSName>\n"
            "<LanguageCode>de</LanguageCode>\n"
            "<CountryCode>CH</CountryCode>\n"
            "</GetSoftwareByTypeRequest>\n"
            "</Body>\n"
            "</Envelope>");
}

TEST(SoftwareUpdate, RequestWithAMemberLeftUnsetIsRefused) {
  GetSoftwareByTypeRequestStruct request;
  fillRequest(request);
  // Starts from a complete request and takes out only Hostname, so the refusal can have no other
  // cause. An empty text counts as present, as Description shows in the test above; a member that
  // is absent does not.
  VASK_XML_Remove_Member(request.GetNode(),
                         VASK_XML_Get_Member(request.GetNode(), VASK_Tovel_schemas_Hostname, VASK_XML_TYPE_STRING));
  VASK_CLIENT_Result result = 0;
  RequestBody(soap(), 0, request, 0, &result);
  EXPECT_EQ(result, 1);
}

// Shaped unlike the kit's own output: the namespaces are bound to prefixes on the envelope, and a
// header with elements of its own comes before the body. The checksum 3000000000 exceeds
// 2147483647, the signed 32-bit limit.
const char kPrefixedAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:t=\"http://" VASK_TOVEL_PROTOCOL_HOST "/schemas\">\n"
    "<soap:Header><t:Session><t:Token>abc</t:Token></t:Session></soap:Header>\n"
    "<soap:Body>\n"
    "<t:GetSoftwareByTypeResponse>\n"
    "<t:DownloadURI>http://127.0.0.1/app.zip</t:DownloadURI>\n"
    "<t:Checksum>3000000000</t:Checksum>\n"
    "</t:GetSoftwareByTypeResponse>\n"
    "</soap:Body>\n"
    "</soap:Envelope>\n";

TEST(SoftwareUpdate, PrefixedAnswerWithAHeaderIsReadBack) {
  GetSoftwareByTypeRequestResponseStruct response;
  ASSERT_EQ(ReadResponse(soap(), 0, kPrefixedAnswer, response), 0);
  // The class is named after the request, but its node carries the response element's identifier.
  EXPECT_EQ(response.GetNode()->element, VASK_Tovel_schemas_GetSoftwareByTypeResponse);
  EXPECT_TRUE(response.HasDownloadURI());
  EXPECT_STREQ(response.GetDownloadURI(), "http://127.0.0.1/app.zip");
  EXPECT_TRUE(response.HasChecksum());
  EXPECT_EQ(response.GetChecksum(), 3000000000LL);
  EXPECT_FALSE(response.HasVersion());
  // A getter for a member that was not sent gives a zero UUID, so the value alone can't tell an
  // absent UUID from one sent as zeros.
  EXPECT_TRUE(response.GetUUID().IsZero());

  std::string text;
  // BARE leaves out the declaration and envelope, COMPACT the line breaks. The prefix t is gone
  // too: the element is written with a default namespace instead of the prefix it was read with.
  ASSERT_TRUE(response.Serialize(text, VASK_XML_SERIALIZE_BARE | VASK_XML_SERIALIZE_COMPACT));
  EXPECT_EQ(text,
            "<GetSoftwareByTypeResponse xmlns=\"http://" VASK_TOVEL_PROTOCOL_HOST "/schemas\">"
            "<DownloadURI>http://127.0.0.1/app.zip</DownloadURI><Checksum>3000000000</Checksum>"
            "</GetSoftwareByTypeResponse>");
}

TEST(SoftwareUpdate, AnswersThatDoNotFit) {
  struct Case {
    const char* what;
    std::string body;
    VASK_CLIENT_Result code;
  };
  // The envelope's default namespace would also apply to the response element, so the rows that
  // need the service's namespace add it through the service string.
  const std::string open = "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body>";
  const std::string close = "</Body></Envelope>";
  const std::string service = " xmlns=\"http://" VASK_TOVEL_PROTOCOL_HOST "/schemas\"";
  // An empty response element is accepted, so callers can't count on any member being there. Code
  // 2 covers structure that does not match, including the right name in another namespace; code 4
  // is a known element whose text can't be converted.
  const Case cases[] = {
      {"empty response element", open + "<GetSoftwareByTypeResponse" + service + "/>" + close, 0},
      {"no response element", open + close, 2},
      {"an unknown member of the response", open + "<GetSoftwareByTypeResponse" + service + "><Size>1</Size>" +
                                                "</GetSoftwareByTypeResponse>" + close, 2},
      {"response in another namespace", open + "<GetSoftwareByTypeResponse xmlns=\"urn:other\"/>" + close, 2},
      {"a checksum that is no number", open + "<GetSoftwareByTypeResponse" + service +
                                           "><Checksum>x</Checksum></GetSoftwareByTypeResponse>" + close, 4},
  };
  for (const Case& c : cases) {
    // Created anew for each row, because ReadResponse does not clear the object before parsing
    // into it.
    GetSoftwareByTypeRequestResponseStruct response;
    EXPECT_EQ(ReadResponse(soap(), 0, c.body, response), c.code) << c.what;
  }
}

}  // namespace
