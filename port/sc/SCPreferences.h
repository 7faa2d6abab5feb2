#pragma once
// Network preferences objects, shaped like SCPreferences and SCPreferencesPath.
// Each object reads a snapshot of the stored preferences when it is created
// and works on that snapshot: values set through it are seen by it alone
// until they are committed. Committing needs the system-wide lock; applying
// makes the stored preferences the running configuration. One thread at a
// time per object, as on the Mac.

#include "port/cf/CFArray.h"
#include "port/cf/CFDictionary.h"
#include "port/cf/CFPropertyList.h"
#include "port/cf/CFString.h"

namespace sc {

namespace detail {
// What callers hold is a value of the stand-in (cf::CFRelease frees it);
// what it holds is the stand-in's own.
class PreferencesBase : public cf::Object {
 protected:
  PreferencesBase() = default;
};
}  // namespace detail
using SCPreferencesRef = const detail::PreferencesBase*;

// Null without a backend (kSCStatusNoPrefsSession), for a null name, for a
// preferences ID (only the system's default preferences exist) or when the
// stored preferences cannot be read. Released with cf::CFRelease, which
// also frees a lock the object still holds.
SCPreferencesRef SCPreferencesCreate(cf::CFAllocatorRef allocator, cf::CFStringRef name, cf::CFStringRef prefsID);

// Takes the system-wide lock (kSCStatusLocked when this object has it;
// kSCStatusPrefsBusy without wait while another has it; the backend may
// refuse it). An object without changes of its own is brought up to date
// with the stored preferences; one with changes made on an older version
// gets kSCStatusStale and no lock.
bool SCPreferencesLock(SCPreferencesRef prefs, bool wait);
// kSCStatusNeedLock when the object holds no lock.
bool SCPreferencesUnlock(SCPreferencesRef prefs);
// Drops the object's changes and reads the stored preferences again.
void SCPreferencesSynchronize(SCPreferencesRef prefs);
// Stores the object's snapshot; kSCStatusNeedLock without the lock.
bool SCPreferencesCommitChanges(SCPreferencesRef prefs);
bool SCPreferencesApplyChanges(SCPreferencesRef prefs);

// A top-level value, not retained; null with kSCStatusNoKey when absent.
cf::CFPropertyListRef SCPreferencesGetValue(SCPreferencesRef prefs, cf::CFStringRef key);

// Paths are "/" followed by keys separated by "/". Get gives the dictionary
// at the path (not retained; valid until the path is changed), null with
// kSCStatusNoKey when there is none. Set stores a copy of the dictionary,
// making the missing dictionaries on the way.
cf::CFDictionaryRef SCPreferencesPathGetValue(SCPreferencesRef prefs, cf::CFStringRef path);
bool SCPreferencesPathSetValue(SCPreferencesRef prefs, cf::CFStringRef path, cf::CFDictionaryRef value);
bool SCPreferencesPathRemoveValue(SCPreferencesRef prefs, cf::CFStringRef path);

}  // namespace sc
