// The Setup program of the build's bundle on a virtual X server, over a
// simulated host of the test's own: choosing another language in the licence
// page's list ends the process and starts a new one with -lcid, which shows
// the licence page from that language's folder (mirrored for Arabic). The
// test drives the list with the keyboard through the X test extension, reads
// what each process did from its log, and closes the new window as a window
// manager would. Every process it started (the two Setups, the daemon) is
// gone afterwards.
#include "tests/Darwin/Source/gtk/SetupUnderX.h"

#include <string>

#include <X11/keysym.h>

namespace {

class SetupLanguageRelaunch : public test::SetupUnderX {
 protected:
  // Launches, waits for the licence page in English, chooses the list's entry
  // at `index` (the folders in name order: 1025, 1031, 1033, 1034) and
  // answers the new process's window.
  struct Relaunch {
    pid_t first = -1, second = -1;
    int firstExit = -1;
    Window window = 0;
  };
  Relaunch ChooseLanguage(int index, const std::string& lcid) {
    Relaunch run;
    if (!display) {
      ADD_FAILURE() << "no X display";
      return run;
    }
    if (!MakeBundle()) {
      ADD_FAILURE() << "the bundle could not be made";
      return run;
    }
    run.first = Launch();
    if (run.first <= 0) {
      ADD_FAILURE() << "Setup did not start";
      return run;
    }
    const Window first = WaitForWindow(run.first);
    if (!first || !WaitForLogLine("", "Transitioning from page 'PrepareSetupPage' to page 'EulaPage'")) {
      ADD_FAILURE() << "the first Setup showed no licence page";
      return run;
    }
    // Keys only once the page is laid out and drawn (its key loop made).
    if (HeadingInkCentre(first) < 0) {
      ADD_FAILURE() << "the first Setup's window was never drawn";
      return run;
    }
    // The list is the page's first control: Tab reaches it, Space opens it,
    // Up goes to the top, Down to the entry, Return chooses.
    Key(first, XK_Tab);
    Key(first, XK_space);
    Key(first, XK_Up, 5);
    Key(first, XK_Down, index);
    Key(first, XK_Return);
    if (!WaitForLogLine("", "User selected lcid " + lcid + " from previous lcid of 1033")) {
      ADD_FAILURE() << "the choice did not reach the first Setup";
      return run;
    }
    run.firstExit = WaitForExit(run.first);
    run.second = OtherSetup(run.first);
    if (run.second > 0) run.window = WaitForWindow(run.second);
    return run;
  }

  // Closes the new window and waits for its process, which is ours by now.
  int Close(const Relaunch& run) {
    if (run.window) RequestClose(run.window);
    return run.second > 0 ? WaitForExit(run.second) : -1;
  }
};

TEST_F(SetupLanguageRelaunch, ChoosingDeutschRelaunchesWithItsLcidAndShowsTheGermanLicencePage) {
  const Relaunch run = ChooseLanguage(1, "1031");
  EXPECT_EQ(run.firstExit, 0);
  ASSERT_GT(run.second, 0) << "no second Setup";
  ASSERT_NE(run.window, 0u) << "the second Setup showed no window";
  EXPECT_TRUE(WaitForLogLine("-lcid 1031", "Transitioning from page 'PrepareSetupPage' to page 'EulaPage'"));
  const std::string log = LogOfRun("-lcid 1031");
  EXPECT_NE(log.find("Loading resources from loc'd path: " + Contents() + "/Resources/lcid/1031\n"), std::string::npos)
      << log;
  // Left to right: the heading's ink lies in the window's left half.
  const double centre = HeadingInkCentre(run.window);
  EXPECT_GE(centre, 0) << "the window was never drawn";
  EXPECT_LT(centre, 0.5);
  EXPECT_EQ(Close(run), 0);
}

TEST_F(SetupLanguageRelaunch, ChoosingArabicRelaunchesWithItsLcidAndShowsThePageMirrored) {
  const Relaunch run = ChooseLanguage(0, "1025");
  EXPECT_EQ(run.firstExit, 0);
  ASSERT_GT(run.second, 0) << "no second Setup";
  ASSERT_NE(run.window, 0u) << "the second Setup showed no window";
  EXPECT_TRUE(WaitForLogLine("-lcid 1025", "Transitioning from page 'PrepareSetupPage' to page 'EulaPage'"));
  const std::string log = LogOfRun("-lcid 1025");
  EXPECT_NE(log.find("Loading resources from loc'd path: " + Contents() + "/Resources/lcid/1025\n"), std::string::npos)
      << log;
  // Right to left: the heading's ink lies in the window's right half.
  EXPECT_GT(HeadingInkCentre(run.window), 0.5);
  EXPECT_EQ(Close(run), 0);
}

}  // namespace
