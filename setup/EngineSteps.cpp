/*
 * Pairs each setup step with the handler for its pages and the worker for its thread side.
 * CreateHandler gives the caller a new handler to own, while RunWorker builds a worker for the
 * length of the call, runs it and returns its outcome. Steps that need the router get the one
 * pointer settled in the constructor, so they work on the same router state. EngineServices passes
 * the loop's calls on to the error report functions and to the shared Metrics object.
 */
#include "setup/EngineSteps.h"

#include "setup/ConfigureLanUI.h"
#include "setup/ConfigureLanWorker.h"
#include "setup/ConfigureWanUI.h"
#include "setup/ConfigureWanWorker.h"
#include "setup/ConnectToHotspotUI.h"
#include "setup/ConnectToHotspotWorker.h"
#include "setup/ErrorReportUpload.h"
#include "setup/ErrorReports.h"
#include "setup/FinalizeSetup.h"
#include "setup/Metrics.h"
#include "setup/PrepareSetup.h"
#include "setup/SetupUI.h"
#include "setup/ValidateHotspotSettings.h"
#include "setup/WiringInstructions.h"

// The fallback keeps m_router from being null, which RunWorker and Router rely on when they
// dereference it. A router passed in has to outlive this object.
EngineSteps::EngineSteps(RouterOperations* router)
    : m_router(router != nullptr ? router : &RouterOperations::Instance()) {}

// This list and the two switches below name the same seven steps; a step added to one belongs in
// all three.
bool EngineSteps::IsBuilt(SetupStep step) {
  switch (step) {
    case SetupStep::Prepare:
    case SetupStep::WiringInstructions:
    case SetupStep::ConnectToHotspot:
    case SetupStep::ValidateHotspotSettings:
    case SetupStep::ConfigureWan:
    case SetupStep::ConfigureLan:
    case SetupStep::FinalizeSetup:
      return true;
    default:
      return false;
  }
}

std::unique_ptr<SetupUI> EngineSteps::CreateHandler(SetupStep step, Setup* setup) {
  switch (step) {
    case SetupStep::Prepare:
      return std::make_unique<PrepareSetupUI>(setup);
    case SetupStep::WiringInstructions:
      return std::make_unique<WiringInstructionsUI>(setup);
    case SetupStep::ConnectToHotspot:
      return std::make_unique<ConnectToHotspotUI>(setup);
    case SetupStep::ValidateHotspotSettings:
      return std::make_unique<ValidateHotspotSettingsUI>(setup);
    case SetupStep::ConfigureWan:
      return std::make_unique<ConfigureWanUI>(setup);
    case SetupStep::ConfigureLan:
      return std::make_unique<ConfigureLanUI>(setup);
    case SetupStep::FinalizeSetup:
      // The only handler that is given the router as well; the others get just the Setup.
      return std::make_unique<FinalizeSetupUI>(setup, m_router);
    default:
      return nullptr;
  }
}

// The thread pointer must not be null: some workers take it as a reference. Most steps fill in
// only the result and leave the rest of the outcome at its defaults.
StepOutcome EngineSteps::RunWorker(SetupStep step, SetupThread* thread) {
  StepOutcome outcome;
  switch (step) {
    case SetupStep::Prepare: {
      // A named worker, not a temporary as in the other steps, because updateFolder is read from
      // it after Execute returns.
      PrepareSetupWorker worker(thread);
      outcome.result = worker.Execute();
      outcome.updateFolder = worker.updateFolder;
      return outcome;
    }
    case SetupStep::WiringInstructions:
      outcome.result = WiringInstructionsWorker(thread).Execute();
      return outcome;
    case SetupStep::ConnectToHotspot:
      outcome.result = ConnectToHotspotWorker(*thread, *m_router).Execute();
      return outcome;
    case SetupStep::ValidateHotspotSettings:
      // This worker gives a whole StepOutcome, so it is returned as it is.
      return ValidateHotspotSettingsWorker(*thread, *m_router).Execute();
    case SetupStep::ConfigureWan:
      outcome.result = ConfigureWanWorker(thread, *m_router).Execute();
      return outcome;
    case SetupStep::ConfigureLan:
      outcome.result = ConfigureLanWorker(thread, *m_router).Execute();
      return outcome;
    case SetupStep::FinalizeSetup:
      outcome.result = FinalizeSetupWorker(thread, m_router).Execute();
      return outcome;
    default:
      return StepOutcome{};
  }
}

// The leading :: is needed: without it the name would find this member, which takes the same
// arguments, and the call would recurse without end.
bool EngineServices::ZipErrorLogs(SetupThread* thread, int32_t code) { return ::ZipErrorLogs(thread, code); }
bool EngineServices::SendErrorLogs(SetupThread* thread) { return ::SendErrorLogs(thread, &Router()); }
void EngineServices::SetMetricsString(int key, const Ryx::String& value) { Metrics::Instance().SetString(key, value); }
void EngineServices::SetMetricsNumber(int key, int value) { Metrics::Instance().SetNumber(key, value); }
bool EngineServices::IsMetricsTrue(int key) { return Metrics::Instance().IsTrue(key); }
void EngineServices::RecordSetupError(const Ryx::String& errorName) { Metrics::Instance().RecordSetupError(errorName); }
bool EngineServices::SendMetrics(int event) { return Metrics::Instance().Send(event); }
