/*
 * Runs a real Setup process on the X display, steers it with injected input and watches it through
 * /proc, its log files and its window's pixels. A run has an order: MakeBundle lays out the folder
 * Launch starts from, the process id then leads to the window, and the window takes the keys,
 * clicks and close request. Setup reports nothing back directly, so results are polled for until a
 * deadline. The temporary root's path ties a run together: it is part of the program's command
 * line, by which the destructor finds processes still running.
 */
#include "tests/Darwin/Source/gtk/SetupUnderX.h"

#include "tests/Darwin/Source/gtk/CloseRequest.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace test {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text, which covers a process that ends between the
// listing of /proc and this read.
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
    // The kernel separates arguments with NUL bytes; as spaces they let a text that spans two
    // arguments match.
    for (char& c : line)
      if (c == '\0') c = ' ';
    if (line.find(text) != std::string::npos) found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

pid_t WindowPid(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = -1;
  // Xlib hands back format 32 items as longs, whatever their size on the wire, hence the cast to
  // unsigned long. A window without the property leaves the count at 0 and the answer at -1.
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      count == 1 && format == 32)
    pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// Each key or click is followed by a short pause: the program reads its
// input at its own pace, and two events sent at once may be taken as a
// double click.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

// A window that has gone (its process ended) answers an error; the calls
// that meet one answer nothing, and the test goes on.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

SetupUnderX::SetupUnderX() {
  // A relaunched Setup is the first one's child: once that has ended, it is
  // this process's, to be waited for.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  XSetErrorHandler(IgnoreXError);
  display = XOpenDisplay(nullptr);
}

// The members outlive this body, so the temporary folder and its logs are still there to be read.
SetupUnderX::~SetupUnderX() {
  // A failure is explained by what the programs logged.
  if (HasFailure() && fs::exists(SimRoot() + "/home"))
    for (const auto& entry : fs::recursive_directory_iterator(SimRoot() + "/home"))
      if (entry.is_regular_file() && entry.path().extension() == ".log")
        std::cerr << "---- " << entry.path().string() << "\n" << ReadAll(entry.path());
  // Whatever is left of this run (a daemon ends a moment after its Setup)
  // is ended by its id, and counts as a fault.
  std::vector<pid_t> left;
  for (const auto limit = Clock::now() + std::chrono::seconds(20); Clock::now() < limit;) {
    left = ProcessesMentioning(roots.Root());
    // The test's own command line may name the folder too, and it must not end itself below.
    std::erase(left, getpid());
    if (left.empty()) break;
    // Collects ended children, adopted ones included, without blocking: waitpid gives 0 while the
    // rest still run and -1 when there are none.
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

bool SetupUnderX::MakeBundle() {
  const fs::path built = fs::path(TCS_BUNDLE_RESOURCES_FOLDER).parent_path();
  if (!MakeTestFolder(Contents() + "/MacOS") || !MakeTestFolder(Contents() + "/Resources")) return false;
  // A hard link gives the program a path inside this bundle, where a symbolic link would resolve
  // to the build's. It needs both folders on one file system; otherwise the call fails and so does
  // MakeBundle.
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
  // The text goes in unescaped, so keys and values must hold no XML markup characters.
  auto entry = [](const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
  };
  return WriteTestFile(Contents() + "/Resources/host.plist",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                           entry("Host", "Simulated") + entry("SimRoot", SimRoot()) +
                           entry("InternetCheckUrl", "http://127.0.0.81/connectcheck.html") +
                           entry("RedirectServiceHost", "127.0.0.80") + entry("RedirectServiceScheme", "http") +
                           entry("UploadServiceHost", "http://127.0.0.83") +
                           entry("WebServiceHomeUrl", "http://127.0.0.84/") + "</dict></plist>\n");
}

pid_t SetupUnderX::Launch() {
  const std::string program = Contents() + "/MacOS/Setup";
  const std::string displayName = std::string("DISPLAY=") + DisplayString(display);
  // Fontconfig's caches live as long as the process and are never freed:
  // under the leak checker (sanitized builds) they would make every clean
  // end a failure. Only allocations made by fontconfig are covered.
  const std::string suppressions = roots.Root() + "/leaks.supp";
  WriteTestFile(suppressions, "leak:libfontconfig.so\n");
  const std::string leakOptions = "LSAN_OPTIONS=suppressions=" + suppressions;
  // No arguments follow the program's name, which is why the tests look up this run's log with an
  // empty string.
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  // This is the child's whole environment: nothing is inherited from the test.
  char* envp[] = {const_cast<char*>(displayName.c_str()), const_cast<char*>("NO_AT_BRIDGE=1"),
                  const_cast<char*>(leakOptions.c_str()), nullptr};
  pid_t child = 0;
  return posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp) == 0 ? child : -1;
}

bool SetupUnderX::WaitUntil(const std::function<bool()>& ready) {
  for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

std::string SetupUnderX::LogOfRun(const std::string& arguments) const {
  // The closing newline makes the match exact: with no arguments the mark does not fit a run
  // logged with "-lcid 1031".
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

// The log is found and read anew on each turn, because it may not exist yet and grows while the
// program runs.
bool SetupUnderX::WaitForLogLine(const std::string& arguments, const std::string& line) const {
  return WaitUntil([&] { return LogOfRun(arguments).find(line) != std::string::npos; });
}

// Looks only at the root's direct children, which is where top-level windows stay without a window
// manager. The width limit passes over small helper windows; of several matches the last, topmost
// in stacking order, wins.
Window SetupUnderX::WindowOf(pid_t pid) {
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

Window SetupUnderX::WaitForWindow(pid_t pid) {
  Window window = 0;
  WaitUntil([&] { return (window = WindowOf(pid)) != 0; });
  return window;
}

int SetupUnderX::WaitForExit(pid_t pid) {
  for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    // A signal is told apart from an exit code by adding 128: SIGKILL, 9, gives 137. The status
    // can be collected only once, so a second call for the same id gives -1.
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

// Only ids are compared here. The caller must first wait for the first process to end, as
// ChooseLanguage does, or WaitForExit cannot wait for the one found.
pid_t SetupUnderX::OtherSetup(pid_t not_) {
  for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
    for (pid_t pid : ProcessesMentioning(Contents() + "/MacOS/Setup"))
      if (pid != not_) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return -1;
}

void SetupUnderX::Key(Window window, KeySym symbol, int times) {
  // Injected keys go to the window with the focus, and no window manager is there to give it. With
  // `times` 0 only this happens: language index 0 sends no Down and stays on the top entry.
  XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
  const KeyCode code = XKeysymToKeycode(display, symbol);
  for (int i = 0; i < times; ++i) {
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    // Sends the queued events before the pause; otherwise the pause would pass with them still in
    // the buffer.
    XSync(display, False);
    Pause();
  }
}

void SetupUnderX::Click(Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child = 0;
  // Injected motion takes screen coordinates: point (20, 10) of a window at (100, 50) becomes
  // (120, 60).
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, 0);
  XSync(display, False);
  Pause();
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
  Pause();
}

void SetupUnderX::RequestClose(Window window) { x_test::SendCloseRequest(display, window); }

XPicture SetupUnderX::Picture(Window window, int top, int height) {
  XPicture picture;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return picture;
  if (height <= 0) height = attributes.height - top;
  // XGetImage answers a band outside the window with an error, so such a band gives an empty
  // picture instead.
  if (top < 0 || height <= 0 || top + height > attributes.height) return picture;
  XImage* image = XGetImage(display, window, 0, top, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = attributes.width;
  picture.height = height;
  picture.pixels.reserve(static_cast<size_t>(picture.width) * height);
  // Pixels are stored row by row, and the mask keeps the low 24 bits so that bits above the colour
  // cannot make equal colours differ.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return picture;
}

double SetupUnderX::InkCentre(Window window, int top, int height) {
  const XPicture band = Picture(window, top, height);
  if (band.empty()) return -1;
  const unsigned long background = band.at(2, 2);
  double sum = 0;
  long count = 0;
  for (int y = 0; y < band.height; ++y)
    for (int x = 0; x < band.width; ++x)
      if (band.at(x, y) != background) {
        sum += x;
        ++count;
      }
  // Ink at x 100 and 200 in a band 600 wide has its mean at 150 and gives 0.25. A band of one
  // colour has no ink and gives -1.
  return count ? sum / count / band.width : -1;
}

double SetupUnderX::HeadingInkCentre(Window window) {
  double centre = -1;
  // A band still in one colour counts as not drawn yet, so the wait ends at the first ink found.
  WaitUntil([&] { return (centre = InkCentre(window, 0, 45)) >= 0; });
  return centre;
}

}  // namespace test
