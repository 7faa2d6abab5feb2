#pragma once
// The engine's own steps: the one SetupStepFactory the application runs, and
// the loop's services over the router operations and the usage metrics.
// Each built step adds its handler and worker to the two switches of
// EngineSteps.cpp; a step not built yet has no handler and a worker that
// gives 0.

#include <memory>

#include "setup/RouterSetupServices.h"
#include "setup/SetupSteps.h"

class EngineSteps : public SetupStepFactory {
 public:
  // Not owned; the process-wide router operations when none is given.
  explicit EngineSteps(RouterOperations* router = nullptr);

  std::unique_ptr<SetupUI> CreateHandler(SetupStep step, Setup* setup) override;
  StepOutcome RunWorker(SetupStep step, SetupThread* thread) override;

  // Whether the step's handler and worker are the engine's own yet.
  static bool IsBuilt(SetupStep step);

  RouterOperations& Router() { return *m_router; }

 private:
  RouterOperations* m_router;
};

// The setup loop's services: the router operations' part, the metrics calls
// going to Metrics, and the error reports.
class EngineServices : public RouterSetupServices {
 public:
  explicit EngineServices(RouterOperations* router = nullptr) : RouterSetupServices(router) {}

  bool ZipErrorLogs(SetupThread* thread, int32_t code) override;
  bool SendErrorLogs(SetupThread* thread) override;
  void SetMetricsString(int key, const Ryx::String& value) override;
  void SetMetricsNumber(int key, int value) override;
  bool IsMetricsTrue(int key) override;
  void RecordSetupError(const Ryx::String& errorName) override;
  bool SendMetrics(int event) override;
};
