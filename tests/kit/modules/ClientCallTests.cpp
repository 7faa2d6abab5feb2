// The per-method client calls against a target that answers with a canned
// body, read by the kit as the HTTP layer would read it.
#include <gtest/gtest.h>

#include <string>

#include "kit/modules/OmraStructs.h"
#include "kit/modules/SoftwareUpdate.h"
#include "tests/kit/modules/ModulesTestSupport.h"

namespace {

// Answers client calls in memory, so the tests reach the call functions and the module tables
// without a network. A call hands over its module, row and two node trees; the target writes the
// input out as compact JSON, then either returns a preset code or parses the preset text into the
// output. Each test sets the answer first, makes the call, and then compares the returned code,
// the result index and what the target recorded.
class CannedTarget : public Vask::ITarget {
 public:
  // A nonzero value makes Request return before parsing, so the output gets nothing from the body.
  int code = 0;      // a transport result, or 0 to parse the body
  std::string body;  // the answer
  int calls = 0;
  const VASK_CLIENT_Module* module = nullptr;
  int method = -1;
  std::string request;  // the body the call would have sent

  int Request(int, const VASK_CLIENT_Module* m, int row, const VASK_XML_Struct* input,
              VASK_XML_Struct* output) override {
    ++calls;
    module = m;
    method = row;
    request.clear();
    size_t count = 0;
    // Written before the code is looked at, so the request text is recorded for a failed transport
    // too. AppendToString only appends, which is why the text is cleared first.
    VASK_CLIENT_SerializeRequest(&count, &modules_test::AppendToString, &request, m, row, input,
                                 VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT);
    if (code) return code;
    VASK_MemoryReader reader = {body.data(), body.size(), 0};
    return VASK_CLIENT_ParseResponse(&VASK_Memory_Read, &reader, m, row, output, 0);
  }
};

// One row: code and body are what the target answers with, expected is the call's return value,
// and result is the index it must store.
struct Case {
  const char* what;
  int code;
  const char* body;
  int expected;
  int result;
};

TEST(ClientCalls, SetAdminPasswordOutcomes) {
  // The return value and the index are separate outcomes. Any parsed text other than OK returns
  // 0x8000, and the index tells which: 2 for an own error, 8 for the shared unauthorized text, -1
  // for a text not in the list. The extra member fails the parse with 2, so its "OK" is not
  // reported and the index is -1.
  const Case cases[] = {
      {"OK", 0, R"({"result": "OK"})", 0, 0},
      {"own error", 0, R"({"result": "ErrorInvalidAdminPassword"})", 0x8000, 2},
      {"unauthorized", 0, R"({"result": "_ErrorUnauthorized", "error": "who?"})", 0x8000, 8},
      {"unknown text", 0, R"({"result": "ErrorNobodyKnows"})", 0x8000, -1},
      {"HTTP 401", 5, "", 5, -1},
      {"extra member", 0, R"({"result": "OK", "surprise": 1})", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CannedTarget target;
    target.code = c.code;
    target.body = c.body;
    Vask::Tovel_omra_core::SetAdminPasswordStruct request;
    request.SetAdminPassword("new secret");
    Vask::Tovel_omra_core::SetAdminPasswordResponseStruct response;
    // A value that no row expects, so a call that left the index unwritten would fail even in the
    // rows that want -1.
    int result = 1234;
    EXPECT_EQ(Vask::Tovel_omra_core::SetAdminPassword(&target, request, response, &result, 60), c.expected);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(target.module, VASK_Module_Tovel_omra());
    EXPECT_EQ(target.method, 7);
    EXPECT_EQ(target.request, "{\"adminPassword\":\"new secret\"}");
  }
}

// The same text gives 10 here, 7 for GetRemoteSetting and 8 for SetAdminPassword, so callers can't
// compare the index with one constant.
TEST(ClientCalls, UnauthorizedIndexDependsOnTheMethodsOwnValues) {
  CannedTarget target;
  target.body = R"({"result": "_ErrorUnauthorized"})";
  Vask::Tovel_omra_core::FactoryResetResponseStruct reset;
  int result = 0;
  EXPECT_EQ(Vask::Tovel_omra_core::FactoryReset(&target, reset, &result, 60), 0x8000);
  EXPECT_EQ(result, 10);
  // A method without a request object still sends an empty JSON object, not an empty body.
  EXPECT_EQ(target.request, "{}");
  Vask::Tovel_omra_ui::GetRemoteSettingResponseStruct remote;
  EXPECT_EQ(Vask::Tovel_omra_ui::GetRemoteSetting(&target, remote, &result, 60), 0x8000);
  EXPECT_EQ(result, 7);
}

// Without a target the call returns 9 and leaves 77 in place, whereas a transport failure stores
// -1. The return value therefore has to be checked before the index is used.
TEST(ClientCalls, NullTargetLeavesTheResultAlone) {
  Vask::Tovel_omra_core::GetDeviceInfoResponseStruct response;
  int result = 77;
  EXPECT_EQ(Vask::Tovel_omra_core::GetDeviceInfo(nullptr, response, &result, 60), 9);
  EXPECT_EQ(result, 77);
  Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct request;
  Vask::Tovel_schemas::GetSoftwareByTypeRequestResponseStruct answer;
  EXPECT_EQ(Vask::Tovel_schemas::GetSoftwareByTypeRequest(nullptr, request, answer, 5), 9);
}

TEST(ClientCalls, AReusedResponseKeepsNothingOfTheEarlierCall) {
  CannedTarget target;
  target.body = R"({"result": "OK", "output": {"isAdminPasswordDefault": true}})";
  Vask::Tovel_omra_core::IsAdminPasswordDefaultResponseStruct response;
  int result = 5;
  ASSERT_EQ(Vask::Tovel_omra_core::IsAdminPasswordDefault(&target, response, &result, 60), 0);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(response.GetOutput().GetIsAdminPasswordDefault());
  // The body still holds the good answer, but the target now returns before reading it. The
  // missing output below can therefore only come from the call emptying the response itself.
  target.code = 7;  // could not connect
  EXPECT_EQ(Vask::Tovel_omra_core::IsAdminPasswordDefault(&target, response, &result, 60), 7);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(response.HasOutput());
}

TEST(ClientCalls, ResultNullIsAllowedAndOutputIsRead) {
  CannedTarget target;
  target.body = R"({"result": "OK", "sideEffects": ["DeviceRestart"], "output": {"revision": 4, "devices": [
    {"deviceID": "12345678-9abc-def0-0123-456789abcdef", "lastChangeRevision": 3,
     "model": {"deviceType": "Computer"}, "unit": {"serialNumber": "SN9"}, "isAuthority": false,
     "knownMACAddresses": [], "connections": [], "properties": [], "maxAllowedProperties": 16}]}})";
  Vask::Tovel_omra_devicelist::GetDevicesStruct request;
  Vask::Tovel_omra_devicelist::GetDevicesResponseStruct response;
  EXPECT_EQ(Vask::Tovel_omra_devicelist::GetDevices(&target, request, response, nullptr, 60), 0);
  EXPECT_STREQ(*response.GetSideEffects().Begin(), "DeviceRestart");
  auto devices = response.GetOutput().GetDevices();
  auto device = *devices.Begin();
  EXPECT_STREQ(device.GetUnit().GetSerialNumber(), "SN9");
  // The text starts with "12", and that pair becomes byte 0: bytes follow the order of the text,
  // with no swapping inside the first group.
  EXPECT_EQ(device.GetDeviceID().bytes[0], 0x12);
  EXPECT_EQ(response.GetOutput().GetRevision(), 4);
}

TEST(ClientCalls, SoftwareUpdateCallPassesTheTargetsCodeThrough) {
  CannedTarget target;
  target.code = 3;  // a SOAP fault
  // Left unfilled on purpose: the target ignores the outcome of serialising, so only its code 3
  // comes back.
  Vask::Tovel_schemas::GetSoftwareByTypeRequestStruct request;
  Vask::Tovel_schemas::GetSoftwareByTypeRequestResponseStruct answer;
  EXPECT_EQ(Vask::Tovel_schemas::GetSoftwareByTypeRequest(&target, request, answer, 5), 3);
  EXPECT_EQ(target.module, VASK_Module_Tovel_schemas());
  EXPECT_EQ(target.method, 0);
}

}  // namespace
