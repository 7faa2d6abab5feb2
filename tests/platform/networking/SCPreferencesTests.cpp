/*
 * Checks how preference handles behave against a simulated host. A test adjusts the world through
 * builder, calls Start(), then creates handles and compares their return values with the sc call
 * counters and the recorded traces, so a refusal made before reaching the system can be told from
 * one the system gave. Faults, roles and extra services are set no later than Start(). The handles
 * compete for one preferences lock, which the closing tests follow through copies, a second handle
 * and another thread.
 */
#include "platform/networking/SCPreferences.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/networking/Adapter.h"
#include "port/sc/SCCallCounts.h"
#include "port/sc/SCError.h"
#include "tests/platform/networking/NetworkingTestSupport.h"

namespace Ryx::MacOsX {
namespace {

using Strings = std::vector<std::string>;

class SCPreferencesTest : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    // Keeps a pointer into the builder's world, so it has to stay valid while a test adds further
    // services: the FindService test adds a PPP service and still reads wired->id afterwards.
    wired = &builder.Ethernet("en0");
  }
  sim::WorldService* wired = nullptr;
};

TEST_F(SCPreferencesTest, AnEmptyNameGivesTheNullHandleWithoutACall) {
  ASSERT_TRUE(Start());
  SCPreferences preferences("", true);
  EXPECT_TRUE(preferences.IsNull());
  EXPECT_EQ(preferences.Get(), nullptr);
  EXPECT_FALSE(preferences.IsLocked());
  EXPECT_TRUE(preferences.GetName().IsEmpty());
  EXPECT_FALSE(preferences.Lock(true));
  EXPECT_FALSE(preferences.TryLock());
  EXPECT_FALSE(preferences.Unlock());
  EXPECT_FALSE(preferences.Synchronize());
  EXPECT_FALSE(preferences.Commit());
  EXPECT_FALSE(preferences.Apply());
  EXPECT_FALSE(Networking::SaveSCPreferences(preferences));
  // The junk value 1 makes the later nullptr checks meaningful: they pass only if FindService
  // clears its outputs on failure. Had these started as nullptr, an untouched output would look
  // the same.
  sc::SCNetworkServiceRef service = reinterpret_cast<sc::SCNetworkServiceRef>(1);
  sc::SCNetworkInterfaceRef interface = reinterpret_cast<sc::SCNetworkInterfaceRef>(1);
  // The id belongs to an existing service, so the failure comes from the null handle and not from
  // an unknown id.
  EXPECT_FALSE(preferences.FindService(String(wired->id.c_str()), service, interface));
  EXPECT_EQ(service, nullptr);
  EXPECT_EQ(interface, nullptr);
  EXPECT_TRUE(preferences.GetBsdName(String(wired->id.c_str())).IsEmpty());
  // The total covers the constructor and every call above, so a null handle answers false or empty
  // without entering the sc layer.
  EXPECT_EQ(sc::TotalCallCount(), 0);
  EXPECT_TRUE(Traces().empty());
}

// Uses plain TEST without the fixture, so no host is started here. A valid client name alone is
// not enough to open a handle.
TEST(SCPreferencesNullHost, NothingOpens) {
  SCPreferences preferences(Networking::kClientName, false);
  EXPECT_TRUE(preferences.IsNull());
}

TEST_F(SCPreferencesTest, CommitAndApplyNeedTheLockAndTraceNothingWithoutIt) {
  ASSERT_TRUE(Start());
  SCPreferences preferences(Networking::kClientName, false);
  ASSERT_FALSE(preferences.IsNull());
  EXPECT_EQ(preferences.GetName(), String("Ryx::Networking"));
  EXPECT_FALSE(preferences.Commit());
  EXPECT_FALSE(preferences.Apply());
  // Zero calls show that the refusal comes from the handle's own lock state, before the system is
  // asked.
  EXPECT_EQ(sc::CallCount("SCPreferencesCommitChanges"), 0);
  EXPECT_EQ(sc::CallCount("SCPreferencesApplyChanges"), 0);
  EXPECT_TRUE(Traces().empty());
  EXPECT_TRUE(preferences.Synchronize());
}

TEST_F(SCPreferencesTest, LockingTwiceCallsOnceAndUnlockingWhenUnlockedCallsNot) {
  ASSERT_TRUE(Start());
  SCPreferences preferences(Networking::kClientName, true);
  ASSERT_TRUE(preferences.IsLocked());
  EXPECT_TRUE(preferences.Lock(true));
  EXPECT_TRUE(preferences.TryLock());
  // The single call is the constructor's. Lock and TryLock on a handle that already holds the lock
  // report success without asking again.
  EXPECT_EQ(sc::CallCount("SCPreferencesLock"), 1);
  EXPECT_TRUE(preferences.Unlock());
  EXPECT_FALSE(preferences.IsLocked());
  // Unlocking an unlocked handle counts as success, unlike unlocking a null handle, which returns
  // false.
  EXPECT_TRUE(preferences.Unlock());
  EXPECT_EQ(sc::CallCount("SCPreferencesUnlock"), 1);
  // Placed after the counter checks because this temporary handle takes the lock for itself. It
  // can have it only because the first handle has already let go.
  EXPECT_TRUE(Networking::SaveSCPreferences(SCPreferences(Networking::kClientName, true)));
  EXPECT_TRUE(Traces().empty());
}

TEST_F(SCPreferencesTest, ALockThatCannotBeHadGivesTheNullHandleAndItsTrace) {
  ASSERT_TRUE(Start(sim::Role::User));
  SCPreferences preferences(Networking::kClientName, true);
  // A failed lock request in the constructor gives up the whole handle. Callers that ask for the
  // lock can therefore test IsNull() alone.
  EXPECT_TRUE(preferences.IsNull());
  EXPECT_EQ(Traces(), Strings{"0 Failed to lock SCPreferences!\n\tSCError == 1003, SCErrorString == "
                              "\"Not permitted: the preferences can be changed only by root\""});
  // Without the lock the object opens; a try then fails the same way.
  SCPreferences unlocked(Networking::kClientName, false);
  ASSERT_FALSE(unlocked.IsNull());
  EXPECT_FALSE(unlocked.TryLock());
  EXPECT_FALSE(unlocked.IsLocked());
}

TEST_F(SCPreferencesTest, FailedCommitAndApplyAreTracedAndSaveStopsAtTheFirst) {
  // Each fault is good for one failure. The first save fails in commit and leaves apply uncalled,
  // the second commits but fails in apply, and the third succeeds with the same handle, which
  // keeps its lock throughout.
  builder.Fault("CommitFails", 1).Fault("ApplyFails", 1);
  ASSERT_TRUE(Start());
  SCPreferences preferences(Networking::kClientName, true);
  EXPECT_FALSE(Networking::SaveSCPreferences(preferences));
  EXPECT_EQ(sc::CallCount("SCPreferencesApplyChanges"), 0);
  EXPECT_FALSE(Networking::SaveSCPreferences(preferences));
  EXPECT_TRUE(Networking::SaveSCPreferences(preferences));
  EXPECT_EQ(Traces(), (Strings{"0 Failed to commit SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\"",
                               "0 Failed to apply SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\""}));
  // The host counts successes only: three commits were tried and two worked, two applies were
  // tried and one worked.
  EXPECT_EQ(simHost->Counter("Commits"), 2);
  EXPECT_EQ(simHost->Counter("Applies"), 1);
}

TEST_F(SCPreferencesTest, FindServiceGivesBothReferencesOrNeither) {
  sim::WorldService& ppp = builder.Ppp("en0");
  ASSERT_TRUE(Start());
  SCPreferences preferences(Networking::kClientName, false);
  // Starts from junk again, so that the nullptr checks prove both outputs are cleared for an
  // unknown id.
  sc::SCNetworkServiceRef service = reinterpret_cast<sc::SCNetworkServiceRef>(1);
  sc::SCNetworkInterfaceRef interface = reinterpret_cast<sc::SCNetworkInterfaceRef>(1);
  EXPECT_FALSE(preferences.FindService("00000000-0000-4000-8000-000000000099", service, interface));
  EXPECT_EQ(service, nullptr);
  EXPECT_EQ(interface, nullptr);
  EXPECT_FALSE(preferences.FindService(String(), service, interface));
  ASSERT_TRUE(preferences.FindService(String(wired->id.c_str()), service, interface));
  EXPECT_NE(service, nullptr);
  EXPECT_NE(interface, nullptr);
  EXPECT_GE(cf::CFGetRetainCount(interface), 2);  // the service's and ours
  // A successful FindService hands over one reference to each object, and the caller must release
  // both. After a failure both are null and there is nothing to release.
  cf::CFRelease(interface);
  cf::CFRelease(service);
  EXPECT_EQ(preferences.GetBsdName(String(wired->id.c_str())), String("en0"));
  EXPECT_EQ(SCPreferences::GetBsdName(String(wired->id.c_str()), Networking::kClientName), String("en0"));
  // A PPP service has an interface but no BSD name of its own.
  EXPECT_TRUE(preferences.GetBsdName(String(ppp.id.c_str())).IsEmpty());
  // The static form depends on the client name as well: an empty one gives an empty result even
  // for a service that has a BSD name.
  EXPECT_TRUE(SCPreferences::GetBsdName(String(wired->id.c_str()), String()).IsEmpty());
}

TEST_F(SCPreferencesTest, TheLastCopyOfALockedHandleLetsTheLockGo) {
  ASSERT_TRUE(Start());
  SCPreferences other(Networking::kClientName, false);
  {
    SCPreferences locked(Networking::kClientName, true);
    ASSERT_TRUE(locked.IsLocked());
    SCPreferences copy = locked;
    EXPECT_TRUE(copy.IsLocked());
    // Drops one of two copies that share the lock. The lock must outlive this assignment because
    // copy still refers to it.
    locked = SCPreferences();
    EXPECT_FALSE(other.TryLock());  // the copy still holds it
  }
  // No Unlock was called; leaving the scope destroyed the last copy, and that alone freed the
  // lock. The one expected trace below belongs to the failed try inside the scope.
  EXPECT_TRUE(other.TryLock());
  EXPECT_EQ(Traces(), Strings{"0 Failed to lock SCPreferences!\n\tSCError == 3002, SCErrorString == "
                              "\"The preferences are being changed by another\""});
}

TEST_F(SCPreferencesTest, AWaitingLockOnAnotherThreadProceedsWhenTheHolderIsDestroyed) {
  ASSERT_TRUE(Start());
  // Held by pointer so that the test can choose the moment of destruction while the waiter is
  // running.
  auto holder = std::make_unique<SCPreferences>(Networking::kClientName, true);
  ASSERT_TRUE(holder->IsLocked());
  // Atomic because the waiter writes it while this thread reads it.
  std::atomic<bool> locked{false};
  std::thread waiter([&] {
    SCPreferences preferences(Networking::kClientName, false);
    locked = preferences.LockWait();
  });
  // Gives the waiter time to reach LockWait. A slow waiter cannot make the next check fail, as the
  // holder still has the lock. The check is an EXPECT because an early return here would destroy a
  // joinable thread and end the process.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(locked);
  holder.reset();  // destroyed without Unlock
  waiter.join();
  EXPECT_TRUE(locked);
}

}  // namespace
}  // namespace Ryx::MacOsX
