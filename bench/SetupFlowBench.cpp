// Times the whole setup's happy path through the headless driver: every step
// real, against the simulated world, router, Internet-check page and update
// service, with every delay of the router 0 (restarts, Wi-Fi interruptions,
// WAN detection and connection, firmware check). A factory router, DHCP on
// its WAN, no application update, no firmware update. Each run is a fresh
// world; the figures are the medians of the runs: the wall time of the flow
// (launch to the application's end), the virtual time its waits took on the
// virtual clock, and the process's peak resident set at the end.
//
//   tcs_setup_flow_bench [--runs N]      (run inside a private network namespace)
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/Folder.h"
#include "platform/system/PlistSettings.h"
#include "setup/EngineSteps.h"
#include "setup/SetupSteps.h"
#include "sim/internet/InternetCheckPeer.h"
#include "sim/update/UpdatePeer.h"
#include "tests/setup/EngineStepFixture.h"
#include "tests/setup/RouterOperationsFixture.h"

namespace {

constexpr SetupStep kSteps[] = {SetupStep::Prepare,          SetupStep::WiringInstructions,
                                SetupStep::ConnectToHotspot, SetupStep::ValidateHotspotSettings,
                                SetupStep::ConfigureWan,     SetupStep::ConfigureLan,
                                SetupStep::FinalizeSetup};
constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

struct Figures {
  double wallMs = 0;
  int64_t virtualMs = 0;
  // Each step's worker, pages answered included.
  double stepWallMs[kStepCount] = {};
  int64_t stepVirtualMs[kStepCount] = {};
};

std::vector<Figures>& Runs() {
  static std::vector<Figures> runs;
  return runs;
}

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

class SetupFlowBench : public engine_step_test::EngineStepTest {
 protected:
  ~SetupFlowBench() override {
    driver.reset();
    setup.reset();
    if (internet) internet->Stop();
  }

  void Start() {
    config.RemoveDelays();
    Begin();
    if (HasFatalFailure()) return;
    std::ofstream(test::Utf8(app.GetModelFile())) << config.modelNumber << "\n";
    ops->threadInterface = nullptr;
    ASSERT_TRUE(app.UseEnglishTexts(TCS_RESOURCES_DIR));

    // The Internet behind a connected WAN; the update service answers that
    // there is nothing newer.
    internet = std::make_unique<sim::internet::InternetCheckPeer>([this] { return Core().WanConnected(); },
                                                                  sim::internet::Offline::Refuse,
                                                                  test::ProcessNetwork(3) + ".80");
    ASSERT_TRUE(internet->Start());
    ASSERT_TRUE(update.Start());
    sim::update::PeerSettings answer;
    answer.answer = sim::update::CheckAnswer::NoUpdate;
    update.Set(answer);
    const Ryx::String defaults = app.GetBundledDefaultsFile();
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "InternetCheckUrl", Text(internet->Url())));
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "WebServiceHomeUrl", "https://home.example"));
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "RedirectServiceScheme", "http"));
    ASSERT_TRUE(Ryx::Folder::Create(ApplicationBase::GetApplicationSupportFolder()));
    ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), "RedirDomainOverride",
                                          Text("127.0.0.1:" + std::to_string(update.Port()))));

    // Every step the engine's own, each worker timed.
    auto engine = std::make_shared<EngineSteps>(ops.get());
    for (size_t i = 0; i < kStepCount; ++i) {
      const SetupStep step = kSteps[i];
      steps->workers[step] = [this, engine, step, i](SetupThread& thread) {
        const auto wallStart = std::chrono::steady_clock::now();
        const int64_t virtualStart = host::MonotonicMilliseconds();
        StepOutcome outcome = engine->RunWorker(step, &thread);
        current.stepWallMs[i] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        current.stepVirtualMs[i] += host::MonotonicMilliseconds() - virtualStart;
        return outcome;
      };
      steps->handlers[step] = [engine, step](::Setup* owner) { return engine->CreateHandler(step, owner); };
    }
    services = std::make_shared<router_ops_test::RouterPartOfServices>(ops.get());
    setup = std::make_unique<test::HeadlessSetup>(steps, services);
    for (const char* edit : {"ConfigureLanSsid", "ConfigureLanWirelessPassword", "ConfigureLanRouterPassword"})
      setup->DeclareEdit(edit);
    driver = std::make_unique<test::SetupDriver>(*setup, app);
    driver->On("EulaPage").Check("AcceptedEula", true).Next();
    driver->On("WiringInstructionsPage").Next();
    driver->On("ConfigureLanPage").Next();
    driver->On("SuccessPage").Next();  // the first showing, then the last
    driver->On("SuccessPage").Next();
    driver->On("CreateAccountPage").Next();
  }

  std::shared_ptr<router_ops_test::RouterPartOfServices> services;
  std::unique_ptr<sim::internet::InternetCheckPeer> internet;
  sim::update::UpdatePeer update{"127.0.0.1"};
  Figures current;  // the steps' figures, written by the setup thread, read after its end
};

TEST_F(SetupFlowBench, HappyPath) {
  Start();
  ASSERT_FALSE(HasFatalFailure());
  const auto wallStart = std::chrono::steady_clock::now();
  const int64_t virtualStart = host::MonotonicMilliseconds();
  driver->Launch();
  ASSERT_TRUE(driver->RunUntilTerminated(120000));
  ASSERT_TRUE(driver->WaitForThreadEnd(120000));
  Figures run = current;
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  run.virtualMs = host::MonotonicMilliseconds() - virtualStart;
  // Only a run that went the whole happy way counts.
  ASSERT_EQ(setup->CurrentPageName(), "SuccessPage");
  ASSERT_EQ(Shown("ErrorPage"), 0);
  ASSERT_EQ(Shown("ConfigureLanPage"), 1);
  ASSERT_EQ(Shown("CreateAccountPage"), 1);
  ASSERT_EQ(Shown("SuccessPage"), 2);
  ASSERT_EQ(Core().State().radios.front().settings["security"], "WPA-Mixed-Personal");
  ASSERT_EQ(update.Checks().size(), 1u);
  ASSERT_TRUE(test::HasLogLine(Log(), "No software update is available."));
  Runs().push_back(run);
}

// Failures to stderr; the table alone goes to stdout.
class FailurePrinter : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.failed())
      std::fprintf(stderr, "%s:%d: %s\n", result.file_name() != nullptr ? result.file_name() : "?",
                   result.line_number(), result.summary());
  }
};

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
      return 2;
    }
  }
  if (runs < 1) runs = 1;
  GTEST_FLAG_SET(repeat, runs);
  ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new FailurePrinter);
  if (RUN_ALL_TESTS() != 0 || static_cast<int>(Runs().size()) != runs) {
    std::fprintf(stderr, "the happy path failed in %d of %d runs\n", runs - static_cast<int>(Runs().size()), runs);
    return 1;
  }
  std::vector<double> wall;
  std::vector<int64_t> virtualTime;
  for (const Figures& run : Runs()) {
    wall.push_back(run.wallMs);
    virtualTime.push_back(run.virtualMs);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("happy path, every router delay 0, %d runs (median)\n", runs);
  std::printf("  wall time of the flow      %10.1f ms   (min %.1f, max %.1f)\n", Median(wall),
              *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
  std::printf("  virtual time of its waits  %10.1f s\n", static_cast<double>(Median(virtualTime)) / 1000.0);
  std::printf("  peak resident set          %10.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("  per step (median)          wall ms    virtual s\n");
  for (size_t i = 0; i < kStepCount; ++i) {
    std::vector<double> stepWall;
    std::vector<int64_t> stepVirtual;
    for (const Figures& run : Runs()) {
      stepWall.push_back(run.stepWallMs[i]);
      stepVirtual.push_back(run.stepVirtualMs[i]);
    }
    std::printf("    %-24s %9.1f %12.1f\n", test::Utf8(GetSetupStepName(kSteps[i])).c_str(), Median(stepWall),
                static_cast<double>(Median(stepVirtual)) / 1000.0);
  }
  return 0;
}
