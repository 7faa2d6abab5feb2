// The Setup program: the configured host, then the application object's
// whole life on the GTK backend.
#include <cstdio>
#include <memory>
#include <string>

#include "Darwin/Source/HostConfiguration.h"
#include "Darwin/Source/MacSetup.h"
#include "app/ApplicationMain.h"
#include "app/BundleLocator.h"
#include "port/appkit/gtk/GtkBackend.h"

int main(int argc, char** argv) {
  const BundleLocator locator;
  std::string error;
  if (!InstallConfiguredHost(ReadHostConfiguration(locator.GetResourcesFolder().ToUtf8String()), error)) {
    std::fprintf(stderr, "Setup: the simulated host did not load: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<ns::GtkBackend> backend;
  return RunApplicationMain(argc, argv, [&backend]() -> std::unique_ptr<ApplicationBase> {
    // The product's step factory and services are given here once the steps exist.
    auto setup = std::make_unique<MacSetup>(nullptr, nullptr);
    setup->SetDisplayOpener([&backend] {
      backend = ns::GtkBackend::Create();
      return backend != nullptr;
    });
    return setup;
  });
}
