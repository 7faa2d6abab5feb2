#pragma once
// Access objects for new keychain items, shaped like SecAccessCreate and
// SecTrustedApplicationCreateFromPath. The stand-in records the access with
// the item and checks nothing against it. Without keychains (NullHost) both
// answer errSecNotAvailable.

#include "port/cf/CFArray.h"
#include "port/cf/CFString.h"
#include "port/sec/SecBase.h"

namespace sec {

// An application named by its path (a null path, "this application", is
// errSecParam here). Relative paths are errSecParam too.
OSStatus SecTrustedApplicationCreateFromPath(const char* path, SecTrustedApplicationRef* app);
// The descriptor names the access; trustedlist holds SecTrustedApplicationRefs
// (null: none). A descriptor that is null or anything else in the list: errSecParam.
OSStatus SecAccessCreate(cf::CFStringRef descriptor, cf::CFArrayRef trustedlist, SecAccessRef* accessRef);

}  // namespace sec
