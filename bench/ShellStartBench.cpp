// The shell's figures, each the median of several runs, each run a fresh
// process over a fresh simulated world (cold: nothing of the program in
// memory before, the system's file cache as it is):
//
//   offscreen  the application object with its window offscreen, on the
//              tests' whole-wizard fixture: process start (exec) to the
//              licence page drawn, and the application's own part of it
//              (RunApplication to the page drawn); the process's peak RSS
//   window     the real Setup program in its GTK window on the X display of
//              DISPLAY: exec to the licence page's first frame in the mapped
//              window; the Setup process's peak RSS
//   flow       the whole happy path through the application object, window
//              offscreen and setup thread, every router delay 0, each page
//              drawn once before it is answered: its wall time, the virtual
//              time of its waits; the process's peak RSS
//
//   tcs_shell_start_bench [--runs N] [--only offscreen|window|flow]
//
// Run it inside a private network namespace with only loopback, with DISPLAY
// a virtual X server of its own (tools/run-bench shell does both); without a
// display the window figures are left out.
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/GtkWindowStart.h"
#include "bench/OffscreenShellRuns.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReportFd = 3;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A line of a child's report, with the moment it arrived.
struct ReportLine {
  std::string text;
  double atMs = 0;  // from the exec
};

struct ChildRun {
  bool ok = false;
  std::vector<ReportLine> lines;
  long peakRssKiB = 0;
};

// This program again as one offscreen run, its report read as it comes.
ChildRun RunChild(const std::string& which) {
  ChildRun run;
  int report[2];
  if (pipe(report) != 0) return run;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addclose(&files, report[0]);
  posix_spawn_file_actions_adddup2(&files, report[1], kReportFd);
  posix_spawn_file_actions_adddup2(&files, 2, 1);  // the table alone on stdout
  std::string self = "/proc/self/exe";
  std::string fd = std::to_string(kReportFd);
  char* argv[] = {self.data(), const_cast<char*>("--one"), const_cast<char*>(which.c_str()),
                  const_cast<char*>("--report-fd"), fd.data(), nullptr};
  const Clock::time_point exec = Clock::now();
  pid_t child = 0;
  const int started = posix_spawn(&child, self.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  close(report[1]);
  if (started != 0) {
    close(report[0]);
    return run;
  }
  std::string pending;
  char buffer[512];
  for (;;) {
    pollfd ready{report[0], POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) break;
    const ssize_t got = read(report[0], buffer, sizeof buffer);
    if (got <= 0) break;
    const double at = Ms(Clock::now() - exec);
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      run.lines.push_back({pending.substr(0, end), at});
  }
  close(report[0]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.peakRssKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The numbers after the report line's word; none when the line is not there.
std::optional<std::pair<ReportLine, std::vector<double>>> Find(const ChildRun& run, const std::string& word) {
  for (const ReportLine& line : run.lines) {
    if (line.text.rfind(word + " ", 0) != 0) continue;
    std::vector<double> values;
    const char* at = line.text.c_str() + word.size();
    char* end = nullptr;
    for (double value = std::strtod(at, &end); end != at; value = std::strtod(at, &end)) {
      values.push_back(value);
      at = end;
    }
    return std::make_pair(line, values);
  }
  return std::nullopt;
}

struct Series {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  double Median() const {
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
  double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

void Row(const char* name, const Series& series, const char* unit, double scale = 1) {
  std::printf("  %-44s %9.1f %s  (min %.1f, max %.1f)\n", name, series.Median() * scale, unit, series.Min() * scale,
              series.Max() * scale);
}

bool OffscreenFigures(int runs) {
  Series exec, application, rss;
  for (int i = 0; i < runs; ++i) {
    const ChildRun run = RunChild("first-page");
    const auto found = Find(run, "first-page");
    if (!run.ok || !found || found->second.size() != 1) {
      std::fprintf(stderr, "the offscreen start failed in run %d\n", i + 1);
      return false;
    }
    exec.Add(found->first.atMs);
    application.Add(found->second[0]);
    rss.Add(static_cast<double>(run.peakRssKiB));
  }
  std::printf("licence page drawn offscreen, application object on the test fixture, %d runs (median)\n", runs);
  Row("exec to the page drawn", exec, "ms");
  Row("RunApplication to the page drawn", application, "ms");
  Row("peak resident set of the process", rss, "MiB", 1.0 / 1024);
  return true;
}

bool WindowFigures(int runs) {
  if (!std::getenv("DISPLAY")) {
    std::printf("licence page in the GTK window: no DISPLAY, left out\n");
    return true;
  }
  Series drawn, mapped, daemon, ownPart, rss;
  for (int i = 0; i < runs; ++i) {
    const GtkStartFigures run = RunGtkWindowStart(TCS_BUNDLE_CONTENTS_FOLDER);
    if (!run.ok) {
      std::fprintf(stderr, "the window start failed in run %d: %s\n", i + 1, run.problem.c_str());
      return false;
    }
    drawn.Add(run.drawnMs);
    mapped.Add(run.mappedMs);
    if (run.daemonMs >= 0) {
      daemon.Add(run.daemonMs);
      ownPart.Add(run.drawnMs - run.daemonMs);
    }
    rss.Add(static_cast<double>(run.peakRssKiB));
  }
  std::printf("licence page in the GTK window of the real Setup under Xvfb, %d runs (median)\n", runs);
  Row("exec to the window mapped", mapped, "ms");
  Row("exec to the page's first frame in the window", drawn, "ms");
  if (!daemon.values.empty()) {
    Row("  of it, the daemon's connection and install", daemon, "ms");
    Row("  the rest (exec, own start, drawing)", ownPart, "ms");
  }
  Row("peak resident set of the Setup process", rss, "MiB", 1.0 / 1024);
  return true;
}

bool FlowFigures(int runs) {
  Series wall, virtualTime, rss;
  int drawn = 0;
  for (int i = 0; i < runs; ++i) {
    const ChildRun run = RunChild("happy-path");
    const auto found = Find(run, "happy-path");
    if (!run.ok || !found || found->second.size() != 3) {
      std::fprintf(stderr, "the happy path failed in run %d\n", i + 1);
      return false;
    }
    wall.Add(found->second[0]);
    virtualTime.Add(found->second[1]);
    drawn = static_cast<int>(found->second[2]);
    rss.Add(static_cast<double>(run.peakRssKiB));
  }
  std::printf("happy path through the application object (window offscreen, setup thread), every router delay 0, "
              "%d pages drawn, %d runs (median)\n", drawn, runs);
  Row("wall time, RunApplication to its end", wall, "ms");
  Row("virtual time of its waits", virtualTime, "s", 1.0 / 1000);
  Row("peak resident set of the process", rss, "MiB", 1.0 / 1024);
  return true;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--runs N] [--only offscreen|window|flow]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  std::string only;
  std::string one;
  int reportFd = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return Usage(argv[0]);
    const std::string value = argv[++i];
    if (option == "--runs") runs = std::atoi(value.c_str());
    else if (option == "--only") only = value;
    else if (option == "--one") one = value;
    else if (option == "--report-fd") reportFd = std::atoi(value.c_str());
    else return Usage(argv[0]);
  }
  if (!one.empty()) return RunOffscreenShellRun(one, reportFd, argv[0]);
  if (runs < 1) runs = 1;
  if (!only.empty() && only != "offscreen" && only != "window" && only != "flow") return Usage(argv[0]);
  bool ok = true;
  if (ok && (only.empty() || only == "offscreen")) ok = OffscreenFigures(runs);
  if (ok && (only.empty() || only == "window")) ok = WindowFigures(runs);
  if (ok && (only.empty() || only == "flow")) ok = FlowFigures(runs);
  return ok ? 0 : 1;
}
