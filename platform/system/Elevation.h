#pragma once
// Switching the effective ids of a process that runs with root rights between
// root and the user it acts for. The ids belong to the whole process: callers
// must not switch from two threads at once.

namespace Ryx::MacOsX {

// Effective user id and effective group id are both 0.
bool IsElevated();
// Becomes root; IsElevated afterwards.
bool Elevate();
// Returns to the remembered user; true when no longer elevated.
bool Unelevate();

}  // namespace Ryx::MacOsX
