// A second copy of the application for the single-instance test: the test
// process runs the first one and starts this with its machine root and home
// (never through the environment). It prints "activated" when it has told
// the other instance to come to the front, and "running" when it gets as far
// as its event loop.

#include <cstdio>
#include <memory>
#include <string>

#include "app/ApplicationBase.h"
#include "app/ApplicationMain.h"
#include "platform/core/Guid.h"
#include "platform/system/InstanceLock.h"
#include "port/host/Folders.h"

namespace {

class HelperApplication : public ApplicationBase {
 public:
  bool IsOperatingSystemSupported() override { return true; }
  void LaunchOSUpdate() override {}
  int32_t GetInitializationResult() override { return 0; }
  Ryx::String GetLocalizedString(const Ryx::String& name) override { return name; }
  void OpenUrl(const Ryx::String&) override {}
  void OpenFile(const Ryx::String&, const Ryx::String&) override {}
  void RelaunchUpdatedApplication(const Ryx::String&) override {}
  void SetBoolBinding(const Ryx::String&, bool) override {}
  void SetIntBinding(const Ryx::String&, int) override {}
  void SetStringBinding(const Ryx::String&, const Ryx::String&) override {}
  int RunApplication() override {
    std::puts("running");
    return 0;
  }
  void Terminate() override {}
  void ActivateOtherInstance() override {
    std::puts(Ryx::InstanceLock::SendActivation(Ryx::Guid::Parse(kSingleInstanceGuid)) ? "activated"
                                                                                     : "nobody listens");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  host::SetMachineRoot(argv[1]);
  host::SetHomeFolder(argv[2]);
  // The application's own arguments follow the two roots.
  return RunApplicationMain(argc - 2, argv + 2, [] { return std::make_unique<HelperApplication>(); });
}
