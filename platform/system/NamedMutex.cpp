#include "platform/system/NamedMutex.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/system/FileSystemInternal.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "port/clock/Clock.h"

namespace Ryx {
namespace {

constexpr int kProjectNumber = 0x1634;
constexpr int kAttempts = 4;
// Lock folders are only the source of a key: others need to reach and stat
// an all-users one, not write to it.
constexpr unsigned kTraversableMode = 0755;
// How long an opener waits for the creator to raise a new semaphore to 1.
constexpr int64_t kInitialisationMilliseconds = 10;

union SemaphoreArgument {
  int value;
  semid_ds* status;
};

// A new set is at 0 until its creator's first semop; sem_otime tells it apart
// from a set that is merely held. A creator that died before its semop leaves
// the set at 0 for good, so the wait is bounded and the set then used as it is.
// False when the set is gone.
bool WaitForInitialisation(int id) {
  const int64_t deadline = host::DeadlineAfter(kInitialisationMilliseconds);
  for (;;) {
    semid_ds status{};
    SemaphoreArgument argument{};
    argument.status = &status;
    if (semctl(id, 0, IPC_STAT, argument) == -1) return false;
    if (status.sem_otime != 0 || host::MonotonicMilliseconds() >= deadline) return true;
    host::SleepMilliseconds(1);
  }
}

// One create or open attempt; the id or -1 with errno set.
int Attempt(const std::string& path, bool create, int permissions) {
  const key_t key = ftok(path.c_str(), kProjectNumber);
  if (key == -1) return -1;
  if (!create) {
    const int id = semget(key, 1, permissions);
    if (id == -1) return -1;
    if (!WaitForInitialisation(id)) {
      errno = ENOENT;  // vanished: the next attempt creates it
      return -1;
    }
    return id;
  }
  const int id = semget(key, 1, IPC_CREAT | IPC_EXCL | permissions);
  if (id == -1) return -1;
  // Not undone at exit: the set's resting value is 1.
  sembuf raise{0, 1, 0};
  if (semop(id, &raise, 1) == -1) {
    const int error = errno;
    semctl(id, 0, IPC_RMID);
    errno = error;
    return -1;
  }
  return id;
}

int Obtain(const std::string& path, int permissions) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const bool create = attempt % 2 == 0;
    const int id = Attempt(path, create, permissions);
    if (id != -1) return id;
    if (errno != (create ? EEXIST : ENOENT)) break;
  }
  return -1;
}

bool Operate(int id, short change, short flags) {
  sembuf operation{0, change, flags};
  return semop(id, &operation, 1) == 0;
}

String LockRoot(const String& cachesFolder) {
  if (cachesFolder.IsEmpty()) return String();
  return Path::Combine(cachesFolder, String::Format("Tovel Systems%1RYX Library%1Mutexes", "/"));
}

// The all-users lock root: whoever comes first makes it, and every user must
// be able to add a lock folder to it (the sticky bit keeps them from removing
// each other's).
String MakeSystemLockFolder(const Guid& guid) {
  const String path = SystemMutex::PathFor(guid);
  if (path.IsEmpty()) return path;
  const String root = Path::GetParent(path);
  Folder::Create(Path::GetParent(root), kTraversableMode);
  Folder::Create(root, Folder::SharedMode);
  return path;
}

String LockFolder(const String& root, const Guid& guid) {
  if (guid.IsEmpty() || root.IsEmpty()) return String();
  return Path::Combine(root, guid.ToString(GuidFlags::Braces));
}

}  // namespace

struct NamedMutex::Record {
  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  // The last handle has gone; the set and the folder stay.
  ~Record() {
    if (held) Operate(semaphoreId, 1, SEM_UNDO);
  }

  String path;
  int32_t semaphoreId = -1;
  bool held = false;
};

NamedMutex::NamedMutex() = default;

NamedMutex::NamedMutex(const String& path, bool allUsers) {
  if (path.IsEmpty()) return;
  if (!Folder::Create(path, allUsers ? kTraversableMode : Folder::PrivateMode) || !Folder::Exists(path)) return;
  // Any path a user may have: ftok gets its UTF-8 bytes (an ASCII path's
  // bytes are its characters, so such keys stay as they were).
  const std::string bytes = Internal::Utf8Path(path);
  if (bytes.empty()) return;
  const int id = Obtain(bytes, allUsers ? 0666 : 0644);
  if (id == -1) return;
  m_record = RefCounted<Record>::Make();
  m_record->path = path;
  m_record->semaphoreId = id;
}

NamedMutex::NamedMutex(const NamedMutex& other) = default;
NamedMutex& NamedMutex::operator=(const NamedMutex& other) = default;
NamedMutex::~NamedMutex() = default;

bool NamedMutex::Lock() {
  if (m_record.IsNull()) return false;
  bool taken;
  // A signal handled meanwhile is not a failure to take the lock.
  do taken = Operate(m_record->semaphoreId, -1, SEM_UNDO);
  while (!taken && errno == EINTR);
  if (taken) m_record->held = true;
  return taken;
}

bool NamedMutex::TryLock() {
  if (m_record.IsNull()) return false;
  if (!Operate(m_record->semaphoreId, -1, SEM_UNDO | IPC_NOWAIT)) return false;
  m_record->held = true;
  return true;
}

void NamedMutex::Unlock() {
  if (m_record.IsNull() || !m_record->held) return;
  if (Operate(m_record->semaphoreId, 1, SEM_UNDO)) m_record->held = false;
}

bool NamedMutex::IsLocked() const { return !m_record.IsNull() && m_record->held; }

bool NamedMutex::IsLockedByAnyone() const {
  return !m_record.IsNull() && semctl(m_record->semaphoreId, 0, GETVAL) == 0;
}

String NamedMutex::GetPath() const { return m_record.IsNull() ? String() : m_record->path; }

int NamedMutex::SemaphoreId() const { return m_record.IsNull() ? -1 : m_record->semaphoreId; }

String SystemMutex::PathFor(const Guid& guid) {
  return guid.IsEmpty() ? String() : LockFolder(LockRoot(Folder::GetLocalCaches()), guid);
}

String UserMutex::PathFor(const Guid& guid) {
  return guid.IsEmpty() ? String() : LockFolder(LockRoot(Folder::GetUserCaches()), guid);
}

SystemMutex::SystemMutex(const Guid& guid) : NamedMutex(MakeSystemLockFolder(guid), true) {}

UserMutex::UserMutex(const Guid& guid) : NamedMutex(PathFor(guid), false) {}

}  // namespace Ryx
