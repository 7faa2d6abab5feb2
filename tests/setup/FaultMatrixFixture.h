#pragma once
// One step that talks to the router runs for real through the script driver,
// the others scripted, against the simulated world and router; a fault of
// the router is armed on one method of that step, for one call or for every
// call. The run ends on the success page or on the error page (closed, the
// choice about error reports stored as "yes"), never waiting for a page
// nobody answers: every page the step may show has its answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/PlistSettings.h"
#include "setup/EngineSteps.h"
#include "setup/SetupThread.h"
#include "sim/internet/InternetCheckPeer.h"
#include "tests/setup/EngineStepFixture.h"
#include "tests/setup/RouterOperationsFixture.h"
#include "tests/support/ScriptedSteps.h"

namespace fault_matrix_test {

using sim::router::RouterFault;

enum class Step { Connect, Validate, Wan, Lan, Finalize };

enum class Fault {
  Named,          // a result value of the common family, not retried
  NotReady,       // "_ErrorNotReady"
  Drop,           // the connection closes without an answer
  Http401,
  Http500,
  Malformed,      // a truncated JSON body
  ExtraMember,    // a member outside the schema
  MissingMember,  // a required member left out
  ApplyThenDrop,  // a write done, its answer lost
  DevicesError,   // GetDevices failing
  Restart,        // the router power-cycles at the call
};

inline const char* StepName(Step step) {
  switch (step) {
    case Step::Connect: return "Connect";
    case Step::Validate: return "Validate";
    case Step::Wan: return "Wan";
    case Step::Lan: return "Lan";
    case Step::Finalize: return "Finalize";
  }
  return "?";
}

inline const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::Named: return "Named";
    case Fault::NotReady: return "NotReady";
    case Fault::Drop: return "Drop";
    case Fault::Http401: return "Http401";
    case Fault::Http500: return "Http500";
    case Fault::Malformed: return "Malformed";
    case Fault::ExtraMember: return "ExtraMember";
    case Fault::MissingMember: return "MissingMember";
    case Fault::ApplyThenDrop: return "ApplyThenDrop";
    case Fault::DevicesError: return "DevicesError";
    case Fault::Restart: return "Restart";
  }
  return "?";
}

inline SetupStep RealStep(Step step) {
  switch (step) {
    case Step::Connect: return SetupStep::ConnectToHotspot;
    case Step::Validate: return SetupStep::ValidateHotspotSettings;
    case Step::Wan: return SetupStep::ConfigureWan;
    case Step::Lan: return SetupStep::ConfigureLan;
    case Step::Finalize: return SetupStep::FinalizeSetup;
  }
  return SetupStep::Prepare;
}

// The method a step's faults are armed on: the connect step's discovery, the
// validate step's radio read, the Internet step's first status read, the
// wireless step's first write, the finalize step's one write; GetDevices for
// its own fault.
inline std::string TargetMethod(Step step, Fault fault) {
  if (fault == Fault::DevicesError) return "GetDevices";
  switch (step) {
    case Step::Connect: return "GetDeviceInfo";
    case Step::Validate: return "GetRadioInfo";
    case Step::Wan: return "GetWANStatus";
    case Step::Lan: return "SetGuestNetworkSettings";
    case Step::Finalize: return "SetRemoteSetting";
  }
  return std::string();
}

inline RouterFault RouterFaultOf(Fault fault) {
  using Kind = RouterFault::Kind;
  switch (fault) {
    case Fault::Named: return RouterFault::Answer("_ErrorInvalidInput");
    case Fault::NotReady: return RouterFault::Answer("_ErrorNotReady");
    case Fault::Drop: return RouterFault::Of(Kind::Drop);
    case Fault::Http401: return RouterFault::Of(Kind::Status401);
    case Fault::Http500: return RouterFault::Of(Kind::Status500);
    case Fault::Malformed: return RouterFault::Of(Kind::MalformedJson);
    case Fault::ExtraMember: return RouterFault::Of(Kind::ExtraMember);
    case Fault::MissingMember: return RouterFault::Of(Kind::MissingMember);
    case Fault::ApplyThenDrop: return RouterFault::Of(Kind::ApplyThenDrop);
    case Fault::DevicesError: return RouterFault::Answer("_ErrorAbortedAction");
    case Fault::Restart: return RouterFault::Of(Kind::Restart);
  }
  return RouterFault::Answer("Error");
}

// Whether the run ends by resetting the router.
enum class Reset {
  None,     // nothing changed: no reset
  Done,     // the run changed the router (or may have): the router is reset
  Refused,  // the same, but the router is restarting and refuses the reset
};

// One cell: the fault armed once or for ever on the step's method, and how
// the run must end.
struct Cell {
  Step step;
  Fault fault;
  bool forever;
  int32_t code;  // S_OK: the success page; else the error page with this code
  Reset reset;
};

inline std::string CellText(const Cell& cell) {
  return std::string(StepName(cell.step)) + "_" + FaultName(cell.fault) + "_" + (cell.forever ? "ForEver" : "Once");
}
inline std::string CellName(const ::testing::TestParamInfo<Cell>& info) { return CellText(info.param); }
// A failing cell is named, not shown as its bytes.
inline void PrintTo(const Cell& cell, std::ostream* out) { *out << CellText(cell); }

class FaultMatrixTest : public engine_step_test::EngineStepTest, public ::testing::WithParamInterface<Cell> {
 protected:
  ~FaultMatrixTest() override {
    driver.reset();
    setup.reset();
    if (peer) peer->Stop();
  }

  void Start(Step step) {
    config.wanDetectMs = 0;
    config.wanConnectMs = 0;
    // The finalize step without the Internet: nothing is written before its one write.
    if (step == Step::Finalize) config.wanCable = false;
    if (step == Step::Connect) {
      Begin();  // nothing joined yet
      if (HasFatalFailure()) return;
      std::ofstream(test::Utf8(app.GetModelFile())) << config.modelNumber << "\n";
    } else {
      BeginDiscovered();
      if (HasFatalFailure()) return;
    }
    ops->threadInterface = nullptr;  // the loop hands its own over
    ASSERT_TRUE(app.UseEnglishTexts(TCS_RESOURCES_DIR));
    if (step == Step::Wan) {
      peer = std::make_unique<sim::internet::InternetCheckPeer>([this] { return Core().WanConnected(); },
                                                                sim::internet::Offline::Refuse,
                                                                test::ProcessNetwork(3) + ".80");
      ASSERT_TRUE(peer->Start());
      ASSERT_TRUE(Ryx::PlistFile::SetString(app.GetBundledDefaultsFile(), "InternetCheckUrl",
                                            Ryx::String::FromUtf8(peer->Url().c_str())));
    }
    ASSERT_TRUE(Ryx::PlistFile::SetString(app.GetBundledDefaultsFile(), "WebServiceHomeUrl", "https://home.example"));
    app.GetSettingsList().SetInt("SendErrorLogs", 1);

    steps->engine = std::make_shared<EngineSteps>(ops.get());
    steps->engineSteps = {RealStep(step)};
    if (step != Step::Finalize) steps->EndOnTheSuccessPage(events);
    services = std::make_shared<router_ops_test::RouterPartOfServices>(ops.get());
    setup = std::make_unique<test::HeadlessSetup>(steps, services);
    for (const char* edit : {"ConfigureLanSsid", "ConfigureLanWirelessPassword", "ConfigureLanRouterPassword",
                             "PppoeUsername", "PppoePassword", "WrongRouterPasswordPassword"})
      setup->DeclareEdit(edit);
    driver = std::make_unique<test::SetupDriver>(*setup, app);
    driver->On("EulaPage").Check("AcceptedEula", true).Next();
    driver->On("ConfigureLanPage").Next();
    for (int i = 0; i < 3; ++i) driver->On("NoHotspotSsidsFoundPage").Next();
    driver->On("SuccessPage").Next();  // the finalize step's first showing, then its last
    driver->On("SuccessPage").Next();
    driver->On("CreateAccountPage").Next();
    driver->On("ErrorPage").AfterMessage(Message::SetupFailed).Close();
    Core().ClearRequests();
  }

  // Runs to the end: the application asked to end, or the error page's close
  // accepted; then the setup thread's end (after the error page's close it
  // still waits on its message, which the window's end would release).
  void Run() {
    driver->Launch();
    ASSERT_TRUE(driver->RunUntil([&] { return app.Terminations() > 0 || setup->IsCloseAccepted(); }, 120000));
    if (!driver->WaitForThreadEnd(2000)) {
      setup->ResumeSetupThread();
      ASSERT_TRUE(driver->RunUntil([&] { return setup->GetThread() == nullptr; }));
      ASSERT_TRUE(driver->WaitForThreadEnd());
    }
  }

  int Count(const std::vector<std::string>& list, const std::string& item) const {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
  }

  std::shared_ptr<router_ops_test::RouterPartOfServices> services;
  std::unique_ptr<sim::internet::InternetCheckPeer> peer;
};

}  // namespace fault_matrix_test
