// setup-headless: the Setup application run without a display. The same
// application object, window, setup thread and resources as the Setup
// program, drawn offscreen; each page is answered with its default choice
// and drawn to a PNG, the progress printed, and the success page's summary
// printed at the end. It lives beside the bundle, never in it.
//
//   setup-headless --app <TovelConnectSetup.app> --pages <folder> [--timeout <seconds>]
//   setup-headless --probe-display     (0 when a GTK display can be opened)
//
// Its result: 0 when the setup reached its success page and ended, 1 when it
// failed or did not end in time, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Darwin/Source/HostConfiguration.h"
#include "Darwin/Source/ProductSetup.h"
#include "Darwin/Source/headless/WizardAutopilot.h"
#include "app/ApplicationMain.h"
#include "app/BundleLocator.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/gtk/GtkBackend.h"
#include "port/cf/CFDate.h"

namespace {

int Usage(const char* problem) {
  std::fprintf(stderr,
               "setup-headless: %s\nusage: setup-headless --app <TovelConnectSetup.app> --pages <folder> "
               "[--timeout <seconds>]\n       setup-headless --probe-display\n",
               problem);
  return 2;
}

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string app, pages;
  double timeout = 600;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--probe-display") return ns::GtkBackend::Create() ? 0 : 1;
    if (i + 1 >= argc) return Usage("an option without its value");
    const std::string value = argv[++i];
    if (option == "--app") app = value;
    else if (option == "--pages") pages = value;
    else if (option == "--timeout") timeout = std::strtod(value.c_str(), nullptr);
    else return Usage("unknown option");
  }
  if (app.empty()) return Usage("no application bundle");
  if (timeout <= 0) return Usage("no time-out");

  std::string error;
  const HostConfiguration configuration = ReadHostConfiguration(app + "/Contents/Resources");
  if (configuration.host != "Simulated" || configuration.simRoot.empty())
    return Usage("the bundle's host.plist names no simulated host with a sim root");
  if (!InstallConfiguredHost(configuration, error)) {
    std::fprintf(stderr, "setup-headless: the simulated host did not load: %s\n", error.c_str());
    return 1;
  }

  bool succeeded = false;
  char* ownArguments[] = {argv[0], nullptr};
  const int result = RunApplicationMain(1, ownArguments, [&]() -> std::unique_ptr<ApplicationBase> {
    std::unique_ptr<MacSetup> setup = MakeProductSetup();
    setup->SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((app + "/Contents/MacOS/Setup").c_str())));
    setup->SetServiceSettings(configuration.services);
    MacSetup* raw = setup.get();
    auto quit = std::make_shared<bool>(false);
    setup->SetEventLoop(
        [raw, quit, pages, timeout, &succeeded] {
          WizardAutopilot pilot(*raw, pages, Print);
          const double limit = cf::CFAbsoluteTimeGetCurrent() + timeout;
          // The pilot acts between the loop's turns, never inside one of its timers.
          while (!*quit && cf::CFAbsoluteTimeGetCurrent() < limit) {
            ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.02);
            pilot.Step();
          }
          succeeded = *quit && pilot.Succeeded() && !pilot.Failed();
          if (!*quit) Print("The setup did not end in time.");
          return 0;
        },
        [quit] { *quit = true; });
    return setup;
  });
  return result == 0 && succeeded ? 0 : 1;
}
