/*
 * Reads, checks, changes and restores the system's reaction to finding no known Wi-Fi network. A
 * table of known settings links each key to its read, validate and apply functions, and the list
 * operations go through it. OriginalSettings has to succeed once before SetOsPopups, and so
 * DisableOsPopups and RestoreOriginalSettings, will change anything, since they refuse to work
 * without a kept state to return to. Below that, the join-mode functions walk the Wi-Fi services
 * of the current network set and edit their interface configurations through an SCPreferences
 * session.
 */
#include "platform/networking/OsPopups.h"

#include <algorithm>

#include "platform/core/CFRef.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/SCPreferences.h"
#include "platform/system/Mutex.h"
#include "platform/system/Trace.h"
#include "port/cf/CFArray.h"
#include "port/sc/SCNetworkConfiguration.h"
#include "port/sc/SCSchemaDefinitions.h"

namespace Ryx::OsPopups {

namespace {

using MacOsX::SCPreferences;

constexpr const char* kClientName = "Ryx::OsPopups";

// The known settings: how each is read, checked and applied.
struct KnownSetting {
  const char* key;
  const char* offValue;  // the value that turns the prompt off
  String (*read)();
  bool (*validate)(const String& value);
  bool (*apply)(const String& value);
};

// Reading, disabling, validating and applying all loop over or search this table, so a further
// setting needs only a row here and its three functions.
const KnownSetting kKnownSettings[] = {
    {kJoinModeFallbackKey, kDisabledJoinMode, ReadJoinModeFallback, IsValidJoinMode, ApplyJoinModeFallback},
};

const KnownSetting* FindKnown(const String& key) {
  for (const KnownSetting& known : kKnownSettings)
    if (key == String(known.key)) return &known;
  return nullptr;
}

const PopupKVP* FindKey(const Array<PopupKVP>& settings, const String& key) {
  for (const PopupKVP& entry : settings)
    if (entry.key == key) return &entry;
  return nullptr;
}

// The start-up settings. Guarded, although start-up fills them before other
// threads run: restoring and disabling may come from any thread.
struct Cache {
  Mutex mutex;
  Array<PopupKVP> settings;
};

// Built on first use, which the language makes thread-safe, so it does not depend on the order in
// which static objects are set up.
Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Takes the kept list under the lock but, unlike OriginalSettings, never reads the system: empty
// means that no read has succeeded yet. The lock is gone before the caller starts applying
// settings.
Array<PopupKVP> KeptSettings() {
  Cache& cache = TheCache();
  MutexLocker lock(cache.mutex);
  return cache.settings;
}

// The service and interface of an ID, released at the end of the scope.
class FoundService {
 public:
  // The members' null initializers run before this body, so they do not overwrite what FindService
  // stores. Both references are then owned here, which is why copying is deleted: a copy would
  // release them twice.
  FoundService(const SCPreferences& preferences, const String& serviceId) {
    found = preferences.FindService(serviceId, service, interface);
  }
  FoundService(const FoundService&) = delete;
  FoundService& operator=(const FoundService&) = delete;
  ~FoundService() {
    cf::CFRelease(interface);
    cf::CFRelease(service);
  }

  bool found;
  sc::SCNetworkServiceRef service = nullptr;
  sc::SCNetworkInterfaceRef interface = nullptr;
};

enum class Applied {
  Failed,      // the service or its interface was not found, or not written
  Unchanged,   // it has the value already
  Saved,       // changed, and the preferences saved
  SaveFailed,  // changed, but the save failed: the change is still pending
};

// One Wi-Fi service of ApplyJoinModeFallback.
Applied ApplyToService(const SCPreferences& preferences, const String& serviceId, const String& value) {
  FoundService found(preferences, serviceId);
  if (!found.found) return Applied::Failed;
  // Borrowed from the interface, so it is not released here and is changed only through a mutable
  // copy, which also carries over the interface's other settings.
  cf::CFDictionaryRef current = sc::SCNetworkInterfaceGetConfiguration(found.interface);
  String existing;
  if (GetJoinModeFallback(current, existing) && existing == value) return Applied::Unchanged;
  // An interface without a configuration gets one.
  CFRef<cf::CFMutableDictionaryRef> configuration(
      current ? cf::CFDictionaryCreateMutableCopy(nullptr, 0, current)
              : cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks,
                                              &cf::kCFTypeDictionaryValueCallBacks));
  // Written as an array of one string; GetJoinModeFallback takes the first element of such an
  // array, so the value reads back the same.
  const cf::CFTypeRef modes[] = {value.ToCFString()};
  CFRef<cf::CFArrayRef> fallback(cf::CFArrayCreate(nullptr, modes, 1, &cf::kCFTypeArrayCallBacks));
  cf::CFDictionarySetValue(configuration, sc::kSCPropNetAirPortJoinModeFallback, fallback);
  // This changes only the open session; the save on the next line stores it and makes it take
  // effect.
  if (!sc::SCNetworkInterfaceSetConfiguration(found.interface, configuration)) return Applied::Failed;
  return Networking::SaveSCPreferences(preferences) ? Applied::Saved : Applied::SaveFailed;
}

}  // namespace

// ---- The start-up settings

Array<PopupKVP> OriginalSettings() {
  Cache& cache = TheCache();
  MutexLocker lock(cache.mutex);
  // Only an empty cache is filled, so later calls return the first successful reading even after
  // the settings have changed. The lock is held during the read, so two threads cannot both fill
  // it; ReadCurrentSettings does not take this lock.
  if (cache.settings.IsEmpty()) cache.settings = ReadCurrentSettings();
  return cache.settings;
}

Array<PopupKVP> ReadCurrentSettings() {
  Array<PopupKVP> settings;
  for (const KnownSetting& known : kKnownSettings) {
    const String value = known.read();
    // One unreadable or invalid setting empties the whole list, because callers take an empty list
    // as failure and a partial one could not be used to revert everything.
    if (value.IsEmpty() || !known.validate(value)) return Array<PopupKVP>();
    settings.Append({String(known.key), value});
  }
  return settings;
}

bool SetOsPopups(const Array<PopupKVP>& settings) {
  // Taken before the first change, as this is what a failure goes back to, not the start-up
  // settings.
  const Array<PopupKVP> current = ReadCurrentSettings();
  if (KeptSettings().IsEmpty() || settings.IsEmpty() || current.IsEmpty()) return false;
  for (int failed = 0; failed < settings.Size(); ++failed) {
    if (ApplySettingsForKey(settings[failed].key, settings[failed].value)) continue;
    Trace(LogLevel::Error, "SetOsPopups: Applying of settings %1=%2 failed!", settings[failed].key,
          settings[failed].value);
    Trace(LogLevel::Error, "Reverting previously applied settings!");
    // Starts at the failed entry itself, since its apply may have reached some interfaces before
    // failing. With three entries and a failure at index 1, entries 1 and 0 are put back and entry
    // 2 was never touched. An unknown key counts as applied but is never in the earlier settings,
    // so for it there is only a trace.
    for (int i = failed; i >= 0; --i) {
      const String& key = settings[i].key;
      const PopupKVP* earlier = FindKey(current, key);
      if (earlier == nullptr) {
        Trace(LogLevel::Error, "SetOsPopups: Previous settings did not contain %1!  Cannot revert!", key);
      } else if (!ApplySettingsForKey(key, earlier->value)) {
        Trace(LogLevel::Error, "SetOsPopups: Reverting to settings %1=%2 failed!", key, earlier->value);
      }
    }
    return false;
  }
  return true;
}

bool RestoreOriginalSettings() { return SetOsPopups(KeptSettings()); }

bool DisableOsPopups() {
  if (KeptSettings().IsEmpty()) return false;
  Array<PopupKVP> off;
  for (const KnownSetting& known : kKnownSettings) off.Append({String(known.key), String(known.offValue)});
  return SetOsPopups(off);
}

// ---- Entries and lists

bool ApplySettingsForKey(const String& key, const String& value) {
  if (const KnownSetting* known = FindKnown(key)) return known->apply(value);
  Trace(LogLevel::Warning, "ApplySettingsForKey('%1', '%2'): '%1' is an unexpected key!", key, value);
  return true;
}

bool ValidateSettingForKey(const String& key, const String& value) {
  const KnownSetting* known = FindKnown(key);
  return known == nullptr || known->validate(value);
}

bool ValidateSettings(const Array<PopupKVP>& settings) {
  if (settings.IsEmpty()) return false;
  return std::all_of(settings.begin(), settings.end(),
                     [](const PopupKVP& entry) { return ValidateSettingForKey(entry.key, entry.value); });
}

String ToString(const Array<PopupKVP>& settings) {
  Array<String> parts;
  for (const PopupKVP& entry : settings) parts.Append(String::Format("%1=%2", entry.key, entry.value));
  return String::Join(U';', parts);
}

// All or nothing: one bad part discards the whole text. "AJMF=Prompt;x=1" gives two entries, as
// unknown keys validate, while "AJMF=Prompt=1" splits into three pieces and gives an empty list.
Array<PopupKVP> FromString(const String& text) {
  Array<PopupKVP> settings;
  for (const String& part : text.Split(U';')) {
    const Array<String> pieces = part.Split(U'=');
    if (pieces.Size() != 2 || pieces[0].IsEmpty() || pieces[1].IsEmpty() || FindKey(settings, pieces[0]))
      return Array<PopupKVP>();
    settings.Append({pieces[0], pieces[1]});
  }
  return ValidateSettings(settings) ? settings : Array<PopupKVP>();
}

// Relies on keys being distinct within each list, as FromString ensures; then equal sizes and
// every entry of one found in the other mean the same entries.
bool Equals(const Array<PopupKVP>& a, const Array<PopupKVP>& b) {
  if (a.Size() != b.Size()) return false;
  return std::all_of(a.begin(), a.end(), [&b](const PopupKVP& entry) {
    return std::any_of(b.begin(), b.end(),
                       [&entry](const PopupKVP& other) { return other.key == entry.key && other.value == entry.value; });
  });
}

// ---- The join-mode fallback

Array<String> GetWirelessServiceIds() {
  Array<String> ids;
  const SCPreferences preferences(kClientName, false);
  if (preferences.IsNull()) return ids;
  CFRef<sc::SCNetworkSetRef> set(sc::SCNetworkSetCopyCurrent(preferences.Get()));
  if (set.Get() == nullptr) return ids;
  // Borrowed from the set, so it is valid only while the set is held.
  cf::CFArrayRef order = sc::SCNetworkSetGetServiceOrder(set);
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(order); ++i) {
    cf::CFTypeRef value = cf::CFArrayGetValueAtIndex(order, i);
    if (cf::CFGetTypeID(value) != cf::CFStringGetTypeID()) continue;
    const String id = String::FromCFString(static_cast<cf::CFStringRef>(value));
    FoundService found(preferences, id);
    if (found.found &&
        cf::CFEqual(sc::SCNetworkInterfaceGetInterfaceType(found.interface), sc::kSCNetworkInterfaceTypeIEEE80211))
      ids.Append(id);
  }
  return ids;
}

bool IsValidJoinMode(const String& value) {
  for (const char* mode : {"Prompt", "DoNothing", "Automatic", "JoinOpen", "KeepLooking"})
    if (value == String(mode)) return true;
  return false;
}

bool GetJoinModeFallback(cf::CFDictionaryRef configuration, String& value) {
  if (configuration == nullptr) return false;
  cf::CFTypeRef found = cf::CFDictionaryGetValue(configuration, sc::kSCPropNetAirPortJoinModeFallback);
  // An empty array is not unwrapped and so fails the string test below, leaving the output value
  // untouched.
  if (cf::CFGetTypeID(found) == cf::CFArrayGetTypeID() && cf::CFArrayGetCount(static_cast<cf::CFArrayRef>(found)) > 0)
    found = cf::CFArrayGetValueAtIndex(static_cast<cf::CFArrayRef>(found), 0);
  if (cf::CFGetTypeID(found) != cf::CFStringGetTypeID()) return false;
  value = String::FromCFString(static_cast<cf::CFStringRef>(found));
  return true;
}

String ReadJoinModeFallback() {
  const SCPreferences preferences(Networking::kClientName, false);
  if (preferences.IsNull()) return String();
  // Stays the answer when there are no Wi-Fi services at all.
  String result(kDisabledJoinMode);
  bool valid = true;
  const Array<String> ids = GetWirelessServiceIds();
  for (int i = 0; i < ids.Size(); ++i) {
    // Once there is a service, the result must come from at least one interface with a
    // configuration; if none has one, the answer is empty.
    if (i == 0) valid = false;
    FoundService found(preferences, ids[i]);
    if (!found.found) continue;
    cf::CFDictionaryRef configuration = sc::SCNetworkInterfaceGetConfiguration(found.interface);
    if (configuration == nullptr) continue;
    String value;
    if (!GetJoinModeFallback(configuration, value)) value = "Automatic";
    // A found "Prompt" is never replaced, and "DoNothing" never replaces another value. Automatic,
    // Prompt, JoinOpen in service order gives Automatic, then Prompt, and stays there.
    if (value != String(kDisabledJoinMode) && result != String("Prompt")) {
      result = value;
      valid = IsValidJoinMode(value);
    } else {
      valid = true;
    }
  }
  return valid ? result : String();
}

bool ApplyJoinModeFallback(const String& value) {
  if (!IsValidJoinMode(value)) return false;
  // The lock is held across the whole loop and released when this last handle goes out of scope.
  const SCPreferences preferences(kClientName, true);
  if (preferences.IsNull()) return false;
  // Each save stores every change made so far, so a failed save is made
  // good by a later one; but not by a later interface that has the value
  // already, which saves nothing.
  bool written = true;
  bool pending = false;
  for (const String& id : GetWirelessServiceIds()) {
    switch (ApplyToService(preferences, id, value)) {
      // Unlike a failed save, this is final: a later save cannot supply a change that was never
      // made in the session.
      case Applied::Failed: written = false; break;
      case Applied::Unchanged: break;
      case Applied::Saved: pending = false; break;
      case Applied::SaveFailed: pending = true; break;
    }
  }
  return written && !pending;
}

namespace Testing {

void ForgetOriginalSettings() {
  Cache& cache = TheCache();
  MutexLocker lock(cache.mutex);
  cache.settings = Array<PopupKVP>();
}

}  // namespace Testing

}  // namespace Ryx::OsPopups
