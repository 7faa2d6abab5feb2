// The firmware state machine on the virtual clock: a check finds an update
// or fails without the WAN; an update downloads, installs and reboots into
// the new version; failure switches stop it at each stage.
#include <gtest/gtest.h>

#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using sim::router::FirmwareFailure;
using Outcome = test::RawHttpAnswer::Outcome;

// The steps of an update are driven by moving the virtual clock, so a test chooses the exact
// moment at which it looks and no real time has to pass.
class RouterFirmware : public RouterTest {
 protected:
  // SetUp fills in the configuration but starts nothing. Tests can therefore still change it, for
  // example by unplugging the WAN cable, before they call Begin().
  void SetUp() override {
    config.availableFirmware = "1.0.03.200";
    config.restart = {20000, 5000};
  }
  // Begin() returns a bool instead of asserting itself, because gtest's fatal assertions can be
  // used only in functions returning void; callers wrap it in ASSERT_TRUE.
  bool Begin() {
    if (!StartRouter()) return false;
    clock.Advance(8000);  // the WAN is up
    return true;
  }
  json Status() { return Client().Call("firmwareupdate", "GetFirmwareUpdateStatus").body["output"]; }
  std::string Update(bool onlyCheck) {
    return Admin("firmwareupdate", "UpdateFirmwareNow", {{"onlyCheck", onlyCheck}}).Result();
  }
  // A braced list of pairs whose first parts are strings becomes a JSON object, so the result can
  // be compared directly with the pendingOperation member.
  json Pending(const char* operation, int percent) { return {{"operation", operation}, {"progressPercent", percent}}; }
};

TEST_F(RouterFirmware, ACheckWithTheWanUpFindsTheUpdate) {
  ASSERT_TRUE(Begin());
  EXPECT_EQ(Status(), json::parse(R"({"lastSuccessfulCheckTime": "2012-06-01T12:00:00Z"})"));
  ASSERT_EQ(Update(true), "OK");
  EXPECT_EQ(Status()["pendingOperation"], Pending("Checking", 0));
  // A check lasts 3000 ms, so 1500 ms is half of it and gives 50 percent. The refused second
  // request in between does not restart it: another 1500 ms completes the check.
  clock.Advance(1500);
  EXPECT_EQ(Status()["pendingOperation"], Pending("Checking", 50));
  EXPECT_EQ(Update(true), "Error");  // one operation at a time
  clock.Advance(1500);
  json status = Status();
  EXPECT_FALSE(status.contains("pendingOperation"));
  EXPECT_FALSE(status.contains("lastOperationFailure"));
  EXPECT_EQ(status["availableUpdate"]["firmwareVersion"], "1.0.03.200");
  // The check happened at the clock's time (400000000 s after 2001 and 11 s).
  EXPECT_EQ(status["lastSuccessfulCheckTime"], "2013-09-04T15:06:51Z");
}

TEST_F(RouterFirmware, ACheckWithoutTheWanFails) {
  config.wanCable = false;
  ASSERT_TRUE(Begin());
  ASSERT_EQ(Update(true), "OK");
  // The failure shows after the usual length of a check; the request itself was still answered
  // with OK, so a client has to poll the status to learn of it.
  clock.Advance(3000);
  json status = Status();
  EXPECT_EQ(status["lastOperationFailure"], "CheckFailed");
  EXPECT_FALSE(status.contains("availableUpdate"));
  EXPECT_FALSE(status.contains("pendingOperation"));
}

// Times are counted from the second request: the download takes 10000 ms, the installation another
// 10000 ms, then the router reports Rebooting for a short while before it stops listening. The
// restart phases of 20000 and 5000 ms follow.
TEST_F(RouterFirmware, AnUpdateDownloadsInstallsRebootsAndComesBackIdleWithTheNewVersion) {
  ASSERT_TRUE(Begin());
  ASSERT_EQ(Update(true), "OK");
  clock.Advance(3000);
  ASSERT_EQ(Update(false), "OK");
  EXPECT_EQ(Status()["pendingOperation"], Pending("Downloading", 0));
  // The available update disappears from the status as soon as its download begins, not when the
  // new version is running.
  EXPECT_FALSE(Status().contains("availableUpdate"));
  clock.Advance(10000);
  EXPECT_EQ(Status()["pendingOperation"], Pending("Installing", 0));
  clock.Advance(5000);
  EXPECT_EQ(Status()["pendingOperation"], Pending("Installing", 50));
  clock.Advance(5000);
  EXPECT_EQ(Status()["pendingOperation"], Pending("Rebooting", 0));
  clock.Advance(2000);
  test::RawHttpConnection connection;
  // A raw connection shows that the port is refused, which is a different outcome from a
  // connection that is accepted and then gets no answer.
  EXPECT_EQ(connection.Connect(gateway, 80), Outcome::Refused);
  clock.Advance(20000);
  // The router is listening again but not ready. This phase ends after the next 5000 ms, and the
  // status then has no trace of the update.
  EXPECT_EQ(Client().Call("firmwareupdate", "GetFirmwareUpdateStatus").Result(), "_ErrorNotReady");
  clock.Advance(5000);
  json status = Status();
  EXPECT_FALSE(status.contains("pendingOperation"));
  EXPECT_FALSE(status.contains("availableUpdate"));
  EXPECT_FALSE(status.contains("lastOperationFailure"));
  EXPECT_EQ(Client().Call("core", "GetDeviceInfo").body["output"]["firmwareVersion"], "1.0.03.200");
  // Nothing newer now, once the WAN is back.
  clock.Advance(8000);
  ASSERT_EQ(Update(true), "OK");
  clock.Advance(3000);
  // The clock has moved 69 seconds since the start: 8 + 3 + 10 + 5 + 5 + 2 + 20 + 5 + 8 + 3. Added
  // to 15:06:40, this gives 15:07:49. Comparing the whole object also shows that no update is
  // offered any more.
  EXPECT_EQ(Status(), json::parse(R"({"lastSuccessfulCheckTime": "2013-09-04T15:07:49Z"})"));
}

// An update asked for while none is known begins with a check and goes on to the download by
// itself, without a second request.
TEST_F(RouterFirmware, AnUpdateAskedForBeforeACheckChecksFirst) {
  ASSERT_TRUE(Begin());
  ASSERT_EQ(Update(false), "OK");
  EXPECT_EQ(Status()["pendingOperation"]["operation"], "Checking");
  clock.Advance(3000);
  EXPECT_EQ(Status()["pendingOperation"]["operation"], "Downloading");
}

// Each case: the failure switch, the time from the update's start at which
// the router stops, and the failure it then reports ("" : still running).
struct FailureCase {
  FirmwareFailure failure;
  int64_t after;
  const char* reported;
  // Null when nothing may be running at that time, otherwise the operation that must still be
  // pending. It also selects which set of expectations the loop applies.
  const char* pending;
};

TEST_F(RouterFirmware, FailureSwitchesStopAtTheirStage) {
  // Each time reaches the end of the stage that fails: 10000 ms is the whole download, 20000 ms is
  // download plus installation. The stuck case waits 3600000 ms, one hour, and must still be
  // downloading.
  const FailureCase cases[] = {
      {FirmwareFailure::Download, 10000, "DownloadFailed", nullptr},
      {FirmwareFailure::Install, 20000, "InstallFailed", nullptr},
      {FirmwareFailure::Stuck, 3600000, "", "Downloading"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.reported);
    // No router exists in the first round, since this fixture's SetUp starts none. Later rounds
    // take the old one down so that the next is built with the new failure switch and a clean
    // status.
    if (router) {
      router->Stop();
      router.reset();
    }
    config.firmwareFailure = c.failure;
    ASSERT_TRUE(Begin());
    ASSERT_EQ(Update(true), "OK");
    clock.Advance(3000);
    ASSERT_EQ(Update(false), "OK");
    clock.Advance(c.after);
    json status = Status();
    if (c.pending) {
      EXPECT_EQ(status["pendingOperation"]["operation"], c.pending);
      EXPECT_FALSE(status.contains("lastOperationFailure"));
    } else {
      EXPECT_FALSE(status.contains("pendingOperation"));
      // A failed update also withdraws the offer, and the device keeps reporting the version it
      // had before.
      EXPECT_FALSE(status.contains("availableUpdate"));
      EXPECT_EQ(status["lastOperationFailure"], c.reported);
      EXPECT_EQ(Client().Call("core", "GetDeviceInfo").body["output"]["firmwareVersion"], "1.0.02.104");
    }
  }
}

TEST_F(RouterFirmware, SettingsAreStoredAndTheirMinutesChecked) {
  ASSERT_TRUE(Begin());
  EXPECT_EQ(Client().Call("firmwareupdate", "GetFirmwareUpdateSettings").body["output"],
            json::parse(R"({"updatePolicy": "AutomaticallyCheck", "autoUpdateWindow": {"startMinute": 120, "durationMinutes": 60}})"));
  // The helper sends the policy "Manual" along with the two numbers, which lets the test see later
  // whether a refused request stored any part of itself.
  const auto set = [&](int start, int duration) {
    return Admin("firmwareupdate", "SetFirmwareUpdateSettings",
                 {{"updatePolicy", "Manual"}, {"autoUpdateWindow", {{"startMinute", start}, {"durationMinutes", duration}}}})
        .Result();
  };
  // The start is a minute of the day, 0 to 1439, and the duration runs from 1 to 1440. Each bound
  // is tried just outside, and 1439 with 1440 below shows that both upper limits are allowed.
  EXPECT_EQ(set(1440, 60), "ErrorInvalidAutoUpdateWindowStartMinute");
  EXPECT_EQ(set(-1, 60), "ErrorInvalidAutoUpdateWindowStartMinute");
  EXPECT_EQ(set(0, 0), "ErrorInvalidAutoUpdateWindowDurationMinutes");
  EXPECT_EQ(set(1439, 1441), "ErrorInvalidAutoUpdateWindowDurationMinutes");
  // The policy is still the old one after four refused requests, so a request with a bad window
  // changes nothing, not even its valid member.
  EXPECT_EQ(Core().State().updatePolicy, "AutomaticallyCheck");
  EXPECT_EQ(set(1439, 1440), "OK");
  EXPECT_EQ(Client().Call("firmwareupdate", "GetFirmwareUpdateSettings").body["output"],
            json::parse(R"({"updatePolicy": "Manual", "autoUpdateWindow": {"startMinute": 1439, "durationMinutes": 1440}})"));
  EXPECT_EQ(Admin("firmwareupdate", "UpdateFirmwareNow", {{"onlyCheck", true}, {"updateServerURL", "ftp://x"}}).Result(),
            "ErrorInvalidUpdateServerURL");
}

}  // namespace
}  // namespace router_test
