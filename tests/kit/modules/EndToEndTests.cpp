// Client calls through a device and the HTTP layer to a loopback server.
#include <gtest/gtest.h>

#include <string>

#include "kit/modules/OmraStructs.h"
#include "kit/modules/SoftwareUpdate.h"
#include "sim/http/HttpServer.h"

namespace {

// Runs client calls over real HTTP against a server inside the test process. A test queues its
// answers, calls through the device, and then inspects the requests the server recorded. The queue
// must be filled before the call that consumes it. Credentials are set for every test, so whether
// they show up in a request depends on the method called, except where a test replaces them.
class OmraOverHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server has to run before its URL is handed to the device. A fatal failure here keeps the
    // test body from running.
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(device.SetUrl(server.Url().c_str()));
    device.SetUserName("admin");
    device.SetPassword("pw");
  }
  void Answer(int status, const std::string& body) { server.Enqueue(sim::HttpResponse::Body(status, body)); }
  // Expects exactly one recorded request. The check is non-fatal because the function returns a
  // value, so an empty list yields a blank request instead of calling back() on nothing; with
  // several, the last is returned.
  sim::HttpRequest Only() {
    auto requests = server.Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? sim::HttpRequest() : requests.back();
  }

  // Declared before the device, so it is destroyed after it and outlives any use the device makes
  // of it.
  sim::HttpServer server;
  Vask::Device device;
};

TEST_F(OmraOverHttp, OkGivesZeroAndTheOutput) {
  // The raw string is closed around the host macro and reopened, since macros are not expanded
  // inside a literal; the compiler joins the pieces.
  Answer(200, R"({"result": "OK", "output": {"manufacturer": "Tovel", "modelNumber": "Z9-KV430",
    "hardwareVersion": "1", "description": "router", "serialNumber": "SN1", "firmwareVersion": "2.0",
    "firmwareDate": "2012-06-01T12:00:00Z", "services": ["http://)" VASK_TOVEL_PROTOCOL_HOST R"(/omra/ui/Settings"]}})");
  Vask::Tovel_omra_core::GetDeviceInfoResponseStruct response;
  int result = 99;
  EXPECT_EQ(Vask::Tovel_omra_core::GetDeviceInfo(&device, response, &result, 10), 0);
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(response.GetOutput().GetSerialNumber(), "SN1");
  EXPECT_STREQ(*response.GetOutput().GetServices().Begin(), "http://" VASK_TOVEL_PROTOCOL_HOST "/omra/ui/Settings");

  sim::HttpRequest r = Only();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/OMRA/");
  // The path does not name the method; this header does, and the quotes are part of its value.
  EXPECT_EQ(r.Header("X-OMRA-Action"), "\"http://" VASK_TOVEL_PROTOCOL_HOST "/omra/core/GetDeviceInfo\"");
  EXPECT_EQ(r.Count("X-OMRA-Authorization"), 0u);  // a method without credentials
  EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=\"utf-8\"");
  EXPECT_EQ(r.body, "{}");
}

TEST_F(OmraOverHttp, OwnErrorGivesTheFlagAndItsIndex) {
  Answer(200, R"({"result": "ErrorInvalidAdminPassword", "error": "too short"})");
  Vask::Tovel_omra_core::SetAdminPasswordStruct request;
  request.SetAdminPassword("new");
  Vask::Tovel_omra_core::SetAdminPasswordResponseStruct response;
  int result = 99;
  // The HTTP status is 200, yet the call does not return 0: the flag comes from the result text in
  // the body.
  EXPECT_EQ(Vask::Tovel_omra_core::SetAdminPassword(&device, request, response, &result, 10), 0x8000);
  EXPECT_EQ(result, 2);
  // The response stays readable after an own error, so the device's explanation can be fetched
  // although the return value is nonzero.
  EXPECT_STREQ(response.GetError(), "too short");

  sim::HttpRequest r = Only();
  EXPECT_EQ(r.Header("X-OMRA-Action"), "\"http://" VASK_TOVEL_PROTOCOL_HOST "/omra/core/SetAdminPassword\"");
  EXPECT_EQ(r.Header("X-OMRA-Authorization"), "Basic YWRtaW46cHc=");  // admin:pw
  // Sent with line breaks and a space after the colon, unlike the compact form CannedTarget
  // records.
  EXPECT_EQ(r.body, "{\n\"adminPassword\": \"new\"\n}");
}

TEST_F(OmraOverHttp, UnauthorizedStatusGivesTheKitsCode) {
  // The body claims success, but the status decides: the call returns 5 and the index is -1
  // instead of 0.
  Answer(401, R"({"result": "OK"})");
  Vask::Tovel_omra_ui::GetRemoteSettingResponseStruct response;
  int result = 99;
  EXPECT_EQ(Vask::Tovel_omra_ui::GetRemoteSetting(&device, response, &result, 10), 5);
  EXPECT_EQ(result, -1);
}

TEST_F(OmraOverHttp, UnknownResultTextGivesIndexMinusOne) {
  Answer(200, R"({"result": "ErrorFromANewerFirmware"})");
  Vask::Tovel_omra_wirelessap::GetRadioInfoResponseStruct response;
  int result = 99;
  // The flag is the same as for a known error; only the index of -1 shows that the text is not in
  // the method's list.
  EXPECT_EQ(Vask::Tovel_omra_wirelessap::GetRadioInfo(&device, response, &result, 10), 0x8000);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(Only().Header("X-OMRA-Authorization"), "Basic YWRtaW46cHc=");
}

TEST_F(OmraOverHttp, SoftwareUpdateRequestAndAnswer) {
  // The two answers are used in order: this one for the first call, the fault for the second. The
  // checksum 4294967295 is the largest unsigned 32-bit value and would not fit a signed 32-bit
  // integer.
  server.Enqueue(sim::HttpResponse::Body(
      200,
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
      "<u:GetSoftwareByTypeResponse xmlns:u=\"http://" VASK_TOVEL_PROTOCOL_HOST "/schemas\">"
      "<u:DownloadURI>http://127.0.0.1/app.zip</u:DownloadURI><u:Checksum>4294967295</u:Checksum>"
      "</u:GetSoftwareByTypeResponse></s:Body></s:Envelope>",
      "text/xml"));
  server.Enqueue(sim::HttpResponse::Body(500, "<fault/>", "text/xml"));
  ASSERT_TRUE(device.SetUrl(server.Url("/update/service").c_str()));
  device.SetUserName(nullptr);
  device.SetPassword(nullptr);

  // The setters in the braced list must all have the same signature, because the loop variable
  // takes a single type from it.
  Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct request;
  // Every text empty, zero UUIDs and blank addresses: still a valid request.
  for (auto set : {&Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetSerialNumber,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetName,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetDescription,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetHostname,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetOSVersion,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetOSServicePack,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetCPUSpeed,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetCPUVendor,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetCPUName,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetCPUFamily,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetInstalledSoftwareVersion,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetInstalledSoftwareRevision,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetLanguageCode,
                   &Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct::SetCountryCode})
    (request.*set)("");
  request.SetGUID(Vask::UUID());
  request.SetInstalledSoftwareUUID(Vask::UUID());
  request.SetMacAddress(Vask::MACAddress());
  request.SetGatewayMacAddress(Vask::MACAddress());
  request.SetIPAddress(Vask::IPAddress());
  request.SetIPSubnetMask(Vask::IPAddress());
  // An index, not a text: 7 is written as OSX_10_8, as the check on the body shows.
  request.SetOSName(7);
  request.SetInstalledSoftwareType(0);

  Vask::Tovel_schemas::GetSoftwareByTypeRequestResponseStruct response;
  EXPECT_EQ(Vask::Tovel_schemas::GetSoftwareByTypeRequest(&device, request, response, 5), 0);
  EXPECT_STREQ(response.GetDownloadURI(), "http://127.0.0.1/app.zip");
  EXPECT_EQ(response.GetChecksum(), 4294967295LL);

  Vask::Tovel_schemas::GetSoftwareByTypeRequestResponseStruct fault;
  // The same request is sent again; the queued status 500 comes back as code 3.
  EXPECT_EQ(Vask::Tovel_schemas::GetSoftwareByTypeRequest(&device, request, fault, 5), 3);

  auto requests = server.Requests();
  // Fatal, because the next line indexes the list.
  ASSERT_EQ(requests.size(), 2u);
  const sim::HttpRequest& r = requests[0];
  EXPECT_EQ(r.target, "/update/service");
  EXPECT_EQ(r.Header("SOAPAction"), "\"http://" VASK_TOVEL_PROTOCOL_HOST "/schemas/GetSoftwareByTypeRequest\"");
  EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(r.Count("X-OMRA-Action"), 0u);
  // The search text spans two neighbouring elements, so it checks order as well as content.
  // LanguageCode was set before OSName but is written after it. The body is printed if the text is
  // not found.
  EXPECT_NE(r.body.find("<OSName>OSX_10_8</OSName>\n<LanguageCode></LanguageCode>"), std::string::npos) << r.body;
  // A default MACAddress is written as an empty element, and Hostname follows it although it was
  // set earlier.
  EXPECT_NE(r.body.find("<MacAddress></MacAddress>\n<Hostname></Hostname>"), std::string::npos) << r.body;
}

}  // namespace
