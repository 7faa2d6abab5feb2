#include "setup/EngineSteps.h"

#include "setup/ConfigureLanUI.h"
#include "setup/ConfigureLanWorker.h"
#include "setup/ConfigureWanUI.h"
#include "setup/ConfigureWanWorker.h"
#include "setup/Metrics.h"
#include "setup/SetupUI.h"
#include "setup/ValidateHotspotSettings.h"

EngineSteps::EngineSteps(RouterOperations* router)
    : m_router(router != nullptr ? router : &RouterOperations::Instance()) {}

bool EngineSteps::IsBuilt(SetupStep step) {
  switch (step) {
    case SetupStep::ValidateHotspotSettings:
    case SetupStep::ConfigureWan:
    case SetupStep::ConfigureLan:
      return true;
    default:
      return false;
  }
}

std::unique_ptr<SetupUI> EngineSteps::CreateHandler(SetupStep step, Setup* setup) {
  switch (step) {
    case SetupStep::ValidateHotspotSettings:
      return std::make_unique<ValidateHotspotSettingsUI>(setup);
    case SetupStep::ConfigureWan:
      return std::make_unique<ConfigureWanUI>(setup);
    case SetupStep::ConfigureLan:
      return std::make_unique<ConfigureLanUI>(setup);
    default:
      return nullptr;
  }
}

StepOutcome EngineSteps::RunWorker(SetupStep step, SetupThread* thread) {
  StepOutcome outcome;
  switch (step) {
    case SetupStep::ValidateHotspotSettings:
      return ValidateHotspotSettingsWorker(*thread, *m_router).Execute();
    case SetupStep::ConfigureWan:
      outcome.result = ConfigureWanWorker(thread, *m_router).Execute();
      return outcome;
    case SetupStep::ConfigureLan:
      outcome.result = ConfigureLanWorker(thread, *m_router).Execute();
      return outcome;
    default:
      return StepOutcome{};
  }
}

bool EngineServices::ZipErrorLogs(SetupThread* /*thread*/, int32_t /*code*/) { return false; }
bool EngineServices::SendErrorLogs(SetupThread* /*thread*/) { return false; }
void EngineServices::SetMetricsString(int key, const Ryx::String& value) { Metrics::Instance().SetString(key, value); }
void EngineServices::SetMetricsNumber(int key, int value) { Metrics::Instance().SetNumber(key, value); }
bool EngineServices::IsMetricsTrue(int key) { return Metrics::Instance().IsTrue(key); }
void EngineServices::RecordSetupError(const Ryx::String& errorName) { Metrics::Instance().RecordSetupError(errorName); }
bool EngineServices::SendMetrics(int event) { return Metrics::Instance().Send(event); }
