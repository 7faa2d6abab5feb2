// The callback manager: lazy and eager sources, the registration rules, and
// delivery on the manager thread's run loop of injected sleep and wake, of
// power changes read from a fake sysfs, and of disks from a fake mount table.
// Time is a virtual clock, so the sources' polls run when the test says.

#include "platform/system/CallbackManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/system/PowerManager.h"
#include "platform/system/Trace.h"
#include "port/clock/Clock.h"
#include "port/host/DiskArbitration.h"
#include "port/host/PowerSources.h"
#include "port/host/SystemPower.h"
#include "tests/support/LoopTestSupport.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TraceCapture.h"

namespace {

using Ryx::CallbackManager;
using Ryx::ICallback;
using Ryx::PowerManager;
namespace Kind = Ryx::CallbackKind;
using test::OnFreshThread;

// A listener of every kind that writes down what it is told.
struct Recorder : Ryx::ISystemSleepCallback,
                  Ryx::ISystemWakeCallback,
                  Ryx::IPowerStateChangedCallback,
                  Ryx::IDriveInsertedCallback,
                  Ryx::IDriveRemovedCallback {
  // Counted apart from events, so the expected event lists hold notifications alone.
  void OnUnregistered() override { ++unregistered; }
  void OnSystemWillSleep() override { events.push_back("sleep"); }
  void OnSystemHasWoken() override { events.push_back("woken"); }
  void OnPowerStateChanged(const Ryx::PowerStatus& status) override {
    // Gives texts such as "battery 49" or "mains 49", so one string comparison covers both the
    // source and the charge.
    events.push_back(std::string(status.IsOnBattery() ? "battery " : "mains ") +
                     std::to_string(status.GetBatteryPercent()));
  }
  void OnDriveInserted(const Ryx::String& path) override { events.push_back("inserted " + test::Utf8(path)); }
  void OnDriveRemoved(const Ryx::String& path) override { events.push_back("removed " + test::Utf8(path)); }

  // The object as the listener of one kind.
  ICallback* As(int kind) {
    // The cast names the interface whose ICallback part is returned, so the pointers for two kinds
    // may differ although the object is the same. RegistrationRules relies on this to check that
    // the manager recognises one object behind different pointers. A number that is no kind ends
    // up in the default branch as DriveRemoved.
    switch (kind) {
      case Kind::SystemWillSleep: return static_cast<Ryx::ISystemSleepCallback*>(this);
      case Kind::SystemHasWoken: return static_cast<Ryx::ISystemWakeCallback*>(this);
      case Kind::PowerSourceChanged: return static_cast<Ryx::IPowerStateChangedCallback*>(this);
      case Kind::DriveInserted: return static_cast<Ryx::IDriveInsertedCallback*>(this);
      default: return static_cast<Ryx::IDriveRemovedCallback*>(this);
    }
  }

  std::vector<std::string> events;
  // Goes up once for each entry removed, not once for the object, so a listener of two kinds can
  // reach 2.
  int unregistered = 0;
};

// Has a single interface, so that registering it for another kind has to fail; Recorder would be
// accepted for all of them.
struct SleepOnly : Ryx::ISystemSleepCallback {
  void OnUnregistered() override { ++unregistered; }
  void OnSystemWillSleep() override { ++sleeps; }
  int sleeps = 0;
  int unregistered = 0;
};

// Points the power and disk sources at files in a temporary folder and the clock at a virtual one,
// so a test decides both what a poll finds and when it happens. The manager itself is left to each
// test, which initialises it on a thread of its own.
class CallbackManagerTest : public test::TempRootsTest {
 protected:
  void SetUp() override {
    m_supplies = roots.Root() + "/sys/class/power_supply";
    ASSERT_TRUE(test::MakeTestFolder(m_supplies));
    host::SetPowerSupplyFolder(m_supplies);
    m_mountInfo = roots.Root() + "/mountinfo";
    // The table is written before its path is set, so the disk source has a file to read from the
    // start.
    WriteMounts("");
    host::SetMountInfoPath(m_mountInfo);
    Ryx::AddTraceCallback(&trace);
  }
  void TearDown() override {
    // The capture was registered by its address and is a member of this fixture, so it has to be
    // taken off before the fixture is destroyed.
    Ryx::RemoveAllTraceCallbacks();
    host::SetPowerSupplyFolder("");
    host::SetMountInfoPath("");
  }

  // Replaces the whole table with three fixed mounts plus the given lines, so an empty argument
  // unmounts whatever an earlier call added. The fixed part holds a root disk, a proc mount with
  // no disk behind it, and a bind mount that shows the root disk a second time. Each added line
  // has to end with a newline.
  void WriteMounts(const std::string& lines) {
    ASSERT_TRUE(test::WriteTestFile(m_mountInfo,
                                    "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                    "22 21 0:5 / /proc rw,nosuid shared:2 - proc proc rw\n"
                                    "23 21 8:1 /srv /mnt/bind rw,relatime shared:1 - ext4 /dev/sda1 rw\n" +
                                        lines));
  }
  // Writes the three files as sysfs lays them out, each value followed by a newline. The capacity
  // is a percentage.
  void WriteBattery(const std::string& status, int capacity) {
    ASSERT_TRUE(test::WriteFileAt(m_supplies + "/BAT0/type", "Battery\n"));
    ASSERT_TRUE(test::WriteFileAt(m_supplies + "/BAT0/status", status + "\n"));
    ASSERT_TRUE(test::WriteFileAt(m_supplies + "/BAT0/capacity", std::to_string(capacity) + "\n"));
  }
  // Moves the clock on and runs one pass of this thread's loop.
  void Pump(int64_t milliseconds) {
    // The clock has to move first, so that a poll that has become due runs in this pass. The zero
    // timeout keeps the loop from waiting, so what is not due yet stays undone when Pump returns.
    m_clock.Advance(milliseconds);
    cf::CFRunLoopRunInMode(cf::kCFRunLoopDefaultMode, 0, false);
  }
  // Keeps the lines that begin with the given prefix, which is what rfind with position 0 tests,
  // and cuts off the leading "2 " so that the expected texts start at the class name.
  std::vector<std::string> InfoTraces() const {
    std::vector<std::string> lines;
    for (const std::string& line : trace.Utf8Lines())
      if (line.rfind("2 Ryx::CallbackManager", 0) == 0) lines.push_back(line.substr(2));
    return lines;
  }

  // Declared before m_installed and therefore destroyed after it, so the installed clock is never
  // one that is already gone.
  host::VirtualClock m_clock{1000.0};
  host::ScopedClock m_installed{m_clock};
  test::TraceCapture trace;
  std::string m_supplies;
  std::string m_mountInfo;
};

// ---- Sources

TEST_F(CallbackManagerTest, LazySourcesExistOnlyWhileTheirListenersDo) {
  // The manager belongs to the thread that initialises it and delivers on that thread's run loop,
  // so a fresh thread gives the test a loop with nothing left over from others. A failed ASSERT
  // inside leaves only this lambda, not the test body.
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    EXPECT_TRUE(CallbackManager::IsInitialized());
    EXPECT_EQ(host::SystemPowerClientCount(), 0);
    EXPECT_EQ(host::PowerSourceNotificationCount(), 0);
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 0);

    // Two objects, so that removing the sleep listener leaves a wake listener behind and the
    // shared source has a reason to stay.
    Recorder sleeper, waker;
    EXPECT_TRUE(PowerManager::RegisterSleepCallback(sleeper.As(Kind::SystemWillSleep)));
    EXPECT_EQ(host::SystemPowerClientCount(), 1);
    EXPECT_TRUE(PowerManager::RegisterWakeCallback(waker.As(Kind::SystemHasWoken)));
    EXPECT_EQ(host::SystemPowerClientCount(), 1);  // one registration serves both kinds
    EXPECT_TRUE(PowerManager::UnregisterSleepCallback(sleeper.As(Kind::SystemWillSleep)));
    EXPECT_EQ(host::SystemPowerClientCount(), 1);  // the wake listener keeps it
    EXPECT_TRUE(PowerManager::UnregisterWakeCallback(waker.As(Kind::SystemHasWoken)));
    EXPECT_EQ(host::SystemPowerClientCount(), 0);

    EXPECT_TRUE(PowerManager::RegisterPowerStateCallback(sleeper.As(Kind::PowerSourceChanged)));
    EXPECT_EQ(host::PowerSourceNotificationCount(), 1);
    EXPECT_TRUE(PowerManager::UnregisterPowerStateCallback(sleeper.As(Kind::PowerSourceChanged)));
    EXPECT_EQ(host::PowerSourceNotificationCount(), 0);

    // Registered in the opposite order to the kinds, removal first, so either drive kind has to be
    // able to open the session on its own.
    EXPECT_TRUE(CallbackManager::Register(sleeper.As(Kind::DriveRemoved), Kind::DriveRemoved));
    EXPECT_TRUE(CallbackManager::Register(waker.As(Kind::DriveInserted), Kind::DriveInserted));
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 1);
    EXPECT_TRUE(CallbackManager::Unregister(sleeper.As(Kind::DriveRemoved), Kind::DriveRemoved));
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 1);  // kinds 3 and 4 share the session
    EXPECT_TRUE(CallbackManager::Unregister(waker.As(Kind::DriveInserted), Kind::DriveInserted));
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 0);

    EXPECT_TRUE(CallbackManager::Uninitialize());
    EXPECT_FALSE(CallbackManager::IsInitialized());
  });
}

TEST_F(CallbackManagerTest, EagerSourcesStayUntilUninitialize) {
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(false));
    // With false all three sources exist before anybody has registered.
    EXPECT_EQ(host::SystemPowerClientCount(), 1);
    EXPECT_EQ(host::PowerSourceNotificationCount(), 1);
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 1);
    Recorder listener;
    EXPECT_TRUE(CallbackManager::Register(listener.As(Kind::DriveInserted), Kind::DriveInserted));
    EXPECT_TRUE(CallbackManager::Unregister(listener.As(Kind::DriveInserted), Kind::DriveInserted));
    // In lazy mode losing the last drive listener would have closed the session; here it has to
    // stay open.
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 1);

    // Left registered on purpose, so that Uninitialize has an entry to remove and a listener to
    // tell.
    EXPECT_TRUE(CallbackManager::Register(listener.As(Kind::SystemWillSleep), Kind::SystemWillSleep));
    EXPECT_TRUE(CallbackManager::Uninitialize());
    EXPECT_EQ(listener.unregistered, 2);  // the explicit one, then Uninitialize's
    EXPECT_EQ(host::SystemPowerClientCount(), 0);
    EXPECT_EQ(host::PowerSourceNotificationCount(), 0);
    EXPECT_EQ(host::DiskArbitrationSessionCount(), 0);
    EXPECT_TRUE(CallbackManager::Uninitialize());  // not initialised: nothing to do
  });
}

// ---- Registration rules

TEST_F(CallbackManagerTest, RegistrationRules) {
  Recorder listener;
  SleepOnly sleeper;
  // Nothing is initialised yet, so both ways of registering are refused, and the count shows that
  // no entry was kept for later.
  EXPECT_FALSE(CallbackManager::Register(listener.As(Kind::SystemWillSleep), Kind::SystemWillSleep));
  EXPECT_FALSE(PowerManager::RegisterSleepCallback(&sleeper));
  EXPECT_EQ(CallbackManager::GetListenerCount(Kind::SystemWillSleep), 0);

  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    EXPECT_FALSE(CallbackManager::Register(nullptr, Kind::SystemWillSleep));
    EXPECT_FALSE(CallbackManager::Register(&sleeper, Kind::DriveInserted));  // not its interface
    // 5 and -1 are no kinds and must be refused even though the listener itself is valid.
    EXPECT_FALSE(CallbackManager::Register(&sleeper, 5));
    EXPECT_FALSE(CallbackManager::Register(&sleeper, -1));

    EXPECT_TRUE(CallbackManager::Register(&sleeper, Kind::SystemWillSleep));
    EXPECT_TRUE(CallbackManager::Register(&sleeper, Kind::SystemWillSleep));  // again: one entry
    EXPECT_EQ(CallbackManager::GetListenerCount(Kind::SystemWillSleep), 1);
    // One object, whichever of its interfaces is passed.
    EXPECT_TRUE(CallbackManager::Register(listener.As(Kind::SystemWillSleep), Kind::SystemWillSleep));
    // The pointer is that of the drive interface while the kind is sleep. The manager has to find
    // the sleep interface from the object itself and see that the entry exists already, so the
    // count below is 2 and not 3.
    EXPECT_TRUE(CallbackManager::Register(listener.As(Kind::DriveInserted), Kind::SystemWillSleep));
    EXPECT_EQ(CallbackManager::GetListenerCount(Kind::SystemWillSleep), 2);
    EXPECT_TRUE(CallbackManager::Register(listener.As(Kind::DriveInserted), Kind::DriveInserted));
    // Three entries from two objects: sleeper and listener for sleep, and listener once more for
    // inserted drives. PowerManager leaves the drive entry out and so counts 2.
    EXPECT_EQ(CallbackManager::GetTotalListenerCount(), 3);
    EXPECT_EQ(PowerManager::GetListenerCount(), 2);
    EXPECT_EQ(CallbackManager::GetListenerCount(5), 0);

    // Other threads may neither register nor remove this thread's entries.
    std::thread([&] {
      Recorder other;
      EXPECT_FALSE(CallbackManager::Register(other.As(Kind::SystemHasWoken), Kind::SystemHasWoken));
      // This entry exists and belongs to the manager's thread, so it is refused. The next call
      // names an entry that does not exist, which leaves nothing to remove and counts as success
      // on any thread.
      EXPECT_FALSE(CallbackManager::Unregister(&sleeper, Kind::SystemWillSleep));
      EXPECT_TRUE(CallbackManager::Unregister(other.As(Kind::SystemHasWoken), Kind::SystemHasWoken));
      EXPECT_FALSE(CallbackManager::Uninitialize());
    }).join();
    // The refused calls must have left everything as it was, without telling the listener that it
    // was removed.
    EXPECT_EQ(sleeper.unregistered, 0);
    EXPECT_TRUE(CallbackManager::IsInitialized());

    EXPECT_FALSE(CallbackManager::Unregister(&sleeper, Kind::DriveRemoved));  // not its interface
    // Not being registered is a success, while lacking the interface, as in the line above, is an
    // error.
    EXPECT_TRUE(CallbackManager::Unregister(listener.As(Kind::SystemHasWoken), Kind::SystemHasWoken));  // not in it
    EXPECT_TRUE(CallbackManager::Unregister(&sleeper, Kind::SystemWillSleep));
    EXPECT_EQ(sleeper.unregistered, 1);

    // Covers the power kinds only. sleeper has already gone, so the one entry it finds is
    // listener's for sleep.
    EXPECT_TRUE(PowerManager::UnregisterAll());
    EXPECT_EQ(listener.unregistered, 1);
    EXPECT_EQ(CallbackManager::GetTotalListenerCount(), 1);  // the drive listener stays
    EXPECT_TRUE(CallbackManager::UnregisterAll(Kind::DriveInserted));
    // The same object is told a second time because its second entry has now gone.
    EXPECT_EQ(listener.unregistered, 2);
    EXPECT_FALSE(CallbackManager::UnregisterAll(7));
    EXPECT_TRUE(CallbackManager::Uninitialize());
  });
  EXPECT_FALSE(CallbackManager::UnregisterAll(Kind::SystemWillSleep));  // not initialised
}

TEST_F(CallbackManagerTest, NotifyCallsTheKindsListenersInOrder) {
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    std::vector<std::string> order;
    struct Named : Ryx::ISystemWakeCallback {
      Named(std::string name, std::vector<std::string>& order) : name(std::move(name)), order(order) {}
      void OnUnregistered() override {}
      void OnSystemHasWoken() override {
        order.push_back(name);
        // Runs in the middle of the manager's walk over its listeners, so the list changes while
        // it is being used.
        if (victim) {
          EXPECT_TRUE(CallbackManager::Unregister(victim, Ryx::CallbackKind::SystemHasWoken));
        }
      }
      std::string name;
      std::vector<std::string>& order;
      ICallback* victim = nullptr;
    };
    Named a("a", order), b("b", order), c("c", order);
    for (Named* listener : {&a, &b, &c}) ASSERT_TRUE(CallbackManager::Register(listener, Kind::SystemHasWoken));
    CallbackManager::Notify(Kind::SystemHasWoken, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));

    order.clear();
    a.victim = &b;  // a listener may unregister another from its notification
    CallbackManager::Notify(Kind::SystemHasWoken, nullptr);
    // b was still waiting for its turn when a removed it, so it must not be called any more, and c
    // must not be skipped because the list became shorter.
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    CallbackManager::Notify(Kind::SystemWillSleep, nullptr);  // nobody of that kind
    // Still the two entries from before: the sleep notification found no listener and the wake
    // listeners did not hear it.
    EXPECT_EQ(order.size(), 2u);
    EXPECT_TRUE(CallbackManager::Uninitialize());
  });
}

// ---- Delivery

TEST_F(CallbackManagerTest, SleepAndWakeArriveOnTheManagersLoop) {
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    Recorder listener;
    ASSERT_TRUE(PowerManager::RegisterSleepCallback(listener.As(Kind::SystemWillSleep)));
    ASSERT_TRUE(PowerManager::RegisterWakeCallback(listener.As(Kind::SystemHasWoken)));

    // The returned id identifies this sleep request and is compared below with the ids the manager
    // has answered.
    const intptr_t sleep = host::SimulateSystemPowerMessage(host::kIOMessageSystemWillSleep);
    EXPECT_TRUE(listener.events.empty());  // not before the loop runs
    Pump(0);
    EXPECT_EQ(listener.events, std::vector<std::string>{"sleep"});
    // The system waits for this answer before it sleeps, so the manager has to allow the change,
    // once and with the same id. Taking the list also empties it for the check further down.
    EXPECT_EQ(host::TakeAllowedPowerChanges(), std::vector<intptr_t>{sleep});  // the sleep may go on

    host::SimulateSystemPowerMessage(host::kIOMessageCanSystemSleep);  // ignored
    host::SimulateSystemPowerMessage(host::kIOMessageSystemHasPoweredOn);
    Pump(0);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"sleep", "woken"}));
    // Neither of the two messages may be answered: the query is ignored, and power coming on asks
    // for no permission.
    EXPECT_TRUE(host::TakeAllowedPowerChanges().empty());

    // From another thread, while the loop waits.
    std::thread sender([] { host::SimulateSystemPowerMessage(host::kIOMessageSystemWillSleep); });
    // With true the loop returns as soon as it has handled one source, so 60 seconds is a limit
    // and not a delay. It makes no difference whether the message comes before or during the wait,
    // since a pending one is handled as well.
    EXPECT_EQ(cf::CFRunLoopRunInMode(cf::kCFRunLoopDefaultMode, 60.0, true), cf::kCFRunLoopRunHandledSource);
    sender.join();
    EXPECT_EQ(listener.events.size(), 3u);

    ASSERT_TRUE(PowerManager::UnregisterAll());
    // UnregisterAll has taken the last listener away, so this message must leave the event list at
    // three.
    host::SimulateSystemPowerMessage(host::kIOMessageSystemWillSleep);  // nobody registered
    Pump(0);
    EXPECT_EQ(listener.events.size(), 3u);
    EXPECT_TRUE(CallbackManager::Uninitialize());
  });
}

TEST_F(CallbackManagerTest, PowerChangesAreReadFromTheSupplyFolder) {
  // Written before the listener registers, so that 50 percent on mains is the state later readings
  // are compared with.
  WriteBattery("Charging", 50);
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    Recorder listener;
    ASSERT_TRUE(PowerManager::RegisterPowerStateCallback(listener.As(Kind::PowerSourceChanged)));
    Pump(host::kPowerSourcePollMilliseconds);
    EXPECT_TRUE(listener.events.empty());  // nothing changed

    WriteBattery("Discharging", 49);
    // Half an interval is not enough for a poll. The second half completes it, and only then is
    // the changed file read.
    Pump(host::kPowerSourcePollMilliseconds / 2);
    EXPECT_TRUE(listener.events.empty());  // not looked at yet
    Pump(host::kPowerSourcePollMilliseconds / 2);
    EXPECT_EQ(listener.events, std::vector<std::string>{"battery 49"});

    // The charge stays at 49 and only the source changes, which must be enough for a notification.
    WriteBattery("Charging", 49);
    Pump(host::kPowerSourcePollMilliseconds);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"battery 49", "mains 49"}));
    EXPECT_TRUE(CallbackManager::Uninitialize());
  });
}

TEST_F(CallbackManagerTest, DisksComeAndGoWithTheMountTable) {
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    Recorder listener;
    ASSERT_TRUE(CallbackManager::Register(listener.As(Kind::DriveInserted), Kind::DriveInserted));
    ASSERT_TRUE(CallbackManager::Register(listener.As(Kind::DriveRemoved), Kind::DriveRemoved));
    Pump(0);
    // The disks mounted already (sda1 twice, by a bind mount) are no news.
    EXPECT_TRUE(listener.events.empty());

    // The mount table writes a space as the octal escape \040, and the doubled backslash puts
    // exactly that into the file. The listener must get the decoded path with a real space.
    WriteMounts("40 21 8:17 / /media/my\\040disk rw - vfat /dev/sdb1 rw\n");
    Pump(host::kDiskPollMilliseconds);
    EXPECT_EQ(listener.events, std::vector<std::string>{"inserted /media/my disk"});

    // Mounted again elsewhere: removed from the old path, then inserted at the new one.
    WriteMounts("41 21 8:17 / /media/other rw - vfat /dev/sdb1 rw\n");
    Pump(host::kDiskPollMilliseconds);
    // Both changes happen between two polls, yet they arrive as two events, so a listener can let
    // go of the old path before it is given the new one.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"inserted /media/my disk", "removed /media/my disk",
                                                         "inserted /media/other"}));

    WriteMounts("");
    Pump(host::kDiskPollMilliseconds);
    EXPECT_EQ(listener.events.back(), "removed /media/other");
    EXPECT_EQ(listener.events.size(), 4u);

    // The texts are compared exactly. The removal that is part of a move is traced as
    // "DriveRemoved", the plain unmount as "DriveManager::DriveRemoved", and all four lines carry
    // the name of the appeared callback, even the removals.
    const std::vector<std::string> expected = {
        "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveInserted - /media/my disk",
        "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveRemoved - /media/my disk",
        "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveInserted - /media/other",
        "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveManager::DriveRemoved - /media/other",
    };
    EXPECT_EQ(InfoTraces(), expected);
    // listener lives on this lambda's stack, so it has to be unregistered before the lambda ends;
    // Uninitialize does that for both of its kinds.
    EXPECT_TRUE(CallbackManager::Uninitialize());
  });
}

TEST_F(CallbackManagerTest, AnInsertedListenerAloneHearsNoRemovals) {
  // In the table before the manager starts, so this disk counts as mounted already and is not
  // announced.
  WriteMounts("40 21 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
  OnFreshThread([&] {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    Recorder listener;
    ASSERT_TRUE(CallbackManager::Register(listener.As(Kind::DriveInserted), Kind::DriveInserted));
    Pump(0);
    // The removal is not reported to this listener, but it has to be noticed, or the same disk
    // coming back would not count as new.
    WriteMounts("");
    Pump(host::kDiskPollMilliseconds);
    WriteMounts("40 21 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n");
    Pump(host::kDiskPollMilliseconds);
    // The single event comes from the second mounting. An extra entry would mean that the disk
    // present at the start had been announced or that the removal had got through.
    EXPECT_EQ(listener.events, std::vector<std::string>{"inserted /media/usb"});
    EXPECT_TRUE(CallbackManager::Uninitialize());
  });
}

}  // namespace
