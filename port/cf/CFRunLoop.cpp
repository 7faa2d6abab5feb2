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
#include "port/clock/Clock.h"

namespace cf {
namespace {

// One lock for every loop's registrations, flags and queues: the loops of
// this system are few and their bookkeeping is short. Callbacks and the last
// release of an object never happen while it is held.
std::mutex g_lock;

const char16_t kDefaultModeName[] = u"kCFRunLoopDefaultMode";
const char16_t kCommonModesName[] = u"kCFRunLoopCommonModes";

std::u16string NameOf(CFStringRef mode) { return mode ? mode->Units() : std::u16string(); }

// Objects whose references must be dropped after the lock is released.
class DeferredReleases {
 public:
  DeferredReleases() = default;
  DeferredReleases(const DeferredReleases&) = delete;
  DeferredReleases& operator=(const DeferredReleases&) = delete;
  ~DeferredReleases() {
    for (CFTypeRef object : m_objects) CFRelease(object);
  }
  void Add(CFTypeRef object) { m_objects.push_back(object); }

 private:
  std::vector<CFTypeRef> m_objects;
};

// Milliseconds of the current clock's monotonic time at which a wall-clock
// fire date falls.
int64_t DeadlineOf(CFAbsoluteTime fireDate) {
  const double delta = (fireDate - host::Now()) * 1000.0;
  const int64_t now = host::MonotonicMilliseconds();
  if (std::isnan(delta)) return now;
  if (delta > 1e15) return host::kNoDeadline;
  if (delta < -1e15) return now - static_cast<int64_t>(1e15);
  // Up, so a timer never fires early; the allowance absorbs rounding of the seconds.
  return now + static_cast<int64_t>(std::ceil(delta - 1e-6));
}

CFAbsoluteTime FireDateOf(int64_t deadline) {
  if (deadline == host::kNoDeadline) return HUGE_VAL;
  return host::Now() + static_cast<double>(deadline - host::MonotonicMilliseconds()) / 1000.0;
}

}  // namespace

class LoopImpl;
class SourceImpl;
class TimerImpl;

// What sources and timers share: the loop they are in and their modes.
struct Scheduling {
  // Guarded by g_lock.
  LoopImpl* loop = nullptr;  // not owned; the loop owns a reference to this
  std::vector<std::u16string> modes;
  bool valid = true;
};

namespace {
// Every live loop, so a change that any loop may be waiting on wakes them all
// (guarded by g_lock; a loop leaves it before its wake descriptor closes).
std::vector<LoopImpl*> g_loops;
}  // namespace

class LoopImpl final : public RunLoopObject {
 public:
  LoopImpl() : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_loops.push_back(this);
  }
  ~LoopImpl() override {
    {
      std::lock_guard<std::mutex> lock(g_lock);
      g_loops.erase(std::find(g_loops.begin(), g_loops.end(), this));
    }
    if (m_wakeFd >= 0) close(m_wakeFd);
  }

  int WakeFd() const { return m_wakeFd; }
  void Wake() const {
    if (m_wakeFd < 0) return;
    const uint64_t one = 1;
    while (write(m_wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
  }
  void Drain() const {
    uint64_t count;
    while (read(m_wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
  }

  // Whether an item registered in `itemModes` takes part in a run in `mode`.
  bool Matches(const std::vector<std::u16string>& itemModes, const std::u16string& mode) const {
    for (const std::u16string& m : itemModes) {
      if (m == mode) return true;
      if (m == kCommonModesName &&
          std::find(commonModes.begin(), commonModes.end(), mode) != commonModes.end())
        return true;
    }
    return false;
  }

  struct Block {
    std::u16string mode;
    std::function<void()> function;
  };

  // Guarded by g_lock.
  std::vector<std::u16string> commonModes{kDefaultModeName};
  std::vector<SourceImpl*> sources;  // one reference each
  std::vector<TimerImpl*> timers;    // one reference each
  std::deque<Block> blocks;
  std::vector<std::u16string> runningModes;  // innermost last
  bool stopRequested = false;
  bool detached = false;  // its thread ended: nothing can be added any more
  bool hasHook = false;
  CFRunLoopWaitHook hook{};
  std::atomic<bool> waiting{false};

 private:
  int m_wakeFd;
};

class DescriptorImpl final : public FileDescriptorObject {
 public:
  DescriptorImpl(int fd, bool closeOnInvalidate, CFFileDescriptorCallBack callout,
                       const CFFileDescriptorContext* context)
      : fd(fd), closeOnInvalidate(closeOnInvalidate), callout(callout) {
    if (context) {
      info = context->info;
      release = context->release;
      if (context->retain && info) info = context->retain(info);
    }
  }
  ~DescriptorImpl() override {
    if (closeOnInvalidate && valid) close(fd);
    if (release && info) release(info);
  }

  const int fd;
  const bool closeOnInvalidate;
  const CFFileDescriptorCallBack callout;
  void* info = nullptr;
  void (*release)(void*) = nullptr;
  // Guarded by g_lock.
  CFOptionFlags enabled = 0;
  bool valid = true;
};

class SourceImpl final : public RunLoopSourceObject, public Scheduling {
 public:
  explicit SourceImpl(const CFRunLoopSourceContext& context) : context(context) {
    if (context.retain && context.info)
      this->context.info = const_cast<void*>(context.retain(context.info));
  }
  explicit SourceImpl(DescriptorImpl* descriptor) : context(), descriptor(descriptor) {
    CFRetain(descriptor);
  }
  ~SourceImpl() override {
    CFRelease(descriptor);
    if (context.release && context.info) context.release(context.info);
  }

  // A descriptor source ends with its descriptor (g_lock held).
  bool IsValid() const { return valid && (descriptor == nullptr || descriptor->valid); }

  CFRunLoopSourceContext context;
  DescriptorImpl* const descriptor = nullptr;  // owned; null for signalled sources
  bool signalled = false;                            // guarded by g_lock
};

class TimerImpl final : public RunLoopTimerObject, public Scheduling {
 public:
  TimerImpl(int64_t deadline, CFTimeInterval interval) : deadline(deadline), interval(interval) {}
  ~TimerImpl() override {
    if (release && info) release(info);
  }

  int64_t IntervalMilliseconds() const {
    return std::max<int64_t>(1, static_cast<int64_t>(std::llround(std::min(interval, 1e12) * 1000.0)));
  }

  int64_t deadline;  // guarded by g_lock
  const CFTimeInterval interval;
  CFRunLoopTimerCallBack callout = nullptr;
  std::function<void(CFRunLoopTimerRef)> handler;
  void* info = nullptr;
  void (*release)(const void*) = nullptr;
};

// The public handles are always these.
LoopImpl* I(RunLoopObject* p) { return static_cast<LoopImpl*>(p); }
const LoopImpl* I(const RunLoopObject* p) { return static_cast<const LoopImpl*>(p); }
SourceImpl* I(RunLoopSourceObject* p) { return static_cast<SourceImpl*>(p); }
TimerImpl* I(RunLoopTimerObject* p) { return static_cast<TimerImpl*>(p); }
DescriptorImpl* I(FileDescriptorObject* p) { return static_cast<DescriptorImpl*>(p); }

namespace {

// ---- Registration (g_lock held by the caller)

template <class T>
bool AddTo(LoopImpl* loop, std::vector<T*>& list, T* item, const std::u16string& mode) {
  if (item->loop != nullptr && item->loop != loop) return false;
  if (!item->valid || loop->detached) return false;
  if (std::find(item->modes.begin(), item->modes.end(), mode) == item->modes.end())
    item->modes.push_back(mode);
  if (item->loop == nullptr) {
    item->loop = loop;
    list.push_back(item);
    CFRetain(item);
  }
  return true;
}

template <class T>
void Unlink(std::vector<T*>& list, T* item, DeferredReleases& releases) {
  auto found = std::find(list.begin(), list.end(), item);
  if (found == list.end()) return;
  list.erase(found);
  item->loop = nullptr;
  item->modes.clear();
  releases.Add(item);
}

template <class T>
bool RemoveFrom(LoopImpl* loop, std::vector<T*>& list, T* item, const std::u16string& mode,
                DeferredReleases& releases) {
  if (item->loop != loop) return false;
  auto found = std::find(item->modes.begin(), item->modes.end(), mode);
  if (found == item->modes.end()) return false;
  item->modes.erase(found);
  if (item->modes.empty()) Unlink(list, item, releases);
  return true;
}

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
  return static_cast<int>(std::clamp<int64_t>(real, 0, INT_MAX));
}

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
      if (loop->stopRequested) {
        loop->stopRequested = false;
        return kCFRunLoopRunStopped;
      }
      if (timedOut) return kCFRunLoopRunTimedOut;
      if (IsEmptyMode(loop, mode)) return kCFRunLoopRunFinished;
      fds.push_back({loop->WakeFd(), POLLIN, 0});
      for (SourceImpl* source : loop->sources) {
        if (!source->IsValid() || !loop->Matches(source->modes, mode)) continue;
        if (DescriptorImpl* d = source->descriptor) {
          if (!d->valid || d->enabled == 0) continue;
          short events = 0;
          if (d->enabled & kCFFileDescriptorReadCallBack) events |= POLLIN;
          if (d->enabled & kCFFileDescriptorWriteCallBack) events |= POLLOUT;
          fds.push_back({d->fd, events, 0});
          watched.push_back(d);
          CFRetain(d);
        } else if (source->signalled) {
          wakeAt = 0;
        }
      }
      for (const TimerImpl* timer : loop->timers)
        if (timer->valid && loop->Matches(timer->modes, mode)) wakeAt = std::min(wakeAt, timer->deadline);
      for (const LoopImpl::Block& block : loop->blocks)
        if (block.mode == mode || loop->Matches({block.mode}, mode)) wakeAt = 0;
    }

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
        if (!d->valid) continue;
        if ((revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) &&
            (d->enabled & kCFFileDescriptorReadCallBack))
          fired |= kCFFileDescriptorReadCallBack;
        if ((revents & (POLLOUT | POLLHUP | POLLERR | POLLNVAL)) &&
            (d->enabled & kCFFileDescriptorWriteCallBack))
          fired |= kCFFileDescriptorWriteCallBack;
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
  int64_t deadline = start;
  if (seconds >= 1e12) deadline = host::kNoDeadline;  // longer than anything waits
  else if (seconds > 0) deadline = start + static_cast<int64_t>(std::ceil(seconds * 1000.0));
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (loop->stopRequested) {
      loop->stopRequested = false;
      return kCFRunLoopRunStopped;
    }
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
  if (loop == nullptr || !block || CFGetTypeID(mode) != CFStringGetTypeID()) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    loop->blocks.push_back({NameOf(static_cast<CFStringRef>(mode)), std::move(block)});
  }
  loop->Wake();
}

// ---- Signalled sources

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex,
                                         const CFRunLoopSourceContext* context) {
  if (context == nullptr || context->perform == nullptr) return nullptr;
  return new SourceImpl(*context);
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef sourceRef) {
  SourceImpl* source = I(sourceRef);
  if (source == nullptr) return;
  std::lock_guard<std::mutex> lock(g_lock);
  if (source->valid) source->signalled = true;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef sourceRef) {
  SourceImpl* source = I(sourceRef);
  if (source == nullptr) return;
  DeferredReleases releases;
  LoopImpl* loop = nullptr;
  std::vector<std::u16string> modes;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!source->valid) return;
    source->valid = false;
    source->signalled = false;
    loop = source->loop;
    if (loop) {
      modes = source->modes;
      CFRetain(source);  // kept alive for the cancel calls below
      releases.Add(source);
      Unlink(loop->sources, source, releases);
      loop->Wake();  // under the lock: the loop may end once the source is out
    }
  }
  // cancel is told the loop and each mode the source was in.
  if (loop && source->context.cancel)
    for (const std::u16string& mode : modes) {
      CFStringRef name = CFStringCreateWithCharacters(nullptr, mode.data(), static_cast<CFIndex>(mode.size()));
      source->context.cancel(source->context.info, loop, name);
      CFRelease(name);
    }
}

bool CFRunLoopSourceIsValid(CFRunLoopSourceRef sourceRef) {
  SourceImpl* source = I(sourceRef);
  if (source == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return source->IsValid();
}

void CFRunLoopAddSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  SourceImpl* source = I(sourceRef);
  if (loop == nullptr || source == nullptr || mode == nullptr) return;
  bool added;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    added = AddTo(loop, loop->sources, source, NameOf(mode));
  }
  if (added && source->context.schedule) source->context.schedule(source->context.info, loop, mode);
  loop->Wake();
}

void CFRunLoopRemoveSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  SourceImpl* source = I(sourceRef);
  if (loop == nullptr || source == nullptr || mode == nullptr) return;
  DeferredReleases releases;
  CFRetain(source);  // kept alive for the cancel call below
  releases.Add(source);
  bool removed;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    removed = RemoveFrom(loop, loop->sources, source, NameOf(mode), releases);
  }
  if (removed && source->context.cancel) source->context.cancel(source->context.info, loop, mode);
}

bool CFRunLoopContainsSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  SourceImpl* source = I(sourceRef);
  if (loop == nullptr || source == nullptr || mode == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return source->loop == loop && source->IsValid() && loop->Matches(source->modes, NameOf(mode));
}

// ---- Timers

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags, CFIndex,
                                       CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
  if (callout == nullptr) return nullptr;
  auto* timer = new TimerImpl(DeadlineOf(fireDate), interval);
  timer->callout = callout;
  if (context) {
    timer->info = context->info;
    timer->release = context->release;
    if (context->retain && timer->info) timer->info = const_cast<void*>(context->retain(timer->info));
  }
  return timer;
}

CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(
    CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags, CFIndex,
    std::function<void(CFRunLoopTimerRef timer)> handler) {
  if (!handler) return nullptr;
  auto* timer = new TimerImpl(DeadlineOf(fireDate), interval);
  timer->handler = std::move(handler);
  return timer;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  if (timer == nullptr) return 0;
  int64_t deadline;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    deadline = timer->deadline;
  }
  return FireDateOf(deadline);
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timerRef, CFAbsoluteTime fireDate) {
  TimerImpl* timer = I(timerRef);
  if (timer == nullptr) return;
  const int64_t deadline = DeadlineOf(fireDate);
  std::lock_guard<std::mutex> lock(g_lock);
  timer->deadline = deadline;
  if (timer->loop) timer->loop->Wake();
}

CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  return timer && timer->interval > 0 ? timer->interval : 0;
}

bool CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  return timer && timer->interval > 0;
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  if (timer == nullptr) return;
  DeferredReleases releases;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(g_lock);
  timer->valid = false;
  if (timer->loop) Unlink(timer->loop->timers, timer, releases);
}

bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  if (timer == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return timer->valid;
}

void CFRunLoopAddTimer(CFRunLoopRef loopRef, CFRunLoopTimerRef timerRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  TimerImpl* timer = I(timerRef);
  if (loop == nullptr || timer == nullptr || mode == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    AddTo(loop, loop->timers, timer, NameOf(mode));
  }
  loop->Wake();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loopRef, CFRunLoopTimerRef timerRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  TimerImpl* timer = I(timerRef);
  if (loop == nullptr || timer == nullptr || mode == nullptr) return;
  DeferredReleases releases;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(g_lock);
  RemoveFrom(loop, loop->timers, timer, NameOf(mode), releases);
}

bool CFRunLoopContainsTimer(CFRunLoopRef loopRef, CFRunLoopTimerRef timerRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  TimerImpl* timer = I(timerRef);
  if (loop == nullptr || timer == nullptr || mode == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return timer->loop == loop && timer->valid && loop->Matches(timer->modes, NameOf(mode));
}

// ---- File-descriptor sources

CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef, CFFileDescriptorNativeDescriptor fd,
                                           bool closeOnInvalidate, CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext* context) {
  if (fd < 0 || callout == nullptr) return nullptr;
  return new DescriptorImpl(fd, closeOnInvalidate, callout, context);
}

CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef descriptorRef) {
  DescriptorImpl* descriptor = I(descriptorRef);
  return descriptor ? descriptor->fd : -1;
}

namespace {
void WakeAll() {
  for (LoopImpl* loop : g_loops) loop->Wake();
}

void ChangeCallBacks(CFFileDescriptorRef descriptorRef, CFOptionFlags types, bool enable) {
  DescriptorImpl* descriptor = I(descriptorRef);
  if (descriptor == nullptr) return;
  std::lock_guard<std::mutex> lock(g_lock);
  if (!descriptor->valid) return;
  types &= kCFFileDescriptorReadCallBack | kCFFileDescriptorWriteCallBack;
  if (enable) descriptor->enabled |= types;
  else descriptor->enabled &= ~types;
  WakeAll();  // a waiting loop polls the new set
}
}  // namespace

void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef descriptorRef, CFOptionFlags callBackTypes) {
  DescriptorImpl* descriptor = I(descriptorRef);
  ChangeCallBacks(descriptor, callBackTypes, true);
}

void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef descriptorRef, CFOptionFlags callBackTypes) {
  DescriptorImpl* descriptor = I(descriptorRef);
  ChangeCallBacks(descriptor, callBackTypes, false);
}

void CFFileDescriptorInvalidate(CFFileDescriptorRef descriptorRef) {
  DescriptorImpl* descriptor = I(descriptorRef);
  if (descriptor == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!descriptor->valid) return;
    descriptor->valid = false;  // its sources leave their loops at the next pass
    descriptor->enabled = 0;
    WakeAll();
  }
  if (descriptor->closeOnInvalidate) close(descriptor->fd);
}

bool CFFileDescriptorIsValid(CFFileDescriptorRef descriptorRef) {
  DescriptorImpl* descriptor = I(descriptorRef);
  if (descriptor == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return descriptor->valid;
}

CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, CFFileDescriptorRef descriptorRef,
                                                       CFIndex) {
  DescriptorImpl* descriptor = I(descriptorRef);
  return descriptor ? new SourceImpl(I(descriptor)) : nullptr;
}

namespace detail {

CFTypeID RunLoopKindOf(CFTypeRef object) {
  if (dynamic_cast<const RunLoopObject*>(object)) return CFRunLoopGetTypeID();
  if (dynamic_cast<const RunLoopTimerObject*>(object)) return CFRunLoopTimerGetTypeID();
  if (dynamic_cast<const RunLoopSourceObject*>(object)) return CFRunLoopSourceGetTypeID();
  if (dynamic_cast<const FileDescriptorObject*>(object)) return CFFileDescriptorGetTypeID();
  return 0;
}

}  // namespace detail
}  // namespace cf
