// The virtual CoreWLAN framework: what the library reads from the framework
// itself (its version number and the four dictionary-key constants). The
// classes are the stand-in's (port/cw), which exist while this library is
// loaded. The values come from the simulated host of the process that loads
// it, through the framework map's service lookup. Built a second time without
// the version number, for worlds whose framework has none.
//
// Plain C-style globals only: a library with unique C++ symbols would stay
// loaded after its last close, and the classes with it.
#include "port/host/Frameworks.h"

extern "C" {

#ifndef TCS_NO_VERSION_SYMBOL
double CoreWLANFrameworkVersionNumber = 0;
#endif
const void* kCWScanKeyMerge = nullptr;
const void* kCWScanKeySSID = nullptr;
const void* kCWScanKeyScanType = nullptr;
const void* kCWAssocKeyPassphrase = nullptr;

void tcs_framework_attach(host::FrameworkServiceLookup lookup) {
#ifndef TCS_NO_VERSION_SYMBOL
  if (auto* version = static_cast<const double*>(lookup("CoreWLANFrameworkVersionNumber")))
    CoreWLANFrameworkVersionNumber = *version;
#endif
  kCWScanKeyMerge = lookup("kCWScanKeyMerge");
  kCWScanKeySSID = lookup("kCWScanKeySSID");
  kCWScanKeyScanType = lookup("kCWScanKeyScanType");
  kCWAssocKeyPassphrase = lookup("kCWAssocKeyPassphrase");
}

}  // extern "C"
