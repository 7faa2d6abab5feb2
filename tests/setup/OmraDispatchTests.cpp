// The one gate of Omra requests against the simulated router: how many
// attempts each kind of answer gets and what it leaves in lastResult, the
// side effects it records, and the methods it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "tests/setup/RouterOperationsFixture.h"

namespace router_ops_test {
namespace {

using sim::router::RouterFault;
using Kind = sim::router::RouterFault::Kind;
using namespace SetupError;

namespace core = Vask::Tovel_omra_core;
namespace devicelist = Vask::Tovel_omra_devicelist;
namespace ap = Vask::Tovel_omra_wirelessap;
namespace ui = Vask::Tovel_omra_ui;

// Adds nothing to the base fixture, which supplies ops, thread, config and Core().
class OmraDispatchTest : public RouterOperationsTest {};

// The helpers down to SendSetRemoteSetting each send one method through SendOmraRequest. The
// response lives in the helper and is gone on return, so a test judges a send by the returned
// bool, by ops and by what the router recorded.
bool SendGetDeviceInfo(RouterOperations& ops) {
  core::GetDeviceInfoResponseStruct response;
  return ops.SendOmraRequest(VASK_Tovel_omra_Method_GetDeviceInfo, nullptr, response.GetNode());
}
bool SendCheckAdminPassword(RouterOperations& ops) {
  core::CheckAdminPasswordResponseStruct response;
  return ops.SendOmraRequest(VASK_Tovel_omra_Method_CheckAdminPassword, nullptr, response.GetNode());
}
bool SendSetAdminPassword(RouterOperations& ops) {
  core::SetAdminPasswordStruct request;
  request.SetAdminPassword("n3w-pass");
  core::SetAdminPasswordResponseStruct response;
  return ops.SendOmraRequest(VASK_Tovel_omra_Method_SetAdminPassword, request.GetNode(), response.GetNode());
}
bool SendFactoryReset(RouterOperations& ops) {
  core::FactoryResetResponseStruct response;
  return ops.SendOmraRequest(VASK_Tovel_omra_Method_FactoryReset, nullptr, response.GetNode());
}
bool SendGetDevices(RouterOperations& ops) {
  devicelist::GetDevicesStruct request;
  devicelist::GetDevicesResponseStruct response;
  return ops.SendOmraRequest(VASK_Tovel_omra_Method_GetDevices, request.GetNode(), response.GetNode());
}
bool SendSetRemoteSetting(RouterOperations& ops) {
  ui::SetRemoteSettingStruct request;
  request.SetIsEnabled(true);
  ui::SetRemoteSettingResponseStruct response;
  return ops.SendOmraRequest(VASK_Tovel_omra_Method_SetRemoteSetting, request.GetNode(), response.GetNode());
}

// One fault to inject. Faults for the same method are used up in the order injected: notReady with
// count 1 and then _ErrorUnauthorized with count -1 give one not-ready answer and unauthorized
// from the second attempt on.
struct Script {
  std::string method;
  RouterFault fault;
  int count;  // -1: for ever
};

// attempts counts the first send too. The expected requests, waits and elapsed time are worked out
// from it, so a new row needs no timing of its own.
struct DispatchCase {
  const char* what;
  std::vector<Script> answers;
  std::function<bool(RouterOperations&)> send;
  const char* method;
  size_t attempts;
  bool sent;
  int32_t lastResult;
};

// Three patterns run through the rows. An answer without a usable result gets one more attempt, 2
// in all. A definite refusal, such as _ErrorUnauthorized, ends the request at once. After
// _ErrorNotReady, or an error from GetDevices, later errors are ignored up to 30 attempts, which
// is why the same _ErrorUnauthorized takes 1 attempt in one row and 30 in another.
TEST_F(OmraDispatchTest, AttemptsAndResultOfEachKindOfAnswer) {
  const RouterFault notReady = RouterFault::Answer("_ErrorNotReady");
  const DispatchCase cases[] = {
      {"no answer at all", {{"GetDeviceInfo", RouterFault::Of(Kind::Drop), -1}}, SendGetDeviceInfo, "GetDeviceInfo", 2,
       false, Code(0x82BF0306)},
      {"not ready five times, then OK", {{"GetDeviceInfo", notReady, 5}}, SendGetDeviceInfo, "GetDeviceInfo", 6, true, 0},
      {"not ready once, then unauthorized for ever",
       {{"CheckAdminPassword", notReady, 1}, {"CheckAdminPassword", RouterFault::Answer("_ErrorUnauthorized"), -1}},
       SendCheckAdminPassword, "CheckAdminPassword", 30, false, Code(0x82BF0305)},
      {"the method's own error",
       {{"SetAdminPassword", RouterFault::Answer("ErrorInvalidAdminPassword"), -1}}, SendSetAdminPassword,
       "SetAdminPassword", 1, false, Code(0x82BF0306)},
      {"a disallowed action", {{"FactoryReset", RouterFault::Answer("_ErrorDisallowedAction"), -1}}, SendFactoryReset,
       "FactoryReset", 1, false, Code(0x82BF0306)},
      {"unauthorized", {{"CheckAdminPassword", RouterFault::Answer("_ErrorUnauthorized"), -1}}, SendCheckAdminPassword,
       "CheckAdminPassword", 1, false, Code(0x82BF0305)},
      {"a generic error once, then OK", {{"GetDeviceInfo", RouterFault::Answer("Error"), 1}}, SendGetDeviceInfo,
       "GetDeviceInfo", 2, true, 0},
      {"unexpected twice", {{"GetDeviceInfo", RouterFault::Answer("_ErrorUnexpected"), 2}}, SendGetDeviceInfo,
       "GetDeviceInfo", 2, false, Code(0x82BF0306)},
      {"a value the method does not know, then OK", {{"GetDeviceInfo", RouterFault::Answer("ErrorFromLater"), 1}},
       SendGetDeviceInfo, "GetDeviceInfo", 2, true, 0},
      {"HTTP 500 once, then OK", {{"GetDeviceInfo", RouterFault::Of(Kind::Status500), 1}}, SendGetDeviceInfo,
       "GetDeviceInfo", 2, true, 0},
      // The kit refuses the whole answer, so no result is known.
      {"OK with a member missing", {{"GetDeviceInfo", RouterFault::Of(Kind::MissingMember), -1}}, SendGetDeviceInfo,
       "GetDeviceInfo", 2, false, Code(0x82BF0306)},
      {"malformed once, then OK", {{"GetDeviceInfo", RouterFault::Of(Kind::MalformedJson), 1}}, SendGetDeviceInfo,
       "GetDeviceInfo", 2, true, 0},
      {"invalid input", {{"SetAdminPassword", RouterFault::Answer("_ErrorInvalidInput"), -1}}, SendSetAdminPassword,
       "SetAdminPassword", 1, false, Code(0x82BF0301)},
      {"GetDevices failing three times, then OK", {{"GetDevices", RouterFault::Answer("_ErrorInvalidInput"), 3}},
       SendGetDevices, "GetDevices", 4, true, 0},
      {"GetDevices failing for ever", {{"GetDevices", RouterFault::Answer("_ErrorAbortedAction"), -1}}, SendGetDevices,
       "GetDevices", 30, false, Code(0x82BF0300)},
  };
  BeginDiscovered();
  for (const DispatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one router and one ops. A fault with count -1 would otherwise answer the next
    // row too, and old requests and sleeps would spoil the exact comparisons below.
    Core().ClearFaults();
    Core().ClearRequests();
    thread.sleeps.clear();
    for (const Script& answer : c.answers) Core().InjectFault(answer.method, answer.fault, answer.count);
    const int64_t before = host::MonotonicMilliseconds();

    EXPECT_EQ(c.send(*ops), c.sent);
    EXPECT_EQ(ops->lastResult, c.lastResult);
    EXPECT_EQ(Methods(), std::vector<std::string>(c.attempts, c.method));
    // A 3 s wait after every attempt that is followed by another, and after
    // the last of 30.
    const size_t waits = c.attempts == 30 ? 30 : c.attempts - 1;
    // 6 attempts make 5 waits, a single attempt makes none, and 30 attempts make 30.
    EXPECT_EQ(thread.sleeps, std::vector<int32_t>(waits, 3000));
    const std::vector<sim::router::RequestRecord> requests = Core().Requests();
    // Starts at the second record, so a row with one attempt compares nothing. The wait after the
    // thirtieth attempt has no request behind it and shows in the total below, 90000 ms.
    for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].at - requests[i - 1].at, 3000) << i;
    EXPECT_EQ(host::MonotonicMilliseconds() - before, static_cast<int64_t>(3000 * waits));
  }
}

TEST_F(OmraDispatchTest, RetriesAndTheSwitchToIgnoringErrorsAreLogged) {
  BeginDiscovered();
  Core().InjectFault("GetDeviceInfo", RouterFault::Of(Kind::Drop), 1);
  EXPECT_TRUE(SendGetDeviceInfo(*ops));
  // Two not-ready answers but one expected line: the switch is logged when it happens, not again
  // for the second answer.
  Core().InjectFault("GetDeviceInfo", RouterFault::Answer("_ErrorNotReady"), 2);
  EXPECT_TRUE(SendGetDeviceInfo(*ops));
  Core().InjectFault("GetDevices", RouterFault::Answer("_ErrorInvalidInput"), 1);
  EXPECT_TRUE(SendGetDevices(*ops));
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(
                log, "SendOmraRequest: retrying on error S_E_VASKCLIENT_CONNECTION/S_E_OMRARESULT_UNEXPECTED"),
            1);
  EXPECT_EQ(test::CountLogLines(log, "SendOmraRequest: got _ErrorNotReady, ignoring subsequent errors with OMRA calls"),
            1);
  EXPECT_EQ(test::CountLogLines(log, "SendOmraRequest: got GetDevices error, ignoring subsequent errors with OMRA calls"),
            1);
}

TEST_F(OmraDispatchTest, ARouterComingBackFromARestartIsWaitedFor) {
  // 2 s without a connection and then 8 s of not-ready answers, which puts the first real answer
  // at 10 s or later.
  config.restart = {2000, 8000};
  BeginDiscovered();
  Core().Restart();
  // Refused at 0 s (it never hears of it), retried at 3 s: not ready until
  // 10 s, so asked again at 6 s and 9 s, and answered at 12 s.
  const int64_t before = host::MonotonicMilliseconds();
  EXPECT_TRUE(SendGetDeviceInfo(*ops));
  EXPECT_EQ(ops->lastResult, 0);
  EXPECT_EQ(host::MonotonicMilliseconds() - before, 12000);
  // Five attempts were made, at 0, 3, 6, 9 and 12 s, but the router records four, since the
  // refused first one never reached it. A Drop fault differs: there the request is recorded though
  // no answer comes.
  EXPECT_EQ(Methods(), std::vector<std::string>(4, "GetDeviceInfo"));
}

TEST_F(OmraDispatchTest, SideEffectsOfTheLastAttemptAreRecordedByExactName) {
  config.radioChangeRestartsDhcp = true;
  BeginDiscovered();
  // Both radios written back with a new name: the router announces two side effects.
  ap::GetRadioInfoResponseStruct radios;
  ASSERT_TRUE(ops->SendOmraRequest(VASK_Tovel_omra_Method_GetRadioInfo, nullptr, radios.GetNode()));
  ap::SetRadioSettingsStruct request;
  // entries stays tied to request: what is appended through it goes out with request.GetNode()
  // later.
  auto entries = request.SetRadios({});
  for (auto it = radios.GetOutput().GetRadios().Begin(); it != radios.GetOutput().GetRadios().End(); it++) {
    ap::RadioInfoStruct radio = *it;
    ap::RadioSettingsStruct settings;
    // Starting from the router's own settings leaves the name as the one thing this test changes
    // in each radio.
    ASSERT_TRUE(settings.Copy(radio.GetSettings()));
    settings.SetSsid("HomeNet");
    ap::NewRadioSettingsStruct entry;
    entry.SetRadioID(radio.GetRadioID());
    entry.SetSettings(settings);
    entries.Append(entry);
  }
  ap::SetRadioSettingsResponseStruct response;
  ASSERT_TRUE(ops->SendOmraRequest(VASK_Tovel_omra_Method_SetRadioSettings, request.GetNode(), response.GetNode()));
  // 0x0A is 0x02 for DHCPRestart plus 0x08 for WirelessInterruption.
  EXPECT_EQ(ops->sideEffects, 0x0Au);
  std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(log, "SideEffects: WirelessInterruption"), 1);
  EXPECT_EQ(test::CountLogLines(log, "SideEffects: DHCPRestart"), 1);

  struct Announced {
    std::vector<std::string> names;
    uint32_t bits;
  };
  // The row order matters as well: 0x01 from the first row has to be gone after the second, whose
  // lower-case name matches nothing. An unknown name adds no bit and leaves its neighbours alone,
  // so DHCPRestart with Reboot gives 0x02.
  const Announced cases[] = {
      {{"DeviceRestart"}, 0x01},
      {{"devicerestart"}, 0x00},
      {{"WiredInterruption", "WANInterruption"}, 0x14},
      {{"DHCPRestart", "Reboot"}, 0x02},
      {{}, 0x00},
  };
  for (const Announced& c : cases) {
    // names[0] of an empty vector would be undefined, hence the fixed label for the last row.
    SCOPED_TRACE(c.names.empty() ? "none" : c.names[0]);
    Core().InjectFault("SetRemoteSetting", RouterFault::Announcing(c.names), 1);
    EXPECT_TRUE(SendSetRemoteSetting(*ops));
    EXPECT_EQ(ops->sideEffects, c.bits);
  }
  // log still holds the lines from before the table, so it is read again. Names without a bit are
  // logged as they came.
  log = Log();
  EXPECT_EQ(test::CountLogLines(log, "SideEffects: devicerestart"), 1);
  EXPECT_EQ(test::CountLogLines(log, "SideEffects: Reboot"), 1);

  // A method whose side effects are not read, and a failing attempt after a
  // successful one: nothing of the earlier answer is left.
  Core().InjectFault("GetDeviceInfo", RouterFault::Announcing({"DeviceRestart"}), 1);
  EXPECT_TRUE(SendGetDeviceInfo(*ops));
  EXPECT_EQ(ops->sideEffects, 0u);
  Core().InjectFault("SetRemoteSetting", RouterFault::Announcing({"DeviceRestart"}), 1);
  EXPECT_TRUE(SendSetRemoteSetting(*ops));
  // _ErrorInvalidInput ends the request after this one attempt. A retry would meet no fault and
  // return true, so EXPECT_FALSE checks that too.
  Core().InjectFault("SetRemoteSetting", RouterFault::Answer("_ErrorInvalidInput"), 1);
  EXPECT_FALSE(SendSetRemoteSetting(*ops));
  EXPECT_EQ(ops->sideEffects, 0u);
}

TEST_F(OmraDispatchTest, MethodsOutsideTheHandledSetAreRefusedWithoutARequest) {
  BeginDiscovered();
  // A refusal leaves lastResult as it was but clears sideEffects. Both get values beforehand that
  // make this visible: a code the send must not overwrite, and 0x1F, the sum of the bits seen in
  // the side effect test (0x01, 0x02, 0x08 and 0x14).
  ops->lastResult = Code(0x82BF0303);
  ops->sideEffects = 0x1F;
  for (int method : {2, 4, 6, 9, 11, 19, 50, 58, 59, -1}) {
    SCOPED_TRACE(method);
    core::GetDeviceInfoResponseStruct response;
    EXPECT_FALSE(ops->SendOmraRequest(method, nullptr, response.GetNode()));
    EXPECT_EQ(ops->lastResult, Code(0x82BF0303));
    EXPECT_FALSE(RouterOperations::IsHandledOmraMethod(method));
  }
  EXPECT_EQ(ops->sideEffects, 0u);
  EXPECT_TRUE(Core().Requests().empty());
  EXPECT_TRUE(thread.sleeps.empty());
  // Asks just the predicate and sends nothing. A method that becomes handled has to move from the
  // list above to this one.
  for (int method : {0, 1, 3, 5, 7, 10, 12, 13, 14, 15, 16, 17, 18, 21, 23, 25, 32, 33, 36, 37, 44, 45, 47, 48, 49, 51, 55})
    EXPECT_TRUE(RouterOperations::IsHandledOmraMethod(method)) << method;
}

TEST_F(OmraDispatchTest, CredentialsGoOnlyWithTheMethodsThatCarryThem) {
  BeginDiscovered();
  EXPECT_TRUE(SendGetDeviceInfo(*ops));
  EXPECT_TRUE(SendCheckAdminPassword(*ops));
  EXPECT_TRUE(SendGetDevices(*ops));
  EXPECT_TRUE(SendSetRemoteSetting(*ops));
  const std::vector<sim::router::RequestRecord> requests = Core().Requests();
  // The records follow the order of the four sends, so the indexes below stand for those sends;
  // the ASSERT keeps them in range.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_FALSE(requests[0].credentialsPresent);
  EXPECT_TRUE(requests[1].credentialsPresent);
  EXPECT_TRUE(requests[1].credentialsValid);
  EXPECT_FALSE(requests[2].credentialsPresent);
  EXPECT_EQ(requests[2].body, router_test::json::object());
  EXPECT_TRUE(requests[3].credentialsValid);
  EXPECT_EQ(requests[3].body, router_test::json::parse(R"({"isEnabled": true})"));
}

TEST_F(OmraDispatchTest, BeforeAnyDiscoveryNothingIsSentAnywhere) {
  // Begin() without the discovery leaves ops with no router to send to, and the result is the same
  // code as for a router that never answers.
  Begin();
  EXPECT_FALSE(SendGetDeviceInfo(*ops));
  EXPECT_EQ(ops->lastResult, Code(0x82BF0306));
  EXPECT_TRUE(Core().Requests().empty());
}

TEST_F(OmraDispatchTest, WithoutAThreadTheWaitsPassOnTheProcessClock) {
  BeginDiscovered();
  ops->threadInterface = nullptr;
  // Two not-ready answers mean two waits of 3000 ms and a third, successful attempt: 6000 ms and
  // three requests.
  Core().InjectFault("GetDeviceInfo", RouterFault::Answer("_ErrorNotReady"), 2);
  const int64_t before = host::MonotonicMilliseconds();
  EXPECT_TRUE(SendGetDeviceInfo(*ops));
  EXPECT_EQ(host::MonotonicMilliseconds() - before, 6000);
  EXPECT_EQ(Methods().size(), 3u);
}

}  // namespace
}  // namespace router_ops_test
