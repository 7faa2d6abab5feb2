/*
 * Polls the mount table and turns the differences between two readings into disk callbacks. A
 * session's run loop timer calls Poll, which reads the table through Disks and ReadMounts,
 * compares it with the session's last reading and hands temporary Disk objects to the registered
 * callbacks. GetMountedVolume reads the same table directly, without a session. All sessions share
 * the table's path, guarded by a mutex, and an atomic count of those scheduled. Callbacks
 * registered before the first poll hear of every disk already mounted; later ones hear only of
 * what changes after that.
 */
#include "port/host/DiskArbitration.h"

#include <atomic>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "port/host/SmallFiles.h"

namespace host {

namespace {

class Disk final : public DADiskObject {
 public:
  Disk(std::string bsdName, std::string volumePath)
      : bsdName(std::move(bsdName)), volumePath(std::move(volumePath)) {}
  const std::string bsdName;
  const std::string volumePath;  // empty once unmounted
};

// The cast is unchecked: it relies on every DADiskRef being a Disk made by Poll.
const Disk* D(DADiskRef disk) { return static_cast<const Disk*>(disk); }

struct Registration {
  // Stored untyped so one struct serves three callback signatures; the list an entry is in tells
  // Poll which type to cast it back to.
  void* callback;
  void* context;
  cf::CFArrayRef watch;  // retained; null watches every key
};

struct Mount {
  std::string device;  // the BSD name; empty without a device
  std::string point;
};

std::mutex g_pathMutex;
std::string g_mountInfoPath;  // empty: the default
std::atomic<int> g_scheduledSessions{0};

// Returns a copy, so the file is read without holding the lock.
std::string MountInfoPath() {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  return g_mountInfoPath.empty() ? std::string(kDefaultMountInfoPath) : g_mountInfoPath;
}

// The table writes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescaped(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    // All three digits must lie inside the field; a shorter or non-octal sequence is kept as it
    // stands. The first digit stops at 3 so the value fits a byte. For example, \040 gives 0 * 64
    // + 4 * 8 + 0 = 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        text += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

// Every mount of the table, in its order.
std::vector<Mount> ReadMounts() {
  std::vector<Mount> mounts;
  std::string table;
  // A failed read looks like a table without mounts, so the next poll reports every known disk as
  // disappeared.
  if (!ReadSmallFile(MountInfoPath(), table, 16 << 20)) return mounts;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> parts;
    // Splitting on blanks works because blanks inside a path are still escaped here; unescaping
    // has to come after the split.
    for (std::string part; fields >> part;) parts.push_back(part);
    // id parent major:minor root point options [optional ...] - type source super
    if (parts.size() < 10) continue;
    // Optional fields vary in number, so the source is found from the "-". In "36 35 98:0 / /mnt
    // rw master:1 - ext4 /dev/sda1 rw" the dash is part 7 and the source part 9; without optional
    // fields the dash is part 6.
    size_t dash = 6;
    while (dash < parts.size() && parts[dash] != "-") ++dash;
    if (dash + 2 >= parts.size()) continue;
    Mount mount;
    mount.point = Unescaped(parts[4]);
    const std::string source = Unescaped(parts[dash + 2]);
    // A source such as tmpfs, or "/dev/" with nothing after it, leaves the device empty.
    if (source.rfind("/dev/", 0) == 0 && source.size() > 5) mount.device = source.substr(5);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

// Each device's first mount point.
std::map<std::string, std::string> Disks() {
  std::map<std::string, std::string> disks;
  // emplace leaves an existing entry alone, which is what keeps the first mount point when a
  // device is mounted more than once.
  for (const Mount& mount : ReadMounts())
    if (!mount.device.empty()) disks.emplace(mount.device, mount.point);
  return disks;
}

bool Watches(const Registration& registration, cf::CFStringRef key) {
  if (registration.watch == nullptr) return true;
  const cf::CFRange all = cf::CFRangeMake(0, cf::CFArrayGetCount(registration.watch));
  return cf::CFArrayContainsValue(registration.watch, all, key);
}

class Session final : public DASessionObject {
 public:
  ~Session() override {
    // The timer's handler holds a plain pointer to this session, so the timer has to go before the
    // members do.
    Unschedule();
    for (auto* list : {&appeared, &disappeared, &changed})
      for (const Registration& registration : *list) cf::CFRelease(registration.watch);
  }

  void Schedule(cf::CFRunLoopRef target, cf::CFRunLoopMode mode) {
    if (timer) return;
    loop = target;
    // The first look comes with the loop's next pass.
    timer = cf::CFRunLoopTimerCreateWithHandler(
        nullptr, cf::CFAbsoluteTimeGetCurrent(), kDiskPollMilliseconds / 1000.0, 0, 0,
        [this](cf::CFRunLoopTimerRef) { Poll(); });
    cf::CFRunLoopAddTimer(loop, timer, mode);
    g_scheduledSessions.fetch_add(1);
  }

  void Unschedule() {
    // Makes a second call harmless and keeps the session count balanced with Schedule. The known
    // disks are kept, so a session scheduled again reports only what changed meanwhile.
    if (!timer) return;
    cf::CFRunLoopTimerInvalidate(timer);
    cf::CFRelease(timer);
    timer = nullptr;
    loop = nullptr;
    g_scheduledSessions.fetch_sub(1);
  }

  // On the loop's thread. The lists are copied: a callback may unregister.
  void Poll() {
    // With sda1 at /a and sdb1 at /b known, and sda1 at /x and sdc1 at /c now, the events are:
    // sdb1 disappeared, sda1 changed path, sdc1 appeared.
    std::map<std::string, std::string> now = Disks();
    // Disappearances first; then, by name, appearances and changed paths.
    std::vector<std::pair<DADiskRef, int>> events;  // 0 appeared, 1 disappeared, 2 path changed
    for (const auto& [name, path] : known)
      if (!now.count(name)) events.emplace_back(new Disk(name, std::string()), 1);
    for (const auto& [name, path] : now) {
      const auto old = known.find(name);
      if (old == known.end()) events.emplace_back(new Disk(name, path), 0);
      else if (old->second != path) events.emplace_back(new Disk(name, path), 2);
    }
    // Updated before any callback runs, so each difference is reported once.
    known = std::move(now);

    cf::CFStringRef pathKey = CreateStringFromSystemText(kDADiskDescriptionVolumePathKey);
    const cf::CFTypeRef changedKeys[] = {pathKey};
    cf::CFArrayRef keys = cf::CFArrayCreate(nullptr, changedKeys, 1, &cf::kCFTypeArrayCallBacks);
    for (const auto& [disk, kind] : events) {
      if (kind == 0) {
        // The copy is taken anew for each event: a callback removed during one event may still get
        // that event, but not the next.
        for (const Registration& r : std::vector<Registration>(appeared))
          reinterpret_cast<DADiskAppearedCallback>(r.callback)(disk, r.context);
      } else if (kind == 1) {
        for (const Registration& r : std::vector<Registration>(disappeared))
          reinterpret_cast<DADiskDisappearedCallback>(r.callback)(disk, r.context);
      } else {
        for (const Registration& r : std::vector<Registration>(changed))
          if (Watches(r, pathKey))
            reinterpret_cast<DADiskDescriptionChangedCallback>(r.callback)(disk, keys, r.context);
      }
      // Drops the reference from new; a callback that keeps the disk beyond its call must retain
      // it.
      cf::CFRelease(disk);
    }
    cf::CFRelease(keys);
    cf::CFRelease(pathKey);
  }

  std::vector<Registration> appeared, disappeared, changed;

 private:
  std::map<std::string, std::string> known;  // BSD name to volume path, as last reported
  cf::CFRunLoopTimerRef timer = nullptr;      // owned, while scheduled
  cf::CFRunLoopRef loop = nullptr;
};

Session* S(DASessionRef session) { return static_cast<Session*>(session); }

}  // namespace

void SetMountInfoPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_mountInfoPath = path;
}

DASessionRef DASessionCreate(cf::CFAllocatorRef) { return new Session; }

void DASessionScheduleWithRunLoop(DASessionRef session, cf::CFRunLoopRef loop, cf::CFRunLoopMode mode) {
  if (session && loop && mode) S(session)->Schedule(loop, mode);
}

void DASessionUnscheduleFromRunLoop(DASessionRef session, cf::CFRunLoopRef, cf::CFRunLoopMode) {
  if (session) S(session)->Unschedule();
}

void DARegisterDiskAppearedCallback(DASessionRef session, cf::CFDictionaryRef,
                                    DADiskAppearedCallback callback, void* context) {
  if (session && callback)
    S(session)->appeared.push_back({reinterpret_cast<void*>(callback), context, nullptr});
}

void DARegisterDiskDisappearedCallback(DASessionRef session, cf::CFDictionaryRef,
                                       DADiskDisappearedCallback callback, void* context) {
  if (session && callback)
    S(session)->disappeared.push_back({reinterpret_cast<void*>(callback), context, nullptr});
}

void DARegisterDiskDescriptionChangedCallback(DASessionRef session, cf::CFDictionaryRef,
                                              cf::CFArrayRef watch,
                                              DADiskDescriptionChangedCallback callback, void* context) {
  if (!session || !callback) return;
  cf::CFRetain(watch);
  S(session)->changed.push_back({reinterpret_cast<void*>(callback), context, watch});
}

void DAUnregisterCallback(DASessionRef session, void* callback, void* context) {
  if (!session) return;
  for (auto* list : {&S(session)->appeared, &S(session)->disappeared, &S(session)->changed})
    for (auto it = list->begin(); it != list->end();) {
      // Both must match, so one function registered with two contexts can be removed for one of
      // them. A pair registered twice loses both entries.
      if (it->callback == callback && it->context == context) {
        cf::CFRelease(it->watch);
        it = list->erase(it);
      } else {
        ++it;
      }
    }
}

cf::CFDictionaryRef DADiskCopyDescription(DADiskRef disk) {
  if (!disk) return nullptr;
  cf::CFMutableDictionaryRef description = cf::CFDictionaryCreateMutable(
      nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks, &cf::kCFTypeDictionaryValueCallBacks);
  auto set = [description](const char* key, const std::string& value) {
    cf::CFStringRef k = CreateStringFromSystemText(key);
    cf::CFStringRef v = CreateStringFromSystemText(value);
    cf::CFDictionarySetValue(description, k, v);
    // The dictionary's type callbacks retain the key and value, so the local references are given
    // up here.
    cf::CFRelease(k);
    cf::CFRelease(v);
  };
  set(kDADiskDescriptionMediaBSDNameKey, D(disk)->bsdName);
  // A disk from a disappearance has an empty path, so its description lacks this key.
  if (!D(disk)->volumePath.empty()) set(kDADiskDescriptionVolumePathKey, D(disk)->volumePath);
  return description;
}

// The pointer belongs to the disk and is valid only while the disk lives.
const char* DADiskGetBSDName(DADiskRef disk) { return disk ? D(disk)->bsdName.c_str() : nullptr; }

OSErr GetMountedVolume(int volumeIndex, std::string& bsdName, std::string& rootPath) {
  bsdName.clear();
  rootPath.clear();
  // The table is read afresh on each call, so an index may name another volume once mounts change.
  const std::vector<Mount> mounts = ReadMounts();
  // The test for less than 1 comes first, so a negative index never reaches the unsigned cast.
  // Index 1 is element 0.
  if (volumeIndex < 1 || static_cast<size_t>(volumeIndex) > mounts.size()) return nsvErr;
  bsdName = mounts[static_cast<size_t>(volumeIndex) - 1].device;
  rootPath = mounts[static_cast<size_t>(volumeIndex) - 1].point;
  return noErr;
}

int DiskArbitrationSessionCount() { return g_scheduledSessions.load(); }

}  // namespace host
