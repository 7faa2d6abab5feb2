// The setup loop: the step runners, the seven steps in order, and DoSetup with
// its handling of Back, cancel, failure, a downloaded update and success.

#include <system_error>

#include "app/ApplicationBase.h"
#include "platform/core/DateTime.h"
#include "codes/SetupError.h"
#include "setup/SetupLog.h"
#include "setup/SetupThread.h"

namespace {

using namespace SetupError;
using Ryx::LogLevel::Info;

// The presence of this key matters as well as its value: absent means the user must be asked,
// while a stored 0 is a refusal that is remembered.
constexpr const char* kSendErrorLogsKey = "SendErrorLogs";

}  // namespace

bool SetupThread::Start() {
  // The lambda holds this shared pointer, so the object outlives DoSetup and MarkFinished even if
  // every other owner lets go. An object not owned by a shared_ptr gives null here and cannot be
  // started.
  std::shared_ptr<SetupThread> self = weak_from_this().lock();
  if (!self) return false;
  std::lock_guard<std::mutex> lock(m_threadMutex);
  if (m_started) return false;
  try {
    m_thread = std::thread([self] {
      DoSetup(self.get());
      self->MarkFinished();
    });
  } catch (const std::system_error&) {
    return false;
  }
  // Set only after the thread exists, so a failed creation leaves the flag clear and Start can be
  // tried again.
  m_started = true;
  return true;
}

// ---- Step runners

int32_t SetupThread::ActivateAndRun(SetupStep step, StepOutcome& outcome) {
  // Two results come back separately: the returned code says whether the worker was reached at
  // all, and outcome.result says how the worker ended. Callers must test the returned code first,
  // because outcome still holds its initial values when this returns early.
  ActivateStepRecord record{GetSetupStepName(step)};
  if (const int32_t sent = Notify(record); sent != S_OK) return sent;
  // Notify may have waited a while for the page, so an interruption is looked for again before the
  // worker begins.
  if (const int32_t check = CheckInterruption(); check != S_OK) return check;
  outcome = m_steps->RunWorker(step, this);
  return S_OK;
}

int32_t SetupThread::RunPrepareSetup() {
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::Prepare, outcome); code != S_OK) return code;
  // Tested before the worker's result, so an interruption takes precedence over a failure the
  // worker reports.
  if (const int32_t check = CheckInterruption(); check != S_OK) return check;
  if (Failed(outcome.result)) return outcome.result;
  updateFolder = outcome.updateFolder;
  // A folder means an update was downloaded; DoSetup recognizes this code and hands the folder to
  // the page with SetupFinished instead of reporting an error.
  return updateFolder.IsEmpty() ? S_OK : S_E_UPDATE_DOWNLOADED;
}

int32_t SetupThread::RunWiringInstructions() {
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::WiringInstructions, outcome); code != S_OK) return code;
  return outcome.result;
}

int32_t SetupThread::RunConnectToHotspot() {
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::ConnectToHotspot, outcome); code != S_OK) return code;
  return outcome.result;
}

int32_t SetupThread::RunValidateHotspotSettings() {
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::ValidateHotspotSettings, outcome); code != S_OK) return code;
  if (const int32_t check = CheckInterruption(); check != S_OK) return check;
  if (Failed(outcome.result)) return outcome.result;
  // Copied only after success. RunConfigureLan reads the first flag to decide whether to skip its
  // step, so validation must come before it in the runner table.
  routerAlreadyConfigured = outcome.routerAlreadyConfigured;
  routerSecured = outcome.routerSecured;
  return S_OK;
}

int32_t SetupThread::RunConfigureWan() {
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::ConfigureWan, outcome); code != S_OK) return code;
  // This one failure is turned into S_OK so that the loop goes on to the LAN step; other codes
  // pass through unchanged.
  if (outcome.result == S_E_CANNOT_CONFIGURE_WAN) {
    SetupLog().Write(Info, "ConfigureWan: The WAN connection could not be configured, but setup will continue.");
    return S_OK;
  }
  return outcome.result;
}

int32_t SetupThread::RunConfigureLan() {
  // A router that is configured already keeps its wireless settings.
  if (routerAlreadyConfigured) return S_OK;
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::ConfigureLan, outcome); code != S_OK) return code;
  // On the skipped path above, routerSecured keeps the value that validation found.
  if (!Failed(outcome.result)) routerSecured = true;
  return outcome.result;
}

int32_t SetupThread::RunFinalizeSetup() {
  StepOutcome outcome;
  if (const int32_t code = ActivateAndRun(SetupStep::FinalizeSetup, outcome); code != S_OK) return code;
  return outcome.result;
}

int32_t SetupThread::RunSetupSteps() {
  m_services->SetThreadInterface(this);
  using Runner = int32_t (SetupThread::*)();
  // The order of this table is the order of the steps, and later runners rely on members set by
  // earlier ones.
  constexpr Runner kRunners[] = {
      &SetupThread::RunPrepareSetup,    &SetupThread::RunWiringInstructions,
      &SetupThread::RunConnectToHotspot, &SetupThread::RunValidateHotspotSettings,
      &SetupThread::RunConfigureWan,    &SetupThread::RunConfigureLan,
      &SetupThread::RunFinalizeSetup,
  };
  int32_t result = S_OK;
  for (Runner runner : kRunners) {
    result = (this->*runner)();
    // A failed step's own code is returned before interruptions are looked at; after a step that
    // did not fail, a pending interruption ends the run before the next step starts.
    if (Failed(result)) return result;
    if (const int32_t check = CheckInterruption(); check != S_OK) return check;
  }
  return result;
}

// ---- The loop

void RecordSetupTime(SetupThread* thread, bool start) {
  const int64_t now = static_cast<int64_t>(Ryx::DateTime::Now().Seconds());
  if (start) {
    thread->setupStartSeconds = now;
    return;
  }
  // DoSetup restarts the clock for each run, so time spent in runs abandoned with Back is not
  // included. A start at 1000 and an end at 1090 give 90.
  const int seconds = static_cast<int>(now - thread->setupStartSeconds);
  thread->Services().SetMetricsNumber(MetricsKey::SetupTime, seconds);
  SetupLog().Write(Info, "RecordSetupTime: Setup took %1 seconds", seconds);
}

namespace {

// The error page, the decision about error reports, and the question when
// the decision is not stored. 0 to go on to SetupFinished, else the code
// that ends DoSetup.
int32_t ReportFailure(SetupThread* thread, int32_t result) {
  SetupServices& services = thread->Services();
  // The router is reverted before the error page is shown, so this happens even if the page's wait
  // is interrupted.
  services.RevertRouter();
  const Ryx::String name = GetSetupErrorName(result);
  SetupLog().Write(Info, "Setup returned %1.", name);
  services.RecordSetupError(name);

  ShowPageRecord page{Page::ErrorPage, false};
  if (const int32_t sent = thread->Notify(page); sent != S_OK) return sent;
  if (const int32_t check = thread->CheckInterruption(); check != S_OK) return check;

  ApplicationBase* application = ApplicationBase::Instance();
  Ryx::PlistSettings settings = application != nullptr ? application->GetSettingsList() : Ryx::PlistSettings();
  SetupFailedRecord failed{result, ErrorReportsMode::Ask};
  const bool known = settings.HasKey(kSendErrorLogsKey);
  // With a stored choice the logs are zipped before the page hears of the failure; otherwise
  // zipping waits for the answer below.
  if (known) {
    failed.mode = ErrorReportsMode::Known;
    if (settings.GetBool(kSendErrorLogsKey)) services.ZipErrorLogs(thread, result);
  }
  if (const int32_t sent = thread->Notify(failed); sent != S_OK) return sent;
  if (const int32_t check = thread->CheckInterruption(); check != S_OK) return check;
  // Reached only when the wait was not interrupted, so an abandoned question stores nothing and is
  // asked again at the next failure.
  if (!known) {
    // The page writes its answer into the record. Any value but Agreed, including an untouched
    // Ask, counts as a refusal and is stored as 0.
    const bool agreed = failed.mode == ErrorReportsMode::Agreed;
    settings.SetInt(kSendErrorLogsKey, agreed ? 1 : 0);
    if (agreed) services.ZipErrorLogs(thread, result);
  }
  return S_OK;
}

void ReportSuccess(SetupThread* thread) {
  SetupServices& services = thread->Services();
  SetupLog().Write(Info, "Setup completed successfully.");
  services.SendErrorLogs(thread);
  // The error logs are sent regardless, but metrics only when this flag is set; the strings are
  // filled in before SendMetrics.
  if (services.IsMetricsTrue(MetricsKey::SetupInstalled)) {
    ApplicationBase* application = ApplicationBase::Instance();
    const unsigned long lcid = application != nullptr ? application->GetLocale().Lcid() : 0;
    services.SetMetricsString(MetricsKey::SoftwareLcid, Ryx::String::FromInt(static_cast<int>(lcid)));
    services.SetMetricsString(MetricsKey::ModelNumber, services.GetRouterModelNumber());
    services.SendMetrics(MetricsEvent::Complete);
  }
}

}  // namespace

int32_t DoSetup(SetupThread* thread) {
  SetupServices& services = thread->Services();
  SetupFinishedRecord finished;
  int32_t result = S_OK;
  // Only Back repeats the loop; every other result leaves it. The default network profile is
  // deleted after each run, whatever its result.
  for (;;) {
    RecordSetupTime(thread, true);
    result = thread->RunSetupSteps();
    RecordSetupTime(thread, false);
    services.DeleteDefaultNetworkProfile();
    if (result != S_E_USER_CLICKED_BACK) break;
    // Back: undo this run and start again from the first step.
    thread->ClearBackRequest();
    services.RevertRouterAndReconnect();
    thread->Reset();
    // An interrupted pause ends DoSetup at once, without a SetupFinished message.
    if (const int32_t pause = thread->Pause(5); pause != S_OK) return pause;
  }

  if (result == S_E_UPDATE_DOWNLOADED) {
    finished.updateFolder = thread->updateFolder;
  } else if (result == S_E_OPERATION_CANCELLED_BY_USER) {
    // A cancel undoes the router changes but shows no error page and asks nothing about reports.
    services.RevertRouter();
  } else if (result != S_OK) {
    if (const int32_t ended = ReportFailure(thread, result); ended != S_OK) return ended;
  } else {
    ReportSuccess(thread);
  }

  // The page receives the run's original result, even after a failure was reported. The value
  // returned by DoSetup is different: it tells only whether this last message was delivered
  // without interruption.
  finished.code = result;
  int32_t code = thread->Notify(finished);
  if (code == S_OK) code = thread->CheckInterruption();
  return code;
}
