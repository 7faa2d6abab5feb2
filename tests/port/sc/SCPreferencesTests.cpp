/*
 * Checks the life of a preferences object: it takes a snapshot when created, is changed through
 * paths, and passes its changes on by lock and commit. The host holds the shared state, which is
 * the stored preferences, the one lock and the counters of commits and applies, so two objects in
 * a test stand for two competing clients. A failed call leaves its reason in SCError, which the
 * tests read right after the call. Faults and the role set on the host bring about the failures
 * that normal use would not.
 */
#include "port/sc/SCPreferences.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "port/sc/SCCallCounts.h"
#include "tests/port/sc/SCTestSupport.h"
#include "tests/support/SimHostFixture.h"

namespace sc {
namespace {

using cf::Owned;
using sim::Text;
using test::OpenPreferences;
using test::SetStringAtPath;
using test::StringAtPath;

class SCPreferencesTest : public test::SimHostTest {
 protected:
  // Runs before the test body, so the service is part of the world when the test calls Start.
  void SetUp() override { builder.Ethernet("en0"); }
};

// Without the fixture no simulated host is installed. Creating fails with a status of its own for
// preferences and for the dynamic store, and the other calls must bear the null reference that
// such a failure leaves their caller with.
TEST(SCPreferencesNullHost, EveryCallFailsWithItsStatus) {
  EXPECT_EQ(SCPreferencesCreate(nullptr, Text("test").Get(), nullptr), nullptr);
  EXPECT_EQ(SCError(), kSCStatusNoPrefsSession);
  EXPECT_EQ(SCDynamicStoreCreate(nullptr, Text("test").Get(), nullptr, nullptr), nullptr);
  EXPECT_EQ(SCError(), kSCStatusNoStoreServer);
  EXPECT_FALSE(SCPreferencesLock(nullptr, true));
  EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
  EXPECT_FALSE(SCPreferencesCommitChanges(nullptr));
  EXPECT_FALSE(SCPreferencesApplyChanges(nullptr));
  EXPECT_FALSE(SCPreferencesUnlock(nullptr));
  EXPECT_EQ(SCPreferencesPathGetValue(nullptr, Text("/").Get()), nullptr);
  EXPECT_EQ(SCNetworkServiceCopy(nullptr, Text("x").Get()), nullptr);
  EXPECT_FALSE(SCNetworkInterfaceForceConfigurationRefresh(nullptr));
  EXPECT_EQ(SCDynamicStoreCopyValue(nullptr, Text("State:/x").Get()), nullptr);
}

TEST_F(SCPreferencesTest, EachObjectWorksOnItsOwnSnapshotUntilCommitted) {
  ASSERT_TRUE(Start());
  auto writer = OpenPreferences();
  auto reader = OpenPreferences();
  ASSERT_TRUE(writer.Get() && reader.Get());
  ASSERT_TRUE(SetStringAtPath(writer.Get(), "/Extra/Inner", "Key", "one"));
  EXPECT_EQ(StringAtPath(writer.Get(), "/Extra/Inner", "Key"), "one");
  EXPECT_EQ(StringAtPath(reader.Get(), "/Extra/Inner", "Key"), "");
  // False means do not wait. Nobody else holds the lock here, so it is granted at once.
  ASSERT_TRUE(SCPreferencesLock(writer.Get(), false));
  ASSERT_TRUE(SCPreferencesCommitChanges(writer.Get()));
  // The reader keeps what it read until it synchronises; a new object sees the commit.
  EXPECT_EQ(StringAtPath(reader.Get(), "/Extra/Inner", "Key"), "");
  EXPECT_EQ(StringAtPath(OpenPreferences().Get(), "/Extra/Inner", "Key"), "one");
  SCPreferencesSynchronize(reader.Get());
  EXPECT_EQ(StringAtPath(reader.Get(), "/Extra/Inner", "Key"), "one");
  // Changing, reading and synchronising do not count; the single commit does.
  EXPECT_EQ(simHost->Counter("Commits"), 1);
}

TEST_F(SCPreferencesTest, CommitNeedsTheLockAndApplyNeedsRoot) {
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  ASSERT_TRUE(SetStringAtPath(prefs.Get(), "/Extra", "Key", "one"));
  // The change is in the snapshot already, but without the lock it cannot be stored, and the
  // commit counter stays at 0.
  EXPECT_FALSE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_EQ(SCError(), kSCStatusNeedLock);
  // Applying asks for root but not for the lock, so it succeeds here although the commit just
  // failed.
  EXPECT_TRUE(SCPreferencesApplyChanges(prefs.Get()));
  // The role is changed while the object is open, so the right is checked at the call and not once
  // at creation.
  simHost->SetRole(sim::Role::User);
  EXPECT_FALSE(SCPreferencesApplyChanges(prefs.Get()));
  EXPECT_EQ(SCError(), kSCStatusAccessError);
  EXPECT_EQ(simHost->Counter("Commits"), 0);
}

// Opening preferences works for a user too; the refusal comes with the lock, and so before a
// commit is possible.
TEST_F(SCPreferencesTest, TheLockIsRefusedToAProcessThatIsNotRoot) {
  ASSERT_TRUE(Start(sim::Role::User));
  auto prefs = OpenPreferences();
  ASSERT_TRUE(prefs);
  EXPECT_FALSE(SCPreferencesLock(prefs.Get(), true));
  EXPECT_EQ(SCError(), kSCStatusAccessError);
  EXPECT_STREQ(SCErrorString(SCError()), "Not permitted: the preferences can be changed only by root");
  // Reading needs no rights.
  EXPECT_NE(SCPreferencesGetValue(prefs.Get(), Text("CurrentSet").Get()), nullptr);
}

// The status tells the two refusals apart: kSCStatusLocked when the object itself already holds
// the lock, kSCStatusPrefsBusy when another one does. The lock is not counted, so one unlock frees
// it and a second one fails.
TEST_F(SCPreferencesTest, OneHolderAtATime) {
  ASSERT_TRUE(Start());
  auto first = OpenPreferences();
  auto second = OpenPreferences();
  ASSERT_TRUE(SCPreferencesLock(first.Get(), false));
  EXPECT_FALSE(SCPreferencesLock(first.Get(), false));
  EXPECT_EQ(SCError(), kSCStatusLocked);
  EXPECT_FALSE(SCPreferencesLock(second.Get(), false));
  EXPECT_EQ(SCError(), kSCStatusPrefsBusy);
  ASSERT_TRUE(SCPreferencesUnlock(first.Get()));
  EXPECT_FALSE(SCPreferencesUnlock(first.Get()));
  EXPECT_EQ(SCError(), kSCStatusNeedLock);
  EXPECT_TRUE(SCPreferencesLock(second.Get(), false));
}

TEST_F(SCPreferencesTest, AWaitingLockProceedsWhenTheHolderIsReleased) {
  ASSERT_TRUE(Start());
  auto holder = OpenPreferences();
  ASSERT_TRUE(SCPreferencesLock(holder.Get(), true));
  // Atomic because the waiting thread writes it while this thread reads it.
  std::atomic<bool> locked{false};
  std::thread waiter([&] {
    // The waiter needs an object of its own, since locking the holder again would be refused at
    // once instead of waiting. When the lambda ends, the object goes and takes its lock with it.
    auto prefs = OpenPreferences();
    locked = SCPreferencesLock(prefs.Get(), true);
  });
  // A real-time look: the waiter must still be waiting while the lock is held.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A waiter that has not begun yet also passes this check, so a slow machine cannot make it fail;
  // it catches a lock granted too early.
  EXPECT_FALSE(locked);
  holder = Owned<SCPreferencesRef>();  // released while locked: the lock goes with it
  // Joining has to come after the release, or both threads would wait for ever. It also makes sure
  // that locked has its final value.
  waiter.join();
  EXPECT_TRUE(locked);
}

// Three objects start from the same version. One changes its snapshot, one changes nothing, and
// the third commits, which makes the first two outdated.
TEST_F(SCPreferencesTest, ChangesMadeOnAnOlderVersionAreStale) {
  ASSERT_TRUE(Start());
  auto stale = OpenPreferences();
  auto untouched = OpenPreferences();
  ASSERT_TRUE(SetStringAtPath(stale.Get(), "/Extra", "Key", "mine"));
  auto other = OpenPreferences();
  ASSERT_TRUE(SetStringAtPath(other.Get(), "/Extra", "Key", "theirs"));
  ASSERT_TRUE(SCPreferencesLock(other.Get(), true));
  ASSERT_TRUE(SCPreferencesCommitChanges(other.Get()));
  // The lock has to be free again: the next calls wait for it in this same thread, which would
  // never return.
  ASSERT_TRUE(SCPreferencesUnlock(other.Get()));
  // Refusing here keeps a later commit from overwriting "theirs" with changes based on the older
  // version.
  EXPECT_FALSE(SCPreferencesLock(stale.Get(), true));
  EXPECT_EQ(SCError(), kSCStatusStale);
  // An object without changes of its own is brought up to date by the lock.
  ASSERT_TRUE(SCPreferencesLock(untouched.Get(), true));
  EXPECT_EQ(StringAtPath(untouched.Get(), "/Extra", "Key"), "theirs");
}

TEST_F(SCPreferencesTest, InjectedFailures) {
  // Each fault is armed for one failure, so the first call of its kind fails and the next one goes
  // through.
  builder.Fault("PrefsLockFails", 1).Fault("CommitFails", 1).Fault("ApplyFails", 1);
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  EXPECT_FALSE(SCPreferencesLock(prefs.Get(), true));
  EXPECT_EQ(SCError(), kSCStatusFailed);
  // Had the failed attempt kept the lock, this one would be refused with kSCStatusLocked.
  ASSERT_TRUE(SCPreferencesLock(prefs.Get(), true));
  EXPECT_FALSE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_EQ(SCError(), kSCStatusFailed);
  // The failed commit leaves the lock with its holder, so the commit can be tried again without
  // locking anew.
  EXPECT_TRUE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_FALSE(SCPreferencesApplyChanges(prefs.Get()));
  EXPECT_TRUE(SCPreferencesApplyChanges(prefs.Get()));
  // The failed attempts are not counted: of two commits and two applies, one each remains.
  EXPECT_EQ(simHost->Counter("Commits"), 1);
  EXPECT_EQ(simHost->Counter("Applies"), 1);
}

TEST_F(SCPreferencesTest, ADelayedFailureLetsTheFirstCallsPass) {
  ASSERT_TRUE(Start());
  // The numbers are how many calls fail and how many pass first. With 1 and 2, commits one and two
  // pass, the third fails and the fourth passes, which makes 3 counted commits.
  ASSERT_TRUE(simHost->InjectFault("CommitFails", 1, 2));
  auto prefs = OpenPreferences();
  ASSERT_TRUE(SCPreferencesLock(prefs.Get(), true));
  EXPECT_TRUE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_TRUE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_FALSE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_TRUE(SCPreferencesCommitChanges(prefs.Get()));
  EXPECT_EQ(simHost->Counter("Commits"), 3);
  // A negative number of calls to let pass is refused.
  EXPECT_FALSE(simHost->InjectFault("CommitFails", 1, -1));
}

TEST_F(SCPreferencesTest, PathsSetCopiesRemoveAndRefuse) {
  ASSERT_TRUE(Start());
  auto prefs = OpenPreferences();
  sim::Dictionary value = sim::NewDictionary();
  sim::SetString(value.Get(), "Key", "before");
  // Doubled and trailing slashes are ignored, so this is /A/B, and the dictionary A that was
  // missing on the way is made as well.
  ASSERT_TRUE(SCPreferencesPathSetValue(prefs.Get(), Text("//A//B/").Get(), value.Get()));
  sim::SetString(value.Get(), "Key", "after");  // the stored copy stays as it was
  EXPECT_EQ(StringAtPath(prefs.Get(), "/A/B", "Key"), "before");
  EXPECT_NE(SCPreferencesPathGetValue(prefs.Get(), Text("/A").Get()), nullptr);
  EXPECT_EQ(SCPreferencesPathGetValue(prefs.Get(), Text("/A/B/Key").Get()), nullptr);  // a string, no dictionary
  EXPECT_EQ(SCError(), kSCStatusNoKey);
  EXPECT_EQ(SCPreferencesPathGetValue(prefs.Get(), Text("A/B").Get()), nullptr);  // not absolute

  // The root itself cannot be replaced, even by a proper dictionary.
  EXPECT_FALSE(SCPreferencesPathSetValue(prefs.Get(), Text("/").Get(), value.Get()));
  EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
  // The cast passes a string where a dictionary is declared, so the refusal has to come from a
  // look at the object's real type.
  EXPECT_FALSE(SCPreferencesPathSetValue(prefs.Get(), Text("/C").Get(),
                                         reinterpret_cast<cf::CFDictionaryRef>(Text("no dictionary").Get())));
  EXPECT_TRUE(SCPreferencesPathRemoveValue(prefs.Get(), Text("/A/B").Get()));
  EXPECT_EQ(SCPreferencesPathGetValue(prefs.Get(), Text("/A/B").Get()), nullptr);
  // Removing tells success from nothing there: the second removal of the same path fails.
  EXPECT_FALSE(SCPreferencesPathRemoveValue(prefs.Get(), Text("/A/B").Get()));
  EXPECT_EQ(SCError(), kSCStatusNoKey);
}

// A name is required, and a preferences file other than the default, which is asked for with null,
// is refused.
TEST_F(SCPreferencesTest, ObjectsAreMadeOnlyForTheDefaultPreferencesWithAName) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(SCPreferencesCreate(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
  EXPECT_EQ(SCPreferencesCreate(nullptr, Text("test").Get(), Text("other.plist").Get()), nullptr);
  EXPECT_EQ(SCError(), kSCStatusInvalidArgument);
}

TEST_F(SCPreferencesTest, EveryCallIsCounted) {
  ASSERT_TRUE(Start());
  // What Start does is not counted, so the counts below come from this test's own calls.
  EXPECT_EQ(TotalCallCount(), 0);
  auto prefs = OpenPreferences();
  SCPreferencesLock(prefs.Get(), true);
  // This lock is refused because the object already holds it, yet it counts: calls are counted,
  // not successes. One create and two locks make 3.
  SCPreferencesLock(prefs.Get(), true);
  EXPECT_EQ(CallCount("SCPreferencesCreate"), 1);
  EXPECT_EQ(CallCount("SCPreferencesLock"), 2);
  EXPECT_EQ(TotalCallCount(), 3);
  ResetCallCounts();
  EXPECT_EQ(TotalCallCount(), 0);
  EXPECT_EQ(CallCount("SCPreferencesLock"), 0);
}

TEST(SCErrorStringTest, KnownAndUnknownStatuses) {
  EXPECT_STREQ(SCErrorString(kSCStatusOK), "Success");
  EXPECT_STREQ(SCErrorString(kSCStatusNeedLock), "The operation needs the lock");
  EXPECT_STREQ(SCErrorString(kSCStatusStale), "The preferences were changed since this copy was read");
  // A number outside the known statuses still yields a text and not null.
  EXPECT_STREQ(SCErrorString(-7), "Unknown status");
}

}  // namespace
}  // namespace sc
