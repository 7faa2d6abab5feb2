// The run loop's signalled sources, timers and file-descriptor sources: made,
// scheduled in loops and ended here; run by the loop (CFRunLoop.cpp).
#include <unistd.h>

#include <mutex>

#include "port/cf/CFPrivate.h"
#include "port/cf/CFRunLoop.h"
#include "port/cf/CFRunLoopObjects.h"

namespace cf {

// ---- Signalled sources

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex,
                                         const CFRunLoopSourceContext* context) {
  // A source without perform would have nothing to run when signalled, so none is made. The
  // context is copied into the source, and its info is replaced by what retain returns.
  if (context == nullptr || context->perform == nullptr) return nullptr;
  return new SourceImpl(*context);
}

// Only raises the flag: no loop is woken here, so a caller that wants a waiting loop to act must
// wake it as well. Signals that arrive while the flag is still up merge into one, and an invalid
// source ignores them.
void CFRunLoopSourceSignal(CFRunLoopSourceRef sourceRef) {
  SourceImpl* source = I(sourceRef);
  if (source == nullptr) return;
  std::lock_guard<std::mutex> lock(g_lock);
  if (source->valid) source->signalled = true;
}

// Ends the source for good: AddTo refuses an invalid source, and a second call returns at the
// valid check without calling cancel. The state changes under g_lock but cancel runs after it,
// because the mutex is not recursive and a callback that used these functions would deadlock.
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
      // Copied now, since Unlink clears the source's modes and its loop pointer.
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

// A descriptor source also turns invalid when its descriptor does, even though its own flag is
// still set; IsValid tests both.
bool CFRunLoopSourceIsValid(CFRunLoopSourceRef sourceRef) {
  SourceImpl* source = I(sourceRef);
  if (source == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return source->IsValid();
}

// The first registration gives the loop a reference to the source; further modes only extend the
// source's mode list. AddTo refuses a source that sits in another loop, an invalid source, and a
// loop whose thread has ended.
void CFRunLoopAddSource(CFRunLoopRef loopRef, CFRunLoopSourceRef sourceRef, CFRunLoopMode mode) {
  LoopImpl* loop = I(loopRef);
  SourceImpl* source = I(sourceRef);
  if (loop == nullptr || source == nullptr || mode == nullptr) return;
  bool added;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    added = AddTo(loop, loop->sources, source, NameOf(mode));
  }
  // Outside g_lock, so schedule may itself add, signal or remove sources. A refused source gets no
  // call.
  if (added && source->context.schedule) source->context.schedule(source->context.info, loop, mode);
  loop->Wake();
}

// Takes out one registration by its exact name: a source added under kCFRunLoopCommonModes is not
// removed by asking for kCFRunLoopDefaultMode, and cancel is then not called. The loop gives up
// its reference only when the last mode goes.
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

// Unlike removal, this honours the common modes: a source added under kCFRunLoopCommonModes is
// found in kCFRunLoopDefaultMode, which is a common mode from the start. The reverse does not
// hold: a source added only under the default mode is not found under the common name.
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
  // The wall-clock date becomes a monotonic deadline once, here, so a later change of the wall
  // clock does not move it. A date 1.5 s ahead gives now + 1500 ms.
  auto* timer = new TimerImpl(DeadlineOf(fireDate), interval);
  timer->callout = callout;
  if (context) {
    timer->info = context->info;
    timer->release = context->release;
    // The timer keeps what retain returns, and ~TimerImpl hands that same pointer to release. With
    // a null info neither is called.
    if (context->retain && timer->info) timer->info = const_cast<void*>(context->retain(timer->info));
  }
  return timer;
}

CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(
    CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags, CFIndex,
    std::function<void(CFRunLoopTimerRef timer)> handler) {
  // Calling an empty std::function would throw, so it is refused just as a null callout is.
  if (!handler) return nullptr;
  auto* timer = new TimerImpl(DeadlineOf(fireDate), interval);
  timer->handler = std::move(handler);
  return timer;
}

// Converts back with the clocks as they are now, and deadlines are rounded up to whole
// milliseconds: a date set 0.4 ms ahead reads back as 1 ms ahead. A date too distant to store
// reads as HUGE_VAL.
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

// Replaces the deadline only; interval and modes stay. The wake lets a loop that is waiting for
// the old deadline take up the new one.
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timerRef, CFAbsoluteTime fireDate) {
  TimerImpl* timer = I(timerRef);
  if (timer == nullptr) return;
  const int64_t deadline = DeadlineOf(fireDate);
  std::lock_guard<std::mutex> lock(g_lock);
  timer->deadline = deadline;
  if (timer->loop) timer->loop->Wake();
}

// The interval is const, so no lock is needed. Zero, negative and NaN all fail the test and read
// as 0, matching CFRunLoopTimerDoesRepeat.
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  return timer && timer->interval > 0 ? timer->interval : 0;
}

bool CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timerRef) {
  TimerImpl* timer = I(timerRef);
  return timer && timer->interval > 0;
}

// Dropping the loop's reference can destroy the timer, whose destructor runs the context's release
// callback; under g_lock that callback could deadlock. A repeated call finds no loop and changes
// nothing.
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

// Timers have no schedule callback, so AddTo's answer is not used. The wake makes a waiting loop
// take the new deadline into account.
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

// While another mode remains, the timer stays in the loop with its deadline unchanged.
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
  // No callback type is enabled at first; CFFileDescriptorEnableCallBacks has to turn them on.
  return new DescriptorImpl(fd, closeOnInvalidate, callout, context);
}

CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef descriptorRef) {
  DescriptorImpl* descriptor = I(descriptorRef);
  return descriptor ? descriptor->fd : -1;
}

namespace {
// The caller must hold g_lock, which guards g_loops. A descriptor does not record which loops its
// sources are in, so every loop is woken.
void WakeAll() {
  for (LoopImpl* loop : g_loops) loop->Wake();
}

// Bits other than read and write are masked off, so they never reach enabled. With both on,
// disabling write leaves read on; an invalid descriptor is left alone.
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
  // Only the call that cleared valid gets here, and ~DescriptorImpl closes only a descriptor that
  // is still valid, so the fd is closed once.
  if (descriptor->closeOnInvalidate) close(descriptor->fd);
}

bool CFFileDescriptorIsValid(CFFileDescriptorRef descriptorRef) {
  DescriptorImpl* descriptor = I(descriptorRef);
  if (descriptor == nullptr) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return descriptor->valid;
}

// Each call makes a separate source that retains the descriptor, so the caller may release its own
// reference. Its context is empty, so adding or removing it calls no schedule or cancel.
CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef, CFFileDescriptorRef descriptorRef,
                                                       CFIndex) {
  DescriptorImpl* descriptor = I(descriptorRef);
  return descriptor ? new SourceImpl(I(descriptor)) : nullptr;
}

namespace detail {

// Tests the object's dynamic type; null and objects of other kinds fail every cast and give 0.
CFTypeID RunLoopKindOf(CFTypeRef object) {
  if (dynamic_cast<const RunLoopObject*>(object)) return CFRunLoopGetTypeID();
  if (dynamic_cast<const RunLoopTimerObject*>(object)) return CFRunLoopTimerGetTypeID();
  if (dynamic_cast<const RunLoopSourceObject*>(object)) return CFRunLoopSourceGetTypeID();
  if (dynamic_cast<const FileDescriptorObject*>(object)) return CFFileDescriptorGetTypeID();
  return 0;
}

}  // namespace detail
}  // namespace cf
