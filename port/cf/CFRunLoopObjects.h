#pragma once
// The run loop's own objects, shared by the loop and its runs (CFRunLoop.cpp)
// and by the sources, timers and file descriptors it runs
// (CFRunLoopSources.cpp): the one lock, the loops, their sources and timers,
// and the registration of one in the other.

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "port/cf/CFPrivate.h"
#include "port/cf/CFRunLoop.h"
#include "port/clock/Clock.h"

namespace cf {

// One lock for every loop's registrations, flags and queues: the loops of
// this system are few and their bookkeeping is short. Callbacks and the last
// release of an object never happen while it is held.
inline std::mutex g_lock;

inline constexpr char16_t kDefaultModeName[] = u"kCFRunLoopDefaultMode";
inline constexpr char16_t kCommonModesName[] = u"kCFRunLoopCommonModes";

inline std::u16string NameOf(CFStringRef mode) { return mode ? mode->Units() : std::u16string(); }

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
inline int64_t DeadlineOf(CFAbsoluteTime fireDate) {
  const double delta = (fireDate - host::Now()) * 1000.0;
  const int64_t now = host::MonotonicMilliseconds();
  if (std::isnan(delta)) return now;
  if (delta > 1e15) return host::kNoDeadline;
  if (delta < -1e15) return now - static_cast<int64_t>(1e15);
  // Up, so a timer never fires early; the allowance absorbs rounding of the seconds.
  return now + static_cast<int64_t>(std::ceil(delta - 1e-6));
}

inline CFAbsoluteTime FireDateOf(int64_t deadline) {
  if (deadline == host::kNoDeadline) return HUGE_VAL;
  return host::Now() + static_cast<double>(deadline - host::MonotonicMilliseconds()) / 1000.0;
}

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

// Every live loop, so a change that any loop may be waiting on wakes them all
// (guarded by g_lock; a loop leaves it before its wake descriptor closes).
inline std::vector<LoopImpl*> g_loops;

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
inline LoopImpl* I(RunLoopObject* p) { return static_cast<LoopImpl*>(p); }
inline const LoopImpl* I(const RunLoopObject* p) { return static_cast<const LoopImpl*>(p); }
inline SourceImpl* I(RunLoopSourceObject* p) { return static_cast<SourceImpl*>(p); }
inline TimerImpl* I(RunLoopTimerObject* p) { return static_cast<TimerImpl*>(p); }
inline DescriptorImpl* I(FileDescriptorObject* p) { return static_cast<DescriptorImpl*>(p); }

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

}  // namespace cf
