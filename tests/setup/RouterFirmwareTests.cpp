// The firmware-update operations: the policy, starting a check or an update,
// the state each status answer gives, and following the state on the
// virtual clock.
#include <gtest/gtest.h>

#include "codes/SetupError.h"
#include "tests/setup/RouterOperationsFixture.h"

namespace router_ops_test {
namespace {

using sim::router::FirmwareFailure;
using sim::router::RouterFault;
using SetupError::Code;

namespace firmware = Vask::Tovel_omra_firmwareupdate;

// Time passes in these tests when the clock is advanced or the operations sleep on it, so a check,
// a download and an install take no real time. Tests either read the state once with StateNow or
// let the poll operation follow it.
class RouterFirmwareTest : public RouterOperationsTest {
 protected:
  // The new version must be in config before the router starts. Without the eight seconds a check
  // would run before the WAN is up.
  void BeginWithWan() {
    config.availableFirmware = "1.0.03.200";
    BeginDiscovered();
    clock.Advance(8000);  // the WAN is up
  }
  // Costs one GetFirmwareUpdateStatus request, which counts in Methods(). The mapping from answer
  // to state is the operations' own, so these tests cover both the reading and the mapping.
  uint32_t StateNow() {
    firmware::GetFirmwareUpdateStatusOutputStruct status;
    EXPECT_TRUE(ops->RequestGetFirmwareUpdateStatus(status));
    return GetFirmwareUpdateState(status);
  }
};

// Apart from None the states are single bits. A sum such as 3, Idle and UpdateReady together, is
// no state and has no name. The failure states 64, 128 and 256 have none either.
TEST(FirmwareUpdateStateNames, NamedStatesAndTheRestEmpty) {
  const struct {
    uint32_t state;
    const char* name;
  } cases[] = {
      {0, "None"},       {1, "Idle"},        {2, "UpdateReady"}, {4, "Checking"}, {8, "Downloading"},
      {16, "Installing"}, {32, "Rebooting"}, {64, ""},           {128, ""},       {256, ""},
      {3, ""},           {512, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FirmwareUpdateStateName(c.state), Ryx::String(c.name)) << c.state;
}

// An operation is pending, but its kind is not set, so the state is None. The failure set beside
// it does not show through: the pending operation decides first.
TEST(FirmwareUpdateStates, APendingOperationOfAnotherKindIsNone) {
  firmware::GetFirmwareUpdateStatusOutputStruct status;
  firmware::FirmwareUpdateOperationStatusStruct pending;
  pending.SetProgressPercent(10);
  status.SetPendingOperation(pending);
  status.SetLastOperationFailure(1);
  EXPECT_EQ(GetFirmwareUpdateState(status), 0u);
}

TEST_F(RouterFirmwareTest, EachStatusAnswerGivesItsState) {
  BeginWithWan();
  EXPECT_EQ(StateNow(), 1u);  // Idle
  // true asks for a check alone, false further down for the update itself. The state answers at
  // once with Checking and needs up to three seconds to become UpdateReady.
  EXPECT_EQ(ops->UpdateFirmwareNow(true), 0);
  EXPECT_EQ(StateNow(), 4u);  // Checking
  clock.Advance(3000);
  EXPECT_EQ(StateNow(), 2u);  // UpdateReady
  EXPECT_EQ(ops->UpdateFirmwareNow(false), 0);
  EXPECT_EQ(StateNow(), 8u);  // Downloading
  // Counted from the start of the update, downloading is over at 10 s and installing at 20 s.
  clock.Advance(10000);
  EXPECT_EQ(StateNow(), 16u);  // Installing
  clock.Advance(10000);
  EXPECT_EQ(StateNow(), 32u);  // Rebooting
  // Neither a check nor an update counts as a change that a revert would have to undo.
  EXPECT_FALSE(ops->routerChanged);

  // The failures, each on a router of its own.
  const struct {
    FirmwareFailure failure;
    bool wan;
    // Milliseconds from the last request sent to the reading of the state: 10000 is the end of the
    // download, 20000 the end of the installation.
    int64_t after;
    uint32_t state;
  } failures[] = {
      {FirmwareFailure::None, false, 3000, 64},       // a check without the WAN
      {FirmwareFailure::Download, true, 10000, 128},
      {FirmwareFailure::Install, true, 20000, 256},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.state);
    // The configuration takes effect when a router starts, so the old one is stopped and
    // BeginDiscovered brings up another.
    router->Stop();
    config.firmwareFailure = c.failure;
    config.wanCable = c.wan;
    BeginDiscovered();
    clock.Advance(8000);
    ASSERT_EQ(ops->UpdateFirmwareNow(true), 0);
    clock.Advance(3000);
    // Without the WAN the check itself fails, so there is no update to start.
    if (c.wan) {
      ASSERT_EQ(ops->UpdateFirmwareNow(false), 0);
    }
    clock.Advance(c.after);
    EXPECT_EQ(StateNow(), c.state);
  }
}

// The arguments are the state to reach, the state to stay in, the time limit in milliseconds and
// the last state read. A zero in one of the first two leaves that condition out.
TEST_F(RouterFirmwareTest, AStateNeverReachedTimesOut) {
  BeginDiscovered();
  const int64_t before = host::MonotonicMilliseconds();
  // 99 is no state, so the 1 below must have been written by the poll, even though it timed out.
  uint32_t state = 99;
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(8, 0, 10000, state), Code(0x80004005));
  EXPECT_EQ(state, 1u);
  EXPECT_GE(host::MonotonicMilliseconds() - before, 10000);
  const std::vector<std::string> log = Log();
  const int polls = test::CountLogLines(log, "PollForFirmwareUpdateStateChange: state (Idle)");
  EXPECT_GT(polls, 1);
  // Each poll is one request and one log line.
  EXPECT_EQ(static_cast<size_t>(polls), Methods().size());
  EXPECT_TRUE(test::HasLogLine(log, "PollForFirmwareUpdateStateChange: state not reached/left"));
  // Three sleeps of 200 ms between polls.
  EXPECT_EQ(thread.sleeps, std::vector<int32_t>(3 * polls, 200));
}

// The state is read before the first wait, so a state already there returns at once. Reading the
// status needs no credentials.
TEST_F(RouterFirmwareTest, AStateAlreadyReachedCostsOneRequest) {
  BeginDiscovered();
  uint32_t state = 99;
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(1, 0, 10000, state), 0);
  EXPECT_EQ(state, 1u);
  EXPECT_EQ(Methods(), std::vector<std::string>{"GetFirmwareUpdateStatus"});
  EXPECT_FALSE(Core().Requests()[0].credentialsPresent);
  EXPECT_TRUE(test::HasLogLine(Log(), "PollForFirmwareUpdateStateChange: state reached/left (Idle)"));
}

TEST_F(RouterFirmwareTest, StayingWaitsUntilTheStateIsLeft) {
  BeginWithWan();
  ASSERT_EQ(ops->UpdateFirmwareNow(true), 0);
  uint32_t state = 0;
  // Nothing to reach, and Checking to be left: the poll goes on while the state is 4 and ends with
  // the first other one, here UpdateReady.
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(0, 4, 60000, state), 0);
  EXPECT_EQ(state, 2u);
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, "PollForFirmwareUpdateStateChange: state reached/left (UpdateReady)"));
  EXPECT_TRUE(test::HasLogLine(log, "PollForFirmwareUpdateStateChange: state (Checking) progress 0%"));

  // Reach and stay together: whichever comes first. Downloading is reached
  // while the update still "stays" out of Idle.
  ASSERT_EQ(ops->UpdateFirmwareNow(false), 0);
  // The download is running at the call. Its end satisfies both conditions in one poll, since 16
  // is reached and 8 is left.
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(16, 8, 60000, state), 0);
  EXPECT_EQ(state, 16u);
}

// Both flags are looked at after each 200 ms sleep, not just once per poll, so the wait ends
// within one step of the click.
TEST_F(RouterFirmwareTest, CancelAndBackEndThePollUnlessUninterruptible) {
  BeginDiscovered();
  uint32_t state = 0;
  thread.cancel = true;
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(8, 0, 10000, state), Code(0x82BF0100));
  EXPECT_EQ(thread.sleeps.size(), 1u);
  EXPECT_TRUE(test::HasLogLine(Log(), "User cancelled. Exiting setup thread..."));

  thread.cancel = false;
  thread.back = true;
  thread.sleeps.clear();
  // Runs after each sleep with the number of sleeps so far, which is why the list is cleared
  // first. Back is raised after the second, in the middle of a round of three.
  thread.afterSleep = [this](size_t count) {
    if (count == 2) thread.back = true;
  };
  thread.back = false;
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(8, 0, 10000, state), Code(0x82BF0119));
  EXPECT_EQ(thread.sleeps.size(), 2u);
  EXPECT_TRUE(test::HasLogLine(Log(), "User clicked Back. Restarting setup..."));

  thread.afterSleep = nullptr;
  // Back is still up from the hook and cancel joins it, yet the poll runs to its limit and reports
  // the time-out.
  thread.uninterruptible = true;
  thread.cancel = true;
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(8, 0, 3000, state), Code(0x80004005));
}

TEST_F(RouterFirmwareTest, AFailingStatusReadEndsThePollWithItsCode) {
  BeginWithWan();
  ASSERT_EQ(ops->UpdateFirmwareNow(true), 0);
  uint32_t state = 0;
  // The first poll reads Checking, its three sleeps follow, and the second poll meets the error.
  // The state therefore stays at 4.
  thread.afterSleep = [this](size_t count) {
    if (count == 3) Core().InjectFault("GetFirmwareUpdateStatus", RouterFault::Answer("_ErrorInvalidInput"), 1);
  };
  EXPECT_EQ(ops->PollForFirmwareUpdateStateChange(2, 0, 60000, state), Code(0x82BF0301));
  EXPECT_EQ(state, 4u);  // the last state read
}

TEST_F(RouterFirmwareTest, SettingsAreReadAndWrittenAsPolicyAndWindow) {
  BeginDiscovered();
  // The starting values differ from what the router holds, so that each of the three is seen to be
  // written.
  bool automatic = true;
  int start = -1, duration = -1;
  // The router checks automatically but does not install: not automatic.
  EXPECT_EQ(ops->GetFirmwareUpdateSettings(automatic, start, duration), 0);
  EXPECT_FALSE(automatic);
  EXPECT_EQ(start, 120);
  EXPECT_EQ(duration, 60);
  EXPECT_FALSE(ops->routerChanged);

  // true becomes the policy that checks and installs, false becomes Manual. The policy the router
  // began with reads as false, so writing back what was read can still change it.
  EXPECT_EQ(ops->SetFirmwareUpdateSettings(true, 180, 90), 0);
  EXPECT_TRUE(ops->routerChanged);
  EXPECT_EQ(Core().State().updatePolicy, "AutomaticallyCheckAndInstall");
  EXPECT_EQ(Core().State().updateStartMinute, 180);
  EXPECT_EQ(Core().State().updateDurationMinutes, 90);
  EXPECT_EQ(ops->GetFirmwareUpdateSettings(automatic, start, duration), 0);
  EXPECT_TRUE(automatic);
  EXPECT_EQ(start, 180);
  EXPECT_EQ(duration, 90);

  EXPECT_EQ(ops->SetFirmwareUpdateSettings(false, 0, 30), 0);
  EXPECT_EQ(Core().State().updatePolicy, "Manual");

  // A failed read leaves the values alone.
  Core().InjectFault("GetFirmwareUpdateSettings", RouterFault::Answer("_ErrorInvalidInput"), 1);
  // The router is at Manual with 0 and 30 by now. The variables still hold the earlier answer,
  // which shows that a failed read writes none of them.
  EXPECT_EQ(ops->GetFirmwareUpdateSettings(automatic, start, duration), Code(0x82BF0301));
  EXPECT_TRUE(automatic);
  EXPECT_EQ(start, 180);

  const std::vector<sim::router::RequestRecord> requests = Core().Requests();
  ASSERT_EQ(Methods(), (std::vector<std::string>{"GetFirmwareUpdateSettings", "SetFirmwareUpdateSettings",
                                                 "GetFirmwareUpdateSettings", "SetFirmwareUpdateSettings",
                                                 "GetFirmwareUpdateSettings"}));
  // Reading the settings goes without credentials, writing them needs the administrator password.
  EXPECT_FALSE(requests[0].credentialsPresent);
  EXPECT_TRUE(requests[1].credentialsValid);
  EXPECT_EQ(requests[1].body["updatePolicy"], "AutomaticallyCheckAndInstall");
  EXPECT_EQ(requests[1].body["autoUpdateWindow"]["startMinute"], 180);
  EXPECT_EQ(requests[1].body["autoUpdateWindow"]["durationMinutes"], 90);
}

// A check leaves routerChanged unset but still needs the password, unlike reading the status.
TEST_F(RouterFirmwareTest, UpdateNowSendsOnlyTheCheckFlag) {
  BeginWithWan();
  EXPECT_EQ(ops->UpdateFirmwareNow(true), 0);
  EXPECT_FALSE(ops->routerChanged);
  ASSERT_EQ(Core().Requests().size(), 1u);
  EXPECT_TRUE(Core().Requests()[0].credentialsValid);
  EXPECT_EQ(Core().Requests()[0].body, router_test::json::parse(R"({"onlyCheck": true})"));
}

}  // namespace
}  // namespace router_ops_test
