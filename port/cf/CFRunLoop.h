#pragma once
// The per-thread run loop: timers, posted callbacks, signalled sources and
// file-descriptor sources, waited for with poll(). Time comes from the host
// clock (host::CurrentClock), so a virtual clock drives timers in tests.
//
// Every thread has its own loop, made on first use and released when the
// thread ends; the main thread's loop is also reachable from other threads.
// Adding, removing, signalling, waking and stopping are thread-safe;
// callbacks run on the loop's thread, inside CFRunLoopRunInMode, with no lock
// held, so they may call back into the loop (even run it again, nested).

#include <cstdint>
#include <functional>

#include "port/cf/CFDate.h"
#include "port/cf/CFString.h"
#include "port/cf/CFType.h"

namespace cf {

// The objects are made only by the functions below; their state is private
// to the run loop.
class RunLoopObject : public Object {
 protected:
  RunLoopObject() = default;
  ~RunLoopObject() override = default;
};
class RunLoopSourceObject : public Object {
 protected:
  RunLoopSourceObject() = default;
  ~RunLoopSourceObject() override = default;
};
class RunLoopTimerObject : public Object {
 protected:
  RunLoopTimerObject() = default;
  ~RunLoopTimerObject() override = default;
};
class FileDescriptorObject : public Object {
 protected:
  FileDescriptorObject() = default;
  ~FileDescriptorObject() override = default;
};

using CFRunLoopRef = RunLoopObject*;
using CFRunLoopSourceRef = RunLoopSourceObject*;
using CFRunLoopTimerRef = RunLoopTimerObject*;
using CFFileDescriptorRef = FileDescriptorObject*;
using CFRunLoopMode = CFStringRef;
using CFFileDescriptorNativeDescriptor = int;

// Modes compare by their text. Things added to the common modes take part in
// every mode marked common; the default mode is one.
extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

// Results of CFRunLoopRunInMode.
enum : int32_t {
  kCFRunLoopRunFinished = 1,       // the mode has nothing to wait for
  kCFRunLoopRunStopped = 2,        // CFRunLoopStop
  kCFRunLoopRunTimedOut = 3,       // the seconds passed
  kCFRunLoopRunHandledSource = 4,  // a source was handled (returnAfterSourceHandled)
};

// ---- The loop
// The calling thread's loop; the caller does not own it.
CFRunLoopRef CFRunLoopGetCurrent();
// The main thread's loop, from any thread; the caller does not own it.
CFRunLoopRef CFRunLoopGetMain();

// Runs the calling thread's loop in the mode for at most `seconds` (0 or less:
// one pass that does not block). Posted blocks and signalled and
// file-descriptor sources count as handled sources; timers do not. A stop
// requested while the loop was not running ends its next run at once.
int32_t CFRunLoopRunInMode(CFRunLoopMode mode, CFTimeInterval seconds,
                           bool returnAfterSourceHandled);
// Runs in the default mode until stopped or finished.
void CFRunLoopRun();
// Makes the innermost run of the loop return kCFRunLoopRunStopped. Any thread.
void CFRunLoopStop(CFRunLoopRef loop);
// Ends the loop's current wait so it looks at its sources again. Any thread.
void CFRunLoopWakeUp(CFRunLoopRef loop);
// True while the loop's thread is blocked waiting.
bool CFRunLoopIsWaiting(CFRunLoopRef loop);
// The mode of the innermost run, or null when not running; the caller owns it.
CFStringRef CFRunLoopCopyCurrentMode(CFRunLoopRef loop);
// The fire date of the next timer that runs in the mode; a huge value when none.
CFAbsoluteTime CFRunLoopGetNextTimerFireDate(CFRunLoopRef loop, CFRunLoopMode mode);
// Marks a mode as common: what is added to kCFRunLoopCommonModes runs in it too.
void CFRunLoopAddCommonMode(CFRunLoopRef loop, CFRunLoopMode mode);

// Queues a callback for the loop's thread, run once by a run in the mode (or
// any common mode for kCFRunLoopCommonModes); wakes the loop. Any thread.
void CFRunLoopPerformBlock(CFRunLoopRef loop, CFTypeRef mode, std::function<void()> block);

// ---- Sharing the wait with another event library (our own addition)
// A loop with a wait hook lets the hook add descriptors and a time limit to
// every wait, in every mode, and then handle what became ready; GLib's main
// context runs inside the loop this way, so there is only one loop. Set it
// on the loop's own thread.
struct CFRunLoopWaitHook {
  void* info;
  // Before the wait: up to `capacity` descriptors into `fds` (struct pollfd),
  // answering how many, and the longest wait in milliseconds (-1: no limit).
  int (*prepare)(void* info, void* fds, int capacity, int* timeoutMilliseconds);
  // After the wait, with the descriptors' results; true when it handled something.
  bool (*dispatch)(void* info, void* fds, int count);
};
// Null removes the hook. A loop with a hook never counts as empty.
void CFRunLoopSetWaitHook(CFRunLoopRef loop, const CFRunLoopWaitHook* hook);

// ---- Signalled sources (the callers' own event sources)
struct CFRunLoopSourceContext {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
  bool (*equal)(const void* info1, const void* info2);
  CFHashCode (*hash)(const void* info);
  void (*schedule)(void* info, CFRunLoopRef loop, CFRunLoopMode mode);
  void (*cancel)(void* info, CFRunLoopRef loop, CFRunLoopMode mode);
  void (*perform)(void* info);
};

// Null for a null context or one without perform. `order` is kept, not used.
CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order,
                                         const CFRunLoopSourceContext* context);
// Marks the source ready: its perform runs in the loop's next pass. Any thread;
// wake the loop (CFRunLoopWakeUp) when signalling from another thread.
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
// Removes the source from its loop for good.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
bool CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

// A source belongs to one loop (adding it to a second one is ignored), in any
// number of modes. The loop retains it while it is added.
void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);
bool CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFRunLoopMode mode);

// ---- Timers
struct CFRunLoopTimerContext {
  CFIndex version;  // 0
  void* info;
  const void* (*retain)(const void* info);
  void (*release)(const void* info);
  CFStringRef (*copyDescription)(const void* info);
};
using CFRunLoopTimerCallBack = void (*)(CFRunLoopTimerRef timer, void* info);

// First firing at the wall-clock time `fireDate` (CFAbsoluteTimeGetCurrent() +
// seconds, as usual); then every `interval` seconds when it is above 0, else
// once (the timer is then invalidated). Missed firings of a repeating timer
// are skipped, not caught up. Flags and order are kept, not used.
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate,
                                       CFTimeInterval interval, CFOptionFlags flags,
                                       CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
CFRunLoopTimerRef CFRunLoopTimerCreateWithHandler(
    CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
    CFOptionFlags flags, CFIndex order, std::function<void(CFRunLoopTimerRef timer)> handler);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTimeInterval CFRunLoopTimerGetInterval(CFRunLoopTimerRef timer);
bool CFRunLoopTimerDoesRepeat(CFRunLoopTimerRef timer);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
bool CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);

// Same rules as sources.
void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);
bool CFRunLoopContainsTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFRunLoopMode mode);

// ---- File-descriptor sources
enum : CFOptionFlags {
  kCFFileDescriptorReadCallBack = 1u << 0,
  kCFFileDescriptorWriteCallBack = 1u << 1,
};
struct CFFileDescriptorContext {
  CFIndex version;  // 0
  void* info;
  void* (*retain)(void* info);
  void (*release)(void* info);
  CFStringRef (*copyDescription)(void* info);
};
using CFFileDescriptorCallBack = void (*)(CFFileDescriptorRef descriptor,
                                          CFOptionFlags callBackTypes, void* info);

// Watches `fd` (not owned unless closeOnInvalidate). Null for a negative fd or
// a null callout. Callbacks are one-shot: each type fires once after being
// enabled, then is disabled until enabled again. A hang-up or error counts as
// readable (and writable when that is enabled).
CFFileDescriptorRef CFFileDescriptorCreate(CFAllocatorRef allocator,
                                           CFFileDescriptorNativeDescriptor fd,
                                           bool closeOnInvalidate,
                                           CFFileDescriptorCallBack callout,
                                           const CFFileDescriptorContext* context);
CFFileDescriptorNativeDescriptor CFFileDescriptorGetNativeDescriptor(CFFileDescriptorRef descriptor);
void CFFileDescriptorEnableCallBacks(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes);
void CFFileDescriptorDisableCallBacks(CFFileDescriptorRef descriptor, CFOptionFlags callBackTypes);
// Stops watching for good; closes the descriptor when it was made so.
void CFFileDescriptorInvalidate(CFFileDescriptorRef descriptor);
bool CFFileDescriptorIsValid(CFFileDescriptorRef descriptor);
// A source to add to a loop (the caller owns it); it holds the descriptor and
// leaves its loop once the descriptor is invalidated.
CFRunLoopSourceRef CFFileDescriptorCreateRunLoopSource(CFAllocatorRef allocator,
                                                       CFFileDescriptorRef descriptor,
                                                       CFIndex order);

}  // namespace cf
