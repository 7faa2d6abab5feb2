#pragma once
// A fixture for tests that start the Setup program of the build's bundle on
// the virtual X server of the test's run (tests/support/with-xvfb), over a
// simulated host of the test's own, and drive it as a user would: keys and
// pointer clicks through the X test extension, and the close request a window
// manager sends. What the process did is read from its log; its window's
// pixels are read back from the server. Every process of the run (each
// Setup, its daemon) must have ended when the test does: what is left is
// ended by its id and counts as a failure.

#include <sys/types.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "sim/world/SimWorldBuilder.h"
#include "tests/Darwin/Source/gtk/WindowPicture.h"
#include "tests/support/TempRoots.h"

// Last: the X headers define names like None and Bool.
#include <X11/Xlib.h>

namespace test {

class SetupUnderX : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;
  // Generous: a loaded machine starts a sanitized GTK program slowly.
  static constexpr std::chrono::seconds kPatience{90};

  SetupUnderX();
  ~SetupUnderX() override;

  std::string Contents() const { return roots.Root() + "/dist/Setup.app/Contents"; }
  std::string SimRoot() const { return roots.Root() + "/sim"; }

  // A bundle of the test's own: the build's program and resources, and a
  // host.plist naming this run's simulated host and, for every outside
  // service, a loopback address where nothing listens.
  bool MakeBundle();
  // Starts the bundle's Setup on this display; -1 when it cannot.
  pid_t Launch();

  // Checks `ready` every tenth of a second until it holds; false when it
  // never does within the patience.
  static bool WaitUntil(const std::function<bool()>& ready);

  // The text of the log of the run whose command line was `arguments`.
  std::string LogOfRun(const std::string& arguments) const;
  // Waits until the log of that run holds `line`.
  bool WaitForLogLine(const std::string& arguments, const std::string& line) const;

  // The shown top-level window of the process (the wizard's), 0 until there is one.
  Window WindowOf(pid_t pid);
  Window WaitForWindow(pid_t pid);
  // The exit status of our child, or -1 when it did not end in time.
  static int WaitForExit(pid_t pid);
  // The one Setup process of this run other than `not_`, once the first has
  // gone: it is this process's child by then.
  pid_t OtherSetup(pid_t not_);

  // Presses and releases the key `times` times, the window holding the focus.
  void Key(Window window, KeySym symbol, int times = 1);
  // Moves the pointer to the window's point and clicks the first button there.
  void Click(Window window, int x, int y);
  // The close request a window manager sends when the user closes the window.
  void RequestClose(Window window);

  // The window's pixels in the band from `top`, `height` high (all of it
  // with height 0); empty when the window cannot be read.
  XPicture Picture(Window window, int top = 0, int height = 0);
  // Where the ink of a band of the window lies, from 0 (left edge) to 1
  // (right edge): the mean x of the pixels unlike the band's corner.
  double InkCentre(Window window, int top, int height);
  // The ink centre of the heading band (the frame's top 45 pixels), once the
  // window has been drawn; -1 when it never is.
  double HeadingInkCentre(Window window);

  test::TempRoots roots;
  sim::SimWorldBuilder builder;
  Display* display = nullptr;
};

}  // namespace test
