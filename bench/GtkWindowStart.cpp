// The licence page is seen drawn without a fixed wait: the window's pixels
// are read over and over from the X server (a virtual one, so its framebuffer
// holds what the window drew). Once the program's log says it shows the
// licence page and the window's picture has then stood still for a moment,
// that picture is the page; the time it first appeared is the figure. The
// stillness is only waited for to know the answer, it is not in the figure.
#include "bench/GtkWindowStart.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "sim/world/SimWorldBuilder.h"
#include "tests/Darwin/Source/gtk/CloseRequest.h"

// Last: the X headers define names like None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(60);
// A picture unchanged this long after the page was logged is the page's.
constexpr auto kStill = std::chrono::milliseconds(500);
constexpr auto kPoll = std::chrono::milliseconds(2);
const std::string kEulaShown = "Transitioning from page 'PrepareSetupPage' to page 'EulaPage'";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The ids of the processes whose command line mentions `text`, this one aside.
std::vector<pid_t> ProcessesMentioning(const std::string& text) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = ReadAll(entry.path() / "cmdline");
    for (char& c : line)
      if (c == '\0') c = ' ';
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid != getpid() && line.find(text) != std::string::npos) found.push_back(pid);
  }
  return found;
}

// Milliseconds of the day of a log line's "[YYYY-MM-DDTHH:MM:SS.mmm]"; -1 for none.
double LogTime(const std::string& log, const std::string& mark) {
  const size_t at = log.find(mark);
  if (at == std::string::npos) return -1;
  const size_t lineStart = log.rfind('\n', at);
  const size_t open = lineStart == std::string::npos ? log.find('[') : lineStart + 1;
  if (open == std::string::npos || open + 24 > log.size() || log[open] != '[') return -1;
  const std::string stamp = log.substr(open + 12, 12);  // HH:MM:SS.mmm
  int h = 0, m = 0, s = 0, ms = 0;
  if (std::sscanf(stamp.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
  return ((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms;
}

class Run {
 public:
  explicit Run(std::string contents) : m_built(std::move(contents)) {
    char folder[] = "/tmp/tcs-bench-gtk.XXXXXX";
    if (mkdtemp(folder)) m_root = folder;
    // A daemon the program leaves is orphaned to us, to be reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_display = XOpenDisplay(nullptr);
  }
  ~Run() {
    EndLeftovers();
    if (m_display) XCloseDisplay(m_display);
    std::error_code error;
    if (!m_root.empty()) fs::remove_all(m_root, error);  // links removed, never followed
  }

  GtkStartFigures Go();

 private:
  std::string Contents() const { return m_root + "/dist/Setup.app/Contents"; }
  std::string SimRoot() const { return m_root + "/sim"; }
  bool MakeBundle(std::string& problem);
  pid_t Launch();
  std::string Log();
  Window WindowOf(pid_t pid);
  bool Picture(Window window, size_t& hash);
  int WaitForExit(pid_t pid, long& peakKiB);
  void EndLeftovers();

  std::string m_built;
  std::string m_root;
  Display* m_display = nullptr;
  fs::path m_logFile;
};

// The build's program and resources, and a host.plist naming this run's
// fresh simulated host.
bool Run::MakeBundle(std::string& problem) {
  const fs::path built(m_built);
  std::error_code error;
  fs::create_directories(Contents() + "/MacOS", error);
  fs::create_directories(Contents() + "/Resources", error);
  if (error) {
    problem = "the bundle's folders: " + error.message();
    return false;
  }
  if (::link((built / "MacOS/Setup").c_str(), (Contents() + "/MacOS/Setup").c_str()) != 0)
    fs::copy_file(built / "MacOS/Setup", Contents() + "/MacOS/Setup", error);
  fs::create_symlink(built / "Info.plist", Contents() + "/Info.plist", error);
  for (const auto& entry : fs::directory_iterator(built / "Resources", error))
    if (entry.path().filename() != "host.plist")
      fs::create_symlink(entry.path(), fs::path(Contents() + "/Resources") / entry.path().filename(), error);
  if (error) {
    problem = "the bundle: " + error.message();
    return false;
  }
  if (!sim::SimWorldBuilder().CreateRoot(SimRoot(), problem)) return false;
  if (!WriteAll(Contents() + "/Resources/host.plist",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                "<key>Host</key><string>Simulated</string><key>SimRoot</key><string>" +
                    SimRoot() + "</string></dict></plist>\n")) {
    problem = "the bundle's host.plist";
    return false;
  }
  return true;
}

pid_t Run::Launch() {
  const std::string program = Contents() + "/MacOS/Setup";
  const std::string displayName = std::string("DISPLAY=") + DisplayString(m_display);
  // A sanitized build's leak checker would count fontconfig's caches, which
  // live as long as the process, and fail every clean end.
  const std::string suppressions = m_root + "/leaks.supp";
  WriteAll(suppressions, "leak:libfontconfig.so\n");
  const std::string leakOptions = "LSAN_OPTIONS=suppressions=" + suppressions;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  char* envp[] = {const_cast<char*>(displayName.c_str()), const_cast<char*>("NO_AT_BRIDGE=1"),
                  const_cast<char*>(leakOptions.c_str()), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string output = m_root + "/setup.out";
  posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t child = 0;
  const int started = posix_spawn(&child, program.c_str(), &files, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&files);
  return started == 0 ? child : -1;
}

// The program's log as it stands; empty until it has one.
std::string Run::Log() {
  if (m_logFile.empty()) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(SimRoot() + "/home", error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file() && it->path().extension() == ".log") m_logFile = it->path();
    if (m_logFile.empty()) return {};
  }
  return ReadAll(m_logFile);
}

Window Run::WindowOf(pid_t pid) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return 0;
  const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t owner = -1;
    if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        items == 1 && format == 32)
      owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    XWindowAttributes attributes;
    if (owner == pid && XGetWindowAttributes(m_display, children[i], &attributes) &&
        attributes.map_state == IsViewable && attributes.width > 100)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// The window's whole picture as a hash; false while it is blank (one colour).
bool Run::Picture(Window window, size_t& hash) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(m_display, window, &attributes)) return false;
  XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool ink = false;
  size_t h = 1469598103934665603ull;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      ink = ink || pixel != first;
      h = (h ^ pixel) * 1099511628211ull;
    }
  XDestroyImage(image);
  hash = h;
  return ink;
}

int Run::WaitForExit(pid_t pid, long& peakKiB) {
  for (const auto limit = Clock::now() + kPatience; Clock::now() < limit;) {
    int status = 0;
    rusage usage{};
    const pid_t ended = wait4(pid, &status, WNOHANG, &usage);
    if (ended == pid) {
      peakKiB = usage.ru_maxrss;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (ended < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// What this run started and is still there (a daemon ends a moment after its
// Setup) is waited for, then ended by its id.
void Run::EndLeftovers() {
  if (m_root.empty()) return;
  std::vector<pid_t> left;
  for (const auto limit = Clock::now() + std::chrono::seconds(20); Clock::now() < limit;) {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    left = ProcessesMentioning(m_root);
    if (left.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (pid_t pid : left) kill(pid, SIGKILL);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

GtkStartFigures Run::Go() {
  GtkStartFigures figures;
  if (m_root.empty()) {
    figures.problem = "no run folder";
    return figures;
  }
  if (!m_display) {
    figures.problem = "no X display";
    return figures;
  }
  if (!MakeBundle(figures.problem)) return figures;

  const Clock::time_point exec = Clock::now();
  const pid_t pid = Launch();
  if (pid <= 0) {
    figures.problem = "Setup did not start";
    return figures;
  }
  // Each picture that differs from the one before, with the time it was first seen.
  std::vector<std::pair<size_t, Clock::time_point>> pictures;
  Window window = 0;
  Clock::time_point logged{};
  bool seenLog = false;
  for (const auto limit = exec + kPatience; Clock::now() < limit;) {
    if (!seenLog && Log().find(kEulaShown) != std::string::npos) {
      seenLog = true;
      logged = Clock::now();
    }
    if (!window && (window = WindowOf(pid)) != 0) figures.mappedMs = Ms(Clock::now() - exec);
    size_t hash = 0;
    if (window && Picture(window, hash)) {
      const Clock::time_point now = Clock::now();
      if (pictures.empty() || pictures.back().first != hash) pictures.emplace_back(hash, now);
      if (seenLog && now - std::max(pictures.back().second, logged) >= kStill) break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      figures.problem = "Setup ended before its licence page was drawn";
      return figures;
    }
    // The figure's grain; the processor is left to the program and the server.
    std::this_thread::sleep_for(kPoll);
  }
  if (!seenLog || pictures.empty()) {
    figures.problem = seenLog ? "the window was never drawn" : "no licence page in the log";
    kill(pid, SIGTERM);
    WaitForExit(pid, figures.peakRssKiB);
    return figures;
  }
  // The still picture first appeared at the time of its first sighting.
  const size_t page = pictures.back().first;
  for (const auto& [hash, at] : pictures)
    if (hash == page) {
      figures.drawnMs = Ms(at - exec);
      break;
    }
  const std::string log = Log();
  const double asked = LogTime(log, "sendDaemonCommand(): Sending command");
  const double installed = LogTime(log, "InstallDaemon(): Read exit code");
  if (asked >= 0 && installed >= asked) figures.daemonMs = installed - asked;

  x_test::SendCloseRequest(m_display, window);
  figures.exitStatus = WaitForExit(pid, figures.peakRssKiB);
  if (figures.exitStatus != 0) {
    figures.problem = "Setup ended with " + std::to_string(figures.exitStatus) + " after the close request:\n" +
                      ReadAll(m_root + "/setup.out");
    return figures;
  }
  figures.ok = true;
  return figures;
}

}  // namespace

GtkStartFigures RunGtkWindowStart(const std::string& contents) { return Run(contents).Go(); }
