/*
 * Runs whole setup flows through a headless window and checks what the default page handler does
 * with buttons, links, closing, Back, cancel and the setup thread's messages. Scripted steps stand
 * in for the real work: a test gives a step a worker or a handler, tells the driver what to do on
 * a page or at a time, launches, and then reads the recorded pages, sheets, bindings and calls.
 * The workers run on the setup thread, so a test waits for that thread's end before it reads what
 * they wrote. The last test starts a separate process, because it checks how a process ends while
 * its thread still waits.
 */
#include "setup/DefaultSetupUI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/system/Task.h"
#include "tests/setup/SetupFlowFixture.h"

namespace {

using namespace SetupError;
using test::Result;
using test::ScriptedStepUI;
using test::ShowAndWait;
using test::Utf8;

class DefaultHandlerTest : public test::SetupFlowTest {};

// ---- Pages without a thread

TEST_F(DefaultHandlerTest, TheLicenceCheckBoxTogglesNext) {
  // No page script is given, so the flow stays on the licence page and no setup thread comes into
  // play; the test calls the handler directly.
  driver->Launch();
  EXPECT_EQ(setup->PageNamesShown(), (std::vector<std::string>{"EulaPage"}));
  EXPECT_EQ(setup->Binding("NextButtonEnabled"), "false");
  EXPECT_EQ(setup->Binding("BackButtonEnabled"), "false");
  EXPECT_EQ(setup->Binding("CancelButtonEnabled"), "true");
  EXPECT_EQ(setup->FocusHistory(), (std::vector<std::string>{"AcceptedEula"}));
  for (bool checked : {true, false, true}) EXPECT_TRUE(setup->HandleSetupCheckBoxChecked("AcceptedEula", checked));
  // This is the whole history of the binding: true and then false come from launching and showing
  // the page, and the last three follow the three clicks on the box.
  EXPECT_EQ(setup->BindingValues("NextButtonEnabled"), (std::vector<std::string>{"true", "false", "true", "false", "true"}));
  // Each toggle moves the focus to Next, including the one that clears the box and disables the
  // button.
  EXPECT_EQ(setup->FocusHistory(),
            (std::vector<std::string>{"AcceptedEula", "NextButton", "NextButton", "NextButton"}));
  // False tells the caller that the id is not one this handler knows.
  EXPECT_FALSE(setup->HandleSetupCheckBoxChecked("SomethingElse", true));
  // Closing the licence page is accepted: the application ends.
  EXPECT_TRUE(setup->RequestClose());
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_EQ(steps->Calls(), (std::vector<std::string>{"ReleaseDevice"}));
}

// One way to reach a page that can do nothing but close, together with the button that has to
// carry the closing.
struct ClosingPageCase {
  const char* name;
  bool unsupported;
  bool cancelVisible;
};

TEST_F(DefaultHandlerTest, PagesThatOnlyClose) {
  const ClosingPageCase cases[] = {{"unsupported, Cancel shown", true, true},
                                   {"unsupported, Cancel hidden", true, false},
                                   {"failed start, Cancel shown", false, true}};
  for (const ClosingPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new setup for each case, because the focus history accumulates and would mix the cases.
    test::HeadlessSetup first(steps, steps);
    first.OnLaunched();
    // Set before the page is shown, since the page decides then whether Cancel or Next becomes the
    // Close button.
    first.SetCancelButtonVisible(c.cancelVisible);
    app.operatingSystemSupported = [&] { return !c.unsupported; };
    // The unsupported cases start with a good result, so the operating system check alone explains
    // their page. The last case passes that check and fails by its result.
    app.initializationResult = c.unsupported ? 0 : S_E_DID_NOT_ELEVATE_UNEXPECTED;
    first.ShowFirstPage();
    EXPECT_EQ(first.CurrentPageName(), c.unsupported ? "UnsupportedOperatingSystemPage" : "ErrorPage");
    EXPECT_EQ(first.Binding("BackButtonEnabled"), "false");
    EXPECT_EQ(first.Binding("AllowUserToClose"), "true");
    if (c.cancelVisible) {
      EXPECT_EQ(first.Binding("NextButtonEnabled"), "false");
      EXPECT_EQ(first.Binding("CancelButtonEnabled"), "true");
      EXPECT_EQ(first.Binding("CancelButtonText"), "Close");
      EXPECT_EQ(first.FocusHistory(), (std::vector<std::string>{"CancelButton"}));
    } else {
      EXPECT_EQ(first.Binding("NextButtonEnabled"), "true");
      EXPECT_EQ(first.Binding("NextButtonText"), "Close");
      EXPECT_EQ(first.FocusHistory(), (std::vector<std::string>{"NextButton"}));
    }
  }
  // The error page's Next asks to close, which is accepted there.
  test::HeadlessSetup failed(steps, steps);
  failed.OnLaunched();
  // Removes the check that the loop installed, which refers to this function's array, and leaves
  // the failed start as the reason for the page.
  app.operatingSystemSupported = nullptr;
  app.initializationResult = S_E_DID_NOT_ELEVATE_UNEXPECTED;
  failed.ShowFirstPage();
  failed.HandleSetupNext();
  EXPECT_EQ(failed.CloseRequests(), 1);
  // The setups in the loop were not closed, so the one termination comes from this Next.
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_TRUE(failed.HandleSetupButtonClicked("ShowErrorDetails"));
  EXPECT_EQ(failed.Sheets(), (std::vector<std::string>{"ErrorDetails 82BF0101"}));
}

TEST_F(DefaultHandlerTest, ButtonsAndLinksOfEveryPage) {
  // The two documents are put into the bundle first, so that the help and notice links have
  // existing files to lead to.
  ASSERT_TRUE(test::WriteFileAt(roots.Root() + "/dist/Documentation/Help/1033/FAQ.html", "faq"));
  ASSERT_TRUE(test::WriteFileAt(roots.Root() + "/dist/Documentation/Legal/license.notice.html", "notice"));
  driver->Launch();
  // The FAQ id is matched by its beginning. One character after it is dropped, whatever it is, and
  // the rest is the topic: LaunchHotspotFAQ_Reset gives Reset, LaunchHotspotFAQxWps gives Wps, and
  // a lone trailing dash gives an empty topic.
  for (const char* id : {"ViewEula", "ShowCustomerSupport", "LaunchOSUpdate", "AdditionalLicenseInfo",
                         "VisitSupportSite", "VisitOSSupportSite", "LaunchHotspotFAQ", "LaunchHotspotFAQ_Reset",
                         "LaunchHotspotFAQ-", "LaunchHotspotFAQxWps"})
    EXPECT_TRUE(setup->HandleSetupButtonClicked(id)) << id;
  // The match is case-sensitive, so a differently written FAQ id is as unknown as an empty one.
  for (const char* id : {"LaunchHotspotFaq_Reset", "launchhotspotfaq", "Unknown", ""})
    EXPECT_FALSE(setup->HandleSetupButtonClicked(id)) << id;
  EXPECT_EQ(setup->Sheets(), (std::vector<std::string>{"Eula", "CustomerSupport"}));
  EXPECT_EQ(app.OsUpdateLaunches(), 1);
  EXPECT_EQ(app.FaqTopics(), (std::vector<std::string>{"", "Reset", "", "Wps"}));
  EXPECT_EQ(app.OpenedFiles(), (std::vector<std::string>{roots.Root() + "/dist/Documentation/Legal/license.notice.html"}));
  const std::vector<std::string> urls = app.OpenedUrls();
  // Two support sites and four FAQ links make six. ASSERT protects the indexing that follows.
  ASSERT_EQ(urls.size(), 6u);
  EXPECT_TRUE(urls[0].ends_with("?lcid=1033"));
  EXPECT_TRUE(urls[1].ends_with("/?lcid=1033"));
  EXPECT_TRUE(urls[2].ends_with("/Help/1033/FAQ.html#"));
  EXPECT_TRUE(urls[3].ends_with("/Help/1033/FAQ.html#Reset"));
}

// ---- Whole flows

TEST_F(DefaultHandlerTest, TheStepsHandlerIsAskedFirstThenTheDefaultOne) {
  AcceptLicence();
  EndOnTheSuccessPage();
  steps->handlers[SetupStep::Prepare] = [this](::Setup* owner) {
    // The handler shares the events list with the test, so its calls can still be read after the
    // flow has ended.
    auto handler = std::make_unique<ScriptedStepUI>(owner, "PrepareSetupUI",
                                                    std::vector<SetupPage>{Page::PrepareSetupPage}, events);
    // Returning false passes the click on. Mine stops here, while ViewEula goes to the default
    // handler and opens its sheet.
    handler->onButton = [](const std::string& id) { return id == "Mine"; };
    handler->onNext = [owner] {
      // The step's handler is asked about Next while the licence page is still showing. It has to
      // decline there, or the default handler would not get to start the flow.
      if (owner->GetCurrentPage() != Page::PrepareSetupPage) return false;
      // The worker waits inside ShowAndWait; without this call it would stay there and the flow
      // would not reach the next step.
      owner->ResumeSetupThread();
      return true;
    };
    return handler;
  };
  steps->workers[SetupStep::Prepare] = [](SetupThread& thread) { return ShowAndWait(thread, Page::PrepareSetupPage); };
  driver->On("PrepareSetupPage").Click("Mine").Click("ViewEula").Next();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  // The step's handler saw both buttons; only the one it did not take reached the default handler.
  EXPECT_EQ(setup->Sheets(), (std::vector<std::string>{"Eula", "Abort"}));
  // The first OnNext belongs to the licence page and was declined, the last one to the prepare
  // page. Between them come the two clicks in script order.
  const std::vector<std::string> expected = {"PrepareSetupUI.OnNext", "PrepareSetupUI.OnButtonClicked Mine", "PrepareSetupUI.OnButtonClicked ViewEula",
                                             "PrepareSetupUI.OnNext"};
  std::vector<std::string> prepareEvents;
  // The list also holds other handler events, so it is reduced to clicks and Next before the
  // comparison.
  for (const std::string& event : *events)
    if (event.find("OnButtonClicked") != std::string::npos || event.find("OnNext") != std::string::npos)
      prepareEvents.push_back(event);
  EXPECT_EQ(prepareEvents, expected);
  // The page the worker asked for was shown already (by Next on the licence): not shown again.
  EXPECT_EQ(setup->PageNamesShown(), (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "SuccessPage"}));
  EXPECT_EQ(setup->GetThread(), nullptr);
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_EQ(setup->BindingValues("Working").back(), "true");
}

TEST_F(DefaultHandlerTest, WorkingIsFalseWhileAPageWaits) {
  AcceptLicence();
  EndOnTheSuccessPage();
  steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread& thread) { return ShowAndWait(thread, Page::ConnectingPage); };
  // Read during the wait and compared after the run, because the binding changes again as soon as
  // the thread goes on.
  std::string workingWhileWaiting;
  driver->On("ConnectingPage").Do([&](test::HeadlessSetup& s) {
    workingWhileWaiting = s.Binding("Working");
    // Wakes the thread directly, without Next, so the test depends on no page handler to get the
    // flow moving.
    s.ResumeSetupThread();
  });
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(workingWhileWaiting, "false");
}

TEST_F(DefaultHandlerTest, ProgressMessagesDriveTheAnimatorAndGoOnAtOnce) {
  AcceptLicence();
  EndOnTheSuccessPage();
  steps->workers[SetupStep::ValidateHotspotSettings] = [](SetupThread& thread) {
    // No page is scripted to wake the thread after these two messages, so the flow can finish only
    // if both are answered without waiting.
    thread.StartProgress(5, 25, 30, "IDS_PROGRESS_VALIDATING");
    thread.StopProgress();
    return StepOutcome{};
  };
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(setup->ProgressCalls(), (std::vector<std::string>{"Animate 5 25 30 IDS_PROGRESS_VALIDATING", "Stop"}));
}

TEST_F(DefaultHandlerTest, CancelOnAWaitingPageResumesTheThreadAndShowsTheCancellingPage) {
  AcceptLicence();
  // The answers are used in order: the first request to cancel is declined, the second confirmed.
  setup->confirmCancelAnswers = {false, true};
  steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread& thread) { return ShowAndWait(thread, Page::ConnectingPage); };
  driver->On("ConnectingPage").Close();  // declined: the page stays and the thread waits
  // A second script for the same page is needed because the first one is used up by the declined
  // close.
  driver->On("ConnectingPage").Close();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(setup->Sheets(), (std::vector<std::string>{"ConfirmCancel", "ConfirmCancel", "Abort"}));
  EXPECT_EQ(setup->PageNamesShown(),
            (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "ConnectingPage", "CancellingPage"}));
  EXPECT_EQ(setup->Binding("AllowUserToClose"), "true");  // SetupFinished allows it again
  // A cancel reverts the router without reconnecting, unlike Back, and does so once.
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouter"}));
  EXPECT_TRUE(steps->CallsStartingWith("Worker ValidateHotspotSettings").empty());
  // The flow's end closed the window from the cancelling page: accepted without asking again.
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_TRUE(setup->IsCloseAccepted());
  EXPECT_TRUE(test::HasLogLine(Log(), "HandleSetupClose accepted from page 'CancellingPage'"));
}

// The wiring step works on past a cancel or Back (it is uninterruptible) and
// shows its page and its progress meanwhile.
void WiringWorksOnPastRequests(test::ScriptedSteps& steps, std::atomic<int>& afterRequest) {
  // The result goes out through an atomic because the setup thread writes it and the test reads
  // it. It is captured by reference, so the caller's variable must live until the thread has
  // ended.
  steps.workers[SetupStep::WiringInstructions] = [&afterRequest](SetupThread& thread) {
    thread.SetUninterruptible(true);
    thread.Pause(10);  // the request lands in here
    ShowPageRecord record{Page::WiringInstructionsPage, false};
    // The page is announced without asking for a wait. The result shows whether the pending
    // request broke into the section.
    afterRequest = thread.Notify(record);
    thread.StartProgress(10, 20, 5, "IDS_PROGRESS_WIRING");
    // The section has to be closed before the check below, which then reports the request that
    // arrived meanwhile and ends or restarts the flow.
    thread.SetUninterruptible(false);
    return Result(thread.CheckInterruption());
  };
}

TEST_F(DefaultHandlerTest, MessagesDuringAPendingCancelAreResumedUnseenButSetupFinished) {
  AcceptLicence();
  // Starts at -1 so that S_OK later proves that the worker got past its Notify call.
  std::atomic<int> afterCancel{-1};
  WiringWorksOnPastRequests(*steps, afterCancel);
  // The worker's pause lasts about 2000 ms, as the uninterruptible test below measures, so a close
  // at 1000 ms lands inside it.
  driver->At(1000).Close();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(afterCancel.load(), S_OK);
  // The wiring page is missing although the worker announced it: while the cancel is pending, the
  // cancelling page must not be replaced. The same holds for the progress calls.
  EXPECT_EQ(setup->PageNamesShown(), (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "CancellingPage"}));
  EXPECT_TRUE(setup->ProgressCalls().empty());
  // SetupFinished is the exception to the messages passed over, because handling it closes the
  // window and terminates the application.
  EXPECT_EQ(driver->Messages().back(), Message::SetupFinished);
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouter"}));
}

TEST_F(DefaultHandlerTest, MessagesDuringAPendingBackAreResumedUnseen) {
  AcceptLicence();
  EndOnTheSuccessPage();
  std::atomic<int> afterBack{-1};
  WiringWorksOnPastRequests(*steps, afterBack);
  driver->At(1000).Back();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  // The second run shows them.
  EXPECT_EQ(setup->PageNamesShown(), (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "CancellingPage",
                                                                "WiringInstructionsPage", "SuccessPage"}));
  // One call, not two: the progress of the first run was passed over while Back was pending, and
  // the second run's was shown.
  EXPECT_EQ(setup->ProgressCalls(), (std::vector<std::string>{"Animate 10 20 5 IDS_PROGRESS_WIRING"}));
  // Back needs the router again for the second run, hence the revert that also reconnects.
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouterAndReconnect"}));
}

TEST_F(DefaultHandlerTest, ACancelInsideTheUninterruptibleSectionIsHonouredAfterIt) {
  AcceptLicence();
  std::atomic<int64_t> sectionEnded{0};
  steps->workers[SetupStep::ConfigureLan] = [&](SetupThread& thread) {
    thread.SetUninterruptible(true);
    // The close arrives at 600 ms, yet the pause must run its full length and return S_OK.
    const int32_t inside = thread.Pause(10);
    thread.SetUninterruptible(false);
    // Taken right after the section, so the time does not include the revert and the shutdown that
    // follow.
    sectionEnded = host::MonotonicMilliseconds();
    EXPECT_EQ(inside, S_OK);
    return Result(thread.CheckInterruption());
  };
  const int64_t start = host::MonotonicMilliseconds();
  driver->At(600).Close();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  // Ten pause steps of 200 ms give 2000 ms. A pause cut short by the cancel would end near 600 ms.
  EXPECT_EQ(sectionEnded.load() - start, 2000);
  EXPECT_EQ(setup->Sheets(), (std::vector<std::string>{"ConfirmCancel", "Abort"}));
  EXPECT_TRUE(steps->CallsStartingWith("Worker FinalizeSetup").empty());
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouter"}));
}

// A step at work that does not look at cancel for 10 s, as a router request
// in flight does not.
void WorkDeafToCancel(test::ScriptedSteps& steps) {
  steps.workers[SetupStep::ConnectToHotspot] = [](SetupThread& thread) {
    // The loop runs 50 × 200 = 10000 ms and ignores what Sleep returns. Interruption is checked
    // once, after the loop, so a cancel at 1000 ms takes effect about nine seconds later.
    for (int i = 0; i < 50; ++i) thread.Sleep(200);
    return Result(thread.CheckInterruption());
  };
}

TEST_F(DefaultHandlerTest, AQuitOnTheCancellingPageWaitsForTheThreadsOwnEnd) {
  AcceptLicence();
  WorkDeafToCancel(*steps);
  // Both variables start with values the test does not expect, so it fails if the script at 2000
  // ms does not run.
  bool acceptedWhileWorking = true;
  size_t releasedWhileWorking = 99;
  driver->At(1000).Close();  // Cancel, confirmed: the cancelling page
  driver->At(2000).Do([&](test::HeadlessSetup& s) {
    acceptedWhileWorking = s.RequestClose();  // the user quits
    releasedWhileWorking = steps->CallsStartingWith("ReleaseDevice").size();
  });
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_FALSE(acceptedWhileWorking);
  EXPECT_EQ(releasedWhileWorking, 0u);
  EXPECT_TRUE(test::HasLogLine(Log(), "HandleSetupClose cancelled from page 'CancellingPage'"));
  // The revert still reached the router; the flow's own end closed the window.
  EXPECT_EQ(steps->CallsStartingWith("Re"), (std::vector<std::string>{"RevertRouter", "ReleaseDevice"}));
  EXPECT_EQ(app.Terminations(), 1);
}

TEST_F(DefaultHandlerTest, AnExitWhileTheThreadWorksLeavesTheDeviceToTheThreadsEnd) {
  AcceptLicence();
  WorkDeafToCancel(*steps);
  size_t releasedAtExit = 99;
  driver->At(1000).Close();
  driver->At(2000).Do([&](test::HeadlessSetup& s) {
    // Exit skips the question whether the window may close, so here the application goes while the
    // worker is still in its loop.
    s.Exit();
    releasedAtExit = steps->CallsStartingWith("ReleaseDevice").size();
  });
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  // The application terminated at about 2000 ms, but the worker goes on until about 10000 ms. The
  // driver has to keep running until the setup has let its thread go.
  ASSERT_TRUE(driver->RunUntil([&] { return setup->GetThread() == nullptr; }));
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(releasedAtExit, 0u);
  // SetupFinished's close releases it (the thread waits then), and the thread
  // lets it go again as its last act.
  EXPECT_EQ(steps->CallsStartingWith("Re"),
            (std::vector<std::string>{"RevertRouter", "ReleaseDevice", "ReleaseDevice"}));
}

TEST_F(DefaultHandlerTest, AQuitOnTheCancellingPageWithoutAThreadIsAccepted) {
  // The page is shown by hand without starting a flow, so there is no thread whose end the close
  // would have to wait for.
  setup->OnLaunched();
  setup->ShowPage(Page::CancellingPage);
  EXPECT_TRUE(setup->RequestClose());
  EXPECT_EQ(steps->Calls(), (std::vector<std::string>{"ReleaseDevice"}));
}

TEST_F(DefaultHandlerTest, BackRestartsFromPrepareWithTheStateReset) {
  AcceptLicence();
  EndOnTheSuccessPage();
  // Counts the starts of the prepare step. The later workers use it to tell the first run from the
  // second.
  std::atomic<int> runs{0};
  std::vector<std::string> seenByPrepare;  // the setup thread's; read after it ended
  steps->workers[SetupStep::Prepare] = [&](SetupThread& thread) {
    ++runs;
    // Writes down the state a run starts with. Anything left over from the earlier run, including
    // the request to go back, would make the second entry non-empty.
    seenByPrepare.push_back(std::string(thread.routerAlreadyConfigured ? "configured" : "") +
                            (thread.routerSecured ? " secured" : "") + (thread.IsBackRequested() ? " back" : ""));
    return StepOutcome{};
  };
  steps->workers[SetupStep::ValidateHotspotSettings] = [&](SetupThread&) {
    StepOutcome outcome;
    // The first run reports a configured router, which makes the flow skip ConfigureLan; the
    // second does not, so the step runs then.
    outcome.routerAlreadyConfigured = runs.load() == 1;
    outcome.routerSecured = true;
    return outcome;
  };
  steps->workers[SetupStep::ConfigureWan] = [&](SetupThread& thread) {
    // The second run passes straight through. The first announces a page and works on for about
    // 2000 ms, so that both Back requests at 1000 ms find the step busy.
    if (runs.load() > 1) return StepOutcome{};
    ShowPageRecord record{Page::PppoeCredentialsPage, false};
    thread.Notify(record);
    return Result(thread.Pause(10));
  };
  // Back twice while the step works (the thread holds still meanwhile).
  driver->At(1000).Back().Back();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(seenByPrepare, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(setup->Sheets(), (std::vector<std::string>{"ConfirmBack", "ConfirmBack", "Abort"}));
  EXPECT_EQ(setup->PageNamesShown(),
            (std::vector<std::string>{"EulaPage", "PrepareSetupPage", "PppoeCredentialsPage", "CancellingPage",
                                      "CancellingPage", "SuccessPage"}));
  // Two confirmed Back requests lead to one revert and one restart; the second is absorbed while
  // the first is pending.
  EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouterAndReconnect"}));
  // The second run had the wireless step, which the first skipped.
  EXPECT_EQ(steps->CallsStartingWith("Worker ConfigureLan").size(), 1u);
  EXPECT_EQ(steps->CallsStartingWith("Worker PrepareSetupUI").size(), 2u);
}

TEST_F(DefaultHandlerTest, AnUpdateRelaunchesAndClosesWithoutConfirmation) {
  AcceptLicence();
  steps->workers[SetupStep::Prepare] = [](SetupThread&) {
    StepOutcome outcome;
    // A folder in the outcome ends the flow after this step and makes the application relaunch
    // from there.
    outcome.updateFolder = "/private/update/1";
    return outcome;
  };
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated());
  ASSERT_TRUE(driver->WaitForThreadEnd());
  EXPECT_EQ(app.Relaunches(), (std::vector<std::string>{"/private/update/1"}));
  // The confirmation is switched off before closing, so the user is not asked to cancel a setup
  // that is merely being replaced. The sheet list accordingly holds no ConfirmCancel.
  EXPECT_FALSE(setup->GetConfirmOnClose());
  EXPECT_EQ(setup->Sheets(), (std::vector<std::string>{"Abort"}));
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_EQ(setup->GetThread(), nullptr);
  EXPECT_EQ(steps->CallsStartingWith("Worker "), (std::vector<std::string>{"Worker PrepareSetupUI"}));
  // No step has touched the router before the update, so there is nothing to revert.
  EXPECT_TRUE(steps->CallsStartingWith("Revert").empty());
}

// One combination of a stored choice about the logs and the user's answer, with what must follow
// from it.
struct ErrorPageCase {
  const char* name;
  int stored;  // -1: not stored
  bool agree;  // the answer when asked
  std::vector<std::string> sheets;
  int closeRequests;  // by the user and by SetupFinished
  bool archived;
  bool finished;  // the thread ended (else it waits, never woken)
};

TEST_F(DefaultHandlerTest, TheErrorPage) {
  // With no stored choice the user is asked and the thread then runs to its end, which adds a
  // second close request. With a stored choice the first close is accepted at once, and the thread
  // is left waiting.
  const ErrorPageCase cases[] = {
      {"asked, agreed", -1, true, {"Abort", "SendErrorLogs", "Abort"}, 2, true, true},
      {"asked, declined", -1, false, {"Abort", "SendErrorLogs", "Abort"}, 2, false, true},
      {"stored as send", 1, false, {"Abort"}, 1, true, false},
      {"stored as do not send", 0, false, {"Abort"}, 1, false, false},
  };
  for (const ErrorPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The driver goes first because it refers to the setup, and the setup goes before its steps
    // are replaced. Everything is rebuilt so that calls and sheets are counted for one case alone.
    driver.reset();
    setup.reset();
    steps = std::make_shared<test::ScriptedSteps>();
    setup = std::make_unique<test::HeadlessSetup>(steps, steps);
    driver = std::make_unique<test::SetupDriver>(*setup, app);
    Ryx::PlistSettings settings = app.GetSettingsList();
    // The answer given in an asked case is stored, so it has to be removed, or the next case would
    // not start from its own setting.
    settings.Remove("SendErrorLogs");
    if (c.stored >= 0) settings.SetInt("SendErrorLogs", c.stored);
    setup->sendErrorLogsAnswers = {c.agree};
    steps->workers[SetupStep::ConnectToHotspot] = [](SetupThread&) { return Result(S_E_NO_SSIDS_FOUND); };
    // Comes after the new driver is built, since the licence script belongs to the driver.
    AcceptLicence();
    driver->On("ErrorPage").AfterMessage(Message::SetupFailed).Close();
    driver->Launch();
    // The application shuts down once; each run's exit releases the router device.
    ASSERT_TRUE(driver->RunUntil([&] { return !steps->CallsStartingWith("ReleaseDevice").empty(); }));
    EXPECT_EQ(setup->Sheets(), c.sheets);
    EXPECT_EQ(setup->CloseRequests(), c.closeRequests);
    EXPECT_EQ(setup->GetErrorCode(), S_E_NO_SSIDS_FOUND);
    EXPECT_EQ(setup->CurrentPageName(), "ErrorPage");
    // Where the thread must end it gets up to 20000 ms. Where it must stay waiting, 300 ms is
    // enough to see that it has not ended.
    EXPECT_EQ(driver->WaitForThreadEnd(c.finished ? 20000 : 300), c.finished);
    EXPECT_EQ(steps->CallsStartingWith("ZipErrorLogs").size(), c.archived ? 1u : 0u);
    // The revert came before the error page, once; nothing more happened after the close.
    EXPECT_EQ(steps->CallsStartingWith("Revert"), (std::vector<std::string>{"RevertRouter"}));
    // An asked user's answer is stored as 1 or 0, so the question does not come up again; a stored
    // choice stays as it was.
    EXPECT_EQ(settings.GetInt("SendErrorLogs"), c.stored >= 0 ? c.stored : (c.agree ? 1 : 0));
    // Once accepted, a close is answered at once.
    EXPECT_TRUE(setup->HandleSetupClose());
    // The repeated close is answered from the earlier acceptance and does not count as another
    // request.
    EXPECT_EQ(setup->CloseRequests(), c.closeRequests);
    if (!c.finished) {
      // The application never wakes it; the test does, so that the thread
      // ends before the test's clock goes.
      setup->ResumeSetupThread();
      ASSERT_TRUE(driver->RunUntil([&] { return setup->GetThread() == nullptr; }));
      ASSERT_TRUE(driver->WaitForThreadEnd());
    }
  }
}

// The application ends while the setup thread waits on the success page: the
// thread is not woken (it would take the failure path and reset the router),
// and the process ends cleanly without it.
TEST(SetupShutdown, AnAcceptedCloseWhileTheThreadWaitsEndsTheProcessWithoutWakingIt) {
  test::TempRoots roots;
  const std::string bundleParent = roots.Root() + "/dist";
  test::TestApplication bundle(bundleParent);
  ASSERT_TRUE(bundle.MakeBundle());
  Ryx::Array<Ryx::String> arguments;
  // The helper takes its arguments by position: the root folder, the home folder, then the folder
  // that holds the bundle.
  for (const std::string& argument : {roots.Root(), roots.Home(), bundleParent})
    arguments.Append(Ryx::String::FromUtf8(argument.c_str()));
  Ryx::Io::Task process(SHUTDOWN_HELPER_PATH, arguments);
  // Run returns non-zero on success, so zero means that the helper did not run, and its output
  // would say nothing.
  ASSERT_NE(process.Run(), 0);
  const std::string output = Utf8(process.GetStandardOutput());
  EXPECT_EQ(process.GetExitCode(), 0) << Utf8(process.GetStandardError());
  // The exact text is compared, so the order of the calls counts. ReleaseDevice is last and no
  // Revert appears: an accepted close on the success page lets the device go and leaves the router
  // as configured.
  EXPECT_EQ(output,
            "waiting on SuccessPage\n"
            "terminated\n"
            "calls: SetThreadInterface, Worker PrepareSetupUI, Worker WiringInstructionsUI, "
            "Worker ConnectToHotspotUI, Worker ValidateHotspotSettings, Worker ConfigureWan, Worker ConfigureLan, "
            "Worker FinalizeSetup, ReleaseDevice\n"
            "thread left waiting\n");
  // A clean end also means silence on the error stream, which the exit code alone would not show.
  EXPECT_TRUE(Utf8(process.GetStandardError()).empty()) << Utf8(process.GetStandardError());
}

}  // namespace
