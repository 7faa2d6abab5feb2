#include "setup/EngineSteps.h"

#include "setup/Metrics.h"
#include "setup/SetupUI.h"

EngineSteps::EngineSteps(RouterOperations* router)
    : m_router(router != nullptr ? router : &RouterOperations::Instance()) {}

bool EngineSteps::IsBuilt(SetupStep step) {
  switch (step) {
    default:
      return false;
  }
}

std::unique_ptr<SetupUI> EngineSteps::CreateHandler(SetupStep step, Setup* /*setup*/) {
  switch (step) {
    default:
      return nullptr;
  }
}

StepOutcome EngineSteps::RunWorker(SetupStep step, SetupThread* /*thread*/) {
  switch (step) {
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
