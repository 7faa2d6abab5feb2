#pragma once
// What the SystemConfiguration stand-in needs of the host behind it. A host
// backend (port/host/HostBackend.h) offers it by deriving from sc::Backend;
// without one (NullHost) every call of the stand-in fails with its status.
// Statuses are the kSCStatus codes.

#include <cstdint>
#include <memory>
#include <string>

#include "port/cf/CFDictionary.h"
#include "port/cf/CFOwned.h"
#include "port/cf/CFPropertyList.h"

namespace sc {

// The system-wide preferences lock, held while the object lives.
class PreferencesLock {
 public:
  virtual ~PreferencesLock() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The stored preferences as a deep copy the caller owns and changes, with
  // their generation (it grows with every commit).
  virtual bool CopyPreferences(cf::Owned<cf::CFMutableDictionaryRef>& preferences, uint64_t& generation,
                               int& status) = 0;
  // Blocks until the lock is free when wait is set; else kSCStatusPrefsBusy
  // while another holder has it.
  virtual std::unique_ptr<PreferencesLock> LockPreferences(bool wait, int& status) = 0;
  // Stores the whole tree; generation gets the new one.
  virtual bool CommitPreferences(PreferencesLock& lock, cf::CFDictionaryRef preferences, uint64_t& generation,
                                 int& status) = 0;
  // Makes the stored preferences the running configuration.
  virtual bool ApplyPreferences(int& status) = 0;

  virtual bool OpenDynamicStore(int& status) = 0;
  // Null with kSCStatusNoKey when the store has no such key.
  virtual cf::Owned<cf::CFPropertyListRef> CopyDynamicStoreValue(const std::string& key, int& status) = 0;

  // "00:1b:63:a0:01:02" form; empty when the interface has none.
  virtual std::string HardwareAddress(const std::string& bsdName) = 0;
  // Renews the interface's configuration (a DHCP renewal).
  virtual bool ForceConfigurationRefresh(const std::string& bsdName, int& status) = 0;
};

}  // namespace sc
