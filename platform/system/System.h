#pragma once
// What the library asks the operating system about itself and the running
// process: OS version and name, bundle versions, machine identity, the user,
// process state, and running the thread's run loop until a condition holds.
// Failures give zero versions, empty strings, false, state 0 or process id 0.

#include <sys/types.h>

#include <cstdint>

#include "platform/core/String.h"
#include "platform/system/Version.h"

namespace Ryx {

class System {
 public:
  System() = delete;

  // ---- Operating system
  // Gestalt 'sys1', 'sys2', 'sys3' as major, minor, patch; read once per process.
  static OsVersion GetOsVersion();
  // 0 below 10.4 or not 10.x; 4..7 for 10.4..10.7; 8 for 10.8 and later. Read once.
  static int GetOsRelease();
  // The release-code rule applied to any version (what GetOsRelease uses).
  static int GetOsReleaseOf(const OsVersion& version);
  // The name of the release code (codes outside 0..8 use entry 0), then "." and
  // the patch: "Mac OS X 10.6.8".
  static String GetOsName(int releaseCode, const OsVersion& version);
  // GetOsName(GetOsRelease(), GetOsVersion()).
  static String GetOsDescription();
  static bool Is64BitOs();  // always false
  // The Gestalt answer; 0 when the selector is unknown.
  static int32_t GetGestaltValue(uint32_t selector);

  // ---- Bundles
  // From the Info.plist of the ".app" folder enclosing the path:
  // "CFBundleShortVersionString"."CFBundleVersion" (or the one present), parsed.
  // Zero without an enclosing bundle or its Info.plist.
  static Version GetBundleVersion(const String& path);
  // GetBundleVersion(GetCurrentProcessPath()).
  static Version GetApplicationVersion();
  // The path itself or its nearest parent folder whose name ends with ".app";
  // empty when the path does not contain ".app" or no such folder encloses it.
  static String GetEnclosingBundle(const String& path);
  // <bundle>/Contents/MacOS/<CFBundleExecutable of Contents/Info.plist>; empty
  // when the Info.plist or the key is missing.
  static String GetBundleExecutablePath(const String& bundlePath);

  // ---- Machine identity; empty when unknown
  static String GetMachineProperty(const String& key);  // "manufacturer", "model", ...
  static String GetManufacturer();
  static String GetModel();
  static String GetSerialNumber();
  static String GetProductName();

  // ---- User
  static String GetUserName();
  // The full name, or GetUserName() when that is empty.
  static String GetFullUserName();
  // The user name is among the members of the administrators' group.
  static bool IsUserAdmin();
  // The effective user id is 0.
  static bool IsRoot();

  // ---- Process
  static pid_t GetProcessId();
  static bool IsProcessTraced();
  static bool IsDebuggerAttached();
  // 0 no such process (or unreadable), 1 alive (running, sleeping, stopped, idle), 2 zombie.
  static int GetProcessState(pid_t processId);
  // True once the state is not 1; false when the time-out passed first.
  // A time-out of 0 or less, or INT64_MAX, means no limit. Polls at most every 50 ms.
  static bool WaitForProcessExit(pid_t processId, int64_t timeoutMilliseconds);
  // The ".app" folder enclosing the process's executable, or the executable
  // itself; empty when the process is gone or unreadable.
  static String GetProcessBundlePath(pid_t processId);
  // A running process whose bundle path is the path, or the ".app" bundle that
  // contains it (when the path is that bundle's executable); 0 when none.
  static pid_t FindProcessByPath(const String& path);
  // GetProcessBundlePath of this process, without a trailing "/".
  static String GetCurrentProcessPath();
  static String GetCurrentProcessFolder();

  // ---- Run loop
  using Predicate = bool (*)();
  // Runs this thread's run loop in the default mode, in slices of at most
  // 2000 ms, until the predicate holds (3), the loop ends or is stopped (1), or
  // the time-out passes (2). A negative time-out means no limit. The predicate
  // (may be null) is first asked after the first slice.
  static int RunRunLoopUntil(Predicate predicate, int64_t timeoutMilliseconds);
};

}  // namespace Ryx
