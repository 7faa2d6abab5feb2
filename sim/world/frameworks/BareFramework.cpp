// A framework that loads but exports none of the functions asked for: what
// a world without the refresh function maps the SystemConfiguration path to.
#include "port/host/Frameworks.h"

extern "C" void tcs_framework_attach(host::FrameworkServiceLookup) {}
