#pragma once
// One offscreen run of the application object in this process: "first-page"
// (to the licence page drawn) or "happy-path" (the whole setup, every router
// delay 0). Its figures go to reportFd as one line; the result is 0 when the
// run went as it should.
#include <string>

int RunOffscreenShellRun(const std::string& which, int reportFd, const char* program);
