#pragma once
// A lock shared between processes, named by a GUID and kept in a System V
// semaphore whose key comes from a lock folder (its path as UTF-8). Not
// recursive, and a handle (with the copies sharing its record) is used by one
// thread at a time.

#include "platform/core/Guid.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {

class NamedMutex {
 public:
  NamedMutex();  // invalid
  // Builds the lock over the folder at path (created with its parents).
  // allUsers chooses permissions 0666, otherwise 0644.
  NamedMutex(const String& path, bool allUsers);
  NamedMutex(const NamedMutex& other);
  NamedMutex& operator=(const NamedMutex& other);
  virtual ~NamedMutex();

  // Blocking; false for an invalid mutex or a failed semop.
  bool Lock();
  // Returns false at once when another holder has the lock.
  bool TryLock();
  // Only when this process holds the lock through this record.
  void Unlock();
  // Whether this process holds the lock (not whether anybody does).
  bool IsLocked() const;
  bool IsLockedByAnyone() const;
  // The lock folder; empty for an invalid mutex.
  String GetPath() const;

  // Test view: the System V semaphore-set id, -1 for an invalid mutex.
  int SemaphoreId() const;

 private:
  struct Record;
  RefCounted<Record> m_record;
};

// Shared by every user of the machine: lock root in the local Caches folder.
// The set is 0666 so that the instances of all users meet on it; the price is
// that any local user can hold it, and so keep the others from taking it.
class SystemMutex : public NamedMutex {
 public:
  SystemMutex() = default;
  explicit SystemMutex(const Guid& guid);
  SystemMutex(const SystemMutex& other) = default;
  SystemMutex& operator=(const SystemMutex& other) = default;
  ~SystemMutex() override = default;

  // The lock folder a GUID maps to (empty for an empty GUID).
  static String PathFor(const Guid& guid);
};

// Per user: lock root in the user's Caches folder.
class UserMutex : public NamedMutex {
 public:
  UserMutex() = default;
  explicit UserMutex(const Guid& guid);
  UserMutex(const UserMutex& other) = default;
  UserMutex& operator=(const UserMutex& other) = default;
  ~UserMutex() override = default;

  static String PathFor(const Guid& guid);
};

}  // namespace Ryx
