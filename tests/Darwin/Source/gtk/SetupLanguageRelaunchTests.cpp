// The Setup program of the build's bundle on a virtual X server, over a
// simulated host of the test's own: choosing another language in the licence
// page's list ends the process and starts a new one with -lcid, which shows
// the licence page from that language's folder (mirrored for Arabic). The
// test drives the list with the keyboard through the X test extension, reads
// what each process did from its log, and closes the new window as a window
// manager would. Every process it started (the two Setups, the daemon) is
// gone afterwards.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/world/SimWorldBuilder.h"
#include "tests/support/TempRoots.h"

// Last: the X headers define names like None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a loaded machine starts a sanitized GTK program slowly.
constexpr auto kPatience = std::chrono::seconds(90);

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The ids of the processes whose command line mentions `text`.
std::vector<pid_t> ProcessesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = ReadAll(entry.path() / "cmdline");
    for (char& c : line)
      if (c == '\0') c = ' ';
    if (line.find(text) != std::string::npos) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

class SetupLanguageRelaunch : public ::testing::Test {
 protected:
  SetupLanguageRelaunch() {
    // The relaunched Setup is the first one's child: once that has ended, it
    // is this process's, to be waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    display = XOpenDisplay(nullptr);
  }
  ~SetupLanguageRelaunch() override {
    // Whatever is left of this run (a daemon ends a moment after its
    // Setup) is ended by its id, and counts as a fault.
    std::vector<pid_t> left;
    for (const auto limit = Clock::now() + std::chrono::seconds(20); Clock::now() < limit;) {
      left = ProcessesMentioning(roots.Root());
      std::erase(left, getpid());
      if (left.empty()) break;
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (pid_t pid : left) {
      ADD_FAILURE() << "process " << pid << " was left running";
      kill(pid, SIGKILL);
    }
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (display) XCloseDisplay(display);
  }

  std::string Contents() const { return roots.Root() + "/dist/Setup.app/Contents"; }
  std::string SimRoot() const { return roots.Root() + "/sim"; }

  // A bundle of the test's own: the build's program and resources, and a
  // host.plist naming this run's simulated host.
  bool MakeBundle() {
    const fs::path built = fs::path(TCS_BUNDLE_RESOURCES_FOLDER).parent_path();
    if (!test::MakeTestFolder(Contents() + "/MacOS") || !test::MakeTestFolder(Contents() + "/Resources")) return false;
    if (::link((built / "MacOS/Setup").c_str(), (Contents() + "/MacOS/Setup").c_str()) != 0) return false;
    fs::create_symlink(built / "Info.plist", Contents() + "/Info.plist");
    for (const auto& entry : fs::directory_iterator(built / "Resources"))
      if (entry.path().filename() != "host.plist")
        fs::create_symlink(entry.path(), fs::path(Contents() + "/Resources") / entry.path().filename());
    std::string error;
    if (!builder.CreateRoot(SimRoot(), error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return test::WriteTestFile(Contents() + "/Resources/host.plist",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>Host</key><string>Simulated</string><key>SimRoot</key><string>" +
                                   SimRoot() + "</string></dict></plist>\n");
  }

  pid_t Launch() {
    const std::string program = Contents() + "/MacOS/Setup";
    const std::string displayName = std::string("DISPLAY=") + DisplayString(display);
    // Fontconfig's caches live as long as the process and are never freed:
    // under the leak checker (sanitized builds) they would make every clean
    // end a failure. Only allocations made by fontconfig are covered.
    const std::string suppressions = roots.Root() + "/leaks.supp";
    test::WriteTestFile(suppressions, "leak:libfontconfig.so\n");
    const std::string leakOptions = "LSAN_OPTIONS=suppressions=" + suppressions;
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    char* envp[] = {const_cast<char*>(displayName.c_str()), const_cast<char*>("NO_AT_BRIDGE=1"),
                    const_cast<char*>(leakOptions.c_str()), nullptr};
    pid_t child = 0;
    return posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp) == 0 ? child : -1;
  }

  // The text of the log of the run whose command line was `arguments`.
  std::string LogOfRun(const std::string& arguments) {
    const std::string mark = "Parsing command line: " + arguments + "\n";
    const fs::path logs = SimRoot() + "/home";
    if (!fs::exists(logs)) return {};
    for (const auto& entry : fs::recursive_directory_iterator(logs)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
      std::string text = ReadAll(entry.path());
      if (text.find(mark) != std::string::npos) return text;
    }
    return {};
  }

  // Waits until the log of that run holds `line`.
  bool WaitForLogLine(const std::string& arguments, const std::string& line) {
    for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
      if (LogOfRun(arguments).find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  static pid_t WindowPid(Display* d, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        count == 1 && format == 32)
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }

  // The shown top-level window of the process (the wizard's), 0 until there is one.
  Window WindowOf(pid_t pid) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (WindowPid(display, children[i]) == pid && XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable && attributes.width > 100)
        found = children[i];
    }
    if (children) XFree(children);
    return found;
  }

  Window WaitForWindow(pid_t pid) {
    for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
      if (Window w = WindowOf(pid)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }

  // The exit status of our child, or -1 when it did not end in time.
  static int WaitForExit(pid_t pid) {
    for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
      int status = 0;
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      if (ended < 0) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

  // The one Setup process of this run other than `not`, once the first has
  // gone: it is this process's child by then.
  pid_t OtherSetup(pid_t not_) {
    for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
      for (pid_t pid : ProcessesMentioning(Contents() + "/MacOS/Setup"))
        if (pid != not_) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

  void Key(Window window, KeySym symbol, int times = 1) {
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    for (int i = 0; i < times; ++i) {
      XTestFakeKeyEvent(display, code, True, 0);
      XTestFakeKeyEvent(display, code, False, 0);
      XSync(display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }

  // The close request a window manager sends when the user closes the window.
  void RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
  }

  // Where the ink of the window's top band lies, from 0 (left edge) to 1
  // (right edge): the mean x of the pixels unlike the band's corner.
  double InkCentre(Window window, int top, int height) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, top, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return -1;
    const unsigned long background = XGetPixel(image, 2, 2);
    double sum = 0;
    long count = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < attributes.width; ++x)
        if (XGetPixel(image, x, y) != background) {
          sum += x;
          ++count;
        }
    XDestroyImage(image);
    return count ? sum / count / attributes.width : -1;
  }

  // The ink centre of the heading band (the frame's top 45 pixels), once the
  // window has been drawn; -1 when it never is.
  double HeadingInkCentre(Window window) {
    for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
      const double centre = InkCentre(window, 0, 45);
      if (centre >= 0) return centre;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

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

  test::TempRoots roots;
  sim::SimWorldBuilder builder;
  Display* display = nullptr;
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
