/*
 * Queues injected power messages for each registered client and hands them to its callback on the
 * run loop that holds its source. A message goes into the port's queue, the source is signalled
 * and the loop woken; the loop's thread then empties the queue. One global mutex guards the client
 * list, the counters and the record of answers, and each port has its own for its queue and loop.
 * Where both are needed, the global one is taken first. Callbacks run with neither held, so they
 * may call back into these functions.
 */
#include "port/host/SystemPower.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace host {

// The callback and refcon are set before the port is listed and do not change afterwards, so
// Deliver reads them without the lock.
struct IONotificationPort {
  std::mutex mutex;
  std::deque<std::pair<natural_t, intptr_t>> queue;  // guarded by mutex
  cf::CFRunLoopRef loop = nullptr;                    // retained while added; guarded by mutex
  cf::CFRunLoopSourceRef source = nullptr;            // owned
  IOServiceInterestCallback callback = nullptr;
  void* refcon = nullptr;
  io_object_t notifier = IO_OBJECT_NULL;
  io_connect_t rootPort = IO_OBJECT_NULL;
};

namespace {

std::mutex g_mutex;
std::vector<IONotificationPort*> g_clients;  // registered ones
std::vector<intptr_t> g_allowed;
uint32_t g_nextObject = 0;
intptr_t g_nextNotification = 0;

// The source tells its port which loop to wake when a message comes.
void Schedule(void* info, cf::CFRunLoopRef loop, cf::CFRunLoopMode) {
  auto* port = static_cast<IONotificationPort*>(info);
  std::lock_guard<std::mutex> lock(port->mutex);
  // Only the first loop is kept and retained, because Cancel gives back a single reference.
  if (port->loop == nullptr) {
    cf::CFRetain(loop);
    port->loop = loop;
  }
}

void Cancel(void* info, cf::CFRunLoopRef, cf::CFRunLoopMode) {
  auto* port = static_cast<IONotificationPort*>(info);
  cf::CFRunLoopRef loop;
  {
    std::lock_guard<std::mutex> lock(port->mutex);
    // Taken out under the lock but released after it, so the release does not run with the mutex
    // held.
    loop = std::exchange(port->loop, nullptr);
  }
  cf::CFRelease(loop);
}

// On the loop's thread: every queued message to the callback, no lock held.
void Deliver(void* info) {
  auto* port = static_cast<IONotificationPort*>(info);
  std::deque<std::pair<natural_t, intptr_t>> messages;
  {
    std::lock_guard<std::mutex> lock(port->mutex);
    // Swapping empties the queue in one step. A message that arrives during the callbacks lands in
    // the fresh queue and signals the source again.
    messages.swap(port->queue);
  }
  // The port is read again for each message, so it must stay alive until this loop ends.
  for (const auto& [type, id] : messages)
    port->callback(port->refcon, port->rootPort, type, reinterpret_cast<void*>(id));
}

// The caller holds g_mutex. A port that is not in the list is left alone, so destroying an already
// deregistered one works.
void Unlist(IONotificationPort* port) {
  g_clients.erase(std::remove(g_clients.begin(), g_clients.end(), port), g_clients.end());
}

}  // namespace

io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* thePortRef,
                                      IOServiceInterestCallback callback, io_object_t* notifier) {
  if (thePortRef == nullptr || callback == nullptr || notifier == nullptr) return IO_OBJECT_NULL;
  auto* port = new IONotificationPort;
  port->callback = callback;
  port->refcon = refcon;
  cf::CFRunLoopSourceContext context{};
  context.info = port;
  context.schedule = Schedule;
  context.cancel = Cancel;
  context.perform = Deliver;
  port->source = cf::CFRunLoopSourceCreate(nullptr, 0, &context);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Both numbers come from one counter that steps before use: the first client gets 1 and 2, the
    // next 3 and 4, and neither is IO_OBJECT_NULL.
    port->rootPort = ++g_nextObject;
    port->notifier = ++g_nextObject;
    g_clients.push_back(port);
  }
  *thePortRef = port;
  *notifier = port->notifier;
  return port->rootPort;
}

IOReturn IODeregisterForSystemPower(io_object_t* notifier) {
  if (notifier == nullptr) return kIOReturnBadArgument;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (IONotificationPort* port : g_clients) {
    if (port->notifier != *notifier) continue;
    // This changes the vector being walked, which is allowed only because the function returns
    // without another step of the loop.
    Unlist(port);
    std::lock_guard<std::mutex> portLock(port->mutex);
    port->queue.clear();
    *notifier = IO_OBJECT_NULL;
    return kIOReturnSuccess;
  }
  return kIOReturnBadArgument;
}

cf::CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify) {
  return notify ? notify->source : nullptr;
}

void IONotificationPortDestroy(IONotificationPortRef notify) {
  if (notify == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Done before the port is torn down: SimulateSystemPowerMessage works under the same mutex, so
    // it has either finished with this port or will no longer find it.
    Unlist(notify);
  }
  // Invalidating cancels the source on its loop, which gives the loop back.
  cf::CFRunLoopSourceInvalidate(notify->source);
  cf::CFRelease(notify->source);
  cf::CFRelease(notify->loop);
  delete notify;
}

IOReturn IOAllowPowerChange(io_connect_t kernelPort, intptr_t notificationID) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (IONotificationPort* port : g_clients)
    if (port->rootPort == kernelPort) {
      // The id is recorded as given, without a check that it was ever sent; two clients answering
      // one message record it twice.
      g_allowed.push_back(notificationID);
      return kIOReturnSuccess;
    }
  return kIOReturnBadArgument;
}

intptr_t SimulateSystemPowerMessage(natural_t messageType) {
  std::vector<cf::CFRunLoopRef> loops;
  intptr_t id;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // One id per message, shared by all clients that receive it.
    id = ++g_nextNotification;
    for (IONotificationPort* port : g_clients) {
      std::lock_guard<std::mutex> portLock(port->mutex);
      port->queue.emplace_back(messageType, id);
      cf::CFRunLoopSourceSignal(port->source);
      // A port whose source is on no loop still has the message queued; there is just nothing to
      // wake.
      if (port->loop) {
        // Retained because the wake-up comes after the locks are gone, when Cancel may already
        // have dropped the port's own reference.
        cf::CFRetain(port->loop);
        loops.push_back(port->loop);
      }
    }
  }
  for (cf::CFRunLoopRef loop : loops) {
    cf::CFRunLoopWakeUp(loop);
    cf::CFRelease(loop);
  }
  return id;
}

int SystemPowerClientCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<int>(g_clients.size());
}

std::vector<intptr_t> TakeAllowedPowerChanges() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_allowed, {});
}

}  // namespace host
