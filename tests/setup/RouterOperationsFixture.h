#pragma once
// The router operations against the simulated router of this process's own
// loopback LAN, on the virtual clock: a test application for the log, a
// thread whose sleeps advance the clock, and an object of their own (not the
// process-wide one), reset to the bundled factory password.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/PlistSettings.h"
#include "setup/RouterOperations.h"
#include "setup/RouterSetupServices.h"
#include "setup/SetupThread.h"
#include "tests/sim/router/RouterTestSupport.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace router_ops_test {

// The loop's services with the router's part only; the error reports and
// the error's metrics record are only recorded ("ZipErrorLogs <code name>",
// "RecordSetupError <name>", "SendErrorLogs", "SendMetrics <event>"), and so
// is whether a revert after a cancel or failure found the router changed
// ("RevertRouter changed" or "RevertRouter unchanged").
class RouterPartOfServices : public RouterSetupServices {
 public:
  using RouterSetupServices::RouterSetupServices;
  int32_t RevertRouter() override {
    Record(Router().routerChanged ? "RevertRouter changed" : "RevertRouter unchanged");
    return RouterSetupServices::RevertRouter();
  }
  bool ZipErrorLogs(SetupThread*, int32_t code) override {
    Record("ZipErrorLogs " + test::Utf8(GetSetupErrorName(code)));
    return false;
  }
  bool SendErrorLogs(SetupThread*) override {
    Record("SendErrorLogs");
    return false;
  }
  void SetMetricsString(int, const Ryx::String&) override {}
  void SetMetricsNumber(int, int) override {}
  bool IsMetricsTrue(int) override { return false; }
  void RecordSetupError(const Ryx::String& name) override { Record("RecordSetupError " + test::Utf8(name)); }
  bool SendMetrics(int event) override {
    Record("SendMetrics " + std::to_string(event));
    return false;
  }

  std::vector<std::string> Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
  }
  mutable std::mutex m_mutex;  // the setup thread records, the test reads
  std::vector<std::string> m_calls;
};

// The methods the router was asked, in order.
inline std::vector<std::string> MethodNames(sim::router::Router& core) {
  std::vector<std::string> names;
  for (const sim::router::RequestRecord& record : core.Requests()) names.push_back(record.method);
  return names;
}

class ClockThread : public ThreadInterface {
 public:
  explicit ClockThread(host::VirtualClock& clock) : m_clock(clock) {}
  bool IsCancelRequested() override { return cancel; }
  bool IsBackRequested() override { return back; }
  bool IsUninterruptible() override { return uninterruptible; }
  void Sleep(int32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    m_clock.SleepMilliseconds(milliseconds);
    if (afterSleep) afterSleep(sleeps.size());
  }

  bool cancel = false;
  bool back = false;
  bool uninterruptible = false;
  std::vector<int32_t> sleeps;
  std::function<void(size_t count)> afterSleep;

 private:
  host::VirtualClock& m_clock;
};

class RouterOperationsTest : public router_test::RouterTest {
 protected:
  RouterOperationsTest() : app(roots.Root() + "/dist"), published(&app) {
    Ryx::LogFile::SetFlushEveryLine();
    app.MakeBundle();
    app.PrepareWithoutRun();
    EXPECT_TRUE(RouterOperations::LoadFactoryAdminPassword(TCS_DEFAULTS_PLIST));
  }
  ~RouterOperationsTest() override {
    ops.reset();
    app.ShutdownLogging();
  }

  // Starts the router of config and makes the object.
  void Begin() {
    ASSERT_TRUE(StartRouter());
    ops = std::make_unique<RouterOperations>();
    ops->threadInterface = &thread;
  }
  Ryx::Networking::Ip4Address Address() const { return Ryx::Networking::Ip4Address::Parse(gateway.c_str()); }
  // Begin, then discovery with the factory password.
  void BeginDiscovered() {
    Begin();
    ASSERT_EQ(ops->Discover(Address(), "pelto"), 0);
    Core().ClearRequests();
  }

  std::vector<std::string> Log() const { return test::LogLines(app.GetLog()); }
  std::vector<std::string> Methods() const { return MethodNames(router->Core()); }
  // Every line of the log, to look for texts that must never be there.
  bool LogMentions(const std::string& text) const { return test::AnyLogLineMentions(Log(), text); }

  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  ClockThread thread{clock};
  std::unique_ptr<RouterOperations> ops;
};

}  // namespace router_ops_test
