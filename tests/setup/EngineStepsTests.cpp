// The engine's factory and the loop's services over the metrics store.

#include "setup/EngineSteps.h"

#include <gtest/gtest.h>

#include "platform/system/PlistSettings.h"
#include "setup/Metrics.h"
#include "setup/SetupUI.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

// Gives each test its own bundle and an empty metrics store under a temporary root. The store is
// dropped at both ends because Metrics is reached through one shared instance, and values left in
// it would leak into the next test.
class EngineServicesTest : public ::testing::Test {
 protected:
  EngineServicesTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
    Metrics::DropForTesting();
  }
  ~EngineServicesTest() override {
    Metrics::DropForTesting();
    app.ShutdownLogging();
  }

  // Declared in order of dependence: the application is built from the root, and the published
  // instance points at the application. Destruction runs in reverse.
  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
};

// Values go in through the services and straight through Metrics, then are read back from the
// plist file under their short keys. The fallbacks -1 and "" differ from the expected values, so a
// missing key fails.
TEST_F(EngineServicesTest, TheLoopsMetricsCallsReachTheStore) {
  RouterOperations router;
  EngineServices services(&router);
  services.SetMetricsNumber(MetricsKey::SetupTime, 42);
  services.SetMetricsString(MetricsKey::ModelNumber, "KV540");
  services.RecordSetupError("S_E_NO_GATEWAY_FOUND");
  Metrics::Instance().SetBool(MetricsId::SetupInstalled, true);
  const Ryx::String store = Metrics::GetStorePath();
  EXPECT_EQ(Ryx::PlistFile::GetInt(store, "st", -1), 42);
  EXPECT_EQ(test::Utf8(Ryx::PlistFile::GetString(store, "mn", "")), "KV540");
  EXPECT_EQ(test::Utf8(Ryx::PlistFile::GetString(store, "en", "")), "S_E_NO_GATEWAY_FOUND");
  EXPECT_TRUE(services.IsMetricsTrue(MetricsKey::SetupInstalled));
  // A stored number is not a true flag: SetupTime holds 42 here.
  EXPECT_FALSE(services.IsMetricsTrue(MetricsKey::SetupTime));
}

// Steps reported as built are passed over, so the null second argument reaches only unbuilt ones.
TEST(EngineStepsTest, AStepNotBuiltYetHasNoHandlerAndAWorkerThatGivesZero) {
  RouterOperations router;
  EngineSteps steps(&router);
  for (SetupStep step : kSetupSteps) {
    if (EngineSteps::IsBuilt(step)) continue;
    EXPECT_EQ(steps.CreateHandler(step, nullptr), nullptr);
    EXPECT_EQ(steps.RunWorker(step, nullptr).result, 0);
  }
}

}  // namespace
