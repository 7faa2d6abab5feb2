// The library's start-up and shut-down: one start, refused twice; the event
// manager and the join-prompt settings it prepares; the exit handlers, the
// trace log and the trace listeners that shut-down takes away.

#include "platform/networking/Library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/networking/OsPopups.h"
#include "platform/system/CallbackManager.h"
#include "platform/system/LogFile.h"
#include "platform/system/PowerManager.h"
#include "port/sc/SCCallCounts.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/support/LoopTestSupport.h"

namespace Ryx {
namespace {

using Strings = std::vector<std::string>;
using test::OnFreshThread;

// A trace listener that counts its unregistration notices.
struct CountingListener : test::TraceCapture {
  // Counted and not just flagged, so that a listener told twice at shut-down would fail the checks
  // for exactly 1.
  void OnUnregistered() override { ++unregistered; }
  int unregistered = 0;
};

// Only the farewell matters here: no test puts the system to sleep, so the sleep notice stays
// empty.
struct SleepListener : ISystemSleepCallback {
  void OnUnregistered() override { ++unregistered; }
  void OnSystemWillSleep() override {}
  int unregistered = 0;
};

// The join-prompt settings outlive a shut-down, so they are forgotten before and after each test;
// otherwise a start-up could find those of an earlier test. The listener is added before start-up
// to catch the lines that Initialize itself traces.
class LibraryTest : public test::SimHostTest {
 protected:
  void SetUp() override {
    OsPopups::Testing::ForgetOriginalSettings();
    AddTraceCallback(&trace);
  }
  void TearDown() override {
    // Ends a library that a failed assertion left running; after a normal end it does nothing.
    Uninitialize();
    // The listener is a member of the fixture, and a test that never started the library still has
    // it registered, so it has to go before the fixture does.
    RemoveAllTraceCallbacks();
    OsPopups::Testing::ForgetOriginalSettings();
  }

  // One Wi-Fi interface with the join-mode fallback.
  void Wifi(const char* mode) {
    sim::Dictionary configuration = sim::NewDictionary();
    sim::SetStrings(configuration.Get(), "JoinModeFallback", {mode});
    builder.Wifi("en1").airPort = cf::Owned<cf::CFDictionaryRef>(configuration.Take());
  }

  CountingListener trace;
};

// Start and stop share one fresh thread because the event manager can be stopped only where it was
// started. The refused second Initialize is not counted, so a single Uninitialize ends the
// library.
TEST_F(LibraryTest, InitializeTwiceIsRefusedOnceAndOneUninitializeEndsTheLibrary) {
  Wifi("Automatic");
  ASSERT_TRUE(Start(sim::Role::User));
  OnFreshThread([&] {
    EXPECT_TRUE(Initialize());
    EXPECT_TRUE(trace.Utf8Lines().empty());
    EXPECT_TRUE(CallbackManager::IsInitialized());
    EXPECT_EQ(test::Utf8(OsPopups::ToString(OsPopups::OriginalSettings())), "AJMF=Automatic");

    EXPECT_FALSE(Initialize());
    // The leading 0 is the level of an error line.
    EXPECT_EQ(trace.Utf8Lines(), Strings{"0 Ryx::Initialize() has already been called!"});
    EXPECT_TRUE(CallbackManager::IsInitialized());  // the first start stays
    EXPECT_TRUE(LockLibrary());
    EXPECT_TRUE(UnlockLibrary());

    // An event listener of the running library is let go at the end.
    SleepListener sleeper;
    ASSERT_TRUE(PowerManager::RegisterSleepCallback(&sleeper));
    Uninitialize();
    EXPECT_EQ(sleeper.unregistered, 1);
    EXPECT_FALSE(CallbackManager::IsInitialized());
    EXPECT_FALSE(LockLibrary());
    EXPECT_FALSE(UnlockLibrary());
    EXPECT_EQ(trace.unregistered, 1);

    // It may start again; the start-up settings are not read again.
    sc::ResetCallCounts();
    EXPECT_TRUE(Initialize());
    EXPECT_EQ(sc::TotalCallCount(), 0);
    Uninitialize();
  });
}

// The handler must neither run nor clear its variable, so the handle keeps its address both now
// and after a later full start and stop.
TEST_F(LibraryTest, UninitializeWithoutInitializeDoesNothing) {
  int value = 7;
  void* handle = &value;
  RegisterExitHandler(&handle, [](void*) { FAIL() << "no library, no exit handler"; });
  Uninitialize();
  EXPECT_EQ(handle, &value);
  EXPECT_EQ(trace.unregistered, 0);
  EXPECT_FALSE(LockLibrary());
  // The handler registered before start-up is not there afterwards either.
  OnFreshThread([] {
    ASSERT_TRUE(Initialize());
    Uninitialize();
  });
  EXPECT_EQ(handle, &value);
}

// The handlers capture nothing, so they record their calls in this global, which the test empties
// first.
std::vector<void*> g_calls;

// Registered in the order a, no variable, b, and run backwards, which gives b and then a. Each
// handler receives the value its variable held, not the variable's address. The one registered
// with a null variable is never called, or a null would stand between the two.
TEST_F(LibraryTest, ExitHandlersRunLastFirstAndClearTheirVariables) {
  int a = 1, b = 2;
  void* first = &a;
  void* second = &b;
  g_calls.clear();
  OnFreshThread([&] {
    ASSERT_TRUE(Initialize());
    const ExitHandler record = [](void* handle) { g_calls.push_back(handle); };
    RegisterExitHandler(&first, record);
    RegisterExitHandler(nullptr, [](void*) { g_calls.push_back(nullptr); });
    RegisterExitHandler(&second, record);
    Uninitialize();
  });
  EXPECT_EQ(g_calls, (std::vector<void*>{&b, &a}));
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

// Every line is flushed so that the file can be read back while the test still holds the log open.
TEST_F(LibraryTest, AfterShutDownTheTraceLogGetsNothingAndEveryListenerWasToldOnce) {
  LogFile::SetFlushEveryLine();
  const LogFile log = LogFile::Open(roots.RootPath("logs"), "Tovel", "Library", "tests", LogLevel::Verbose, 0, 0);
  ASSERT_FALSE(log.IsNull());
  SetTraceLog(log);
  CountingListener other;
  AddTraceCallback(&other);
  OnFreshThread([] {
    ASSERT_TRUE(Initialize());
    Trace(LogLevel::Error, "while running");
    Uninitialize();
  });
  Trace(LogLevel::Error, "after the end");
  const std::string written = test::ReadTestFile(test::Utf8(log.GetPath()));
  EXPECT_NE(written.find("while running"), std::string::npos) << written;
  EXPECT_EQ(written.find("after the end"), std::string::npos) << written;
  EXPECT_EQ(trace.unregistered, 1);
  EXPECT_EQ(other.unregistered, 1);
  // The last line heard is still the one from the running library, so the later trace did not
  // reach this listener.
  EXPECT_EQ(other.Utf8Lines().back(), "0 while running");
}

TEST_F(LibraryTest, WithoutTheJoinPromptSettingsStartUpIsTracedAndGoesOn) {
  // No host: the network preferences cannot be read.
  OnFreshThread([&] {
    EXPECT_TRUE(Initialize());
    EXPECT_EQ(trace.Utf8Lines(), Strings{"0 Ryx::Initialize - OsPopups::OriginalSettings() returned NULL!"});
    EXPECT_TRUE(CallbackManager::IsInitialized());
    Uninitialize();
  });
}

// The library starts on the test's own thread and is stopped from another. The failure line still
// reaches the listener, so the listeners are taken away only after the attempt to stop the event
// manager.
TEST_F(LibraryTest, AnEventManagerThatCannotStopIsTracedAndShutDownGoesOn) {
  Wifi("Prompt");
  ASSERT_TRUE(Start(sim::Role::User));
  ASSERT_TRUE(Initialize());
  // The event manager stops only on the thread that started it.
  OnFreshThread([] { Uninitialize(); });
  EXPECT_EQ(trace.Utf8Lines(), Strings{"0 Ryx::Uninitialize - CallbackManager::Uninitialize() failed!\n"});
  EXPECT_EQ(trace.unregistered, 1);
  EXPECT_FALSE(LockLibrary());
  // The event manager is still running after the failed stop and the library has already ended, so
  // it is stopped directly here, on the thread that started it.
  EXPECT_TRUE(CallbackManager::Uninitialize());
}

// The lock is taken twice, so the second thread gets in only after two unlocks; after the first
// one a hold is still left.
TEST_F(LibraryTest, TheLibraryLockKeepsOtherThreadsOut) {
  OnFreshThread([] {
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(LockLibrary());
    ASSERT_TRUE(LockLibrary());  // recursive
    std::atomic<bool> entered{false};
    std::thread other([&] {
      if (!LockLibrary()) return;
      entered = true;
      UnlockLibrary();
    });
    // Gives the other thread time to reach the lock. From its creation to the join only EXPECT is
    // used: a failed ASSERT would return early and destroy a thread that is still joinable, which
    // ends the process.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    EXPECT_TRUE(UnlockLibrary());
    EXPECT_FALSE(entered);
    EXPECT_TRUE(UnlockLibrary());
    // Joined before the shut-down, so the other thread has finished with the lock while the
    // library still runs.
    other.join();
    EXPECT_TRUE(entered);
    Uninitialize();
  });
}

}  // namespace
}  // namespace Ryx
