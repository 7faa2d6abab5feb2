// The whole life of an application whose user closes the window while the
// setup thread waits on the success page. Started by the shutdown test with
// the machine root, the home and the bundle's folder; it reports on standard
// output what happened, and the process must end cleanly with the thread
// still waiting.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "app/ApplicationMain.h"
#include "platform/networking/Library.h"
#include "port/host/Folders.h"
#include "port/host/Identity.h"
#include "setup/SetupThread.h"
#include "tests/support/HeadlessSetup.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SetupDriver.h"
#include "tests/support/TestApplication.h"

namespace {

// Plays the platform's application object: the library starts with it and
// ends with it.
class ShutdownApplication : public test::TestApplication {
 public:
  explicit ShutdownApplication(const std::string& bundleParent)
      : TestApplication(bundleParent), m_libraryInitialized(Ryx::Initialize()) {}
  ~ShutdownApplication() override {
    if (m_libraryInitialized) Ryx::Uninitialize();
  }

  int RunApplication() override {
    if (!m_libraryInitialized) return 1;
    auto steps = test::StepsWaitingOnTheSuccessPage();
    {
      test::HeadlessSetup setup(steps, steps);
      test::SetupDriver driver(setup, *this);
      driver.On("EulaPage").Check("AcceptedEula", true).Next();
      driver.On("SuccessPage").Close();
      driver.Launch();
      if (!driver.RunUntilTerminated()) return 3;
      std::puts("terminated");
    }
    // The setup object has gone and let go of the thread. Woken, it would
    // show itself within moments (the failure path, the error archive).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::string calls;
    for (const std::string& call : steps->Calls()) calls += (calls.empty() ? "" : ", ") + call;
    std::printf("calls: %s\n", calls.c_str());
    std::puts(IsThreadLeftRunning() ? "thread left waiting" : "thread ended");
    std::fflush(stdout);
    return 0;
  }

 private:
  bool m_libraryInitialized;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  host::SetMachineRoot(argv[1]);
  host::SetHomeFolder(argv[2]);
  host::SetUserName("tester");
  host::SetGroupLookup([](const std::string&, std::vector<std::string>& members) {
    members = {"tester"};
    return true;
  });
  const std::string bundleParent = argv[3];
  char* program[] = {argv[0], nullptr};
  return RunApplicationMain(1, program, [&] { return std::make_unique<ShutdownApplication>(bundleParent); });
}
