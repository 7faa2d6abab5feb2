#pragma once
// Starting and stopping the framework: a use count, and the registry of the
// 47 element kinds filled when the count goes from 0 to 1 and emptied when it
// comes back from 1 to 0. Main thread only.

namespace wex {

void WEXInitialize();
// Without a matching WEXInitialize the count goes below 0; the registry is
// emptied only on the step from 1 to 0.
void WEXUninitialize();
// Registers every kind under its markup name; kinds that are not built yet
// register as the unknown kind (a coloured block).
void WEXRegisterElements();

}  // namespace wex
