/*
 * Makes the access objects that can be given to a new keychain item. An application object holds
 * one path; an access object copies the description and those paths into plain strings, so it does
 * not depend on the list afterwards.
 */
#include "port/sec/SecAccess.h"

#include "port/host/HostBackend.h"
#include "port/sec/SecObjects.h"

namespace sec {

using namespace detail;

OSStatus SecTrustedApplicationCreateFromPath(const char* path, SecTrustedApplicationRef* app) {
  if (!app) return errSecParam;
  *app = nullptr;
  if (!host::ActiveFacility<Backend>()) return errSecNotAvailable;
  // "/Applications/Tool" passes and "Applications/Tool" does not; whether the file exists is not
  // looked at.
  if (!path || path[0] != '/') return errSecParam;
  *app = new TrustedApplicationObject(path);
  return errSecSuccess;
}

OSStatus SecAccessCreate(cf::CFStringRef descriptor, cf::CFArrayRef trustedlist, SecAccessRef* accessRef) {
  if (!accessRef) return errSecParam;
  *accessRef = nullptr;
  if (!host::ActiveFacility<Backend>()) return errSecNotAvailable;
  if (!descriptor || (trustedlist && cf::CFGetTypeID(trustedlist) != cf::CFArrayGetTypeID())) return errSecParam;
  auto* access = new AccessObject;
  access->access.description = cf::CFStringGetUTF8String(descriptor);
  if (trustedlist) {
    for (cf::CFTypeRef element : trustedlist->Values()) {
      const auto* application = dynamic_cast<const TrustedApplicationObject*>(element);
      if (!application) {
        // One foreign element rejects the whole list: the half-filled object is released and the
        // caller's reference stays null.
        cf::CFRelease(access);
        return errSecParam;
      }
      access->access.trustedApplications.push_back(application->path);
    }
  }
  *accessRef = access;
  return errSecSuccess;
}

}  // namespace sec
