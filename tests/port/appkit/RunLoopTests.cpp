// Run-loop modes on the virtual clock: timers run only in their modes (the
// default-mode timer waits out a modal run), delayed performs in given modes,
// nested modal runs, settable fire dates, and perform-on-main-thread from
// another thread.

#include "port/appkit/RunLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "port/appkit/Application.h"

namespace {

using namespace ns;

TEST(RunLoopModes, ADefaultModeTimerDoesNotFireInsideAModalRun) {
  VirtualTime time;
  int ticks = 0;
  // The interval is in seconds while the clock advances in milliseconds: 250 ms takes in the
  // firings at 100 and 200, so two ticks.
  Ref<Timer> timer = Timer::scheduledTimerWithTimeInterval(0.1, [&](Timer*) { ++ticks; }, true);
  time.advance(250);
  EXPECT_EQ(ticks, 2);

  // The modal run blocks this thread until it is stopped, so the work that moves the clock and
  // stops it has to be queued first, in the mode that run serves.
  auto panel = make<Panel>(MakeRect(0, 0, 10, 10), TitledWindowMask);
  // No tick count can be -1, so a callback that never ran can't pass for one that saw two ticks.
  int ticksInModal = -1;
  RunLoop::mainRunLoop().perform(
      [&] {
        time.advance(1000, ModalPanelRunLoopMode);
        ticksInModal = ticks;
        Application::sharedApplication().stopModal();
      },
      0, {ModalPanelRunLoopMode});
  EXPECT_EQ(Application::sharedApplication().runModalForWindow(panel.get()), ModalResponseStop);
  EXPECT_EQ(ticksInModal, 2);
  // The clock now stands 1000 ms further on and the timer is overdue many times over, yet
  // returning to the default mode gives one firing: 2 becomes 3.
  time.runUntilIdle();
  EXPECT_EQ(ticks, 3);  // missed firings are skipped, not caught up
  time.advance(100);
  EXPECT_EQ(ticks, 4);
  timer->invalidate();
  time.advance(1000);
  EXPECT_EQ(ticks, 4);
}

TEST(RunLoopModes, PerformsRunAfterTheirDelayInTheirModesOnly) {
  VirtualTime time;
  RunLoop loop = RunLoop::currentRunLoop();
  std::vector<int> ran;
  // Performs 1 and 2 fall due at the same moment, 50 ms, and differ only in their modes, so the
  // order in which they run shows the mode filter at work.
  loop.perform([&] { ran.push_back(1); }, 0.05, {DefaultRunLoopMode});
  loop.perform([&] { ran.push_back(2); }, 0.05,
               {DefaultRunLoopMode, ConnectionReplyMode, ModalPanelRunLoopMode, EventTrackingRunLoopMode});
  loop.perform([&] { ran.push_back(3); }, 0, {EventTrackingRunLoopMode});
  const uint64_t cancelled = loop.perform([&] { ran.push_back(4); }, 0.01, {DefaultRunLoopMode});
  RunLoop::cancelPerform(cancelled);

  // One millisecond short of the delay. The next step reaches 50 ms in the modal mode, where
  // perform 2 may run and perform 1, though due, stays queued.
  time.advance(49, ModalPanelRunLoopMode);
  EXPECT_TRUE(ran.empty());
  time.advance(1, ModalPanelRunLoopMode);
  EXPECT_EQ(ran, (std::vector<int>{2}));
  // Perform 2 also lists the default mode but is not run again: a perform is used up by its first
  // run.
  time.runUntilIdle(DefaultRunLoopMode);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  time.runUntilIdle(EventTrackingRunLoopMode);
  EXPECT_EQ(ran, (std::vector<int>{2, 1, 3}));
  time.advance(1000);
  EXPECT_EQ(ran.size(), 3u);
}

TEST(RunLoopModes, PerformsQueuedByPerformsRunInTheSameIdleRun) {
  VirtualTime time;
  RunLoop loop = RunLoop::currentRunLoop();
  int depth = 0;
  // A named std::function, because the lambda must refer to itself to queue the next round. Depths
  // 1 to 4 queue another and depth 5 doesn't, which ends the chain.
  std::function<void()> again = [&] {
    if (++depth < 5) loop.perform(again, 0);
  };
  loop.perform(again, 0);
  time.runUntilIdle();
  EXPECT_EQ(depth, 5);
}

TEST(RunLoopModes, NestedModalRunsStopInnermostFirst) {
  VirtualTime time;
  Application& app = Application::sharedApplication();
  auto outer = make<Panel>(MakeRect(0, 0, 10, 10), TitledWindowMask);
  auto inner = make<Panel>(MakeRect(0, 0, 10, 10), TitledWindowMask);
  std::vector<std::string> steps;
  RunLoop::mainRunLoop().perform(
      [&] {
        steps.push_back("outer running");
        // Queued before the inner modal run starts, since that call doesn't return until this
        // callback stops it with code 1. The outer run is then current again, and code 2 ends that
        // one.
        RunLoop::mainRunLoop().perform(
            [&] {
              steps.push_back("inner running");
              EXPECT_EQ(app.modalWindow(), inner.get());
              app.stopModalWithCode(1);
            },
            0, {ModalPanelRunLoopMode});
        const int innerCode = app.runModalForWindow(inner.get());
        steps.push_back("inner returned " + std::to_string(innerCode));
        EXPECT_EQ(app.modalWindow(), outer.get());
        app.stopModalWithCode(2);
      },
      0, {ModalPanelRunLoopMode});
  const int outerCode = app.runModalForWindow(outer.get());
  EXPECT_EQ(outerCode, 2);
  EXPECT_EQ(steps, (std::vector<std::string>{"outer running", "inner running", "inner returned 1"}));
  EXPECT_EQ(app.modalWindow(), nullptr);
}

TEST(RunLoopModes, TimersHaveSettableFireDates) {
  VirtualTime time(1000.0);
  int fired = 0;
  Ref<Timer> timer = Timer::timerWithTimeInterval(10.0, [&](Timer*) { ++fired; }, false);
  EXPECT_DOUBLE_EQ(timer->fireDate(), 1010.0);
  // A timer made this way is not scheduled until it is added to a loop. The new fire date then
  // replaces 1010, so it fires 500 ms after the start at 1000.
  RunLoop::currentRunLoop().addTimer(timer.get(), DefaultRunLoopMode);
  timer->setFireDate(1000.5);
  time.advance(499);
  EXPECT_EQ(fired, 0);
  time.advance(1);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());  // a one-shot timer ends with its firing

  // The run loop keeps a scheduled timer that nobody else holds.
  int kept = 0;
  // The returned handle is dropped at once. Firings come at 200 and 400 ms, and the second
  // invalidates the timer, so the rest of the second adds none.
  Timer::scheduledTimerWithTimeInterval(0.2, [&](Timer* t) {
    if (++kept == 2) t->invalidate();
  }, true);
  time.advance(1000);
  EXPECT_EQ(kept, 2);

  // Never added to a loop: fire() runs the callback directly, and a repeating timer stays valid
  // afterwards.
  Ref<Timer> manual = Timer::timerWithTimeInterval(5, [&](Timer*) { ++fired; }, true);
  manual->fire();
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(manual->isValid());
}

TEST(RunLoopModes, PerformOnMainThreadFromAnotherThread) {
  // Real time here: the point is the hand-over between threads.
  const pid_t mainThread = gettid();
  pid_t ranOn = 0;
  bool waited = false;
  std::thread worker([&] {
    // Waiting for completion makes it sound to read ranOn on the next line. The second call
    // doesn't wait; it ends the run() that is serving these requests on the main thread.
    performOnMainThread([&] { ranOn = gettid(); }, true);
    waited = ranOn == mainThread;
    performOnMainThread([] { Application::sharedApplication().stop(); });
  });
  Application::sharedApplication().run();
  worker.join();
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_TRUE(waited);

  pid_t direct = 0;
  // No loop is running here, so a queued request that is waited for would never finish; the call
  // has to run the work itself.
  performOnMainThread([&] { direct = gettid(); }, true);  // on the main thread: at once
  EXPECT_EQ(direct, mainThread);
}

}  // namespace
