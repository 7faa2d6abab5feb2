// The per-thread run loop: run results, timers under a virtual clock, posted
// blocks, signalled and descriptor sources, stopping from another thread, modes.

#include "port/cf/CFRunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "tests/support/LoopTestSupport.h"

namespace {

using namespace cf;

using test::IdleTimer;
using test::OnFreshThread;
using test::RealMilliseconds;

// Owns both ends of a pipe and closes them when it goes out of scope, so code that borrows an end
// must be done with it, and must not close it, before that.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  void Write() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
  int fds[2] = {-1, -1};
};


TEST(RunLoop, EmptyModeFinishesAtOnce) {
  // Every thread gets a loop of its own, so a body run this way starts with an empty loop,
  // whatever other tests added to theirs.
  OnFreshThread([] {
    const int64_t start = RealMilliseconds();
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60.0, false), kCFRunLoopRunFinished);
    // Real time is the point: finished, not waited out. Far below the minute
    // of the run, far above what a loaded machine needs.
    EXPECT_LT(RealMilliseconds() - start, 20000);
  });
}

TEST(RunLoop, EachThreadHasItsOwnLoopAndMainIsShared) {
  // Holds only if the test body runs on the process's main thread, since that is where the current
  // loop and the main loop are the same object.
  CFRunLoopRef mainLoop = CFRunLoopGetCurrent();
  EXPECT_EQ(mainLoop, CFRunLoopGetMain());
  EXPECT_EQ(CFGetTypeID(mainLoop), CFRunLoopGetTypeID());
  // The two threads run one after the other, so the second loop could reuse the first one's
  // address. That is why a and b are compared with the main loop, which is alive throughout, and
  // not with each other.
  CFRunLoopRef a = nullptr, b = nullptr;
  OnFreshThread([&] {
    a = CFRunLoopGetCurrent();
    EXPECT_EQ(a, CFRunLoopGetCurrent());
    EXPECT_EQ(CFRunLoopGetMain(), mainLoop);
  });
  OnFreshThread([&] { b = CFRunLoopGetCurrent(); });
  EXPECT_NE(a, mainLoop);
  EXPECT_NE(b, mainLoop);
}

TEST(RunLoop, TimersFollowTheVirtualClock) {
  host::VirtualClock clock(1000.0);
  // Declared after the clock, so it is destroyed first and the installed clock never outlives its
  // object.
  host::ScopedClock installed(clock);
  OnFreshThread([&] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    std::vector<int64_t> repeating, once;
    CFRunLoopTimerRef every = CFRunLoopTimerCreateWithHandler(
        nullptr, CFAbsoluteTimeGetCurrent() + 0.25, 0.25, 0, 0,
        [&](CFRunLoopTimerRef) { repeating.push_back(host::MonotonicMilliseconds()); });
    CFRunLoopTimerRef single = CFRunLoopTimerCreateWithHandler(
        nullptr, CFAbsoluteTimeGetCurrent() + 0.6, 0, 0, 0,
        [&](CFRunLoopTimerRef) { once.push_back(host::MonotonicMilliseconds()); });
    CFRunLoopAddTimer(loop, every, kCFRunLoopDefaultMode);
    CFRunLoopAddTimer(loop, single, kCFRunLoopDefaultMode);
    EXPECT_TRUE(CFRunLoopTimerDoesRepeat(every));
    // The clock starts at 1000.0 seconds and has not moved yet, so 0.6 seconds ahead is 1000.6.
    EXPECT_DOUBLE_EQ(CFRunLoopTimerGetNextFireDate(single), 1000.6);

    const int64_t start = host::MonotonicMilliseconds();
    int32_t result;
    {
      // Virtual time stands still unless something moves it, so a driver has to be alive while the
      // run waits for its timers and its limit. The inner scope ends it before the recorded times
      // are read, which is why the result is declared outside.
      test::LoopClockDriver driver(clock, loop, 10);
      result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false);
    }
    EXPECT_EQ(result, kCFRunLoopRunTimedOut);
    EXPECT_GE(host::MonotonicMilliseconds() - start, 1000);
    // The fourth firing falls due at 1000 ms, as the one-second run reaches its limit, so a count
    // of four also requires that a timer due at the limit still fires.
    ASSERT_EQ(repeating.size(), 4u);  // 250, 500, 750, 1000
    for (size_t i = 0; i < repeating.size(); ++i) {
      // Each firing gets a window one interval wide, because time moves in steps and a firing may
      // come a little late. For i = 0 the window is 250 to 499 ms, for i = 3 it is 1000 to 1249
      // ms.
      EXPECT_GE(repeating[i] - start, 250 * static_cast<int64_t>(i + 1));
      EXPECT_LT(repeating[i] - start, 250 * static_cast<int64_t>(i + 2));  // before the next one is due
    }
    ASSERT_EQ(once.size(), 1u);
    EXPECT_GE(once[0] - start, 600);
    EXPECT_FALSE(CFRunLoopTimerIsValid(single));  // a one-shot timer ends after firing
    EXPECT_FALSE(CFRunLoopContainsTimer(loop, single, kCFRunLoopDefaultMode));
    EXPECT_TRUE(CFRunLoopContainsTimer(loop, every, kCFRunLoopDefaultMode));

    CFRunLoopTimerInvalidate(every);
    // The one-shot timer is gone and the repeating one was just invalidated, so the mode is empty.
    // No driver moves the clock here: the run has to finish without waiting.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunFinished);
    CFRelease(every);
    CFRelease(single);
  });
}

TEST(RunLoop, ZeroSecondsIsOnePassThatRunsWhatIsDue) {
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  OnFreshThread([&] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    int fired = 0;
    // A fire date one second in the past makes the timer due on the first pass.
    CFRunLoopTimerRef due = CFRunLoopTimerCreateWithHandler(
        nullptr, CFAbsoluteTimeGetCurrent() - 1, 0, 0, 0, [&](CFRunLoopTimerRef) { ++fired; });
    // Keeps the mode occupied after the one-shot timer has fired and left. Without it the run
    // would report finished instead of timed out.
    IdleTimer idle(loop);
    CFRunLoopAddTimer(loop, due, kCFRunLoopDefaultMode);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.MonotonicMilliseconds(), 0);  // the wait did not move time
    CFRelease(due);
  });
}

TEST(RunLoop, MissedFiringsOfARepeatingTimerAreSkipped) {
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  OnFreshThread([&] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    int fired = 0;
    CFRunLoopTimerRef timer = CFRunLoopTimerCreateWithHandler(
        nullptr, CFAbsoluteTimeGetCurrent() + 0.1, 0.1, 0, 0, [&](CFRunLoopTimerRef) { ++fired; });
    CFRunLoopAddTimer(loop, timer, kCFRunLoopDefaultMode);
    clock.Advance(1050);  // ten firings missed
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    // The firings due at 0.1, 0.2 and so on up to 1.0 collapse into a single call.
    EXPECT_EQ(fired, 1);
    // The next date stays on the timer's original grid: at 1.05 it is 1.1, not 1.15 as it would be
    // if counted from the late firing.
    EXPECT_NEAR(CFRunLoopTimerGetNextFireDate(timer), 1.1, 1e-9);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  });
}

TEST(RunLoop, StopFromAnotherThreadEndsTheRun) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    IdleTimer idle(loop);
    // The loop is fetched on its own thread and passed by value, because asking for the current
    // loop inside the stopper would give the stopper's own loop.
    std::thread stopper([loop] {
      // Gives the run time to start waiting, so that the stop has to wake it. On a slow machine
      // the stop may come first; the result is the same, since an early stop is kept for the next
      // run.
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      CFRunLoopStop(loop);
    });
    const int64_t start = RealMilliseconds();
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 60.0, false), kCFRunLoopRunStopped);
    // Real time is the point: the stop wakes the waiting run, which would
    // otherwise say "stopped" only after its minute. Generous for a loaded machine.
    EXPECT_LT(RealMilliseconds() - start, 20000);
    // Joined before the body ends, because the stopper uses a loop that belongs to this thread.
    stopper.join();
  });
}

TEST(RunLoop, StopBeforeTheRunIsKeptForIt) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    IdleTimer idle(loop);
    // Nothing is running yet, so the stop has to be remembered until the next run picks it up.
    CFRunLoopStop(loop);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, false), kCFRunLoopRunStopped);
    // Used up: the next run times out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false), kCFRunLoopRunTimedOut);
  });
}

TEST(RunLoop, PostedBlockRunsOnTheLoopsThreadAndCountsAsASource) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    IdleTimer idle(loop);
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // The block captures locals by reference, which works because the run below does not return
      // until the block has run. No wake-up call follows the post, unlike with a signalled source.
      CFRunLoopPerformBlock(loop, kCFRunLoopDefaultMode, [&] {
        EXPECT_EQ(std::this_thread::get_id(), self);
        ran = true;
      });
    });
    // The last argument asks the run to return once a source is handled; a posted block has to
    // count as one for this result.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, true), kCFRunLoopRunHandledSource);
    EXPECT_TRUE(ran);
    poster.join();
  });
}

TEST(RunLoop, BlocksAloneKeepAModeFromBeingEmpty) {
  OnFreshThread([] {
    int ran = 0;
    // Posted to the common modes but run in the default mode, which is one of them.
    CFRunLoopPerformBlock(CFRunLoopGetCurrent(), kCFRunLoopCommonModes, [&] { ++ran; });
    // The pending block makes the run start instead of finding the mode empty. Once it has run
    // nothing is left, so the result is finished and not timed out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(ran, 1);
  });
}

struct Signalled {
  std::atomic<int> performed{0};
  std::atomic<int> scheduled{0};
  std::atomic<int> cancelled{0};
};

// The callbacks are captureless lambdas, as plain function pointers require, and reach the
// counters through info. The remaining context fields stay zero, so nothing retains the counters:
// they must outlive the source.
CFRunLoopSourceContext ContextFor(Signalled& counts) {
  CFRunLoopSourceContext context{};
  context.info = &counts;
  context.schedule = [](void* info, CFRunLoopRef, CFRunLoopMode) {
    ++static_cast<Signalled*>(info)->scheduled;
  };
  context.cancel = [](void* info, CFRunLoopRef, CFRunLoopMode) {
    ++static_cast<Signalled*>(info)->cancelled;
  };
  context.perform = [](void* info) { ++static_cast<Signalled*>(info)->performed; };
  return context;
}

TEST(RunLoop, SignalledSourceRunsOncePerSignal) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    Signalled counts;
    const CFRunLoopSourceContext context = ContextFor(counts);
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(nullptr, 0, &context);
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    // Adding the source calls schedule right away, before any run.
    EXPECT_EQ(counts.scheduled, 1);
    // A source that is not signalled still occupies the mode, so the run times out instead of
    // finishing.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true), kCFRunLoopRunTimedOut);

    std::thread signaller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // Signalling only marks the source; the wake-up gets a sleeping loop to look at it. The
      // order matters: woken first, the loop could find nothing to do and go back to sleep.
      CFRunLoopSourceSignal(source);
      CFRunLoopWakeUp(loop);
    });
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, true), kCFRunLoopRunHandledSource);
    signaller.join();
    EXPECT_EQ(counts.performed, 1);
    // The signal was used up by the one perform call, so a further run finds nothing to handle.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true), kCFRunLoopRunTimedOut);
    EXPECT_EQ(counts.performed, 1);

    CFRunLoopSourceInvalidate(source);
    // The source was in one mode, so invalidating it calls cancel once, matching the single
    // schedule.
    EXPECT_EQ(counts.cancelled, 1);
    EXPECT_FALSE(CFRunLoopSourceIsValid(source));
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, true), kCFRunLoopRunFinished);
    CFRelease(source);
  });
}

struct DescriptorEvents {
  std::vector<CFOptionFlags> types;
};

// Reads the byte that made the pipe readable. Left there, it would keep the descriptor ready and
// be reported again at the next enabling, which would spoil the count of events.
void RecordDescriptor(CFFileDescriptorRef descriptor, CFOptionFlags types, void* info) {
  static_cast<DescriptorEvents*>(info)->types.push_back(types);
  char byte;
  EXPECT_EQ(read(CFFileDescriptorGetNativeDescriptor(descriptor), &byte, 1), 1);
}

TEST(RunLoop, DescriptorCallbacksAreOneShotUntilEnabledAgain) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    Pipe pipe;
    DescriptorEvents events;
    CFFileDescriptorContext context{0, &events, nullptr, nullptr, nullptr};
    CFFileDescriptorRef descriptor =
        CFFileDescriptorCreate(nullptr, pipe.fds[0], false, &RecordDescriptor, &context);
    CFRunLoopSourceRef source = CFFileDescriptorCreateRunLoopSource(nullptr, descriptor, 0);
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    // Creating the source and adding it does not ask for any events; this call does, for one
    // report.
    CFFileDescriptorEnableCallBacks(descriptor, kCFFileDescriptorReadCallBack);

    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pipe.Write();
    });
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 30.0, true), kCFRunLoopRunHandledSource);
    writer.join();
    ASSERT_EQ(events.types.size(), 1u);
    EXPECT_EQ(events.types[0], kCFFileDescriptorReadCallBack);

    pipe.Write();  // not enabled again: not reported
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, true), kCFRunLoopRunTimedOut);
    EXPECT_EQ(events.types.size(), 1u);
    // The second byte is still in the pipe, so enabling is enough to get it reported without
    // another write.
    CFFileDescriptorEnableCallBacks(descriptor, kCFFileDescriptorReadCallBack);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(events.types.size(), 2u);

    // An invalidated descriptor takes its source out of the loop.
    CFFileDescriptorInvalidate(descriptor);
    EXPECT_FALSE(CFFileDescriptorIsValid(descriptor));
    // The source was never invalidated itself; it loses its validity together with its descriptor.
    EXPECT_FALSE(CFRunLoopSourceIsValid(source));
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunFinished);
    CFRelease(source);
    CFRelease(descriptor);
  });
}

TEST(RunLoop, DescriptorClosedOnInvalidateWhenMadeSo) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // True hands the read end over to the descriptor object, so the test closes only the write end
  // itself.
  CFFileDescriptorRef descriptor = CFFileDescriptorCreate(
      nullptr, fds[0], true, [](CFFileDescriptorRef, CFOptionFlags, void*) {}, nullptr);
  CFFileDescriptorInvalidate(descriptor);
  // F_GETFD fails on a closed descriptor, which shows the close without reading or writing.
  // Nothing may open a file in between, or the number could be in use again.
  EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
  CFRelease(descriptor);
  close(fds[1]);
  // A negative descriptor is refused with null, so there is nothing to release.
  EXPECT_EQ(CFFileDescriptorCreate(nullptr, -1, false,
                                   [](CFFileDescriptorRef, CFOptionFlags, void*) {}, nullptr),
            nullptr);
}

TEST(RunLoop, ModesKeepTheirThingsApart) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    const char16_t name[] = u"PrivateMode";
    // The length counts the characters of the name without its terminating zero.
    CFStringRef privateMode = CFStringCreateWithCharacters(nullptr, name, 11);
    int privateFired = 0, commonFired = 0;
    CFRunLoopTimerRef inPrivate = CFRunLoopTimerCreateWithHandler(
        nullptr, CFAbsoluteTimeGetCurrent() - 1, 0, 0, 0, [&](CFRunLoopTimerRef) { ++privateFired; });
    CFRunLoopTimerRef inCommon = CFRunLoopTimerCreateWithHandler(
        nullptr, CFAbsoluteTimeGetCurrent() - 1, 0, 0, 0, [&](CFRunLoopTimerRef) {
          ++commonFired;
          // Inside the callback the current mode is the one actually being run, not the
          // common-modes name the timer was added under. The copy belongs to the caller, hence the
          // release.
          CFStringRef mode = CFRunLoopCopyCurrentMode(CFRunLoopGetCurrent());
          EXPECT_TRUE(CFEqual(mode, kCFRunLoopDefaultMode));
          CFRelease(mode);
        });
    CFRunLoopAddTimer(loop, inPrivate, privateMode);
    // The common modes include the default mode but not the private one, which was never added to
    // them.
    CFRunLoopAddTimer(loop, inCommon, kCFRunLoopCommonModes);
    EXPECT_TRUE(CFRunLoopContainsTimer(loop, inCommon, kCFRunLoopDefaultMode));
    EXPECT_FALSE(CFRunLoopContainsTimer(loop, inCommon, privateMode));

    // The private timer is overdue as well, yet it neither fires here nor keeps the default mode
    // from being empty.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1.0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(commonFired, 1);
    EXPECT_EQ(privateFired, 0);
    EXPECT_EQ(CFRunLoopRunInMode(privateMode, 1.0, false), kCFRunLoopRunFinished);
    EXPECT_EQ(privateFired, 1);
    // Outside a run there is no current mode, so null comes back and no release is needed.
    EXPECT_EQ(CFRunLoopCopyCurrentMode(loop), nullptr);
    CFRelease(inPrivate);
    CFRelease(inCommon);
    CFRelease(privateMode);
  });
}

TEST(RunLoop, CallbacksMayRunTheLoopAgain) {
  OnFreshThread([] {
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    IdleTimer idle(loop);
    int32_t inner = 0;
    CFRunLoopPerformBlock(loop, kCFRunLoopDefaultMode, [&] {
      // Posted before the inner run so that it has something of its own to handle. The inner run
      // returns for this block, then the outer run returns for the block that contains it.
      CFRunLoopPerformBlock(loop, kCFRunLoopDefaultMode, [] {});
      inner = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true);
    });
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 5.0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(inner, kCFRunLoopRunHandledSource);
  });
}

TEST(RunLoop, ThreadEndReleasesWhatItsLoopHeld) {
  CFRunLoopTimerRef timer = nullptr;
  OnFreshThread([&] {
    // Due so far ahead that it cannot fire, and the loop is never run: only who holds the timer
    // matters.
    timer = CFRunLoopTimerCreateWithHandler(nullptr, CFAbsoluteTimeGetCurrent() + 1e9, 0, 0, 0,
                                            [](CFRunLoopTimerRef) {});
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    // One reference is the creator's, the other the loop's. The loop's must be gone when its
    // thread has ended, which leaves one.
    EXPECT_EQ(CFGetRetainCount(timer), 2);
  });
  EXPECT_EQ(CFGetRetainCount(timer), 1);
  CFRelease(timer);
}

}  // namespace

namespace {

// A second event library sharing the wait: it watches one descriptor.
struct PipeHook {
  int fd = -1;
  // Handed to the loop as the hook's longest wait in milliseconds; negative means no limit of its
  // own.
  int limit = -1;
  int prepared = 0;
  int dispatched = 0;
  // Called before a wait to add the hook's descriptor and limit to it. It returns the number of
  // entries it needs, not the number written: with no capacity it still answers 1 but leaves the
  // array alone.
  static int Prepare(void* info, void* fds, int capacity, int* timeout) {
    auto* self = static_cast<PipeHook*>(info);
    ++self->prepared;
    *timeout = self->limit;
    if (capacity < 1) return 1;
    static_cast<pollfd*>(fds)[0] = {self->fd, POLLIN, 0};
    return 1;
  }
  static bool Dispatch(void* info, void* fds, int count) {
    auto* self = static_cast<PipeHook*>(info);
    // The count is checked first, so an empty array is never read. False means nothing was
    // handled, and the run goes on.
    if (count < 1 || !(static_cast<pollfd*>(fds)[0].revents & POLLIN)) return false;
    char c;
    // Takes the byte out, or the pipe would stay readable and the next wait would end at once.
    EXPECT_EQ(read(self->fd, &c, 1), 1);
    ++self->dispatched;
    return true;
  }
};

TEST(RunLoop, WaitHookSharesTheWaitAndCountsAsHandled) {
  OnFreshThread([] {
    Pipe p;
    PipeHook state;
    state.fd = p.fds[0];
    // The hook points at state, so it has to be removed from the loop before state goes out of
    // scope.
    const CFRunLoopWaitHook hook{&state, &PipeHook::Prepare, &PipeHook::Dispatch};
    CFRunLoopSetWaitHook(CFRunLoopGetCurrent(), &hook);
    // A mode with only the hook is not empty: the run waits its time out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.02, true), kCFRunLoopRunTimedOut);
    EXPECT_GT(state.prepared, 0);
    EXPECT_EQ(state.dispatched, 0);
    // Written before the run, so the descriptor is ready at its first wait.
    p.Write();
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(state.dispatched, 1);
    // The hook's own limit shortens a long wait (real time: the point is the limit).
    state.limit = 5;
    const int64_t start = RealMilliseconds();
    // Reaching the hook's limit ends a wait, not the run: with 5 ms waits the 200 ms run can
    // prepare about 40 times and still has to end by timing out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.2, false), kCFRunLoopRunTimedOut);
    EXPECT_GT(state.prepared, 3);  // woken by the limit, not only at the end
    EXPECT_LT(RealMilliseconds() - start, 5000);
    CFRunLoopSetWaitHook(CFRunLoopGetCurrent(), nullptr);
    // With the hook removed the mode is empty again, so the run finishes without waiting its ten
    // seconds.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10.0, false), kCFRunLoopRunFinished);
  });
}

}  // namespace
