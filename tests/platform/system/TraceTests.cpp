/*
 * Checks how a message travels from Ryx::Trace to its two kinds of receiver: the log set with
 * SetTraceLog, which filters by its own level, and the registered callbacks, which also hear
 * messages above that level. Both are process-wide state, so the fixture installs a fresh log
 * before a test and removes callbacks and log after it. A virtual clock is in place before the log
 * opens, which lets the tests compare whole lines, time stamp included. Recorder keeps what a
 * callback hears, while Lines() flushes the log and reads its file back. Later tests cover shared
 * log handles, registration from inside a callback and several threads tracing at once.
 */
#include "platform/system/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "port/clock/Clock.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::LogFile;
using Ryx::String;

// 2012-08-30T14:03:27.125 UTC.
constexpr double kStart = 368028207.125;
// kStart counts seconds from 2001-01-01 UTC: 4259 days and 50607 seconds. The fraction .125 is
// exact in binary, so the milliseconds print without a rounding error.
const std::string kTime = "[2012-08-30T14:03:27.125]";

using test::Utf8;

// Records what it is told; called with the trace mutex held, so a plain
// vector is enough even with several tracing threads.
class Recorder : public Ryx::ITraceCallback {
 public:
  void OnUnregistered() override {
    if (order) order->push_back(this);
  }
  void Trace(int level, const String& message) override {
    received.emplace_back(level, Utf8(message));
  }

  std::vector<std::pair<int, std::string>> received;
  // Not owned. A test that points it at a local vector must unregister the recorder before the
  // vector goes, because the fixture's destructor would otherwise call OnUnregistered with a
  // dangling pointer.
  std::vector<Recorder*>* order = nullptr;
};

// A trace log at level 2 in fresh roots; listeners and trace log are reset afterwards.
class TraceTest : public test::TempRootsTest {
 protected:
  // Members are initialised in the order they are declared, so the clock exists before it is
  // installed, and the log is opened only after that.
  TraceTest() : clock(kStart), scoped(clock) {
    log = LogFile::Open(roots.RootPath("logs"), "Tovel Systems", "Tovel Connect Setup", "setup",
                        2, -1, -1);
    Ryx::SetTraceLog(log);
  }
  ~TraceTest() override {
    Ryx::RemoveAllTraceCallbacks();
    Ryx::SetTraceLog(LogFile());
  }

  // The log's lines after the session header.
  std::string Lines() {
    log.Flush();
    const std::string text = test::ReadTestFile(Utf8(log.GetPath()));
    const std::string last = "Ryx version: 0.7.12304.0.\n";
    const size_t at = text.find(last);
    // Without the header's last line the whole text comes back, so a changed header shows up in
    // the failed comparison instead of passing as an empty log.
    return at == std::string::npos ? text : text.substr(at + last.size());
  }

  host::VirtualClock clock;
  host::ScopedClock scoped;
  LogFile log;
  // Outlive the fixture's RemoveAllTraceCallbacks.
  Recorder listener;
  Recorder first;
  Recorder second;
};

TEST_F(TraceTest, NoArgumentKeepsTheFormatUnchanged) {
  Ryx::AddTraceCallback(&listener);
  // With no argument there is no formatting at all: "%%" is not reduced to "%", and "%1" stays as
  // text.
  Ryx::Trace(2, "50%% done %1");
  EXPECT_EQ(Lines(), kTime + "[Info]    : 50%% done %1\n");
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0], std::make_pair(2, std::string("50%% done %1")));
}

TEST_F(TraceTest, TraceFormatsLikeStringFormatNotLikeTheLog) {
  Ryx::AddTraceCallback(&listener);
  // "% " makes the format malformed: the message is empty.
  Ryx::Trace(2, "50% done %1", "x");
  // The log's own formatter is lenient: it drops the "% " and carries on, giving "50done x" for
  // the same input that Trace turns into an empty message.
  log.Write(2, "50% done %1", "x");
  Ryx::Trace(1, "%1 of %2 (%%)", 3, String("four"));
  EXPECT_EQ(Lines(), kTime + "[Info]    : \n" + kTime + "[Info]    : 50done x\n" + kTime +
                         "[Warning] : 3 of four (%)\n");
  ASSERT_EQ(listener.received.size(), 2u);
  EXPECT_EQ(listener.received[0], std::make_pair(2, std::string()));
  EXPECT_EQ(listener.received[1], std::make_pair(1, std::string("3 of four (%)")));
}

TEST_F(TraceTest, FormatBytesAboveAsciiBecomeReplacementsArgumentsStayUtf8) {
  Ryx::AddTraceCallback(&listener);
  // The format is taken byte by byte, so the two bytes of the accented letter become two
  // replacement characters (EF BF BD each). The argument is already a String and keeps its
  // letters.
  Ryx::Trace(0, "caf\xC3\xA9 %1", String::FromUtf8("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(Lines(), kTime + "[Error]   : caf\xEF\xBF\xBD\xEF\xBF\xBD \xC3\xA9t\xC3\xA9\n");
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].second, "caf\xEF\xBF\xBD\xEF\xBF\xBD \xC3\xA9t\xC3\xA9");
}

TEST_F(TraceTest, VerboseTraceSkipsALevelTwoLogButReachesListeners) {
  Ryx::AddTraceCallback(&listener);
  Ryx::Trace(3, "verbose %1", 1);
  EXPECT_EQ(Lines(), "");
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0], std::make_pair(3, std::string("verbose 1")));
  // The level is set through the fixture's handle, yet the trace log follows it, since both
  // handles refer to one log.
  log.SetLevel(3);
  Ryx::Trace(3, "verbose %1", 2);
  EXPECT_NE(Lines().find("[Verbose] : verbose 2\n"), std::string::npos);
}

TEST_F(TraceTest, ListenerRegisteredTwiceHearsOnceAndNullIsIgnored) {
  Ryx::AddTraceCallback(&listener);
  Ryx::AddTraceCallback(&listener);
  Ryx::AddTraceCallback(nullptr);
  Ryx::Trace(2, "once");
  EXPECT_EQ(listener.received.size(), 1u);
}

TEST_F(TraceTest, RemoveAllTellsListenersInOrderThenOnlyTheLogHears) {
  std::vector<Recorder*> order;
  first.order = &order;
  second.order = &order;
  Ryx::AddTraceCallback(&first);
  Ryx::AddTraceCallback(&second);
  Ryx::Trace(2, "both");
  Ryx::RemoveAllTraceCallbacks();
  EXPECT_EQ(order, (std::vector<Recorder*>{&first, &second}));
  Ryx::Trace(2, "log only");
  EXPECT_EQ(first.received.size(), 1u);
  EXPECT_EQ(second.received.size(), 1u);
  EXPECT_EQ(Lines(), kTime + "[Info]    : both\n" + kTime + "[Info]    : log only\n");
}

TEST_F(TraceTest, NullTraceLogStopsLinesButTheFileStaysOpen) {
  Ryx::Trace(2, "before");
  Ryx::SetTraceLog(LogFile());
  Ryx::AddTraceCallback(&listener);
  Ryx::Trace(2, "after");
  log.Write(2, "own line");
  EXPECT_EQ(Lines(), kTime + "[Info]    : before\n" + kTime + "[Info]    : own line\n");
  EXPECT_EQ(listener.received.size(), 1u);
}

TEST_F(TraceTest, TraceLogSharesTheHandle) {
  // The path is read first because the next line makes this handle null. For the same reason the
  // test reads the file itself and does not use Lines().
  const String path = log.GetPath();
  log = LogFile();  // the trace log still holds the record
  Ryx::Trace(2, "kept alive");
  Ryx::SetTraceLog(LogFile());  // the last handle: closed and written
  const std::string text = test::ReadTestFile(Utf8(path));
  EXPECT_NE(text.find(kTime + "[Info]    : kept alive\n"), std::string::npos);
}

// A listener may register another one while it is being called.
class Registrar : public Ryx::ITraceCallback {
 public:
  explicit Registrar(Ryx::ITraceCallback* other) : m_other(other) {}
  void OnUnregistered() override {}
  // Runs with the trace mutex held, so registering from here re-enters the trace code on the same
  // thread. The second call adds nothing, as the listener is known by then.
  void Trace(int, const String&) override { Ryx::AddTraceCallback(m_other); }

 private:
  Ryx::ITraceCallback* m_other;
};

TEST_F(TraceTest, ListenerMayRegisterAnotherListener) {
  Registrar registrar(&listener);
  Ryx::AddTraceCallback(&registrar);
  Ryx::Trace(2, "first");
  Ryx::Trace(2, "second");
  Ryx::RemoveAllTraceCallbacks();  // before the registrar goes
  ASSERT_FALSE(listener.received.empty());
  // Only the last message is checked. Whether the new listener also hears the message during which
  // it was registered is left open.
  EXPECT_EQ(listener.received.back().second, "second");
}

TEST_F(TraceTest, ThreadsDeliverWholeMessagesOneAtATime) {
  Ryx::AddTraceCallback(&listener);
  constexpr int kThreads = 4;
  constexpr int kMessages = 50;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop changes t while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kMessages; ++i) Ryx::Trace(2, "thread %1 message %2", t, i);
    });
  }
  // Lock order: the trace mutex, then the log's; direct log use meanwhile must not deadlock.
  std::thread direct([this, &stop] {
    while (!stop.load()) {
      log.Write(2, "direct");
      log.SetFlushLines(50);
    }
  });
  for (std::thread& thread : threads) thread.join();
  // Set only after the tracing threads are done, so that direct logging competes with them to the
  // end, and before the join, which would otherwise wait forever.
  stop = true;
  direct.join();

  ASSERT_EQ(listener.received.size(), static_cast<size_t>(kThreads * kMessages));
  const std::string lines = Lines();
  for (int t = 0; t < kThreads; ++t) {
    int last = -1;
    for (const auto& [level, message] : listener.received) {
      int thread = -1;
      int index = -1;
      // Two parsed numbers show that the message arrived whole. How the threads interleave is not
      // checked, only that one thread's indexes run 0, 1, 2 and so on.
      ASSERT_EQ(std::sscanf(message.c_str(), "thread %d message %d", &thread, &index), 2);
      if (thread != t) continue;
      EXPECT_EQ(index, last + 1);  // each thread's messages in its own order
      last = index;
    }
    EXPECT_NE(lines.find("[Info]    : thread " + std::to_string(t) + " message 49\n"),
              std::string::npos);
  }
}

}  // namespace
