// The Setup program: the configured host, then the application object's
// whole life on the GTK backend, with the engine's own steps.
#include <cstdio>
#include <memory>
#include <string>

#include "Darwin/Source/HostConfiguration.h"
#include "Darwin/Source/ProductSetup.h"
#include "app/ApplicationMain.h"
#include "app/BundleLocator.h"
#include "port/appkit/gtk/GtkBackend.h"

int main(int argc, char** argv) {
  const BundleLocator locator;
  std::string error;
  const HostConfiguration configuration = ReadHostConfiguration(locator.GetResourcesFolder().ToUtf8String());
  if (!InstallConfiguredHost(configuration, error)) {
    std::fprintf(stderr, "Setup: the simulated host did not load: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<ns::GtkBackend> backend;
  return RunApplicationMain(argc, argv, [&backend, &configuration]() -> std::unique_ptr<ApplicationBase> {
    std::unique_ptr<MacSetup> setup = MakeProductSetup();
    setup->SetServiceSettings(configuration.services);
    setup->SetDisplayOpener([&backend] {
      backend = ns::GtkBackend::Create();
      return backend != nullptr;
    });
    return setup;
  });
}
