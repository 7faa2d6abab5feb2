#pragma once
// Operating-system events for registered listeners: the system is about to
// sleep, has woken, the power source changed, a disk volume appeared or
// disappeared. The manager installs the system's notification sources on the
// run loop of the thread that initialised it, and in lazy mode only while a
// listener of their kind is registered.
//
// Every operation takes the manager's recursive mutex, and notifications are
// delivered with it held on the manager thread's run loop: a listener may
// register or unregister from its notification, but must not wait for a
// thread that waits for the manager. Listeners are never owned.

#include "platform/core/String.h"
#include "platform/system/PowerStatus.h"

namespace Ryx {

// Event kinds.
namespace CallbackKind {
inline constexpr int SystemWillSleep = 0;     // ISystemSleepCallback, argument null
inline constexpr int SystemHasWoken = 1;      // ISystemWakeCallback, argument null
inline constexpr int PowerSourceChanged = 2;  // IPowerStateChangedCallback, a PowerStatus*
inline constexpr int DriveInserted = 3;       // IDriveInsertedCallback, the volume's path (String*)
inline constexpr int DriveRemoved = 4;        // IDriveRemovedCallback, its remembered path (String*)
inline constexpr int Count = 5;
}  // namespace CallbackKind

class ICallback {
 public:
  virtual ~ICallback() = default;
  // The listener has left a list.
  virtual void OnUnregistered() = 0;
  // One event; the argument is the kind's (see CallbackKind). Each interface
  // below gives it its meaning and a typed operation.
  virtual void OnNotify(void* argument) = 0;
};

// A listener belongs to a kind only when it is an object of the kind's
// interface. One object may implement several and register for each (it is
// one listener whichever of its interfaces is passed); each kind's events
// reach that kind's typed operation.
class ISystemSleepCallback : public ICallback {
 public:
  virtual void OnSystemWillSleep() = 0;
  void OnNotify(void*) final { OnSystemWillSleep(); }
};

class ISystemWakeCallback : public ICallback {
 public:
  virtual void OnSystemHasWoken() = 0;
  void OnNotify(void*) final { OnSystemHasWoken(); }
};

class IPowerStateChangedCallback : public ICallback {
 public:
  // The state of the first power source now.
  virtual void OnPowerStateChanged(const PowerStatus& status) = 0;
  void OnNotify(void* argument) final { OnPowerStateChanged(*static_cast<const PowerStatus*>(argument)); }
};

class IDriveInsertedCallback : public ICallback {
 public:
  // The new volume's path.
  virtual void OnDriveInserted(const String& path) = 0;
  void OnNotify(void* argument) final { OnDriveInserted(*static_cast<const String*>(argument)); }
};

class IDriveRemovedCallback : public ICallback {
 public:
  // The path the volume had.
  virtual void OnDriveRemoved(const String& path) = 0;
  void OnNotify(void* argument) final { OnDriveRemoved(*static_cast<const String*>(argument)); }
};

class CallbackManager {
 public:
  // Remembers the calling thread and its run loop and installs the sources
  // the mode asks for (all of them when not lazy); false, and not initialised,
  // when one cannot be installed.
  static bool Initialize(bool lazy);
  // On the manager thread only (false elsewhere): every listener leaves, the
  // sources go. True when not initialised afterwards.
  static bool Uninitialize();
  static bool IsInitialized();

  // From the manager thread only. A listener already in the kind's list gives
  // true (when each of its entries came from this thread) and changes nothing.
  static bool Register(ICallback* listener, int kind);
  // True when the listener is not in the list; false when its entry came
  // from another thread.
  static bool Unregister(ICallback* listener, int kind);
  static bool UnregisterAll(int kind);
  static bool UnregisterAll();
  // 0 when not initialised or for an unknown kind.
  static int GetListenerCount(int kind);
  static int GetTotalListenerCount();

  // To every listener of the kind, in registration order.
  static void Notify(int kind, void* argument);
  // Installs or removes the sources to match the mode and the lists.
  static bool UpdateSources();
  static bool RemoveSource(int kind);
};

}  // namespace Ryx
