/*
 * Answers questions about the OS version, application bundles, the machine, the user and running
 * processes, and offers two timed waits. Process questions read /proc: a process id leads to its
 * executable, that to the enclosing .app folder, and that folder's Info.plist to the version.
 * Lookups that fail give an empty string, 0, false or a default Version. The OS version and
 * release are kept after the first call; the bundle, user and process lookups are made afresh each
 * time.
 */
#include "platform/system/System.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/CFRef.h"
#include "platform/system/File.h"
#include "platform/system/Path.h"
#include "port/cf/CFPropertyList.h"
#include "port/cf/CFRunLoop.h"
#include "port/clock/Clock.h"
#include "port/host/Identity.h"

namespace Ryx {
namespace {

// Indexed by release code: entry n names 10.n, and entry 0 stands for whatever has no code.
constexpr const char* kOsNames[] = {
    "Mac OS (unsupported version)",
    "Mac OS X 10.1",
    "Mac OS X 10.2",
    "Mac OS X 10.3",
    "Mac OS X 10.4",
    "Mac OS X 10.5",
    "Mac OS X 10.6",
    "Mac OS X 10.7",
    "Mac OS X 10.8",
};

// The longest single run of the loop, and so the longest an idle loop goes before the predicate is
// asked again.
constexpr int64_t kRunLoopSliceMilliseconds = 2000;
constexpr int64_t kProcessPollMilliseconds = 50;
constexpr int64_t kNoLimit = INT64_MAX;

// Small text files of /proc, read whole.
bool ReadSmallFile(const std::string& path, std::string& contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  contents.clear();
  char buffer[4096];
  ssize_t n;
  // Reads until the end, since /proc files do not report a useful size. Growth stops once 1 MiB is
  // reached, which bounds the memory used.
  while ((n = read(fd, buffer, sizeof buffer)) > 0 && contents.size() < (1u << 20))
    contents.append(buffer, static_cast<size_t>(n));
  close(fd);
  // A read error after some data still counts as success with what was read; an error before the
  // first byte does not.
  return n == 0 || !contents.empty();
}

String ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return String();
    // readlink neither ends the text with a NUL nor reports truncation, so a full buffer may mean
    // a cut path. The buffer is doubled from 256 bytes and the call repeated, until even 65536
    // bytes are filled.
    if (static_cast<size_t>(n) < buffer.size())
      return String::FromUtf8(buffer.data(), static_cast<int>(n));
    if (buffer.size() >= (1u << 16)) return String();
    buffer.resize(buffer.size() * 2);
  }
}

// The Info.plist dictionary of a bundle, or null.
cf::CFDictionaryRef CopyInfoDictionary(const String& bundlePath) {
  // The caller owns the returned dictionary; both users hand it to a CFRef. A property list with
  // another top-level type is released here.
  const ByteArray xml = File::ReadAll(Path::Combine(bundlePath, "Contents/Info.plist"));
  if (xml.IsEmpty()) return nullptr;
  cf::CFPropertyListRef plist =
      cf::CFPropertyListCreateFromXMLBytes(xml.ConstData(), xml.Length(), nullptr);
  if (cf::CFGetTypeID(plist) != cf::CFDictionaryGetTypeID()) {
    cf::CFRelease(plist);
    return nullptr;
  }
  return static_cast<cf::CFDictionaryRef>(plist);
}

// A value of the info dictionary as text ("%@" of a number is its decimal form);
// false when the key is missing. An empty string is present all the same.
bool InfoText(cf::CFDictionaryRef info, const char* key, String& text) {
  // Cleared first, so that a missing key leaves empty text. GetBundleVersion relies on this when
  // neither version key exists.
  text = String();
  cf::CFTypeRef value = cf::CFDictionaryGetValue(info, String(key).ToCFString());
  if (cf::CFGetTypeID(value) == cf::CFStringGetTypeID()) {
    text = String::FromCFString(static_cast<cf::CFStringRef>(value));
    return true;
  }
  if (cf::CFGetTypeID(value) == cf::CFNumberGetTypeID()) {
    auto number = static_cast<cf::CFNumberRef>(value);
    text = number->IsFloat() ? String::FromDouble(number->Real())
                             : String(std::to_string(number->Integer()).c_str());
    return true;
  }
  return false;
}

// The text after "Field:" on its line of /proc/<pid>/status.
bool StatusField(const std::string& status, const std::string& field, std::string& value) {
  // The leading newline ties the match to the start of a line, so a field whose name merely ends
  // the same way is not taken. The text searched gets one too, so the first line can match.
  const std::string label = "\n" + field + ":";
  std::string::size_type at = ("\n" + status).find(label);
  if (at == std::string::npos) return false;
  at += label.size() - 1;  // index into status (the added "\n" shifts by one)
  const std::string::size_type end = status.find('\n', at);
  value = status.substr(at, end == std::string::npos ? std::string::npos : end - at);
  // When the value is all blanks the search gives npos, and the erase then leaves an empty string.
  value.erase(0, value.find_first_not_of(" \t"));
  return true;
}

}  // namespace

// ---- Operating system

OsVersion System::GetOsVersion() {
  // A function-local static: initialised once, even when threads race to it.
  static const OsVersion version(
      static_cast<uint16_t>(GetGestaltValue(host::gestaltSystemVersionMajor) & 0xFFFF),
      static_cast<uint16_t>(GetGestaltValue(host::gestaltSystemVersionMinor) & 0xFFFF),
      static_cast<uint16_t>(GetGestaltValue(host::gestaltSystemVersionBugFix) & 0xFFFF));
  return version;
}

int System::GetOsRelease() {
  static const int release = GetOsReleaseOf(GetOsVersion());
  return release;
}

// Gives the minor number for 10.4 to 10.8. 10.9 and later 10.x count as 8; 10.3 and older, or
// another major version, give 0.
int System::GetOsReleaseOf(const OsVersion& version) {
  if (version.Major() != 10 || version.Minor() < 4) return 0;
  return std::min<int>(version.Minor(), 8);
}

String System::GetOsName(int releaseCode, const OsVersion& version) {
  // A code outside the table falls back on entry 0, which keeps the index in range. Code 6 with
  // patch 8 gives "Mac OS X 10.6.8".
  const int index = releaseCode >= 0 && releaseCode <= 8 ? releaseCode : 0;
  return String(kOsNames[index]) + String::Format(".%1", String::FromInt(version.Patch()));
}

String System::GetOsDescription() { return GetOsName(GetOsRelease(), GetOsVersion()); }

bool System::Is64BitOs() {
  static const bool is64Bit = false;
  return is64Bit;
}

int32_t System::GetGestaltValue(uint32_t selector) {
  int32_t response = 0;
  // A selector that fails reads as 0, so the OS version is then built from zeros.
  return host::Gestalt(selector, &response) == host::noErr ? response : 0;
}

// ---- Bundles

String System::GetEnclosingBundle(const String& path) {
  // A quick refusal for paths without the text at all. It is not enough by itself: "/x.apple/y"
  // passes here, and the walk below finds no bundle.
  if (path.IndexOf(String(".app")) < 0) return String();
  String current = Path::RemoveTrailingSlash(path);
  while (!current.IsEmpty()) {
    // The walk goes upwards from the full path, so the innermost bundle wins.
    // "/Applications/A.app/Contents/MacOS/A" passes MacOS and Contents and stops at
    // "/Applications/A.app".
    if (current.EndsWith(String(".app"))) return current;
    const String parent = Path::GetParent(current);
    // A parent equal to its child means the top is reached; without this the loop would not end.
    if (parent == current) break;
    current = parent;
  }
  return String();
}

String System::GetBundleExecutablePath(const String& bundlePath) {
  CFRef<cf::CFDictionaryRef> info(CopyInfoDictionary(bundlePath));
  if (info.Get() == nullptr) return String();
  String name;
  // An empty name is refused, as the combined path would otherwise name no executable.
  if (!InfoText(info, "CFBundleExecutable", name) || name.IsEmpty()) return String();
  return Path::Combine(Path::Combine(bundlePath, "Contents/MacOS"), name);
}

Version System::GetBundleVersion(const String& path) {
  // The path may be the bundle itself or anything inside it. With a short version of 1.2 and a
  // bundle version of 345 the text parsed is "1.2.345"; with one of them missing, the other is
  // used alone.
  const String bundle = GetEnclosingBundle(path);
  if (bundle.IsEmpty()) return Version();
  CFRef<cf::CFDictionaryRef> info(CopyInfoDictionary(bundle));
  if (info.Get() == nullptr) return Version();
  String shortVersion, bundleVersion;
  const bool hasShortVersion = InfoText(info, "CFBundleShortVersionString", shortVersion);
  const bool hasBundleVersion = InfoText(info, "CFBundleVersion", bundleVersion);
  String text;
  if (hasShortVersion && hasBundleVersion)
    text = String::Format("%1.%2", shortVersion, bundleVersion);
  else
    text = hasShortVersion ? shortVersion : bundleVersion;
  return Version::Parse(text);
}

Version System::GetApplicationVersion() { return GetBundleVersion(GetCurrentProcessPath()); }

// ---- Machine identity

String System::GetMachineProperty(const String& key) {
  host::MachineFact fact;
  if (key == String("manufacturer")) fact = host::MachineFact::Manufacturer;
  else if (key == String("model")) fact = host::MachineFact::Model;
  else if (key == String("IOPlatformSerialNumber")) fact = host::MachineFact::SerialNumber;
  else if (key == String("product-name")) fact = host::MachineFact::ProductName;
  else return String();
  // Registry data is UTF-8 up to its first NUL.
  return String::FromUtf8(host::MachineFactValue(fact).c_str());
}

String System::GetManufacturer() { return GetMachineProperty("manufacturer"); }
String System::GetModel() { return GetMachineProperty("model"); }
String System::GetSerialNumber() { return GetMachineProperty("IOPlatformSerialNumber"); }
String System::GetProductName() { return GetMachineProperty("product-name"); }

// ---- User

String System::GetUserName() { return String::FromUtf8(host::UserName().c_str()); }

String System::GetFullUserName() {
  const String fullName = String::FromUtf8(host::FullUserName().c_str());
  return fullName.IsEmpty() ? GetUserName() : fullName;
}

bool System::IsUserAdmin() {
  const std::string name = host::UserName();
  if (name.empty()) return false;
  // A name with a byte outside ASCII is never looked up and counts as not admin.
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  std::vector<std::string> members;
  if (!host::GroupMembers(host::AdminGroupName(), members)) return false;
  // Decided by the group's member list alone; the effective user id plays no part, so IsRoot is a
  // separate question.
  return std::find(members.begin(), members.end(), name) != members.end();
}

bool System::IsRoot() { return host::EffectiveUserId() == 0; }

// ---- Process

pid_t System::GetProcessId() { return getpid(); }

bool System::IsProcessTraced() {
  std::string status, tracer;
  if (!ReadSmallFile("/proc/self/status", status) || !StatusField(status, "TracerPid", tracer))
    return false;
  // The kernel writes 0 when nothing traces the process. A real id has no leading zero, so the
  // first digit decides.
  return !tracer.empty() && tracer[0] != '0';
}

bool System::IsDebuggerAttached() { return IsProcessTraced(); }

// Gives 1 for a process that exists and has not ended, 2 for a zombie, and 0 when it cannot be
// found or read or is in another state.
int System::GetProcessState(pid_t processId) {
  if (processId <= 0) return 0;
  std::string stat;
  if (!ReadSmallFile("/proc/" + std::to_string(processId) + "/stat", stat)) return 0;
  // "pid (name) S ...": the name may hold blanks and parentheses.
  const std::string::size_type close = stat.rfind(')');
  // The last parenthesis ends the name, even in "12 (a) b) S 1". The state letter stands two
  // places after it, and the length is checked before it is read.
  if (close == std::string::npos || close + 2 >= stat.size()) return 0;
  switch (stat[close + 2]) {
    case 'R':
    case 'S':
    case 'D':
    case 'T':
    case 't':
    case 'I':
      return 1;
    case 'Z':
      return 2;
    default:
      return 0;
  }
}

bool System::WaitForProcessExit(pid_t processId, int64_t timeoutMilliseconds) {
  // Monotonic time: a change of the wall clock must not end or stretch the wait.
  const int64_t start = host::MonotonicMilliseconds();
  // Only 1 to INT64_MAX - 1 sets a limit. Zero, a negative value or INT64_MAX waits for as long as
  // the process lives.
  const bool limited = timeoutMilliseconds >= 1 && timeoutMilliseconds <= kNoLimit - 1;
  for (;;) {
    // A zombie has state 2 and so counts as exited, even though its parent has not collected it.
    // The state is tested before the time, so a process already gone gives true at once.
    if (GetProcessState(processId) != 1) return true;
    if (limited) {
      const int64_t elapsed = host::MonotonicMilliseconds() - start;
      if (elapsed > timeoutMilliseconds) return false;
      // The first polls follow each other quickly; at least 1 ms so that the
      // wait never spins (and moves a virtual clock).
      host::SleepMilliseconds(std::clamp<int64_t>(elapsed, 1, kProcessPollMilliseconds));
    } else {
      host::SleepMilliseconds(kProcessPollMilliseconds);
    }
  }
}

String System::GetProcessBundlePath(pid_t processId) {
  if (processId <= 0) return String();
  const String executable = ReadLink("/proc/" + std::to_string(processId) + "/exe");
  if (executable.IsEmpty()) return String();
  const String bundle = GetEnclosingBundle(executable);
  // A program inside a bundle is reported as the bundle's folder, any other as its executable.
  // FindProcessByPath and GetCurrentProcessPath build on this.
  return bundle.IsEmpty() ? executable : bundle;
}

pid_t System::FindProcessByPath(const String& path) {
  if (path.IsEmpty()) return 0;
  String bundle = GetEnclosingBundle(path);
  // GetProcessBundlePath reports a bundled program by its folder, so the path of the bundle's main
  // executable would match nothing by itself. The folder is kept as a second match for that path
  // only. When the path is the folder itself, the plain comparison below finds it.
  if (!bundle.IsEmpty() && GetBundleExecutablePath(bundle) != path) bundle = String();

  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Accepts only names that are wholly a positive number fitting an int, which skips entries
    // such as "self".
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid > INT_MAX) continue;
    const String location = GetProcessBundlePath(static_cast<pid_t>(pid));
    // The link of some processes cannot be read, for instance another user's; they are passed
    // over.
    if (location.IsEmpty()) continue;
    if (location == path || (!bundle.IsEmpty() && location == bundle)) {
      found = static_cast<pid_t>(pid);
      break;
    }
  }
  closedir(proc);
  return found;
}

String System::GetCurrentProcessPath() {
  // For a bundled application this is the .app folder and not the executable, so
  // GetCurrentProcessFolder gives the folder that holds the bundle.
  return Path::RemoveTrailingSlash(GetProcessBundlePath(GetProcessId()));
}

String System::GetCurrentProcessFolder() { return Path::GetParent(GetCurrentProcessPath()); }

// ---- Run loop

int System::RunRunLoopUntil(Predicate predicate, int64_t timeoutMilliseconds) {
  // A negative timeout or INT64_MAX means no limit. Zero still makes one pass of the loop with a
  // slice of 0.
  const bool unlimited = timeoutMilliseconds < 0 || timeoutMilliseconds == kNoLimit;
  int64_t remaining = unlimited ? kNoLimit : timeoutMilliseconds;
  int64_t slice = std::min(remaining, kRunLoopSliceMilliseconds);
  for (;;) {
    // The last argument makes the call return after one source is handled, so the predicate is
    // asked after each event as well as after each idle slice.
    const int32_t result = cf::CFRunLoopRunInMode(cf::kCFRunLoopDefaultMode,
                                                  static_cast<double>(slice) / 1000.0, true);
    // The result tells why the wait ended: 1 when the loop finished or was stopped, 2 when the
    // time ran out, 3 when the predicate held.
    if (result == cf::kCFRunLoopRunFinished || result == cf::kCFRunLoopRunStopped) return 1;
    if (result == cf::kCFRunLoopRunTimedOut && !unlimited) {
      // A slice that times out is taken off what remains: 5000 ms run as 2000, 2000 and 1000.
      // After the last one 2 is returned without asking the predicate again.
      remaining -= slice;
      if (remaining <= 0) return 2;
      slice = std::min(remaining, kRunLoopSliceMilliseconds);
    }
    if (predicate && predicate()) return 3;
  }
}

}  // namespace Ryx
