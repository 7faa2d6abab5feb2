/*
 * Runs the setup thread's loop with scripted steps while the test plays the main thread. The setup
 * thread posts a message to a queue and blocks; the test pops it, may write into its record or
 * raise Back or Cancel, and then calls Resume. Messages and step calls go into one list, so tests
 * can check their order across both threads. Pauses run on a virtual clock. A thread that was
 * started has to finish, or be let go, before the fixture's objects are destroyed.
 */
#include "setup/SetupThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"
#include "port/clock/Clock.h"
#include "codes/SetupError.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using namespace SetupError;
using test::Result;
using test::MainThreadQueue;
using test::ScriptedSteps;
using test::TestApplication;
using test::Utf8;

// The outcome of a validation step. The first flag decides whether the ConfigureLan step is
// skipped, and the second ends up in the thread's routerSecured.
StepOutcome Validated(bool alreadyConfigured, bool secured) {
  StepOutcome outcome;
  outcome.routerAlreadyConfigured = alreadyConfigured;
  outcome.routerSecured = secured;
  return outcome;
}

// A setup thread whose messages go to a queue that the test answers itself,
// in place of the pages; it can refuse to hand over from the n-th message on.
class QueueThread : public SetupThread {
 public:
  QueueThread(std::shared_ptr<ScriptedSteps> steps, std::shared_ptr<MainThreadQueue> queue)
      : SetupThread(steps, steps), m_queue(std::move(queue)) {}
  // -1 never refuses, 0 refuses from the next message on, and 3 lets three through first. It is
  // atomic because the test sets it while the setup thread may be reading it.
  std::atomic<int> refuseFrom{-1};

 protected:
  bool PostToMainThread(SetupMessage message, void* data) override {
    // Messages are counted only while refusing is switched on, since the first condition cuts the
    // expression short. With refuseFrom at 3 the counter passes 0, 1 and 2 and refuses at 3 and
    // after. The sender sees a refusal as an error code and does not wait for a Resume.
    if (refuseFrom.load() >= 0 && m_posted++ >= refuseFrom.load()) return false;
    m_queue->Post(message, data);
    return true;
  }

 private:
  std::shared_ptr<MainThreadQueue> m_queue;
  int m_posted = 0;
};

class SetupLoopTest : public ::testing::Test {
 protected:
  SetupLoopTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun(Ryx::Locale::FromLcid(1033));
  }
  ~SetupLoopTest() override {
    // The thread is let go before the queue is closed and logging shut down, since it uses both.
    if (thread) thread->Abandon();
    queue->Close();
    app.ShutdownLogging();
  }

  // A worker that shows a page and waits for the test's answer.
  static StepOutcome ShowAndWait(SetupThread& thread, SetupPage page) {
    // The record lives on the worker's stack. That works because Notify comes back only after
    // Resume, so the test can read and write the record until then. If the hand-over fails, its
    // code is returned and the interruption check is skipped.
    ShowPageRecord record{page, true};
    if (const int32_t sent = thread.Notify(record); sent != S_OK) return Result(sent);
    return Result(thread.CheckInterruption());
  }

  // Answers every message at once (after the test's own answer for its id,
  // which may write the record or raise requests), until SetupFinished; the
  // messages are recorded in the steps' call list as "Message <id>".
  void Run(std::map<SetupMessage, std::function<void(void* data)>> answers = {}) {
    // Run may be called several times in one test, so the previous thread is let go first. The new
    // one takes whatever `steps` points to now, which lets a test swap in a new set between runs.
    if (thread) thread->Abandon();
    thread = std::make_shared<QueueThread>(steps, queue);
    ASSERT_TRUE(thread->Start());
    for (;;) {
      MainThreadQueue::Item item;
      // The time limit turns a stuck loop into a failure instead of a hang. A failed ASSERT leaves
      // only Run, not the test that called it.
      ASSERT_TRUE(queue->Pop(item, 20000)) << "the loop stopped";
      std::string line = "Message " + std::to_string(item.id);
      if (item.id == Message::ActivateStep) line += " " + Utf8(static_cast<ActivateStepRecord*>(item.data)->stepName);
      if (item.id == Message::ShowPage) line += " " + Utf8(GetSetupPageName(static_cast<ShowPageRecord*>(item.data)->page));
      if (item.id == Message::SetupFailed)
        line += " mode " + std::to_string(static_cast<SetupFailedRecord*>(item.data)->mode);
      if (item.id == Message::SetupFinished) {
        const auto* record = static_cast<SetupFinishedRecord*>(item.data);
        line += " " + Utf8(GetSetupErrorName(record->code)) + " " + Utf8(record->updateFolder);
      }
      // Recorded before the answer runs, so the line shows the message as it was sent. A mode that
      // the answer writes into SetupFailed does not appear in it.
      steps->Record(line);
      if (const auto answer = answers.find(item.id); answer != answers.end()) answer->second(item.data);
      const bool last = item.id == Message::SetupFinished;
      // After this the setup thread goes on and its record may vanish, so item.data must not be
      // touched below. SetupFinished needs its Resume too, or the thread would never end.
      thread->Resume();
      if (last) break;
    }
    ASSERT_TRUE(thread->WaitUntilFinished(20000));
  }

  std::vector<std::string> Activated() const {
    std::vector<std::string> names;
    // "Message 1 " has ten characters, so substr(10) leaves the step name. The space at the end of
    // the prefix keeps messages 16 and 17 out.
    for (const std::string& call : steps->CallsStartingWith("Message 1 ")) names.push_back(call.substr(10));
    return names;
  }
  std::vector<std::string> Log() const { return test::LogLines(app.GetLog()); }

  // The virtual clock is installed before the application is built and removed after it is gone.
  // The thread comes last and so is released first.
  host::VirtualClock clock{400000000.0};
  host::ScopedClock scopedClock{clock};
  test::TempRoots roots;
  TestApplication app;
  ApplicationBase::ScopedInstance published;
  std::shared_ptr<ScriptedSteps> steps = std::make_shared<ScriptedSteps>();
  std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
  std::shared_ptr<QueueThread> thread;
};

// Step names in the order of a full run. Tests count on the positions: the first five end with
// ConfigureWan, and index 5 is ConfigureLan.
const std::vector<std::string> kAllSteps = {"PrepareSetupUI", "WiringInstructionsUI", "ConnectToHotspotUI",
                                            "ValidateHotspotSettings", "ConfigureWan", "ConfigureLan",
                                            "FinalizeSetup"};

// ---- The thread object

TEST_F(SetupLoopTest, RequestsAreOnWhileTheirCounterIsAboveZero) {
  // This thread is never started. Its methods run on the test's thread, so only the counters and
  // return codes are at work.
  QueueThread idle(steps, queue);
  idle.RequestBack();
  idle.RequestBack();
  EXPECT_TRUE(idle.IsBackRequested());
  EXPECT_EQ(idle.CheckInterruption(), S_E_USER_CLICKED_BACK);
  // Two requests are gone after one clear: clearing sets the counter to zero and does not count
  // down. Pressing Back twice must not cause two restarts.
  idle.ClearBackRequest();
  EXPECT_FALSE(idle.IsBackRequested());
  EXPECT_EQ(idle.CheckInterruption(), S_OK);

  idle.RequestCancel();
  idle.RequestCancel();
  EXPECT_TRUE(idle.IsCancelRequested());
  idle.RequestBack();
  // Cancel goes first.
  EXPECT_EQ(idle.CheckInterruption(), S_E_OPERATION_CANCELLED_BY_USER);

  // This counter does nest: on twice and off once leaves it at 1, still uninterruptible. Until it
  // reaches 0 the pending Cancel is hidden but kept, and the first Pause afterwards returns it.
  idle.SetUninterruptible(true);
  idle.SetUninterruptible(true);
  idle.SetUninterruptible(false);
  EXPECT_TRUE(idle.IsUninterruptible());
  EXPECT_EQ(idle.CheckInterruption(), S_OK);
  EXPECT_EQ(idle.Pause(3), S_OK);
  idle.SetUninterruptible(false);
  EXPECT_FALSE(idle.IsUninterruptible());
  EXPECT_EQ(idle.Pause(3), S_E_OPERATION_CANCELLED_BY_USER);
  const std::vector<std::string> lines = Log();
  EXPECT_TRUE(test::HasLogLine(lines, "[Info]    : User clicked Back. Restarting setup..."));
  EXPECT_TRUE(test::HasLogLine(lines, "[Info]    : User cancelled. Exiting setup thread..."));
}

TEST_F(SetupLoopTest, APauseIsStepsOfTwoHundredMillisecondsOnTheMonotonicClock) {
  QueueThread idle(steps, queue);
  const int64_t before = clock.SleptMilliseconds();
  clock.SetNow(100.0);  // the wall clock jumps back by years
  // Five steps of 200 milliseconds make 1000. If the pause measured wall time, the jump back above
  // would upset it.
  EXPECT_EQ(idle.Pause(5), S_OK);
  EXPECT_EQ(clock.SleptMilliseconds() - before, 1000);
  idle.Sleep(0);
  EXPECT_EQ(clock.SleptMilliseconds() - before, 1000);
}

TEST_F(SetupLoopTest, AResumeBeforeTheWaitReleasesItAtOnce) {
  QueueThread idle(steps, queue);
  // The release is stored, so the notification below finds it and does not block, although nobody
  // answers it.
  idle.Resume();
  idle.Resume();  // at the maximum of 1: no second release is stored
  EXPECT_EQ(idle.NotifyForegroundThread(Message::StopProgress, nullptr), S_OK);
  MainThreadQueue::Item item;
  ASSERT_TRUE(queue->Pop(item, 1000));
  EXPECT_EQ(item.id, Message::StopProgress);
  // The stored release is used up by now, so a second notification that was accepted would block
  // for good. A refused one returns before waiting.
  idle.refuseFrom = 0;
  // Failure codes are negative as int32_t, hence the cast before comparing with the unsigned
  // constant.
  EXPECT_EQ(static_cast<uint32_t>(idle.NotifyForegroundThread(Message::StopProgress, nullptr)), 0x8000FFFFu);
}

// ---- The loop

TEST_F(SetupLoopTest, ASuccessfulRunActivatesEveryStepInOrder) {
  steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread& t) {
    // 25 steps of 200 milliseconds are the 5 seconds expected below in both the metrics number and
    // the log line.
    EXPECT_EQ(t.Pause(25), S_OK);  // five seconds
    return StepOutcome{};
  };
  Run();
  EXPECT_EQ(Activated(), kAllSteps);
  const std::vector<std::string> calls = steps->Calls();
  EXPECT_EQ(calls.front(), "SetThreadInterface");
  EXPECT_EQ(steps->CallsStartingWith("Worker "),
            (std::vector<std::string>{"Worker PrepareSetupUI", "Worker WiringInstructionsUI",
                                      "Worker ConnectToHotspotUI", "Worker ValidateHotspotSettings",
                                      "Worker ConfigureWan", "Worker ConfigureLan", "Worker FinalizeSetup"}));
  // The last four calls show that the profile is deleted and the error logs are sent before
  // SetupFinished. Its line ends in a space because the update folder is empty.
  const std::vector<std::string> tail(calls.end() - 4, calls.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SetMetricsNumber 17 5", "DeleteDefaultNetworkProfile", "SendErrorLogs",
                                            "Message 17 00000000 "}));
  EXPECT_TRUE(steps->CallsStartingWith("Revert").empty());
  EXPECT_TRUE(steps->CallsStartingWith("SendMetrics").empty());
  const std::vector<std::string> lines = Log();
  EXPECT_TRUE(test::HasLogLine(lines, "[Info]    : RecordSetupTime: Setup took 5 seconds"));
  EXPECT_TRUE(test::HasLogLine(lines, "[Info]    : Setup completed successfully."));
}

TEST_F(SetupLoopTest, ASuccessReportsMetricsWhenTheSetupWasInstalled) {
  // Without this key no metrics are sent at all, as the successful run above checks. The 1033
  // expected below is the locale the fixture prepared the application with.
  steps->metricsTrue = {MetricsKey::SetupInstalled};
  Run();
  EXPECT_EQ(steps->CallsStartingWith("SetMetricsString"),
            (std::vector<std::string>{"SetMetricsString 6 1033", "SetMetricsString 7 KV540"}));
  EXPECT_EQ(steps->CallsStartingWith("SendMetrics"), (std::vector<std::string>{"SendMetrics 1"}));
}

TEST_F(SetupLoopTest, BackRestartsFromPrepareWithTheStateReset) {
  std::atomic<int> runs{0};
  std::vector<std::string> seenByPrepare;  // written on the setup thread, read after it ended
  steps->workers[SetupStep::Prepare] = [&](SetupThread& t) {
    ++runs;
    // Builds one word for each piece of state left over from the earlier run, so an empty string
    // means that everything was reset, the Back request included.
    seenByPrepare.push_back(Utf8(t.updateFolder) + (t.routerAlreadyConfigured ? " configured" : "") +
                            (t.routerSecured ? " secured" : "") + (t.IsBackRequested() ? " back" : ""));
    return StepOutcome{};
  };
  steps->workers[SetupStep::ValidateHotspotSettings] = [&](SetupThread&) {
    // Only the first run reports a configured router. It skips ConfigureLan, while the second run,
    // with the flag false, must include it.
    return Validated(runs.load() == 1, true);
  };
  steps->workers[SetupStep::ConfigureWan] = [&](SetupThread& t) {
    if (runs.load() == 1) return ShowAndWait(t, Page::PppoeCredentialsPage);
    return StepOutcome{};
  };
  // Back pressed twice on the waiting page.
  Run({{Message::ShowPage, [&](void*) {
          thread->RequestBack();
          thread->RequestBack();
        }}});
  std::vector<std::string> expected(kAllSteps.begin(), kAllSteps.begin() + 5);  // LAN skipped: already configured
  expected.insert(expected.end(), kAllSteps.begin(), kAllSteps.end());
  EXPECT_EQ(Activated(), expected);
  EXPECT_EQ(seenByPrepare, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouterAndReconnect"}));
  EXPECT_EQ(steps->CallsStartingWith("Message 17"), (std::vector<std::string>{"Message 17 00000000 "}));
  // The profile is deleted once in each of the two runs, whereas the router is reverted only for
  // the one that was broken off.
  EXPECT_EQ(steps->CallsStartingWith("DeleteDefaultNetworkProfile").size(), 2u);
  EXPECT_FALSE(thread->IsBackRequested());
  EXPECT_TRUE(test::HasLogLine(Log(), "[Info]    : User clicked Back. Restarting setup..."));
}

TEST_F(SetupLoopTest, AConfiguredRouterSkipsTheWirelessStepAndKeepsItsSecurity) {
  steps->workers[SetupStep::ValidateHotspotSettings] = [](SetupThread&) {
    return Validated(true, false);
  };
  // Starts as the opposite of the expected value, so the test cannot pass unless the finalize step
  // ran and saw the flag from validation.
  std::atomic<bool> securedAtFinalize{true};
  steps->workers[SetupStep::FinalizeSetup] = [&](SetupThread& t) {
    securedAtFinalize = t.routerSecured;
    return StepOutcome{};
  };
  Run();
  std::vector<std::string> expected = kAllSteps;
  expected.erase(expected.begin() + 5);
  EXPECT_EQ(Activated(), expected);
  EXPECT_FALSE(securedAtFinalize.load());
}

TEST_F(SetupLoopTest, TheWirelessStepSecuresTheRouter) {
  // Validation reports nothing here, so the router counts as neither configured nor secured.
  // ConfigureLan then runs, and its success is what sets the flag.
  std::atomic<bool> securedAtFinalize{false};
  steps->workers[SetupStep::FinalizeSetup] = [&](SetupThread& t) {
    securedAtFinalize = t.routerSecured;
    return StepOutcome{};
  };
  Run();
  EXPECT_TRUE(securedAtFinalize.load());
}

TEST_F(SetupLoopTest, AWanStepThatCannotConfigureLetsTheFlowContinue) {
  // This code is the exception among failures: the flow goes on to ConfigureLan and still finishes
  // with code 0, where a code such as S_E_NO_SSIDS_FOUND leads to the error page.
  steps->workers[SetupStep::ConfigureWan] = [](SetupThread&) { return Result(S_E_CANNOT_CONFIGURE_WAN); };
  Run();
  EXPECT_EQ(Activated(), kAllSteps);
  EXPECT_EQ(steps->CallsStartingWith("Message 17"), (std::vector<std::string>{"Message 17 00000000 "}));
  EXPECT_TRUE(test::HasLogLine(
      Log(), "[Info]    : ConfigureWan: The WAN connection could not be configured, but setup will continue."));
}

TEST_F(SetupLoopTest, ADownloadedUpdateEndsTheFlow) {
  steps->workers[SetupStep::Prepare] = [](SetupThread&) { StepOutcome outcome;
    // A folder that is not empty ends the flow right after the prepare step. The folder travels on
    // in SetupFinished, and there is nothing to revert because no later step ran.
    outcome.updateFolder = "/private/update";
    return outcome; };
  Run();
  EXPECT_EQ(Activated(), (std::vector<std::string>{"PrepareSetupUI"}));
  EXPECT_EQ(steps->CallsStartingWith("Message 17"),
            (std::vector<std::string>{"Message 17 S_E_UPDATE_DOWNLOADED /private/update"}));
  EXPECT_TRUE(steps->CallsStartingWith("Revert").empty());
  EXPECT_TRUE(steps->CallsStartingWith("SendErrorLogs").empty());
}

TEST_F(SetupLoopTest, CancelRevertsAndFinishes) {
  steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread& t) { return ShowAndWait(t, Page::ConnectingPage); };
  Run({{Message::ShowPage, [&](void*) { thread->RequestCancel(); }}});
  EXPECT_EQ(Activated(), (std::vector<std::string>{"PrepareSetupUI", "WiringInstructionsUI", "ConnectToHotspotUI"}));
  // Cancel only reverts the router, while Back also reconnects because the flow starts again.
  // Cancel is not a failure either, so no SetupFailed (message 16) is sent.
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouter"}));
  EXPECT_EQ(steps->CallsStartingWith("Message 17"),
            (std::vector<std::string>{"Message 17 S_E_OPERATION_CANCELLED_BY_USER "}));
  EXPECT_TRUE(steps->CallsStartingWith("Message 16").empty());
}

TEST_F(SetupLoopTest, ACancelInsideTheUninterruptibleSectionIsHonouredAfterIt) {
  // Starts at -1 because S_OK is 0: a worker that never ran would otherwise look like a successful
  // pause.
  std::atomic<int> pauseInside{-1};
  steps->workers[SetupStep::ConfigureLan] = [&](SetupThread& t) {
    t.SetUninterruptible(true);
    ShowPageRecord record{Page::ConfigureLanPage, true};
    // Returns only after the test has raised the Cancel, so the request is already pending during
    // the pause and the check that follow.
    t.Notify(record);
    pauseInside = t.Pause(3);
    const int32_t inside = t.CheckInterruption();
    t.SetUninterruptible(false);
    EXPECT_EQ(inside, S_OK);
    // The section is over, so the Cancel that was held back now comes out as the step's result and
    // ends the flow.
    return Result(t.CheckInterruption());
  };
  Run({{Message::ShowPage, [&](void*) { thread->RequestCancel(); }}});
  EXPECT_EQ(pauseInside.load(), S_OK);
  EXPECT_EQ(Activated().back(), "ConfigureLan");
  EXPECT_EQ(steps->CallsStartingWith("Message 17"),
            (std::vector<std::string>{"Message 17 S_E_OPERATION_CANCELLED_BY_USER "}));
}

struct FailureCase {
  const char* name;
  int stored;         // -1: no stored choice
  int answer;         // the mode the page writes when it asks
  int modeSent;       // the mode of SetupFailed
  bool archived;
  int storedAfter;    // -1: the key stays missing
};

TEST_F(SetupLoopTest, AFailureShowsTheErrorPageAndDecidesAboutErrorReports) {
  // The modes are not the stored numbers: the second user answers with mode 1, which means
  // declining and is stored as 0. An answer of -1 leaves the record as it was sent, since a stored
  // choice needs no question.
  const FailureCase cases[] = {
      {"no choice stored, the user agrees", -1, ErrorReportsMode::Agreed, ErrorReportsMode::Ask, true, 1},
      {"no choice stored, the user declines", -1, 1, ErrorReportsMode::Ask, false, 0},
      {"stored as send", 1, -1, ErrorReportsMode::Known, true, 1},
      {"stored as do not send", 0, -1, ErrorReportsMode::Known, false, 0},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new step set gives each case an empty call list. The settings are shared by all cases, so
    // the key left by the previous one is removed as well.
    steps = std::make_shared<ScriptedSteps>();
    Ryx::PlistSettings settings = app.GetSettingsList();
    settings.Remove("SendErrorLogs");
    if (c.stored >= 0) settings.SetInt("SendErrorLogs", c.stored);
    steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread&) { return Result(S_E_NO_SSIDS_FOUND); };
    Run({{Message::SetupFailed, [&](void* data) {
            if (c.answer >= 0) static_cast<SetupFailedRecord*>(data)->mode = c.answer;
          }}});
    const std::string mode = "Message 16 mode " + std::to_string(c.modeSent);
    std::vector<std::string> expected = {"RevertRouter", "RecordSetupError S_E_NO_SSIDS_FOUND",
                                         "Message 2 ErrorPage"};
    // The place of the archive depends on the choice. With a stored choice it is made before
    // SetupFailed goes out; without one it has to wait for the answer, so it comes after.
    if (c.archived && c.stored >= 0) expected.push_back("ZipErrorLogs S_E_NO_SSIDS_FOUND");
    expected.push_back(mode);
    if (c.archived && c.stored < 0) expected.push_back("ZipErrorLogs S_E_NO_SSIDS_FOUND");
    expected.push_back("Message 17 S_E_NO_SSIDS_FOUND ");
    const std::vector<std::string> calls = steps->Calls();
    const auto first = std::find(calls.begin(), calls.end(), "RevertRouter");
    ASSERT_NE(first, calls.end());
    EXPECT_EQ(std::vector<std::string>(first, calls.end()), expected);
    EXPECT_EQ(settings.HasKey("SendErrorLogs") ? settings.GetInt("SendErrorLogs") : -1, c.storedAfter);
    // Opens the settings file again, to prove that the choice was saved and not just held in
    // memory.
    EXPECT_EQ(Ryx::PlistSettings::Open(ApplicationBase::GetSettingsFile()).GetInt("SendErrorLogs"),
              c.storedAfter < 0 ? 0 : c.storedAfter);
  }
  EXPECT_TRUE(test::HasLogLine(Log(), "[Info]    : Setup returned S_E_NO_SSIDS_FOUND."));
}

TEST_F(SetupLoopTest, AFailedHandOverEndsTheFlowWithNothingMoreSent) {
  steps->workers[SetupStep::WiringInstructions] = [](SetupThread& t) { return ShowAndWait(t, Page::WiringInstructionsPage); };
  auto refusing = std::make_shared<QueueThread>(steps, queue);
  refusing->refuseFrom = 3;  // prepare's and wiring's activations, the wiring page, then nothing
  ASSERT_TRUE(refusing->Start());
  for (int i = 0; i < 3; ++i) {
    MainThreadQueue::Item item;
    ASSERT_TRUE(queue->Pop(item, 20000));
    refusing->Resume();
  }
  // The refused message is the activation of ConnectToHotspot, so that worker never runs. The
  // router is still reverted, although neither an error page nor SetupFinished can be sent.
  ASSERT_TRUE(refusing->WaitUntilFinished(20000));
  EXPECT_EQ(steps->CallsStartingWith("Worker "),
            (std::vector<std::string>{"Worker PrepareSetupUI", "Worker WiringInstructionsUI"}));
  EXPECT_EQ(steps->CallsStartingWith("RevertRouter"), (std::vector<std::string>{"RevertRouter"}));
  MainThreadQueue::Item none;
  // A zero wait is enough here: the thread has finished, so nothing can arrive later.
  EXPECT_FALSE(queue->Pop(none, 0));
}

// ---- Letting go of the thread

TEST_F(SetupLoopTest, AThreadThatHasEndedIsJoined) {
  Run();
  // Run has answered every message and seen the thread finish, so letting go can join it and
  // leaves nothing running.
  thread->Abandon();
  EXPECT_FALSE(IsThreadLeftRunning());
}

TEST_F(SetupLoopTest, AWaitingThreadIsLeftAloneAndNeverWoken) {
  steps->workers[SetupStep::FinalizeSetup] = [](SetupThread& t) { return ShowAndWait(t, Page::SuccessPage); };
  auto waiting = std::make_shared<QueueThread>(steps, queue);
  ASSERT_TRUE(waiting->Start());
  for (;;) {
    MainThreadQueue::Item item;
    ASSERT_TRUE(queue->Pop(item, 20000));
    // Stops without a Resume, which leaves the setup thread blocked inside Notify on the success
    // page.
    if (item.id == Message::ShowPage) break;
    waiting->Resume();
  }
  const size_t callsWhileWaiting = steps->Calls().size();
  waiting->Abandon();
  EXPECT_TRUE(IsThreadLeftRunning());
  // Letting go must not wake the thread. If it did, the worker would return, and the thread would
  // finish or add calls within this wait.
  EXPECT_FALSE(waiting->WaitUntilFinished(200));
  EXPECT_EQ(steps->Calls().size(), callsWhileWaiting);
  EXPECT_TRUE(steps->CallsStartingWith("Revert").empty());
  // The test, not the application, lets it go on, so that it ends before the test does.
  waiting->Resume();
  // One Resume releases the page, and a second is needed for SetupFinished. The thread uses the
  // fixture's steps and queue, so it has to end here.
  MainThreadQueue::Item finished;
  ASSERT_TRUE(queue->Pop(finished, 20000));
  EXPECT_EQ(finished.id, Message::SetupFinished);
  waiting->Resume();
  ASSERT_TRUE(waiting->WaitUntilFinished(20000));
  // The answer follows the thread itself: it was true while the thread was waiting and turns false
  // once it has ended.
  EXPECT_FALSE(IsThreadLeftRunning());
}

}  // namespace
