#pragma once
// One cold start of the real Setup program in its GTK window, on the X
// display of DISPLAY (a virtual one of the bench's own), over a fresh
// simulated host: from the exec to the licence page drawn in the mapped
// window, then the window closed as a window manager closes it.
#include <string>

struct GtkStartFigures {
  bool ok = false;
  std::string problem;     // why not, when not ok
  double drawnMs = 0;      // exec to the licence page's first frame in the window
  double mappedMs = 0;     // exec to the window mapped
  double daemonMs = -1;    // the daemon's connection tries and installation, from the log; -1 unknown
  long peakRssKiB = 0;     // the Setup process's
  int exitStatus = -1;
};

// `contents` is the build's bundle Contents folder (its MacOS/Setup and Resources).
GtkStartFigures RunGtkWindowStart(const std::string& contents);
