// The application object with its wizard window on the GTK backend, under a
// virtual X server: the launch shows the licence page in a real window, and a
// close request as a window manager sends it ends the run through the engine
// and the orderly teardown, with 0. Without a display the run ends with 1.

#include "Darwin/Source/MacSetup.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codes/SetupPage.h"
#include "port/appkit/Application.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Window.h"
#include "port/appkit/gtk/GtkBackend.h"
#include "port/cf/CFDate.h"
#include "tests/Darwin/Source/ScopedAdmin.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

// GTK, GLib and the font libraries keep process-lifetime caches that are never
// freed; the leak checker is told so here, for this program only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\nleak:libfontconfig.so\nleak:libpango\nleak:libcairo.so\nleak:libX11.so\n"
         "leak:libharfbuzz.so\nleak:libgdk_pixbuf\nleak:libdbus-1.so\nleak:libatk\n";
}

namespace {

const std::string kContents = std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/..";

class MacSetupGtkTest : public ::testing::Test {
 protected:
  MacSetupGtkTest() : steps(std::make_shared<test::ScriptedSteps>()), setup(steps, steps) {
    setup.SetBundleLocator(std::make_unique<FixedBundleLocator>(Ryx::String::FromUtf8((kContents + "/MacOS/Setup").c_str())));
    setup.OpenSettings();
    setup.InitializeLogging();
    setup.UseLocale(Ryx::Locale::EnUS());
    setup.SetDaemonInstaller([] { return 0; });
    setup.SetSystemCheck([] { return true; });
  }
  ~MacSetupGtkTest() override { ns::Application::sharedApplication().setMainMenu(nullptr); }

  test::TempRoots roots;
  test::ScopedAdmin admin{true};
  std::shared_ptr<test::ScriptedSteps> steps;
  std::unique_ptr<ns::GtkBackend> backend;  // outlives the application object's windows
  MacSetup setup;
  ApplicationBase::ScopedInstance published{&setup};
};

TEST_F(MacSetupGtkTest, TheLicencePageIsShownAndACloseRequestEndsTheRunWithZero) {
  setup.SetDisplayOpener([this] {
    backend = ns::GtkBackend::Create();
    return backend != nullptr;
  });
  std::string page;
  bool mapped = false;
  bool quit = false;
  // The test's own loop: between its turns, once the first page stands, the
  // window is asked to close as a window manager asks (delete-event).
  setup.SetEventLoop(
      [&] {
        const double limit = cf::CFAbsoluteTimeGetCurrent() + 60.0;
        bool asked = false;
        double shownAt = 0;
        while (!quit && cf::CFAbsoluteTimeGetCurrent() < limit) {
          ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent() + 0.02);
          WizardWindow* wizard = setup.GetWizard();
          if (asked || !wizard || setup.GetCurrentPage() != Page::EulaPage) continue;
          ns::Window* window = wizard->rootElement()->window();
          GtkWidget* toplevel = window ? backend->toplevelOf(window) : nullptr;
          if (!toplevel || !gtk_widget_get_mapped(toplevel)) continue;
          if (shownAt == 0) shownAt = cf::CFAbsoluteTimeGetCurrent();
          if (cf::CFAbsoluteTimeGetCurrent() - shownAt < 0.5) continue;
          page = wizard->currentPaneId().ToUtf8String();
          mapped = true;
          asked = true;
          GdkEvent* close = gdk_event_new(GDK_DELETE);
          close->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
          close->any.send_event = TRUE;
          gtk_main_do_event(close);
          gdk_event_free(close);
        }
        return 0;
      },
      [&] { quit = true; });
  EXPECT_EQ(setup.RunApplication(), 0);
  EXPECT_TRUE(quit);
  EXPECT_TRUE(mapped);
  EXPECT_EQ(page, "EulaPage");
  EXPECT_TRUE(setup.IsCloseAccepted());
  const auto lines = test::LogLines(setup.GetLog());
  EXPECT_TRUE(test::HasLogLine(lines, "HandleSetupClose accepted from page 'EulaPage'"));
  // After the loop: the will-terminate step has switched the buttons off.
  EXPECT_EQ(setup.GetBindingValue("NextButtonEnabled").value_or(Ryx::String()), Ryx::String("false"));
}

}  // namespace
