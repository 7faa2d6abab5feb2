// The application object's whole life from main on the GTK backend, under a
// virtual X server (label "gtk"): its test window opens on the first page, a
// close request arrives as the window manager sends it, the engine accepts
// it, and the run ends through the teardown with 0, all of it in the log.
// Run by CTest through tests/support/with-xvfb; it makes its own roots.

#include <gtk/gtk.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Darwin/Source/MacSetup.h"
#include "app/ApplicationMain.h"
#include "codes/SetupPage.h"
#include "port/appkit/Application.h"
#include "port/appkit/Window.h"
#include "port/appkit/gtk/GtkBackend.h"
#include "port/host/Folders.h"
#include "port/host/Identity.h"
#include "tests/support/ScriptedSteps.h"

// GTK, GLib and the libraries beside them keep process-lifetime caches that
// are never freed; the leak checker is told so here, for this program only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\nleak:libX11.so\n"
         "leak:libharfbuzz.so\nleak:libgdk_pixbuf\nleak:libdbus-1.so\nleak:libatk\n";
}

namespace {

// A real window and nothing in it; closing it asks whether to end, as the
// application's delegate does for the wizard's window.
class GtkTestWindow : public WizardWindow, public ns::WindowDelegate {
 public:
  explicit GtkTestWindow(MacSetup& setup)
      : m_setup(setup),
        m_window(ns::make<ns::Window>(ns::Rect{{0, 0}, {320, 200}}, ns::TitledWindowMask | ns::ClosableWindowMask)) {
    m_window->setDelegate(this);
  }
  ~GtkTestWindow() override {
    m_window->setDelegate(nullptr);
    m_window->close();
  }

  ns::Window* window() const { return m_window.get(); }

  wex::WEXElement* rootElement() override { return nullptr; }
  wex::WEXHost* host() override { return nullptr; }
  wex::WEXElement* nextButton() override { return nullptr; }
  wex::WEXElement* cancelButton() override { return nullptr; }
  Ryx::String currentPaneId() override { return m_pane; }
  void showPaneWithId(const Ryx::String& id) override { m_pane = id; }
  void hideAllPanes() override {}
  void showWindowCentered() override {
    m_window->center();
    m_window->makeKeyAndOrderFront();
  }
  void present() override { m_window->makeKeyAndOrderFront(); }
  void scheduleUpdate() override {}
  void invalidate() override { m_window->setDelegate(nullptr); }

  bool windowShouldClose(ns::Window*) override {
    std::printf("close asked on %s\n", m_pane.ToUtf8String().c_str());
    if (m_setup.GetDelegate().ApplicationShouldTerminate()) m_setup.Terminate();
    return false;
  }

 private:
  MacSetup& m_setup;
  ns::Ref<ns::Window> m_window;
  Ryx::String m_pane;
};

// Answers every sheet as confirmed.
class ConfirmingSheets : public SheetRunners {
 public:
  Ryx::String runSimpleSheet(const Ryx::String&) override { return "Ok"; }
  bool runCancelSheet() override { return true; }
  void runEulaSheet() override {}
  void runCustomerSupportSheet() override {}
  void runErrorDetailsSheet() override {}
  bool runSendErrorLogsSheet() override { return false; }
  void abortRunningSheet() override {}
};

// Once the window is up: the close request a window manager sends.
void CloseWhenShown(ns::GtkBackend* backend, ns::Window* window, int tries) {
  GtkWidget* toplevel = backend->toplevelOf(window);
  if (toplevel && gtk_widget_get_realized(toplevel))
    gtk_window_close(GTK_WINDOW(toplevel));
  else if (tries > 0)
    ns::RunLoop::mainRunLoop().perform([backend, window, tries] { CloseWhenShown(backend, window, tries - 1); }, 0.1);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  char base[] = "/tmp/tcs-gtk-smoke-XXXXXX";
  if (!mkdtemp(base)) return 2;
  const std::string root = base;
  const std::string home = root + "/home/user";
  const std::string bundle = root + "/dist/Setup.app";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(bundle + "/Contents/MacOS");
  std::filesystem::create_directories(bundle + "/Contents/Resources/lcid/1033");
  host::SetMachineRoot(root);
  host::SetHomeFolder(home);
  host::SetUserName("tester");
  host::SetGroupLookup([](const std::string&, std::vector<std::string>& members) {
    members = {"tester"};
    return true;
  });

  std::unique_ptr<ns::GtkBackend> backend;
  std::string logPath;
  const int result = RunApplicationMain(argc, argv, [&]() -> std::unique_ptr<ApplicationBase> {
    auto steps = std::make_shared<test::ScriptedSteps>();
    auto setup = std::make_unique<MacSetup>(steps, steps);
    MacSetup& s = *setup;
    s.SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((bundle + "/Contents/MacOS/Setup").c_str())));
    s.SetSystemCheck([] { return true; });
    s.SetDaemonInstaller([] { return 0; });
    s.SetSheetRunners(std::make_unique<ConfirmingSheets>());
    s.SetDisplayOpener([&backend] {
      backend = ns::GtkBackend::Create();
      return backend != nullptr;
    });
    s.SetWindowFactory([&s, &backend, &logPath](const Ryx::String&, const Ryx::String&) -> std::unique_ptr<WizardWindow> {
      auto made = std::make_unique<GtkTestWindow>(s);
      ns::Window* window = made->window();
      logPath = s.GetLog().GetPath().ToUtf8String();
      ns::RunLoop::mainRunLoop().perform([&backend, window] { CloseWhenShown(backend.get(), window, 300); }, 0.1);
      return made;
    });
    return setup;
  });
  std::printf("result %d\n", result);
  const std::string log = logPath.empty() ? std::string() : ReadAll(logPath);
  bool ok = result == 0;
  for (const char* line : {"HandleSetupClose accepted from page 'EulaPage'", "Beginning shutdown...",
                           "Restoring the network settings this run changed."}) {
    const bool found = log.find(line) != std::string::npos;
    std::printf("%s: %s\n", found ? "logged" : "MISSING", line);
    ok = ok && found;
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return ok ? 0 : 1;
}
