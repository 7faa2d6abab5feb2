/*
 * Checks mutexes that processes share through System V semaphore sets, each set keyed by ftok()
 * from a lock folder derived from a GUID. A value of 1 means free and 0 means held, and the tests
 * read it straight from the kernel beside what the handles report. Two handles in one process, or
 * a forked child, play the competing instances. Replaced clocks act inside the opener's sleeps,
 * which makes the race between a set's creator and its opener repeatable. Sets outlive processes,
 * so the fixture notes each lock folder before a mutex is made there.
 */
#include "platform/system/NamedMutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "port/clock/Clock.h"
#include "port/host/Folders.h"
#include "tests/support/TempRoots.h"

namespace Ryx {
namespace {

using test::Utf8;

// The set a lock folder's key names, or -1.
int SetOf(const std::string& folder) {
  // ftok() needs an existing folder and mixes its device and inode with the low byte of the second
  // argument, which has to agree with CreateUninitialisedSet. Flags of 0 make semget() look a set
  // up without creating one.
  const key_t key = ftok(folder.c_str(), 0x1634);
  return key == -1 ? -1 : semget(key, 1, 0);
}

// 1 is free, 0 is held, and -1 means semctl() failed, as it does for the id of an invalid handle.
int ValueOf(const NamedMutex& mutex) { return semctl(mutex.SemaphoreId(), 0, GETVAL); }

unsigned PermissionsOf(const NamedMutex& mutex) {
  semid_ds status{};
  semctl(mutex.SemaphoreId(), 0, IPC_STAT, &status);
  return status.sem_perm.mode & 0777;
}

// System V sets outlive the process: every test removes the ones it made.
class NamedMutexTest : public test::TempRootsTest {
 protected:
  // The sets are found again through their folders, so this has to run while the temporary folders
  // still exist. A folder that was never made, or a set that is already gone, gives -1 and is
  // skipped.
  void TearDown() override {
    for (const std::string& folder : m_folders) {
      const int id = SetOf(folder);
      if (id != -1) semctl(id, 0, IPC_RMID);
    }
  }

  // A fresh GUID per run, its lock folder noted for clean-up.
  Guid NewSystemGuid() { return Noted(Guid::NewGuid(), SystemMutex::PathFor); }
  Guid NewUserGuid() { return Noted(Guid::NewGuid(), UserMutex::PathFor); }
  void Note(const String& folder) { m_folders.push_back(Utf8(folder)); }

 private:
  // Noting the path before the test constructs anything means that a failed ASSERT still leaves
  // the set to be removed.
  Guid Noted(const Guid& guid, String (*pathFor)(const Guid&)) {
    Note(pathFor(guid));
    return guid;
  }
  std::vector<std::string> m_folders;
};

TEST_F(NamedMutexTest, LockFoldersAreTheCachesLockRootsJoinedWithTheBracedGuid) {
  // Lower-case GUID text has to come out in upper case inside braces. No mutex is constructed
  // here, so the fixed GUID needs no clean-up.
  const Guid guid = Guid::Parse("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");
  const std::string lockName = "Tovel Systems/RYX Library/Mutexes/{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  EXPECT_EQ(Utf8(SystemMutex::PathFor(guid)), roots.Root() + "/var/tmp/" + lockName);
  EXPECT_EQ(Utf8(UserMutex::PathFor(guid)), roots.Home() + "/.cache/" + lockName);
}

TEST_F(NamedMutexTest, NewSystemMutexIsAnAllUsersSetAtOneKeyedByItsFolder) {
  const Guid guid = NewSystemGuid();
  SystemMutex mutex(guid);
  ASSERT_EQ(mutex.GetPath(), SystemMutex::PathFor(guid));
  const std::string folder = Utf8(mutex.GetPath());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // Another process finds the set the same way, from the folder alone.
  EXPECT_EQ(SetOf(folder), mutex.SemaphoreId());
  EXPECT_EQ(ValueOf(mutex), 1);
  EXPECT_EQ(PermissionsOf(mutex), 0666u);
  EXPECT_FALSE(mutex.IsLocked());
  EXPECT_FALSE(mutex.IsLockedByAnyone());

  // Every user must be able to add a lock folder to the root.
  const auto root = std::filesystem::path(folder).parent_path();
  const auto rootMode = std::filesystem::status(root).permissions();
  // The expected mode is 01777, as on /tmp: anyone may add a folder, but the sticky bit keeps
  // users from removing each other's. A usual umask of 022 would reduce a plain 0777 to 0755, so
  // the umask must not decide the result.
  EXPECT_EQ(rootMode & std::filesystem::perms::mask,
            std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
}

TEST_F(NamedMutexTest, UserMutexIsPrivateToItsUser) {
  UserMutex mutex(NewUserGuid());
  ASSERT_NE(mutex.SemaphoreId(), -1);
  // Others may read the value but not change it: semop() needs the write bits to take or release a
  // semaphore.
  EXPECT_EQ(PermissionsOf(mutex), 0644u);
  const auto mode = std::filesystem::status(Utf8(mutex.GetPath())).permissions();
  EXPECT_EQ(mode & std::filesystem::perms::mask, std::filesystem::perms::owner_all);
}

TEST_F(NamedMutexTest, SecondHandleOfTheSameGuidCannotTakeAHeldLock) {
  const Guid guid = NewSystemGuid();
  SystemMutex first(guid);
  SystemMutex second(guid);
  // Both handles reach one kernel set but keep separate held flags, as two program instances
  // would.
  ASSERT_EQ(first.SemaphoreId(), second.SemaphoreId());

  ASSERT_TRUE(first.TryLock());
  EXPECT_FALSE(second.TryLock());
  EXPECT_FALSE(first.TryLock()) << "not recursive";
  EXPECT_TRUE(first.IsLocked()) << "a failed second TryLock leaves it held";
  EXPECT_FALSE(second.IsLocked());
  EXPECT_TRUE(second.IsLockedByAnyone());

  // Raising the value here would let a third party in while the first handle still believes it
  // holds the lock.
  second.Unlock();  // does not hold it: changes nothing
  EXPECT_EQ(ValueOf(first), 0);
  EXPECT_TRUE(first.IsLocked());

  first.Unlock();
  EXPECT_FALSE(first.IsLocked());
  EXPECT_EQ(ValueOf(first), 1);
  EXPECT_TRUE(second.Lock());
  EXPECT_TRUE(second.IsLocked());
}

TEST_F(NamedMutexTest, LastHandleOfAHeldRecordReleasesTheLock) {
  const Guid guid = NewUserGuid();
  // A separate handle, not a copy, so it sees the kernel value without sharing the holder's
  // record.
  UserMutex other(guid);
  {
    auto holder = std::make_unique<UserMutex>(guid);
    ASSERT_TRUE(holder->TryLock());
    {
      UserMutex copy(*holder);
      EXPECT_TRUE(copy.IsLocked()) << "copies share the held flag";
    }
    EXPECT_EQ(ValueOf(other), 0) << "a copy going keeps the lock";
    UserMutex assigned;
    // The record passes through three handles: the copy goes and the original remains, then the
    // original goes and this one remains. Leaving the outer block drops the last, and the value
    // returns from 0 to 1.
    assigned = *holder;
    holder.reset();
    EXPECT_TRUE(assigned.IsLocked());
    EXPECT_FALSE(other.TryLock());
  }
  EXPECT_EQ(ValueOf(other), 1);
  EXPECT_TRUE(other.TryLock());
  other.Unlock();
}

TEST_F(NamedMutexTest, AssigningADefaultMutexDropsAHeldLock) {
  const Guid guid = NewSystemGuid();
  SystemMutex mutex(guid);
  ASSERT_TRUE(mutex.TryLock());
  // Saved now because the handle reports -1 after the assignment, while the set itself must still
  // be checked.
  const int id = mutex.SemaphoreId();
  mutex = SystemMutex();
  EXPECT_EQ(semctl(id, 0, GETVAL), 1);
  EXPECT_EQ(mutex.SemaphoreId(), -1);
  EXPECT_EQ(SetOf(Utf8(SystemMutex::PathFor(guid))), id) << "the set outlives its handles";
}

// Everything that leaves an invalid handle.
struct InvalidCase {
  const char* name;
  // A function rather than a ready mutex, because the parameters are built before the fixture's
  // temporary roots exist. The lambdas that build a derived mutex name NamedMutex as their return
  // type so that all fit this signature.
  std::function<NamedMutex(const test::TempRoots&)> make;
};

class InvalidNamedMutex : public NamedMutexTest, public testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidNamedMutex, RefusesEverything) {
  NamedMutex mutex = GetParam().make(roots);
  EXPECT_EQ(mutex.SemaphoreId(), -1);
  EXPECT_TRUE(mutex.GetPath().IsEmpty());
  EXPECT_FALSE(mutex.TryLock());
  EXPECT_FALSE(mutex.Lock());
  // Has no result to check; it must simply return without harm on a handle that has no set.
  mutex.Unlock();
  EXPECT_FALSE(mutex.IsLocked());
  EXPECT_FALSE(mutex.IsLockedByAnyone());
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvalidNamedMutex,
    testing::Values(
        InvalidCase{"Default", [](const test::TempRoots&) { return NamedMutex(); }},
        InvalidCase{"DefaultSystem", [](const test::TempRoots&) -> NamedMutex { return SystemMutex(); }},
        InvalidCase{"EmptyGuid", [](const test::TempRoots&) -> NamedMutex { return SystemMutex(Guid()); }},
        InvalidCase{"ZeroGuid",
                    [](const test::TempRoots&) -> NamedMutex {
                      return UserMutex(Guid::Parse("{00000000-0000-0000-0000-000000000000}"));
                    }},
        InvalidCase{"EmptyPath", [](const test::TempRoots&) { return NamedMutex(String(), true); }},
        InvalidCase{"FolderUnderAFile",
                    [](const test::TempRoots& roots) {
                      // A regular file in the parent's place makes creating the folder fail
                      // whatever the user's permissions, so the case also holds when run as root.
                      test::WriteTestFile(roots.Root() + "/plain", "x");
                      return NamedMutex(roots.RootPath("plain/lock"), false);
                    }}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

// A home whose path is not ASCII must not read as "another instance running".
TEST_F(NamedMutexTest, UserMutexUnderANonAsciiHomeIsKeyedByThePathsUtf8Bytes) {
  // One GUID serves all the homes: each home gives a different lock folder, and so a set of its
  // own.
  const Guid guid = Guid::Parse("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}");
  const std::string lockName = "/.cache/Tovel Systems/RYX Library/Mutexes/{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
  const char* const homes[] = {
      "J\xC3\xBCrgen",                          // Latin-1 range
      "\xE6\x9D\x8E \xE5\xB0\x8F\xE9\xBE\x99",  // CJK, with a space
      "smile\xF0\x9F\x98\x80",                 // outside the BMP
  };
  for (const char* name : homes) {
    SCOPED_TRACE(name);
    const std::string home = roots.Root() + "/home/" + name;
    ASSERT_TRUE(test::MakeTestFolder(home));
    // Has to come before the mutexes are constructed, since their folder is derived from the home.
    host::SetHomeFolder(home);
    const std::string folder = home + lockName;
    // Noted by hand because the fixed GUID does not go through NewUserGuid().
    Note(String::FromUtf8(folder.c_str(), static_cast<int>(folder.size())));

    UserMutex first(guid);
    UserMutex second(guid);
    ASSERT_NE(first.SemaphoreId(), -1);
    EXPECT_EQ(Utf8(first.GetPath()), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(SetOf(folder), first.SemaphoreId());
    EXPECT_EQ(second.SemaphoreId(), first.SemaphoreId());
    EXPECT_EQ(ValueOf(first), 1);
    EXPECT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    EXPECT_TRUE(second.IsLockedByAnyone());
  }
}

// Child processes report through their exit status and a pipe.
class Child {
 public:
  explicit Child(const std::function<int(int toParent, int fromParent)>& body) {
    int up[2], down[2];
    // On failure m_pid stays -1, which Started() reports as false.
    if (pipe2(up, O_CLOEXEC) != 0 || pipe2(down, O_CLOEXEC) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // Each side closes the pipe ends it does not use. A read then sees end of file once the
      // other side is gone, where a leftover write end of its own would keep it blocked.
      close(up[0]);
      close(down[1]);
      // _exit() keeps the child from returning into the test: it would otherwise run the rest of
      // the test body, then TearDown, which removes sets the parent still uses.
      _exit(body(up[1], down[0]));
    }
    close(up[1]);
    close(down[0]);
    m_fromChild = up[0];
    m_toChild = down[1];
  }
  ~Child() {
    // Closing this end first wakes a child blocked in Await(), which then exits with 91. Waiting
    // for the child before closing would hang when a failed assertion leaves the test early.
    if (m_toChild != -1) close(m_toChild);
    if (m_fromChild != -1) close(m_fromChild);
    if (m_pid > 0 && !m_reaped) waitpid(m_pid, nullptr, 0);
  }
  bool Started() const { return m_pid > 0; }
  // One byte from the child; 0 when it closed the pipe.
  char Read() {
    char byte = 0;
    return read(m_fromChild, &byte, 1) == 1 ? byte : 0;
  }
  void Tell() {
    const char go = 'g';
    EXPECT_EQ(write(m_toChild, &go, 1), 1);
  }
  int Wait() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Stops the destructor from waiting again for a process id that the system may have reused.
    m_reaped = true;
    // -1 stands for a child ended by a signal, which cannot be mistaken for an exit status of 0 to
    // 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Send and Await run in the child, where a failed assertion would not reach the parent's
  // results. Their exit codes, 90 and 91, tell the parent which of the two broke.
  static void Send(int fd, char byte) {
    if (write(fd, &byte, 1) != 1) _exit(90);
  }
  static void Await(int fd) {
    char byte;
    if (read(fd, &byte, 1) != 1) _exit(91);
  }

 private:
  pid_t m_pid = -1;
  int m_fromChild = -1;
  int m_toChild = -1;
  bool m_reaped = false;
};

TEST_F(NamedMutexTest, LockHeldByAChildIsFreedWhenTheChildExitsWithoutUnlocking) {
  const Guid guid = NewSystemGuid();
  Child child([&](int toParent, int fromParent) {
    SystemMutex mutex(guid);
    Child::Send(toParent, mutex.TryLock() ? 'L' : 'F');
    Child::Await(fromParent);
    return 0;  // exits holding it
  });
  ASSERT_TRUE(child.Started());
  // Waiting for this byte guarantees that the child holds the lock before the parent tries for it.
  ASSERT_EQ(child.Read(), 'L');

  SystemMutex mutex(guid);
  ASSERT_NE(mutex.SemaphoreId(), -1);
  EXPECT_FALSE(mutex.TryLock());
  // A refused attempt leaves this handle's own flag clear, although the set is taken.
  EXPECT_FALSE(mutex.IsLocked());
  EXPECT_TRUE(mutex.IsLockedByAnyone());

  child.Tell();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(mutex.TryLock()) << "SEM_UNDO gives the child's hold back";
  EXPECT_TRUE(mutex.IsLocked());
}

TEST_F(NamedMutexTest, BlockingLockInAChildWaitsForTheParentsUnlock) {
  const Guid guid = NewUserGuid();
  UserMutex mutex(guid);
  ASSERT_TRUE(mutex.TryLock());
  Child child([&](int toParent, int) {
    // The child opens its own handle: the one inherited through fork() carries a copy of the
    // parent's held flag.
    UserMutex mine(guid);
    // Sent before Lock(), because a byte sent after it could not arrive while the parent still
    // holds the lock.
    Child::Send(toParent, 'S');
    if (!mine.Lock()) return 1;
    Child::Send(toParent, 'L');
    mine.Unlock();
    return mine.IsLocked() ? 2 : 0;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Read(), 'S');
  // Gives the child time to get from its 'S' into the blocking call. A slower child finds the lock
  // free and sends the same bytes.
  usleep(20000);
  mutex.Unlock();
  EXPECT_EQ(child.Read(), 'L');
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ValueOf(mutex), 1);
}

// Makes the lock folder's set the way a creator does, stopping before the
// creator's first semop.
int CreateUninitialisedSet(const String& folder) {
  const std::string path = Utf8(folder);
  // The folder comes first, since ftok() fails on a missing path.
  std::filesystem::create_directories(path);
  // IPC_EXCL makes the call fail with -1 if a set is already there. On Linux the new semaphore
  // starts at 0, which by value alone looks like a held lock.
  return semget(ftok(path.c_str(), 0x1634), 1, IPC_CREAT | IPC_EXCL | 0666);
}

// A clock whose first sleep lets the creator finish its initialisation.
class CreatorFinishesWhileTheOpenerSleeps final : public host::Clock {
 public:
  explicit CreatorFinishesWhileTheOpenerSleeps(int id) : m_id(id) {}
  double Now() override { return m_time.Now(); }
  int64_t MonotonicMilliseconds() override { return m_time.MonotonicMilliseconds(); }
  void SleepMilliseconds(int64_t milliseconds) override {
    // Raises the semaphore from 0 to 1 just once; doing so at a later sleep too would bring it to
    // 2, and two holders could get in. The operation has no SEM_UNDO flag, so the value stays when
    // the process ends.
    if (m_sleeps++ == 0) {
      sembuf raise{0, 1, 0};
      semop(m_id, &raise, 1);
    }
    m_time.SleepMilliseconds(milliseconds);
  }
  int64_t RealTimeoutMilliseconds(int64_t deadline) override { return m_time.RealTimeoutMilliseconds(deadline); }
  int Sleeps() const { return m_sleeps; }

 private:
  int m_id;
  int m_sleeps = 0;
  host::VirtualClock m_time;
};

TEST_F(NamedMutexTest, OpenerWaitsForTheCreatorToRaiseANewSet) {
  const Guid guid = NewSystemGuid();
  const int id = CreateUninitialisedSet(SystemMutex::PathFor(guid));
  ASSERT_NE(id, -1);
  CreatorFinishesWhileTheOpenerSleeps clock(id);
  // Installed before the mutex is constructed, because the opener does its waiting inside the
  // constructor.
  host::ScopedClock installed(clock);

  SystemMutex mutex(guid);
  ASSERT_EQ(mutex.SemaphoreId(), id);
  // Proves that the opener met the unfinished set; without a sleep the semaphore would not have
  // been raised at all.
  EXPECT_GE(clock.Sleeps(), 1);
  EXPECT_TRUE(mutex.TryLock()) << "a set still being made is not another instance";
}

// A clock that runs a step of another process's work at each sleep.
class ActsWhileTheOpenerSleeps final : public host::Clock {
 public:
  explicit ActsWhileTheOpenerSleeps(std::function<void(int sleep)> act) : m_act(std::move(act)) {}
  double Now() override { return m_time.Now(); }
  int64_t MonotonicMilliseconds() override { return m_time.MonotonicMilliseconds(); }
  void SleepMilliseconds(int64_t milliseconds) override {
    // The callback gets the number of the sleep, counted from 0, and runs before time moves on, so
    // the opener finds its effect on waking.
    m_act(m_sleeps++);
    m_time.SleepMilliseconds(milliseconds);
  }
  int64_t RealTimeoutMilliseconds(int64_t deadline) override { return m_time.RealTimeoutMilliseconds(deadline); }

 private:
  std::function<void(int)> m_act;
  int m_sleeps = 0;
  host::VirtualClock m_time;
};

TEST_F(NamedMutexTest, SetThatVanishesWhileBeingOpenedIsCreatedAfresh) {
  // Create (exists), open (vanishes), create: a set of our own at 1.
  const Guid guid = NewSystemGuid();
  const int stale = CreateUninitialisedSet(SystemMutex::PathFor(guid));
  ASSERT_NE(stale, -1);
  ActsWhileTheOpenerSleeps clock([stale](int sleep) {
    if (sleep == 0) semctl(stale, 0, IPC_RMID);
  });
  host::ScopedClock installed(clock);

  SystemMutex mutex(guid);
  ASSERT_NE(mutex.SemaphoreId(), -1);
  // The kernel works a sequence number into the id, so a new set differs from the removed one even
  // in the same slot.
  EXPECT_NE(mutex.SemaphoreId(), stale);
  EXPECT_EQ(SetOf(Utf8(mutex.GetPath())), mutex.SemaphoreId());
  EXPECT_EQ(ValueOf(mutex), 1);
  EXPECT_TRUE(mutex.TryLock());
}

TEST_F(NamedMutexTest, FourAttemptsUsedLeaveAnInvalidMutex) {
  // Create (exists), open (vanishes, remade meanwhile), create (exists),
  // open (vanishes): no fifth attempt.
  const Guid guid = NewSystemGuid();
  const String folder = SystemMutex::PathFor(guid);
  ASSERT_NE(CreateUninitialisedSet(folder), -1);
  int made = 0;
  int sleeps = 0;
  ActsWhileTheOpenerSleeps clock([&](int sleep) {
    sleeps = sleep + 1;
    // Looks the set up afresh each time: the first sleep removes the original set and the second
    // removes the remade one, which has another id.
    semctl(SetOf(Utf8(folder)), 0, IPC_RMID);
    if (sleep == 0) made = CreateUninitialisedSet(folder);
  });
  host::ScopedClock installed(clock);

  SystemMutex mutex(guid);
  ASSERT_NE(made, -1);
  // One sleep for each of the two opens; a third would mean another round of attempts.
  EXPECT_EQ(sleeps, 2) << "the fourth attempt opens the remade set";
  EXPECT_EQ(mutex.SemaphoreId(), -1);
  EXPECT_TRUE(mutex.GetPath().IsEmpty());
  EXPECT_EQ(SetOf(Utf8(folder)), -1) << "nothing made by a fifth attempt";
}

TEST_F(NamedMutexTest, OpenerOfASetWhoseCreatorDiedWaitsOnlyABoundedTime) {
  const Guid guid = NewSystemGuid();
  const int id = CreateUninitialisedSet(SystemMutex::PathFor(guid));
  ASSERT_NE(id, -1);
  host::VirtualClock clock;
  host::ScopedClock installed(clock);

  SystemMutex mutex(guid);
  EXPECT_EQ(mutex.SemaphoreId(), id);
  // The wait is measured on the virtual clock. After it the opener keeps the set's id, but nobody
  // has raised the value from 0, so TryLock() reports the lock as taken.
  EXPECT_GE(clock.SleptMilliseconds(), 1);
  EXPECT_LE(clock.SleptMilliseconds(), 50);
  EXPECT_FALSE(mutex.TryLock());
}

TEST_F(NamedMutexTest, OpenerOfAnInitialisedSetDoesNotWait) {
  const Guid guid = NewSystemGuid();
  SystemMutex creator(guid);
  ASSERT_NE(creator.SemaphoreId(), -1);
  // Installed after the creator is built, so the time slept belongs to the opener alone.
  host::VirtualClock clock;
  host::ScopedClock installed(clock);
  SystemMutex opener(guid);
  EXPECT_EQ(opener.SemaphoreId(), creator.SemaphoreId());
  EXPECT_EQ(clock.SleptMilliseconds(), 0);
}

}  // namespace
}  // namespace Ryx
