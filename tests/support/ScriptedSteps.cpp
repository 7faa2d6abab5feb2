/*
 * Plays the steps and services of a setup run from what a test has put into maps and callbacks,
 * and logs what happens as text. For a step's handler or worker, the engine's factory comes first
 * if the step is listed for it, then the test's own entry, then a default. Page handlers write to
 * a separate event list that they share with the test. Two ready-made scripts for the finalize
 * step let a run end on the success page.
 */
#include "tests/support/ScriptedSteps.h"

#include <cstdio>

#include "codes/SetupPage.h"
#include "setup/Setup.h"
#include "setup/SetupThread.h"
#include "codes/SetupError.h"
#include "tests/support/TempRoots.h"

namespace test {

std::vector<std::string> ScriptedSteps::Calls() const {
  // The caller gets a copy made under the lock, so a test can look at the calls while the setup
  // thread adds more.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

// Searching backwards from position 0 can match only at the start. "RevertRouter" therefore also
// finds "RevertRouterAndReconnect", and an empty text finds every call.
std::vector<std::string> ScriptedSteps::CallsStartingWith(const std::string& start) const {
  std::vector<std::string> matching;
  for (const std::string& call : Calls())
    if (call.rfind(start, 0) == 0) matching.push_back(call);
  return matching;
}

void ScriptedSteps::Record(const std::string& call) {
  // The mutex is not recursive, so code that already holds it must not call this.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(call);
}

std::unique_ptr<SetupUI> ScriptedSteps::CreateHandler(SetupStep step, Setup* setup) {
  // Listing a step in engineSteps has no effect while engine is null.
  if (engine && engineSteps.count(step) != 0) return engine->CreateHandler(step, setup);
  const auto found = handlers.find(step);
  // A step without an entry has no page handler, and the caller gets null.
  return found == handlers.end() ? nullptr : found->second(setup);
}

StepOutcome ScriptedSteps::RunWorker(SetupStep step, SetupThread* thread) {
  // Logged before the worker starts, so the step is in the record even while its worker is still
  // waiting.
  Record("Worker " + Utf8(GetSetupStepName(step)));
  if (engine && engineSteps.count(step) != 0) return engine->RunWorker(step, thread);
  const auto found = workers.find(step);
  return found == workers.end() ? StepOutcome{} : found->second(*thread);
}

void ScriptedSteps::SetThreadInterface(ThreadInterface*) { Record("SetThreadInterface"); }
void ScriptedSteps::DeleteDefaultNetworkProfile() { Record("DeleteDefaultNetworkProfile"); }

int32_t ScriptedSteps::RevertRouterAndReconnect() {
  Record("RevertRouterAndReconnect");
  return 0;
}

int32_t ScriptedSteps::RevertRouter() {
  Record("RevertRouter");
  return 0;
}

void ScriptedSteps::ReleaseDevice() { Record("ReleaseDevice"); }

// Not logged, like IsMetricsTrue: these two only answer from the fields the test has set.
Ryx::String ScriptedSteps::GetRouterModelNumber() { return Ryx::String::FromUtf8(modelNumber.c_str()); }

bool ScriptedSteps::ZipErrorLogs(SetupThread*, int32_t code) {
  Record("ZipErrorLogs " + Utf8(GetSetupErrorName(code)));
  return true;
}

bool ScriptedSteps::SendErrorLogs(SetupThread*) {
  Record("SendErrorLogs");
  return true;
}

void ScriptedSteps::SetMetricsString(int key, const Ryx::String& value) {
  Record("SetMetricsString " + std::to_string(key) + " " + Utf8(value));
}

void ScriptedSteps::SetMetricsNumber(int key, int value) {
  Record("SetMetricsNumber " + std::to_string(key) + " " + std::to_string(value));
}

bool ScriptedSteps::IsMetricsTrue(int key) { return metricsTrue.count(key) != 0; }

void ScriptedSteps::RecordSetupError(const Ryx::String& errorName) { Record("RecordSetupError " + Utf8(errorName)); }

bool ScriptedSteps::SendMetrics(int event) {
  Record("SendMetrics " + std::to_string(event));
  return true;
}

// ---- ScriptedStepUI

ScriptedStepUI::ScriptedStepUI(Setup* setup, std::string name, std::vector<SetupPage> pages,
                               std::shared_ptr<std::vector<std::string>> events)
    : SetupUI(setup), m_name(std::move(name)), m_pages(std::move(pages)), m_events(std::move(events)) {}

void ScriptedStepUI::Record(const std::string& event) {
  // A null list turns recording off. Unlike the service calls, the list has no lock, so handlers
  // that share one must record on the same thread.
  if (m_events) m_events->push_back(m_name + "." + event);
}

void ScriptedStepUI::RegisterPages() {
  Record("RegisterPages");
  for (SetupPage page : m_pages) GetSetup()->RegisterPage(Ryx::String::FromUtf8(m_name.c_str()), page);
}

bool ScriptedStepUI::OnSetupThreadMessage(SetupMessage id, void* data) {
  Record("OnSetupThreadMessage " + std::to_string(id));
  // The event is recorded before the callback is asked, so events nobody answers are listed too.
  // An unset callback gives false, and the other event methods follow the same pattern.
  return onMessage && onMessage(id, data);
}

bool ScriptedStepUI::OnPageShown() {
  Record("OnPageShown");
  return onPageShown && onPageShown();
}

bool ScriptedStepUI::OnBack() {
  Record("OnBack");
  return onBack && onBack();
}

bool ScriptedStepUI::OnNext() {
  Record("OnNext");
  return onNext && onNext();
}

bool ScriptedStepUI::OnClose(bool* accept) {
  Record("OnClose");
  // Without a callback, *accept stays as the caller set it.
  return onClose && onClose(accept);
}

bool ScriptedStepUI::OnButtonClicked(const Ryx::String& id) {
  Record("OnButtonClicked " + Utf8(id));
  return onButton && onButton(Utf8(id));
}

bool ScriptedStepUI::OnCheckBoxChecked(const Ryx::String& id, bool checked) {
  // A handler named "FinalizeSetup" records this as "FinalizeSetup.OnCheckBoxChecked <id> true".
  Record("OnCheckBoxChecked " + Utf8(id) + (checked ? " true" : " false"));
  return onCheckBox && onCheckBox(Utf8(id), checked);
}

bool ScriptedStepUI::OnTextChanged(const Ryx::String& id, const Ryx::String& text) {
  Record("OnTextChanged " + Utf8(id) + " " + Utf8(text));
  return onText && onText(Utf8(id), Utf8(text));
}

bool ScriptedStepUI::OnFocusChanged(const Ryx::String& id, bool focused) {
  Record("OnFocusChanged " + Utf8(id) + (focused ? " true" : " false"));
  return onFocus && onFocus(Utf8(id), focused);
}

void ScriptedSteps::EndOnTheSuccessPage(std::shared_ptr<std::vector<std::string>> events) {
  // Replaces earlier entries for this step, but the engine's version still wins if engineSteps
  // lists it.
  workers[SetupStep::FinalizeSetup] = [](SetupThread& thread) {
    ShowPageRecord record{Page::SuccessPage, false};
    // Whatever Notify returns becomes the step's result code.
    return Result(thread.Notify(record));
  };
  // Holding the shared pointer by value keeps the list alive as long as this entry or a handler
  // made from it.
  handlers[SetupStep::FinalizeSetup] = [events](Setup* owner) {
    auto handler = std::make_unique<ScriptedStepUI>(owner, "FinalizeSetup", std::vector<SetupPage>{Page::SuccessPage},
                                                    events);
    handler->onClose = [owner](bool* accept) {
      // On another page the close counts as not handled, and *accept is left alone.
      if (owner->GetCurrentPage() != Page::SuccessPage) return false;
      *accept = true;
      return true;
    };
    return handler;
  };
}

std::shared_ptr<ScriptedSteps> StepsWaitingOnTheSuccessPage() {
  auto steps = std::make_shared<ScriptedSteps>();
  // This worker sends a success record rather than a page record, so the handler below has to show
  // the page itself.
  steps->workers[SetupStep::FinalizeSetup] = [](SetupThread& thread) {
    ShowSuccessRecord record;
    StepOutcome outcome;
    outcome.result = thread.Notify(record);
    return outcome;
  };
  steps->handlers[SetupStep::FinalizeSetup] = [](Setup* owner) {
    auto handler = std::make_unique<ScriptedStepUI>(owner, "FinalizeSetup", std::vector<SetupPage>{Page::SuccessPage},
                                                    nullptr);
    // owner is a plain pointer, so the setup object must outlive the callbacks that hold it.
    handler->onMessage = [owner](SetupMessage id, void*) {
      if (id != Message::ShowSuccess) return false;
      owner->ShowPage(Page::SuccessPage);
      std::puts("waiting on SuccessPage");
      // Standard output is usually buffered in full when it goes to a pipe; without the flush, a
      // process waiting for this line might not see it while the run waits.
      std::fflush(stdout);
      return true;
    };
    handler->onClose = [owner](bool* accept) {
      if (owner->GetCurrentPage() != Page::SuccessPage) return false;
      *accept = true;
      return true;
    };
    return handler;
  };
  return steps;
}

}  // namespace test
