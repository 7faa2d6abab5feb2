#pragma once
// The single-instance lock of one user: an exclusive flock on a lock file
// named by a GUID in braces, in the user's private temporary folder (0700,
// owned by the user, never a symlink). The system releases it when the
// holder ends, also by a crash. Other users neither see nor block it.
//
// While it is held, the holder may listen on a local socket beside the lock
// file (0600): a second instance connects and sends "activate", and the
// holder's callback runs on the main run loop (in every common mode).
//
// Main thread only; a lock is moved, never copied.

#include <functional>
#include <memory>

#include "platform/core/Guid.h"
#include "platform/core/String.h"

namespace Ryx {

class InstanceLock {
 public:
  // The one message a second instance sends.
  static constexpr const char* kActivateMessage = "activate";

  InstanceLock();  // invalid: TryLock answers false
  explicit InstanceLock(const Guid& guid);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();  // Unlock

  // Non-blocking; false when another holder has it or the file cannot be opened.
  bool TryLock();
  // Stops listening, removes the socket and lets go of the lock.
  void Unlock();
  bool IsLocked() const;

  // While held: opens the socket and calls onActivate for each "activate"
  // received. False when not held or the socket cannot be opened.
  bool ListenForActivation(std::function<void()> onActivate);
  bool IsListening() const;

  // The lock file and the socket of a GUID; empty for an empty GUID or when
  // the private folder cannot be had.
  static String LockPathFor(const Guid& guid);
  static String SocketPathFor(const Guid& guid);
  // A second instance: sends "activate" to the holder of the GUID's lock.
  // False when nobody listens there.
  static bool SendActivation(const Guid& guid);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace Ryx
