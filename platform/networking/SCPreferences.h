#pragma once
// One open object of the system's network preferences: opened under a client
// name, optionally holding the system-wide preferences lock, with the lock,
// commit, apply and synchronise steps and the lookup of a service and its
// interface. Copies share one record; the last copy unlocks (if this object
// holds the lock) and releases the preferences.
//
// Every change follows one pattern: open with the lock, change values at
// their paths, SaveSCPreferences (commit, then apply), drop the handle.

#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "port/sc/SCNetworkConfiguration.h"
#include "port/sc/SCPreferences.h"

namespace Ryx::MacOsX {

class SCPreferences {
 public:
  SCPreferences();  // null
  // An empty name gives the null handle, and so does a failed open; with
  // lock, a lock that cannot be had (after one wait) does too.
  SCPreferences(const String& name, bool lock);
  SCPreferences(const SCPreferences& other);
  SCPreferences& operator=(const SCPreferences& other);
  ~SCPreferences();

  sc::SCPreferencesRef Get() const;
  bool IsNull() const { return m_record.IsNull(); }
  bool IsLocked() const;
  String GetName() const;

  // True at once when this object holds the lock; otherwise one lock call.
  bool Lock(bool wait);
  bool TryLock() { return Lock(false); }
  bool LockWait() { return Lock(true); }
  // True at once when not locked; false (still locked) when unlocking fails.
  bool Unlock();
  bool Synchronize();
  // Both need the lock: false without a trace when it is not held.
  bool Commit();
  bool Apply();

  // Both outputs are null unless it returns true; then the caller holds one
  // reference to each and releases both.
  bool FindService(const String& serviceId, sc::SCNetworkServiceRef& service,
                   sc::SCNetworkInterfaceRef& interface) const;
  // The BSD name of the service's interface; empty when not found.
  String GetBsdName(const String& serviceId) const;
  // The same through an unlocked object of its own.
  static String GetBsdName(const String& serviceId, const String& clientName);

 private:
  struct Record;
  RefCounted<Record> m_record;
};

// The service and interface of an ID, released at the end of the scope.
class FoundService {
 public:
  FoundService(const SCPreferences& preferences, const String& serviceId) {
    found = preferences.FindService(serviceId, service, interface);
  }
  FoundService(const FoundService&) = delete;
  FoundService& operator=(const FoundService&) = delete;
  ~FoundService() {
    cf::CFRelease(interface);
    cf::CFRelease(service);
  }

  bool found;
  sc::SCNetworkServiceRef service = nullptr;
  sc::SCNetworkInterfaceRef interface = nullptr;
};

}  // namespace Ryx::MacOsX

namespace Ryx::Networking {

// Commit and, only when that worked, apply; true when both did.
bool SaveSCPreferences(MacOsX::SCPreferences preferences);

}  // namespace Ryx::Networking
