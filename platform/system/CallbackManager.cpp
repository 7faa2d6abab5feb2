/*
 * Passes system sleep and wake, power source and drive changes on to registered listeners.
 * Initialize ties the manager to the calling thread and its run loop; UpdateSources then adds or
 * removes system event sources there, according to the lazy setting and the listener lists. The
 * system callbacks turn what arrives into Notify calls, which reach the listeners of one kind. One
 * ManagerState holds everything, and its mutex stays locked while listeners run. Initialize has to
 * come before Register, on the same thread, and that thread must run its loop for events to
 * arrive.
 */
#include "platform/system/CallbackManager.h"

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/CFRef.h"
#include "platform/system/Mutex.h"
#include "platform/system/PowerStatus.h"
#include "platform/system/Trace.h"
#include "port/host/DiskArbitration.h"
#include "port/host/PowerSources.h"
#include "port/host/SmallFiles.h"
#include "port/host/SystemPower.h"

namespace Ryx {

namespace {

constexpr int kInfo = 2;

struct Entry {
  // Not owned. Comparing entries dereferences this pointer, so the listener must stay alive at
  // least as long as it is listed.
  ICallback* listener;
  std::thread::id thread;  // the registering thread
};

struct ManagerState {
  Mutex mutex;  // recursive: a listener may register from its notification
  // When set, an event source is kept only while a kind that needs it has listeners; otherwise the
  // sources for all kinds are installed from Initialize on.
  bool lazy = false;
  bool initialized = false;
  std::thread::id thread;
  // The manager thread's loop; every source is added to and removed from it.
  cf::CFRunLoopRef loop = nullptr;
  // Indexed by kind. An object listening for several kinds has an entry in each of those lists.
  std::vector<Entry> lists[CallbackKind::Count];
  // Kinds 0 and 1.
  host::io_connect_t rootPort = host::IO_OBJECT_NULL;
  host::IONotificationPortRef notifyPort = nullptr;
  host::io_object_t notifier = host::IO_OBJECT_NULL;
  // Belongs to notifyPort, so it is never released here and must leave the loop before the port is
  // destroyed.
  cf::CFRunLoopSourceRef powerSource = nullptr;  // the port's
  // Kind 2.
  cf::CFRunLoopSourceRef powerSourcesSource = nullptr;  // owned
  // Kinds 3 and 4.
  host::DASessionRef session = nullptr;  // owned
  std::map<std::string, String> volumes;  // BSD name to volume path; outlives the session
};

ManagerState& State() {
  static ManagerState state;
  return state;
}

// The listener as the kind's interface, or null when it is none.
ICallback* AsKind(ICallback* listener, int kind) {
  // The cast goes from whichever interface was passed to the one for this kind. An unknown kind
  // gives null, which lets Register and Unregister rely on Implements for their range check before
  // they index the lists.
  switch (kind) {
    case CallbackKind::SystemWillSleep:
      return dynamic_cast<ISystemSleepCallback*>(listener);
    case CallbackKind::SystemHasWoken:
      return dynamic_cast<ISystemWakeCallback*>(listener);
    case CallbackKind::PowerSourceChanged:
      return dynamic_cast<IPowerStateChangedCallback*>(listener);
    case CallbackKind::DriveInserted:
      return dynamic_cast<IDriveInsertedCallback*>(listener);
    case CallbackKind::DriveRemoved:
      return dynamic_cast<IDriveRemovedCallback*>(listener);
    default:
      return nullptr;
  }
}

bool Implements(ICallback* listener, int kind) { return AsKind(listener, kind) != nullptr; }

// One listener, whichever of its interfaces it was passed as.
const void* Identity(ICallback* listener) { return dynamic_cast<const void*>(listener); }

bool Same(const Entry& entry, ICallback* listener) { return Identity(entry.listener) == Identity(listener); }

// Guards the indexing of lists where no listener is at hand to check the kind against.
bool IsKind(int kind) { return kind >= 0 && kind < CallbackKind::Count; }

// ---- The system's callbacks, on the manager thread's loop

void PowerCallback(void*, host::io_service_t, host::natural_t messageType, void* messageArgument) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  if (messageType == host::kIOMessageSystemWillSleep) {
    if (state.rootPort == host::IO_OBJECT_NULL) return;
    // Listeners run to completion before the power change is allowed, so work they do in OnNotify
    // is finished before the system is told it may sleep. A slow listener delays that answer.
    CallbackManager::Notify(CallbackKind::SystemWillSleep, nullptr);
    host::IOAllowPowerChange(state.rootPort, reinterpret_cast<intptr_t>(messageArgument));
  } else if (messageType == host::kIOMessageSystemHasPoweredOn) {
    CallbackManager::Notify(CallbackKind::SystemHasWoken, nullptr);
  }
}

void PowerSourcesCallback(void*) {
  // Read afresh for each event. Listeners get the address of this local, so they must copy what
  // they want to keep after OnNotify returns.
  PowerStatus status = PowerStatus::Current();
  CallbackManager::Notify(CallbackKind::PowerSourceChanged, &status);
}

String DescriptionString(cf::CFDictionaryRef description, const char* key) {
  CFRef<cf::CFStringRef> name(host::CreateStringFromSystemText(key));
  const cf::CFTypeRef value = cf::CFDictionaryGetValue(description, name);
  // A value of another type reads as empty text, which makes DiskAppeared ignore the disk.
  if (cf::CFGetTypeID(value) != cf::CFStringGetTypeID()) return String();
  return String::FromCFString(static_cast<cf::CFStringRef>(value));
}

std::string Utf8Of(const String& text) {
  return cf::CFStringGetUTF8String(text.ToCFString());
}

// Also reached from DiskDescriptionChanged, so it handles both a new disk and a known one whose
// volume path changed. The volumes map tells the two apart.
void DiskAppeared(host::DADiskRef disk, void*) {
  CFRef<cf::CFDictionaryRef> description(host::DADiskCopyDescription(disk));
  const String name = DescriptionString(description, host::kDADiskDescriptionMediaBSDNameKey);
  String path = DescriptionString(description, host::kDADiskDescriptionVolumePathKey);
  if (name.IsEmpty() || path.IsEmpty()) return;
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  const auto known = state.volumes.find(Utf8Of(name));
  if (known != state.volumes.end()) {
    // The path is already recorded, as it is for volumes that were mounted when the session was
    // created, so there is nothing to report.
    if (known->second == path) return;
    // A changed path is reported as a removal followed by an insertion. If a disk moves from
    // /Volumes/A to /Volumes/B, listeners get DriveRemoved with A and then DriveInserted with B.
    String old = known->second;
    Trace(kInfo, "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveRemoved - %1", old);
    CallbackManager::Notify(CallbackKind::DriveRemoved, &old);
  }
  Trace(kInfo, "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveInserted - %1", path);
  CallbackManager::Notify(CallbackKind::DriveInserted, &path);
  state.volumes[Utf8Of(name)] = path;
}

void DiskDisappeared(host::DADiskRef disk, void*) {
  const char* name = host::DADiskGetBSDName(disk);
  if (name == nullptr) return;
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  const auto known = state.volumes.find(name);
  // Only disks recorded with a volume path are reported, so a whole disk or an unmounted partition
  // disappears silently.
  if (known == state.volumes.end()) return;
  // Listeners get the path from the map, the same one that was recorded when the volume was found.
  String path = known->second;
  Trace(kInfo, "Ryx::CallbackManager::_MacDiskAppearedCallback - DriveManager::DriveRemoved - %1", path);
  CallbackManager::Notify(CallbackKind::DriveRemoved, &path);
  state.volumes.erase(name);
}

void DiskDescriptionChanged(host::DADiskRef disk, cf::CFArrayRef keys, void* context) {
  CFRef<cf::CFStringRef> pathKey(host::CreateStringFromSystemText(host::kDADiskDescriptionVolumePathKey));
  // Other description changes are ignored; only a change of volume path can matter to drive
  // listeners.
  if (cf::CFArrayContainsValue(keys, cf::CFRangeMake(0, cf::CFArrayGetCount(keys)), pathKey))
    DiskAppeared(disk, context);
}

// ---- Sources (under the mutex)

bool InstallSource(ManagerState& state, int kind) {
  switch (kind) {
    case CallbackKind::SystemWillSleep:
    case CallbackKind::SystemHasWoken:
      if (state.rootPort == host::IO_OBJECT_NULL) {
        state.rootPort = host::IORegisterForSystemPower(nullptr, &state.notifyPort, PowerCallback, &state.notifier);
        if (state.rootPort == host::IO_OBJECT_NULL) return false;
        state.powerSource = host::IONotificationPortGetRunLoopSource(state.notifyPort);
      }
      // Reached for both power kinds and on every update. Adding a source that the loop already
      // has in this mode does nothing.
      cf::CFRunLoopAddSource(state.loop, state.powerSource, cf::kCFRunLoopDefaultMode);
      return state.rootPort != host::IO_OBJECT_NULL && state.notifyPort && state.notifier && state.powerSource;
    case CallbackKind::PowerSourceChanged:
      if (state.powerSourcesSource == nullptr) {
        state.powerSourcesSource = host::IOPSNotificationCreateRunLoopSource(PowerSourcesCallback, nullptr);
        if (state.powerSourcesSource)
          cf::CFRunLoopAddSource(state.loop, state.powerSourcesSource, cf::kCFRunLoopDefaultMode);
      }
      return state.powerSourcesSource != nullptr;
    case CallbackKind::DriveInserted:
    case CallbackKind::DriveRemoved:
      if (state.session == nullptr) {
        state.session = host::DASessionCreate(cf::kCFAllocatorDefault);
        if (state.session == nullptr) return false;
        // The reports arrive through the run loop, and DiskAppeared takes the mutex that is held
        // here, so it cannot look at volumes before the loop below has filled it.
        host::DASessionScheduleWithRunLoop(state.session, state.loop, cf::kCFRunLoopDefaultMode);
        host::DARegisterDiskAppearedCallback(state.session, nullptr, DiskAppeared, nullptr);
        host::DARegisterDiskDisappearedCallback(state.session, nullptr, DiskDisappeared, nullptr);
        CFRef<cf::CFStringRef> pathKey(host::CreateStringFromSystemText(host::kDADiskDescriptionVolumePathKey));
        const cf::CFTypeRef watched[] = {pathKey.Get()};
        CFRef<cf::CFArrayRef> watch(cf::CFArrayCreate(nullptr, watched, 1, &cf::kCFTypeArrayCallBacks));
        host::DARegisterDiskDescriptionChangedCallback(state.session, nullptr, watch, DiskDescriptionChanged, nullptr);
        // The volumes mounted now, so their first "appeared" reports are no news.
        std::string bsdName, rootPath;
        // emplace leaves entries from an earlier session as they were. A disk whose path changed
        // while no session existed is therefore still reported as removed and inserted.
        for (int index = 1; host::GetMountedVolume(index, bsdName, rootPath) != host::nsvErr; ++index)
          if (!bsdName.empty() && !rootPath.empty())
            // A device mounted twice (a bind mount) is its first mount point, as the disks report it.
            state.volumes.emplace(bsdName, String::FromUtf8(rootPath.c_str(), static_cast<int>(rootPath.size())));
      }
      return state.session != nullptr;
    default:
      return false;
  }
}

bool HasListeners(const ManagerState& state, int kind) { return !state.lists[kind].empty(); }

// Counts registrations, not objects: one listener registered for two kinds counts as 2.
int TotalListeners(const ManagerState& state) {
  int total = 0;
  for (const std::vector<Entry>& list : state.lists) total += static_cast<int>(list.size());
  return total;
}

}  // namespace

// ---- Lifetime

bool CallbackManager::Initialize(bool lazy) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  state.lazy = lazy;
  // Set before the outcome is known because UpdateSources refuses to work while it is false. The
  // real result replaces it two steps later.
  state.initialized = true;
  state.thread = std::this_thread::get_id();
  state.loop = cf::CFRunLoopGetCurrent();
  state.initialized = UpdateSources();
  return state.initialized;
}

// Succeeds at once when there is nothing to shut down, and refuses on any thread but the one that
// called Initialize.
bool CallbackManager::Uninitialize() {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  if (!state.initialized) return true;
  if (std::this_thread::get_id() != state.thread) return false;
  UnregisterAll();
  // RemoveSource is called directly because UpdateSources would keep every source installed when
  // lazy is false. The loop pointer is cleared only afterwards, since taking the sources out needs
  // it.
  for (int kind = 0; kind < CallbackKind::Count; ++kind)
    if (!RemoveSource(kind)) break;
  state.loop = nullptr;
  state.initialized = false;
  return true;
}

bool CallbackManager::IsInitialized() {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  return state.initialized;
}

// ---- Lists

bool CallbackManager::Register(ICallback* listener, int kind) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  const std::thread::id self = std::this_thread::get_id();
  if (!state.initialized || listener == nullptr || !Implements(listener, kind) || self != state.thread)
    return false;
  std::vector<Entry>& list = state.lists[kind];
  bool present = false;
  bool allOurs = true;
  for (const Entry& entry : list) {
    if (!Same(entry, listener)) continue;
    present = true;
    allOurs = allOurs && entry.thread == self;
  }
  if (present) return allOurs;
  list.push_back({listener, self});
  // The result covers the sources of all kinds, not just the one registered for.
  return UpdateSources();
}

// A listener that is not in the list counts as success, while one registered by another thread is
// refused and stays.
bool CallbackManager::Unregister(ICallback* listener, int kind) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  if (!state.initialized || listener == nullptr || !Implements(listener, kind)) return false;
  std::vector<Entry>& list = state.lists[kind];
  const std::thread::id self = std::this_thread::get_id();
  const auto first = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return Same(e, listener); });
  if (first == list.end()) return true;
  if (first->thread != self) return false;
  // Called with the mutex held and the entry still listed. The listener must not destroy itself
  // here, because the search below may compare against it again.
  first->listener->OnUnregistered();
  // Looked up again: OnUnregistered may have changed the list.
  const auto entry = std::find_if(list.begin(), list.end(),
                                  [&](const Entry& e) { return Same(e, listener) && e.thread == self; });
  if (entry != list.end()) list.erase(entry);
  return UpdateSources();
}

// Unlike Unregister, this does not look at which thread registered an entry.
bool CallbackManager::UnregisterAll(int kind) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  if (!state.initialized || !IsKind(kind)) return false;
  // Taken out first, so a listener that registers again from OnUnregistered stays.
  const std::vector<Entry> leaving = std::move(state.lists[kind]);
  state.lists[kind].clear();
  for (const Entry& entry : leaving) entry.listener->OnUnregistered();
  return UpdateSources();
}

bool CallbackManager::UnregisterAll() {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  // Each kind updates the sources on its own, so OnUnregistered calls for one kind are finished
  // before the next kind is touched. An uninitialized manager gives false at the first kind.
  for (int kind = 0; kind < CallbackKind::Count; ++kind)
    if (!UnregisterAll(kind)) return false;
  return UpdateSources();
}

int CallbackManager::GetListenerCount(int kind) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  if (!state.initialized || !IsKind(kind)) return 0;
  return static_cast<int>(state.lists[kind].size());
}

int CallbackManager::GetTotalListenerCount() {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  return state.initialized ? TotalListeners(state) : 0;
}

// The argument depends on the kind: null for sleep and wake, a PowerStatus for power source
// changes, and a String with the volume path for drives. Other threads calling the manager wait
// until the last listener returns, so a listener must not block on such a thread.
void CallbackManager::Notify(int kind, void* argument) {
  if (!IsKind(kind)) return;
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  // Over a copy; a listener that left the list meanwhile is not called.
  const std::vector<Entry> listeners = state.lists[kind];
  for (const Entry& entry : listeners) {
    const std::vector<Entry>& now = state.lists[kind];
    const bool still = std::any_of(now.begin(), now.end(), [&](const Entry& e) { return Same(e, entry.listener); });
    // Through the kind's interface, which an object of several has one of each.
    if (ICallback* listener = still ? AsKind(entry.listener, kind) : nullptr) listener->OnNotify(argument);
  }
}

// ---- Sources

bool CallbackManager::UpdateSources() {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  if (!state.initialized) return false;
  bool result = false;
  if (!state.lazy || TotalListeners(state) > 0) {
    for (int kind = 0; kind < CallbackKind::Count; ++kind) {
      // In lazy mode a shared source survives this loop. With a wake listener but no sleep
      // listener, RemoveSource for the sleep kind sees the wake listener and leaves the
      // registration alone, and InstallSource then finds it in place.
      result = !state.lazy || HasListeners(state, kind) ? InstallSource(state, kind) : RemoveSource(kind);
      if (!result) break;
    }
  } else {
    for (int kind = 0; kind < CallbackKind::Count; ++kind)
      if (!(result = RemoveSource(kind))) break;
  }
  return result;
}

bool CallbackManager::RemoveSource(int kind) {
  ManagerState& state = State();
  MutexLocker lock(state.mutex);
  switch (kind) {
    case CallbackKind::SystemWillSleep:
    case CallbackKind::SystemHasWoken:
      // Either kind of the pair keeps the shared registration alive, and leaving it in place
      // counts as success.
      if (HasListeners(state, CallbackKind::SystemWillSleep) || HasListeners(state, CallbackKind::SystemHasWoken))
        return true;
      if (state.rootPort != host::IO_OBJECT_NULL) {
        // Order matters: the source leaves the loop first, and the port that owns it is destroyed
        // last. Clearing the fields lets InstallSource register afresh later.
        if (state.loop) cf::CFRunLoopRemoveSource(state.loop, state.powerSource, cf::kCFRunLoopDefaultMode);
        host::IODeregisterForSystemPower(&state.notifier);
        host::IONotificationPortDestroy(state.notifyPort);
        state.notifyPort = nullptr;
        state.powerSource = nullptr;
        state.rootPort = host::IO_OBJECT_NULL;
      }
      return state.rootPort == host::IO_OBJECT_NULL && state.notifyPort == nullptr;
    case CallbackKind::PowerSourceChanged:
      // No other kind uses this source, so the lists are not consulted; callers get here only when
      // the kind has no listeners or the manager is shutting down.
      if (state.powerSourcesSource) {
        if (state.loop) cf::CFRunLoopRemoveSource(state.loop, state.powerSourcesSource, cf::kCFRunLoopDefaultMode);
        cf::CFRelease(state.powerSourcesSource);
        state.powerSourcesSource = nullptr;
      }
      return true;
    case CallbackKind::DriveInserted:
    case CallbackKind::DriveRemoved:
      if (HasListeners(state, CallbackKind::DriveInserted) || HasListeners(state, CallbackKind::DriveRemoved))
        return true;
      if (state.session) {
        // The callbacks are withdrawn and the session taken off the loop before its last reference
        // is released. volumes is left filled for the next session.
        host::DAUnregisterCallback(state.session, reinterpret_cast<void*>(DiskAppeared), nullptr);
        host::DAUnregisterCallback(state.session, reinterpret_cast<void*>(DiskDisappeared), nullptr);
        host::DAUnregisterCallback(state.session, reinterpret_cast<void*>(DiskDescriptionChanged), nullptr);
        host::DASessionUnscheduleFromRunLoop(state.session, state.loop, cf::kCFRunLoopDefaultMode);
        cf::CFRelease(state.session);
        state.session = nullptr;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace Ryx
