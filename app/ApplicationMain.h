#pragma once
// main's part of the process's life: the command line joined from the
// arguments, the application object created, run and deleted exactly once,
// an exception that escapes logged with a backtrace (it goes no further), and
// the end of the process.
//
// A setup thread that waits for a page when the application ends is never
// woken (woken, it would take the failure path and reset a router this run
// configured). It is left blocked; the process then ends without running
// static destructors, once the logs are flushed, so that nothing is torn down
// under it.

#include <functional>
#include <memory>

#include "app/ApplicationBase.h"
#include "platform/core/String.h"

// The arguments after the program name, joined with single blanks.
Ryx::String JoinCommandLine(int argc, char** argv);

// Creates the application, runs Execute with the joined command line and
// deletes the application; the run's result, or 0x80004005 when an exception
// escaped. Ends the process itself when a thread was left running.
int RunApplicationMain(int argc, char** argv,
                       const std::function<std::unique_ptr<ApplicationBase>()>& create);

// A thread that must not be woken was left running, and one such thread has
// ended after all. While any is left, RunApplicationMain ends the process
// through _exit.
void NoteThreadLeftRunning();
void NoteLeftThreadEnded();
bool IsThreadLeftRunning();
