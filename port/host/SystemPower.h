#pragma once
// The IOKit system-power notifications: "the system will sleep", "has
// powered on". Linux tells a program nothing of the kind without a session
// bus, so here the messages are injected (SimulateSystemPowerMessage) and
// reach every registered client through the run loop its notification port's
// source was added to, as on the Mac.

#include <cstdint>
#include <vector>

#include "port/cf/CFRunLoop.h"

namespace host {

using io_object_t = uint32_t;
using io_connect_t = uint32_t;
using io_service_t = uint32_t;
using natural_t = uint32_t;
using IOReturn = int32_t;

inline constexpr io_object_t IO_OBJECT_NULL = 0;
inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnBadArgument = static_cast<IOReturn>(0xE00002C2);

// The messages of the system's root power domain.
inline constexpr natural_t kIOMessageCanSystemSleep = 0xE0000270;
inline constexpr natural_t kIOMessageSystemWillSleep = 0xE0000280;
inline constexpr natural_t kIOMessageSystemWillNotSleep = 0xE0000290;
inline constexpr natural_t kIOMessageSystemHasPoweredOn = 0xE0000300;
inline constexpr natural_t kIOMessageSystemWillPowerOn = 0xE0000320;

struct IONotificationPort;
using IONotificationPortRef = IONotificationPort*;

// messageArgument is the notification id that IOAllowPowerChange answers.
using IOServiceInterestCallback = void (*)(void* refcon, io_service_t service,
                                           natural_t messageType, void* messageArgument);

// A new client: its root port (IO_OBJECT_NULL on failure, never here), a
// notification port whose source delivers the messages, and a notifier for
// deregistering. The callback runs on the loop the source is added to.
io_connect_t IORegisterForSystemPower(void* refcon, IONotificationPortRef* thePortRef,
                                      IOServiceInterestCallback callback, io_object_t* notifier);
// Ends the client's messages (queued ones are dropped) and clears *notifier.
IOReturn IODeregisterForSystemPower(io_object_t* notifier);
// The port's source; the port owns it.
cf::CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify);
// Invalidates the source and frees the port.
void IONotificationPortDestroy(IONotificationPortRef notify);
// A client's answer to a will-sleep message; kIOReturnBadArgument for a
// port that is no registered client's.
IOReturn IOAllowPowerChange(io_connect_t kernelPort, intptr_t notificationID);

// ---- For tests (any thread)
// Sends the message to every registered client, as the system would, and
// returns its notification id (a new one for each message).
intptr_t SimulateSystemPowerMessage(natural_t messageType);
// The clients registered now.
int SystemPowerClientCount();
// The notification ids allowed so far, oldest first; the record is emptied.
std::vector<intptr_t> TakeAllowedPowerChanges();

}  // namespace host
