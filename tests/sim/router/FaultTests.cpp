// Faults injected per method for a number of calls: what a client sees, that
// the router is itself again afterwards, and what it did or did not do.
#include <gtest/gtest.h>

#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;
using sim::router::RouterFault;
using Kind = sim::router::RouterFault::Kind;

// Each test starts with a running router in its default configuration. A test that needs other
// settings has to stop that router, change the configuration and start a new one, as the last test
// here does.
class RouterFaults : public RouterTest {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a router
  // being there.
  void SetUp() override { ASSERT_TRUE(StartRouter()); }
};

// One kind of fault with what the client must see. The check runs on both faulted answers, so it
// may not depend on which of the two it gets.
struct FaultCase {
  RouterFault fault;
  std::function<void(const OmraAnswer&)> check;
  const char* outcome;  // in the request log
};

TEST_F(RouterFaults, EachKindForTwoCallsThenTheRealAnswer) {
  // Answer() makes the router reply with a result name, even one the catalogue does not know, so
  // that clients can be tried with results newer than themselves. Of() selects a fault in the
  // transport or in the body. An injected result comes without an output, which the comparison of
  // the whole body in the first case shows.
  const FaultCase cases[] = {
      {RouterFault::Answer("_ErrorNotReady"),
       [](const OmraAnswer& a) { EXPECT_EQ(a.body, json::parse(R"({"result": "_ErrorNotReady"})")); }, "answered"},
      {RouterFault::Answer("ErrorFromANewerFirmware"),
       [](const OmraAnswer& a) { EXPECT_EQ(a.Result(), "ErrorFromANewerFirmware"); }, "answered"},
      {RouterFault::Of(Kind::Drop), [](const OmraAnswer& a) { EXPECT_EQ(a.http.outcome, Outcome::NoAnswer); },
       "dropped"},
      {RouterFault::Of(Kind::Status401), [](const OmraAnswer& a) { EXPECT_EQ(a.http.status, 401); }, "http 401"},
      {RouterFault::Of(Kind::Status500), [](const OmraAnswer& a) { EXPECT_EQ(a.http.status, 500); }, "http 500"},
      {RouterFault::Of(Kind::MalformedJson),
       [](const OmraAnswer& a) {
         EXPECT_EQ(a.http.status, 200);
         // Passing false as the last argument makes the parser return a discarded value instead of
         // throwing, so a malformed body can be tested with a plain expectation.
         EXPECT_TRUE(json::parse(a.http.body, nullptr, false).is_discarded()) << a.http.body;
       },
       "malformed"},
      {RouterFault::Of(Kind::ExtraMember),
       [](const OmraAnswer& a) {
         EXPECT_EQ(a.Result(), "OK");
         EXPECT_EQ(a.body["output"]["unexpectedMember"], true);
         EXPECT_EQ(a.body["output"]["modelNumber"], "KV430");
       },
       "answered"},
      {RouterFault::Of(Kind::MissingMember),
       [](const OmraAnswer& a) {
         EXPECT_EQ(a.Result(), "OK");
         EXPECT_FALSE(a.body["output"].contains("manufacturer"));
         EXPECT_EQ(a.body["output"]["modelNumber"], "KV430");
       },
       "answered"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault.kind));
    // The log is emptied for each case so that its positions can be counted from 0: two faulted
    // calls, the call to another method, then the real answer at position 3.
    Core().ClearRequests();
    Core().InjectFault("GetDeviceInfo", c.fault, 2);
    c.check(Client().Call("core", "GetDeviceInfo"));
    c.check(Client().Call("core", "GetDeviceInfo"));
    // Other methods are not touched.
    EXPECT_EQ(Client().Call("core", "IsAdminPasswordDefault").Result(), "OK");
    // This third call gets the real data, so a count of 2 covers two calls and the fault is then
    // gone without ClearFaults.
    OmraAnswer real = Client().Call("core", "GetDeviceInfo");
    EXPECT_EQ(real.Result(), "OK");
    EXPECT_EQ(real.body["output"]["manufacturer"], "Tovel");
    std::vector<sim::router::RequestRecord> log = Core().Requests();
    // The size is asserted, not just expected, because the lines below index into the log.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].outcome, c.outcome);
    EXPECT_EQ(log[3].outcome, "answered");
  }
}

TEST_F(RouterFaults, FaultsQueueUpAndOneMayLastForEver) {
  // NotReady once, then a refused password for ever.
  Core().InjectFault("CheckAdminPassword", RouterFault::Answer("_ErrorNotReady"), 1);
  // A count of -1 keeps a fault in place until ClearFaults. It queues behind the first fault
  // instead of replacing it, so the order of the two InjectFault calls decides what the client
  // sees first.
  Core().InjectFault("CheckAdminPassword", RouterFault::Answer("_ErrorUnauthorized"), -1);
  EXPECT_EQ(Admin("core", "CheckAdminPassword").Result(), "_ErrorNotReady");
  // ASSERT_EQ ends the test at the first wrong answer, which avoids up to 40 repeats of the same
  // failure.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Admin("core", "CheckAdminPassword").Result(), "_ErrorUnauthorized") << i;
  Core().ClearFaults();
  EXPECT_EQ(Admin("core", "CheckAdminPassword").Result(), "OK");
}

TEST_F(RouterFaults, AFaultForEveryMethodComesAfterTheMethodsOwn) {
  // The fault for every method is injected first on purpose of order: the method's own fault still
  // wins, so precedence depends on how specific a fault is and not on when it was added.
  Core().InjectFault("*", RouterFault::Of(Kind::Drop), -1);
  Core().InjectFault("GetDevices", RouterFault::Answer("Error"), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Client().Call("devicelist", "GetDevices").Result(), "Error");
  // The three calls have used up the method's own fault, so the call falls through to the one for
  // every method, which also hits methods that were not named at all.
  EXPECT_EQ(Client().Call("devicelist", "GetDevices").http.outcome, Outcome::NoAnswer);
  EXPECT_EQ(Client().Call("router", "GetWANStatus").http.outcome, Outcome::NoAnswer);
  Core().ClearFaults();
  EXPECT_EQ(Client().Call("devicelist", "GetDevices").Result(), "OK");
}

TEST_F(RouterFaults, ApplyThenDropChangesThePasswordWithoutAnAnswer) {
  // ApplyThenDrop carries the call out and then closes without an answer. A client cannot tell
  // this from a plain Drop and has to find out by trying the new password, as the two checks below
  // do.
  Core().InjectFault("SetAdminPassword", RouterFault::Of(Kind::ApplyThenDrop), 1);
  OmraAnswer lost = Admin("core", "SetAdminPassword", {{"adminPassword", "n3w-pass"}});
  EXPECT_EQ(lost.http.outcome, Outcome::NoAnswer);
  EXPECT_EQ(Core().State().adminPassword, "n3w-pass");
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "n3w-pass").Result(), "OK");
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "_ErrorUnauthorized");
  // The log keeps both sides of the story: the result the method reached and what became of the
  // answer. Position 0 is the password change, because it was the first request to this router.
  EXPECT_EQ(Core().Requests()[0].result, "OK");
  EXPECT_EQ(Core().Requests()[0].outcome, "dropped");
}

// An injected result is given in place of the method's work, the opposite of ApplyThenDrop: the
// client sees a refusal and the old password stays the default one.
TEST_F(RouterFaults, ANamedResultDoesNothing) {
  Core().InjectFault("SetAdminPassword", RouterFault::Answer("ErrorInvalidAdminPassword"), 1);
  EXPECT_EQ(Admin("core", "SetAdminPassword", {{"adminPassword", "n3w-pass"}}).Result(), "ErrorInvalidAdminPassword");
  EXPECT_EQ(Core().State().adminPassword, "pelto");
  EXPECT_TRUE(Core().State().adminPasswordIsDefault);
}

TEST_F(RouterFaults, AnnouncedSideEffectsReplaceTheMethodsOwnButItStillActs) {
  Core().InjectFault("SetRemoteSetting", RouterFault::Announcing({"devicerestart", "WANInterruption"}), 1);
  OmraAnswer announced = Admin("ui", "SetRemoteSetting", {{"isEnabled", true}});
  // The whole body is compared, so no side effect of the method's own may appear beside the two
  // announced ones.
  EXPECT_EQ(announced.body, json::parse(R"({"result": "OK", "sideEffects": ["devicerestart", "WANInterruption"]})"));
  EXPECT_TRUE(Core().State().remoteEnabled);
  // The fault was good for one call, so the second change is answered without a list of side
  // effects.
  EXPECT_FALSE(Admin("ui", "SetRemoteSetting", {{"isEnabled", false}}).body.contains("sideEffects"));
}

TEST_F(RouterFaults, NoFaultIsUsedUpWhileTheRouterIsNotReady) {
  // The two numbers are the phases of a restart on the virtual clock: first the time without any
  // answer, then the time in which calls get _ErrorNotReady. The router from SetUp was built with
  // other values, so it is taken down and rebuilt.
  config.restart = {1000, 1000};
  router->Stop();
  router.reset();
  ASSERT_TRUE(StartRouter());
  // The fault is injected before the restart and has a count of 1. If the _ErrorNotReady answer
  // used it up, the status 500 expected after the second advance would not come.
  Core().InjectFault("GetDeviceInfo", RouterFault::Of(Kind::Status500), 1);
  Core().Restart();
  clock.Advance(1000);
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").Result(), "_ErrorNotReady");
  clock.Advance(1000);
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").http.status, 500);
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").Result(), "OK");
}

}  // namespace
}  // namespace router_test
