#pragma once
// Stand-ins for the steps and the services the setup loop calls, for tests of
// the setup object and the loop: each step's worker and page handler is
// whatever the test gives (a worker that gives 0 at once otherwise), and every
// service call is recorded in order. Workers and services run on the setup
// thread, so the record is guarded.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "setup/SetupServices.h"
#include "setup/SetupSteps.h"
#include "setup/SetupUI.h"

namespace test {

// A step outcome with only its code, as scripted workers give.
inline StepOutcome Result(int32_t code) {
  StepOutcome outcome;
  outcome.result = code;
  return outcome;
}

class ScriptedSteps : public SetupStepFactory, public SetupServices {
 public:
  using Worker = std::function<StepOutcome(SetupThread& thread)>;
  using HandlerMaker = std::function<std::unique_ptr<SetupUI>(Setup* setup)>;

  // Set before the setup object makes its handlers and before the thread runs.
  std::map<SetupStep, Worker> workers;
  std::map<SetupStep, HandlerMaker> handlers;
  std::set<int> metricsTrue;  // keys IsMetricsTrue answers true for
  // Steps whose handler and worker the engine's factory gives instead (its
  // worker still recorded as "Worker <step name>").
  std::shared_ptr<SetupStepFactory> engine;
  std::set<SetupStep> engineSteps;
  std::string modelNumber = "KV540";

  // The finalize step stood in for: its worker shows the success page and
  // its handler (recording into `events`) accepts a close there only.
  void EndOnTheSuccessPage(std::shared_ptr<std::vector<std::string>> events);

  // Everything recorded, in order: "Worker <step name>", "SetThreadInterface",
  // "DeleteDefaultNetworkProfile", "RevertRouterAndReconnect", "RevertRouter",
  // "ReleaseDevice", "ZipErrorLogs <code name>", "SendErrorLogs",
  // "SetMetricsString <key> <value>", "SetMetricsNumber <key> <value>",
  // "RecordSetupError <name>", "SendMetrics <event>".
  std::vector<std::string> Calls() const;
  // The calls that start with the text.
  std::vector<std::string> CallsStartingWith(const std::string& start) const;
  void Record(const std::string& call);

  // ---- SetupStepFactory
  std::unique_ptr<SetupUI> CreateHandler(SetupStep step, Setup* setup) override;
  StepOutcome RunWorker(SetupStep step, SetupThread* thread) override;

  // ---- SetupServices
  void SetThreadInterface(ThreadInterface* thread) override;
  void DeleteDefaultNetworkProfile() override;
  int32_t RevertRouterAndReconnect() override;
  int32_t RevertRouter() override;
  void ReleaseDevice() override;
  Ryx::String GetRouterModelNumber() override;
  bool ZipErrorLogs(SetupThread* thread, int32_t code) override;
  bool SendErrorLogs(SetupThread* thread) override;
  void SetMetricsString(int key, const Ryx::String& value) override;
  void SetMetricsNumber(int key, int value) override;
  bool IsMetricsTrue(int key) override;
  void RecordSetupError(const Ryx::String& errorName) override;
  bool SendMetrics(int event) override;

 private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_calls;
};

// A step's page handler whose answers the test gives; an event without an
// answer is not handled. Every event is recorded in a shared list as
// "<name>.<event> <arguments>".
class ScriptedStepUI : public SetupUI {
 public:
  ScriptedStepUI(Setup* setup, std::string name, std::vector<SetupPage> pages,
                 std::shared_ptr<std::vector<std::string>> events);

  std::function<bool(SetupMessage id, void* data)> onMessage;
  std::function<bool()> onPageShown;
  std::function<bool()> onBack;
  std::function<bool()> onNext;
  std::function<bool(bool* accept)> onClose;
  std::function<bool(const std::string& id)> onButton;
  std::function<bool(const std::string& id, bool checked)> onCheckBox;
  std::function<bool(const std::string& id, const std::string& text)> onText;
  std::function<bool(const std::string& id, bool focused)> onFocus;

  Setup* Owner() const { return GetSetup(); }

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnBack() override;
  bool OnNext() override;
  bool OnClose(bool* accept) override;
  bool OnButtonClicked(const Ryx::String& id) override;
  bool OnCheckBoxChecked(const Ryx::String& id, bool checked) override;
  bool OnTextChanged(const Ryx::String& id, const Ryx::String& text) override;
  bool OnFocusChanged(const Ryx::String& id, bool focused) override;

 private:
  void Record(const std::string& event);

  std::string m_name;
  std::vector<SetupPage> m_pages;
  std::shared_ptr<std::vector<std::string>> m_events;
};

// Steps whose last one shows the success page and waits there, the close
// accepted only on that page: a run that ends while the setup thread waits.
// Prints "waiting on SuccessPage" once the page is up.
std::shared_ptr<ScriptedSteps> StepsWaitingOnTheSuccessPage();

}  // namespace test
