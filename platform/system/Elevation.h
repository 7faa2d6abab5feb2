#pragma once
// Switching the effective ids of a process that runs with root rights between
// root and the user it acts for. Switches are serialised, so one from another
// thread never interleaves with a switch in progress; the ids still belong to
// the whole process, so every thread sees each switch.

namespace Ryx::MacOsX {

// Effective user id and effective group id are both 0.
bool IsElevated();
// Becomes root; IsElevated afterwards.
bool Elevate();
// Returns to the remembered user; true when no longer elevated.
bool Unelevate();

}  // namespace Ryx::MacOsX
