/*
 * Drives a thread's event loop. A pass of Run fires due timers, runs queued blocks and performs
 * signalled sources, then works out the nearest deadline, blocks in poll and calls back for
 * descriptors that became ready. g_lock guards the lists and flags that other threads change; work
 * is picked while it is held and called after it is released, with a reference kept or the block
 * moved out meanwhile. CFRunLoopRunInMode wraps Run with the entry checks and the stack of running
 * modes.
 */
#include "port/cf/CFRunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "port/cf/CFPrivate.h"
#include "port/cf/CFRunLoopObjects.h"
#include "port/clock/Clock.h"

namespace cf {
namespace {

bool IsEmptyMode(const LoopImpl* loop, const std::u16string& mode) {
  if (loop->hasHook) return false;
  for (const SourceImpl* source : loop->sources)
    if (source->IsValid() && loop->Matches(source->modes, mode)) return false;
  for (const TimerImpl* timer : loop->timers)
    if (timer->valid && loop->Matches(timer->modes, mode)) return false;
  for (const LoopImpl::Block& block : loop->blocks)
    if (block.mode == mode || (block.mode == kCommonModesName && loop->Matches({block.mode}, mode)))
      return false;
  return true;
}

void DetachAll(LoopImpl* loop) {
  // Both are declared outside the locked scope, so what they hold is let go after g_lock is free;
  // destroying a queued function can run code that takes the lock. Blocks still queued are dropped
  // without being run.
  DeferredReleases releases;
  std::deque<LoopImpl::Block> blocks;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    loop->detached = true;
    while (!loop->sources.empty()) Unlink(loop->sources, loop->sources.back(), releases);
    while (!loop->timers.empty()) Unlink(loop->timers, loop->timers.back(), releases);
    blocks.swap(loop->blocks);
  }
}

// ---- One run

void CallTimer(TimerImpl* timer) {
  if (timer->handler) timer->handler(timer);
  else if (timer->callout) timer->callout(timer, timer->info);
}

void FireDueTimers(LoopImpl* loop, const std::u16string& mode) {
  std::vector<TimerImpl*> due;  // one reference each
  std::vector<bool> once;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    const int64_t now = host::MonotonicMilliseconds();
    for (TimerImpl* timer : loop->timers)
      if (timer->valid && timer->deadline <= now && loop->Matches(timer->modes, mode))
        due.push_back(timer);
    std::stable_sort(due.begin(), due.end(),
                     [](auto* a, auto* b) { return a->deadline < b->deadline; });
    for (TimerImpl* timer : due) {
      CFRetain(timer);
      const bool repeats = timer->interval > 0;
      once.push_back(!repeats);
      if (repeats) {
        // Missed firings are skipped: the next one is the first still ahead.
        const int64_t step = timer->IntervalMilliseconds();
        // With a deadline of 1000, a step of 100 and now at 1250, 250 / 100 + 1 is 3 and the new
        // deadline is 1300. At exactly 1200 it is also 1300, so the result lies strictly after
        // now. It moves before the callback, so a nested run does not fire the same occurrence
        // again.
        timer->deadline += ((now - timer->deadline) / step + 1) * step;
      } else {
        timer->deadline = host::kNoDeadline;  // fires once, also under nested runs
      }
    }
  }
  for (size_t i = 0; i < due.size(); ++i) {
    TimerImpl* timer = due[i];
    bool call;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      // Read again because an earlier callback of this batch, or another thread, may have
      // invalidated the timer since it was collected.
      call = timer->valid;
    }
    if (call) CallTimer(timer);
    if (once[i]) CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
}

bool RunBlocks(LoopImpl* loop, const std::u16string& mode) {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    for (auto it = loop->blocks.begin(); it != loop->blocks.end();) {
      if (it->mode == mode || loop->Matches({it->mode}, mode)) {
        // Matching blocks are all taken out before the first one runs, so a block that posts
        // another leaves it for a later pass instead of keeping this call busy.
        ready.push_back(std::move(it->function));
        it = loop->blocks.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& block : ready)
    if (block) block();
  return !ready.empty();
}

bool PerformSignalledSources(LoopImpl* loop, const std::u16string& mode) {
  std::vector<SourceImpl*> ready;  // one reference each
  {
    std::lock_guard<std::mutex> lock(g_lock);
    for (SourceImpl* source : loop->sources) {
      if (source->descriptor == nullptr && source->valid && source->signalled &&
          loop->Matches(source->modes, mode)) {
        // Cleared before perform, so a signal that arrives while perform runs is kept for another
        // pass.
        source->signalled = false;
        ready.push_back(source);
        CFRetain(source);
      }
    }
  }
  for (SourceImpl* source : ready) {
    bool call;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      call = source->valid;
    }
    if (call) source->context.perform(source->context.info);
    CFRelease(source);
  }
  return !ready.empty();
}

int PollTimeout(int64_t wakeAt) {
  const int64_t now = host::MonotonicMilliseconds();
  if (wakeAt <= now) return 0;
  const int64_t real = host::CurrentClock().RealTimeoutMilliseconds(wakeAt);
  // The clamp keeps a long wait within int, at about 24.8 days, after which Run goes round again;
  // a negative answer becomes 0 and not poll's endless wait.
  return static_cast<int>(std::clamp<int64_t>(real, 0, INT_MAX));
}

// With the deadline equal to the start, the first pass polls with timeout 0 and sets timedOut; the
// second runs what is due once more and returns kCFRunLoopRunTimedOut, unless a stop or a handled
// source ends the run first.
int32_t Run(LoopImpl* loop, const std::u16string& mode, int64_t deadline,
            bool returnAfterSourceHandled) {
  bool timedOut = false;
  for (;;) {
    FireDueTimers(loop, mode);
    bool handled = RunBlocks(loop, mode);
    handled = PerformSignalledSources(loop, mode) || handled;
    if (handled && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;

    std::vector<pollfd> fds;
    std::vector<DescriptorImpl*> watched;  // one reference each, matching fds[1..]
    int64_t wakeAt = deadline;
    DeferredReleases pruned;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      for (size_t i = loop->sources.size(); i-- > 0;)
        if (!loop->sources[i]->IsValid()) Unlink(loop->sources, loop->sources[i], pruned);
      // The exits here come before any descriptor is retained, so they leave none to release. The
      // stop flag is cleared when read, so a single request ends only the innermost run.
      if (loop->stopRequested) {
        loop->stopRequested = false;
        return kCFRunLoopRunStopped;
      }
      if (timedOut) return kCFRunLoopRunTimedOut;
      if (IsEmptyMode(loop, mode)) return kCFRunLoopRunFinished;
      // The wake descriptor sits at index 0, which is why watched[i - 1] goes with fds[i] below.
      // It stays readable until drained, so a wake between here and poll is not lost.
      fds.push_back({loop->WakeFd(), POLLIN, 0});
      for (SourceImpl* source : loop->sources) {
        if (!source->IsValid() || !loop->Matches(source->modes, mode)) continue;
        if (DescriptorImpl* d = source->descriptor) {
          // poll reports hang-ups even when no events are asked for, so a hung-up descriptor with
          // nothing enabled would end every wait at once.
          if (!d->valid || d->enabled == 0) continue;
          short events = 0;
          if (d->enabled & kCFFileDescriptorReadCallBack) events |= POLLIN;
          if (d->enabled & kCFFileDescriptorWriteCallBack) events |= POLLOUT;
          fds.push_back({d->fd, events, 0});
          watched.push_back(d);
          CFRetain(d);
        } else if (source->signalled) {
          // The signal came after the sources were performed above: 0 is not ahead of now, so poll
          // returns at once and the next pass performs it.
          wakeAt = 0;
        }
      }
      for (const TimerImpl* timer : loop->timers)
        if (timer->valid && loop->Matches(timer->modes, mode)) wakeAt = std::min(wakeAt, timer->deadline);
      for (const LoopImpl::Block& block : loop->blocks)
        if (block.mode == mode || loop->Matches({block.mode}, mode)) wakeAt = 0;
    }

    // Copied under the lock and called without it, since the hook may call back into the loop.
    CFRunLoopWaitHook hook{};
    bool hooked = false;
    {
      std::lock_guard<std::mutex> lock(g_lock);
      hooked = loop->hasHook;
      hook = loop->hook;
    }
    int timeout = PollTimeout(wakeAt);
    const size_t ownCount = fds.size();
    int hookedCount = 0;
    if (hooked) {
      // The other library's descriptors follow ours; its limit may shorten the wait.
      std::vector<pollfd> extra(64);
      int limit = -1;
      for (;;) {
        hookedCount = hook.prepare(hook.info, extra.data(), static_cast<int>(extra.size()), &limit);
        if (hookedCount <= static_cast<int>(extra.size())) break;
        extra.resize(static_cast<size_t>(hookedCount));
      }
      fds.insert(fds.end(), extra.begin(), extra.begin() + std::max(0, hookedCount));
      if (limit >= 0 && (timeout < 0 || limit < timeout)) timeout = limit;
    }
    loop->waiting = true;
    int ready = poll(fds.data(), fds.size(), timeout);
    loop->waiting = false;
    if (ready > 0 && fds[0].revents) loop->Drain();
    if (hooked) {
      // Called even when none of its descriptors is ready, since the wait may have ended on the
      // hook's own time limit. The count is then redone because poll's total included the hook's
      // descriptors.
      handled = hook.dispatch(hook.info, fds.data() + ownCount, hookedCount) || handled;
      fds.resize(ownCount);
      ready = 0;
      for (const pollfd& fd : fds) ready += fd.revents != 0;
    }

    for (size_t i = 1; ready > 0 && i < fds.size(); ++i) {
      DescriptorImpl* d = watched[i - 1];
      const short revents = fds[i].revents;
      if (revents == 0) continue;
      CFOptionFlags fired = 0;
      {
        std::lock_guard<std::mutex> lock(g_lock);
        // An earlier callback in this pass may have invalidated the descriptor.
        if (!d->valid) continue;
        if ((revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) &&
            (d->enabled & kCFFileDescriptorReadCallBack))
          fired |= kCFFileDescriptorReadCallBack;
        if ((revents & (POLLOUT | POLLHUP | POLLERR | POLLNVAL)) &&
            (d->enabled & kCFFileDescriptorWriteCallBack))
          fired |= kCFFileDescriptorWriteCallBack;
        // Switched off before the callout, so that enabling it again from inside the callout
        // lasts.
        d->enabled &= ~fired;  // one-shot until enabled again
      }
      if (fired) {
        d->callout(d, fired, d->info);
        handled = true;
      }
    }
    for (DescriptorImpl* d : watched) CFRelease(d);
    if (handled && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;

    // One more pass runs what fell due by the deadline, then the run ends.
    timedOut = host::MonotonicMilliseconds() >= deadline;
  }
}

// The loop of a thread other than the main one, released when the thread ends.
struct ThreadLoop {
  LoopImpl* loop = nullptr;
  ~ThreadLoop() {
    if (loop == nullptr) return;
    // The lists are emptied first because someone else may still hold the loop, in which case the
    // release does not destroy it.
    DetachAll(loop);
    CFRelease(loop);
  }
};
thread_local ThreadLoop t_loop;

}  // namespace

// ---- Modes

namespace {
// Built before main and never destroyed, so they outlive every static user.
const StringObject* MakeModeName(const char16_t* name) {
  return CFStringCreateWithCharacters(nullptr, name,
                                      static_cast<CFIndex>(std::char_traits<char16_t>::length(name)));
}
}  // namespace

const CFStringRef kCFRunLoopDefaultMode = MakeModeName(kDefaultModeName);
const CFStringRef kCFRunLoopCommonModes = MakeModeName(kCommonModesName);

// ---- The loop

CFRunLoopRef CFRunLoopGetMain() {
  // Never destroyed: other threads may reach it until the process is gone.
  static LoopImpl* const main = new LoopImpl();
  return main;
}

CFRunLoopRef CFRunLoopGetCurrent() {
  // On Linux the main thread's ID equals the process ID; it gets the same loop object that
  // CFRunLoopGetMain gives other threads.
  if (gettid() == getpid()) return CFRunLoopGetMain();
  if (t_loop.loop == nullptr) t_loop.loop = new LoopImpl();
  return t_loop.loop;
}

int32_t CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                           bool returnAfterSourceHandled) {
  if (mode == nullptr) return kCFRunLoopRunFinished;
  LoopImpl* loop = I(CFRunLoopGetCurrent());
  const std::u16string name = NameOf(mode);
  const int64_t start = host::MonotonicMilliseconds();
  // Zero and negative seconds keep this value. Positive ones are rounded up below, so 0.0004
  // seconds waits 1 ms instead of becoming a pass that does not block.
  int64_t deadline = start;
  if (seconds >= 1e12) deadline = host::kNoDeadline;  // longer than anything waits
  else if (seconds > 0) deadline = start + static_cast<int64_t>(std::ceil(seconds * 1000.0));
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (loop->stopRequested) {
      loop->stopRequested = false;
      return kCFRunLoopRunStopped;
    }
    // Both early returns come before the push, which the pop after Run must match; nested runs
    // stack their modes here.
    if (IsEmptyMode(loop, name)) return kCFRunLoopRunFinished;
    loop->runningModes.push_back(name);
  }
  const int32_t result = Run(loop, name, deadline, returnAfterSourceHandled);
  std::lock_guard<std::mutex> lock(g_lock);
  loop->runningModes.pop_back();
  return result;
}

void CFRunLoopRun() {
  for (;;) {
    // 1e12 seconds reaches the no-deadline case, so the run lasts until a stop or until the
    // default mode is empty.
    const int32_t result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e12, false);
    if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished) return;
  }
}

void CFRunLoopStop(CFRunLoopRef loopRef) {
  LoopImpl* loop = I(loopRef);
  if (loop == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    loop->stopRequested = true;
  }
  // Only after the flag is set: woken earlier, the loop could look, find nothing and block again.
  loop->Wake();
}

void CFRunLoopWakeUp(CFRunLoopRef loopRef) {
  LoopImpl* loop = I(loopRef);
  if (loop) loop->Wake();
}

bool CFRunLoopIsWaiting(CFRunLoopRef loopRef) {
  LoopImpl* loop = I(loopRef);
  return loop && loop->waiting;
}

CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef loopRef) {
  LoopImpl* loop = I(loopRef);
  if (loop == nullptr) return nullptr;
  std::u16string mode;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (loop->runningModes.empty()) return nullptr;
    mode = loop->runningModes.back();
  }
  return CFStringCreateWithCharacters(nullptr, mode.data(), static_cast<CFIndex>(mode.size()));
}

void CFRunLoopSetWaitHook(CFRunLoopRef loopRef, const CFRunLoopWaitHook* hook) {
  LoopImpl* loop = I(loopRef);
  if (loop == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    loop->hasHook = hook != nullptr;
    // The struct is copied, but what info points to is not, and a pass in progress finishes with
    // the hook it started with, so info must outlive that pass.
    loop->hook = hook ? *hook : CFRunLoopWaitHook{};
  }
  loop->Wake();
}

CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef loopRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  int64_t next = host::kNoDeadline;
  if (loop && mode) {
    const std::u16string name = NameOf(mode);
    std::lock_guard<std::mutex> lock(g_lock);
    // A one-shot timer whose callback is running sets no date here, as its deadline is already
    // kNoDeadline.
    for (const TimerImpl* timer : loop->timers)
      if (timer->valid && loop->Matches(timer->modes, name)) next = std::min(next, timer->deadline);
  }
  return FireDateOf(next);
}

void CFRunLoopAddCommonMode(CFRunLoopRef loopRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  if (loop == nullptr || mode == nullptr) return;
  const std::u16string name = NameOf(mode);
  std::lock_guard<std::mutex> lock(g_lock);
  if (std::find(loop->commonModes.begin(), loop->commonModes.end(), name) == loop->commonModes.end())
    loop->commonModes.push_back(name);
}

void CFRunLoopPerformBlock(CFRunLoopRef loopRef, CFTypeRef mode, std::function<void()> block) {
  LoopImpl* loop = I(loopRef);
  // The mode arrives as a plain CFTypeRef, so its type is checked before the cast below; another
  // type or an empty function is ignored.
  if (loop == nullptr || !block || CFGetTypeID(mode) != CFStringGetTypeID()) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    loop->blocks.push_back({NameOf(static_cast<CFStringRef>(mode)), std::move(block)});
  }
  loop->Wake();
}

}  // namespace cf
