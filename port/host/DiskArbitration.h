#pragma once
// DiskArbitration over the mount table (/proc/self/mountinfo; a test points
// it at a file of its own). A disk is a mounted device: its BSD name is the
// mount source without "/dev/" (sda1, mapper/root), its volume path the first
// mount point the table lists for it; mounts without a device have no disk.
//
// A session added to a run loop looks at the table every
// kDiskPollMilliseconds of the host clock, and on the loop's thread reports
// the disks that appeared (at first every disk there is, as the Mac does),
// the ones that disappeared, and a changed volume path.

#include <cstdint>
#include <string>

#include "port/cf/CFArray.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFRunLoop.h"
#include "port/host/Identity.h"

namespace host {

inline constexpr const char* kDefaultMountInfoPath = "/proc/self/mountinfo";
// Empty: back to the default.
void SetMountInfoPath(const std::string& path);

inline constexpr int64_t kDiskPollMilliseconds = 1000;

// Made only by the functions below; their state is private to the stand-in.
class DASessionObject : public cf::Object {
 protected:
  DASessionObject() = default;
  ~DASessionObject() override = default;
};
class DADiskObject : public cf::Object {
 protected:
  DADiskObject() = default;
  ~DADiskObject() override = default;
};

using DASessionRef = DASessionObject*;
using DADiskRef = const DADiskObject*;

// Description keys. The volume path is the POSIX path as a string (the Mac
// gives a URL).
inline constexpr const char* kDADiskDescriptionMediaBSDNameKey = "DAMediaBSDName";
inline constexpr const char* kDADiskDescriptionVolumePathKey = "DAVolumePath";

using DADiskAppearedCallback = void (*)(DADiskRef disk, void* context);
using DADiskDisappearedCallback = void (*)(DADiskRef disk, void* context);
using DADiskDescriptionChangedCallback = void (*)(DADiskRef disk, cf::CFArrayRef keys, void* context);

// A new session (the caller releases it with CFRelease).
DASessionRef DASessionCreate(cf::CFAllocatorRef allocator);
// One loop at a time; scheduling again elsewhere is ignored.
void DASessionScheduleWithRunLoop(DASessionRef session, cf::CFRunLoopRef loop, cf::CFRunLoopMode mode);
void DASessionUnscheduleFromRunLoop(DASessionRef session, cf::CFRunLoopRef loop, cf::CFRunLoopMode mode);

// Matching dictionaries are accepted and ignored: every disk matches.
void DARegisterDiskAppearedCallback(DASessionRef session, cf::CFDictionaryRef match,
                                    DADiskAppearedCallback callback, void* context);
void DARegisterDiskDisappearedCallback(DASessionRef session, cf::CFDictionaryRef match,
                                       DADiskDisappearedCallback callback, void* context);
// Called only when a watched key changed; a null watch list watches every key.
void DARegisterDiskDescriptionChangedCallback(DASessionRef session, cf::CFDictionaryRef match,
                                              cf::CFArrayRef watch,
                                              DADiskDescriptionChangedCallback callback, void* context);
// Removes every registration of the callback with that context.
void DAUnregisterCallback(DASessionRef session, void* callback, void* context);

// The disk's description (the caller releases it): its BSD name and, while
// it is mounted, its volume path.
cf::CFDictionaryRef DADiskCopyDescription(DADiskRef disk);
const char* DADiskGetBSDName(DADiskRef disk);

// ---- Volumes (what FSGetVolumeInfo and PBHGetVolParmsSync tell on the Mac)
inline constexpr OSErr nsvErr = -35;
// The volume of index 1, 2 ... (every mount of the table, in its order):
// its BSD name (empty without a device) and root path; nsvErr past the last.
OSErr GetMountedVolume(int volumeIndex, std::string& bsdName, std::string& rootPath);

// For tests: the sessions scheduled on a run loop now.
int DiskArbitrationSessionCount();

}  // namespace host
