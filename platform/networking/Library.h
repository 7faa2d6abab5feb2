#pragma once
// The portable library's one start and one end. The application calls
// Initialize once while it builds its application object, on the main thread
// and before any other thread exists, and Uninitialize once at the end of
// the run, after the other threads have ended.
//
// Start-up prepares the system-event manager on the calling thread's run
// loop and keeps the operating system's Wi-Fi join-prompt settings as they
// were, so they can be put back. Shut-down takes the event manager down, runs
// the exit handlers, detaches the trace log and lets every trace listener go.
//
// It lives in the network layer because it reaches both the system events
// (system services) and the join-prompt settings (network preferences), and
// the library's targets link downward only.

namespace Ryx {

// Called with the value of the handle variable it was registered with.
using ExitHandler = void (*)(void* handle);

// False, with an error trace, when the library is already initialised.
// Failures of its parts are traced and do not stop start-up.
bool Initialize();
// Does nothing when the library is not initialised. After it the library
// may be initialised again (the join-prompt settings are not read again).
void Uninitialize();

// Shut-down calls the handler with the variable's value and then sets the
// variable to null, last registered first; an entry without a variable is
// dropped without a call. Does nothing when the library is not initialised.
void RegisterExitHandler(void** handle, ExitHandler handler);

// The library state's recursive mutex; false, without locking, when the
// library is not initialised.
bool LockLibrary();
bool UnlockLibrary();

}  // namespace Ryx
