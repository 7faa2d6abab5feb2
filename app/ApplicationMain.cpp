/*
 * Carries one application object from creation to deletion and turns its outcome into the
 * process's exit code. RunApplicationMain joins the arguments, calls Execute, passes an escaped
 * exception to LogException, deletes the object, and only then reads the counter that
 * NoteThreadLeftRunning raises and NoteLeftThreadEnded lowers.
 */
#include "app/ApplicationMain.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "codes/SetupError.h"

namespace {

std::atomic<int> g_threadsLeftRunning{0};

// The application is null when create itself threw; a default LogFile then takes the writes, and
// stderr still shows the text.
void LogException(ApplicationBase* application, const char* what) {
  std::fprintf(stderr, "Exception: %s\n", what);
  void* frames[64];
  const int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  Ryx::LogFile log = application != nullptr ? application->GetLog() : Ryx::LogFile();
  log.Write(Ryx::LogLevel::Error, "Exception: %1", what);
  for (int i = 0; i < count; ++i) {
    const char* frame = symbols != nullptr ? symbols[i] : "?";
    std::fprintf(stderr, "  %s\n", frame);
    log.Write(Ryx::LogLevel::Error, "  %1", frame);
  }
  // backtrace_symbols returns one block, so a single free covers all its strings; null is fine
  // here too.
  std::free(symbols);
}

}  // namespace

Ryx::String JoinCommandLine(int argc, char** argv) {
  Ryx::String line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line = line + U' ';
    line = line + Ryx::String::FromUtf8(argv[i]);
  }
  return line;
}

int RunApplicationMain(int argc, char** argv,
                       const std::function<std::unique_ptr<ApplicationBase>()>& create) {
  // Stays -1 when create returns null.
  int result = -1;
  std::unique_ptr<ApplicationBase> application;
  try {
    application = create();
    if (application) result = application->Execute(JoinCommandLine(argc, argv));
  } catch (const std::exception& exception) {
    LogException(application.get(), exception.what());
    result = SetupError::E_FAIL;
  } catch (...) {
    LogException(application.get(), "unknown exception");
    result = SetupError::E_FAIL;
  }
  application.reset();
  if (IsThreadLeftRunning()) {
    // _exit does not flush stdio buffers, so buffered output would be lost without this.
    std::fflush(nullptr);
    _exit(result);
  }
  return result;
}

void NoteThreadLeftRunning() { g_threadsLeftRunning.fetch_add(1); }

void NoteLeftThreadEnded() { g_threadsLeftRunning.fetch_sub(1); }

bool IsThreadLeftRunning() { return g_threadsLeftRunning.load() > 0; }
