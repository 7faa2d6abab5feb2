/*
 * Implements preferences objects as private, mutable snapshots of what the backend stores. Reload
 * fills the snapshot, the path functions walk and edit it, and a commit hands the whole tree back
 * to the backend. Two fields guard against lost updates: generation tells which stored version the
 * snapshot came from, and changed tells whether it has edits of its own. The usual order is
 * create, lock, edit, commit, apply, unlock; edits made before the lock survive only if nobody
 * else has committed in between.
 */
#include "port/sc/SCPreferences.h"

#include <vector>

#include "port/cf/CFPropertyList.h"
#include "port/host/HostBackend.h"
#include "port/sc/SCError.h"
#include "port/sc/SCObjects.h"

namespace sc {

using namespace detail;

namespace detail {
namespace {

// The keys of an absolute path; false for a path that is not one.
bool SplitPath(const std::string& path, std::vector<std::string>& keys) {
  // Empty keys are skipped, so "/a//b/" gives "a" and "b". A lone "/" is valid and gives no keys,
  // which DictionaryAt takes as the root.
  keys.clear();
  if (path.empty() || path[0] != '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) keys.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

cf::CFMutableDictionaryRef ChildDictionary(cf::CFMutableDictionaryRef parent, const std::string& key) {
  cf::Owned<cf::CFStringRef> name(MakeString(key));
  cf::CFTypeRef value = cf::CFDictionaryGetValue(parent, name.Get());
  // Other kinds of value give null, so a path cannot lead through a string or an array.
  if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID()) return nullptr;
  // Every container of a snapshot is a copy of our own (a deep copy).
  return const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(value));
}

cf::CFMutableDictionaryRef NewDictionary() {
  return cf::CFDictionaryCreateMutable(nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks,
                                       &cf::kCFTypeDictionaryValueCallBacks);
}

bool Reload(PreferencesObject& object) {
  int status = kSCStatusOK;
  // Reads into locals first, so a failure leaves the old snapshot, its generation and its changes
  // as they were. On success, dictionaries borrowed from the old tree may no longer be valid.
  cf::Owned<cf::CFMutableDictionaryRef> tree;
  uint64_t generation = 0;
  if (!object.backend->CopyPreferences(tree, generation, status) || !tree) {
    SetStatus(status == kSCStatusOK ? kSCStatusFailed : status);
    return false;
  }
  object.tree = std::move(tree);
  object.generation = generation;
  object.changed = false;
  return true;
}

}  // namespace

cf::CFMutableDictionaryRef DictionaryAt(const PreferencesObject& prefs, const std::string& path) {
  std::vector<std::string> keys;
  if (!SplitPath(path, keys)) return nullptr;
  cf::CFMutableDictionaryRef current = prefs.tree.Get();
  for (const std::string& key : keys) {
    if (!current) break;
    current = ChildDictionary(current, key);
  }
  return current;
}

bool SetDictionaryAt(PreferencesObject& object, const std::string& path, cf::CFDictionaryRef value) {
  std::vector<std::string> keys;
  // The copy is made before the tree is touched, as value may itself be a part of this tree. Its
  // containers are mutable because ChildDictionary hands them out for editing.
  cf::Owned<cf::CFPropertyListRef> copy(
      cf::CFPropertyListCreateDeepCopy(nullptr, value, cf::kCFPropertyListMutableContainers));
  // All checks come before the first edit, so a refused call leaves the snapshot unchanged. The
  // root has no key to be stored under and cannot be replaced.
  if (!SplitPath(path, keys) || keys.empty() || cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID() || !copy) {
    SetStatus(kSCStatusInvalidArgument);
    return false;
  }
  cf::CFMutableDictionaryRef parent = object.tree.Get();
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    cf::CFMutableDictionaryRef child = ChildDictionary(parent, keys[i]);
    // Setting "/a/b/c" in an empty tree makes "a" and "b" here. A value on the way that is no
    // dictionary is replaced by a new one.
    if (!child) {
      cf::Owned<cf::CFMutableDictionaryRef> made(NewDictionary());
      cf::Owned<cf::CFStringRef> name(MakeString(keys[i]));
      cf::CFDictionarySetValue(parent, name.Get(), made.Get());
      // The parent has retained the new dictionary, so child stays valid when made goes out of
      // scope.
      child = made.Get();
    }
    parent = child;
  }
  cf::Owned<cf::CFStringRef> name(MakeString(keys.back()));
  cf::CFDictionarySetValue(parent, name.Get(), copy.Get());
  object.changed = true;
  return true;
}

bool RemoveValueAt(PreferencesObject& object, const std::string& path) {
  std::vector<std::string> keys;
  if (!SplitPath(path, keys) || keys.empty()) {
    SetStatus(kSCStatusInvalidArgument);
    return false;
  }
  std::string parentPath;
  // Drops the last key: "/a/b/c" has the parent "/a/b", and "/a" has the root. The value removed
  // may be of any type, since only its parent must be a dictionary.
  for (size_t i = 0; i + 1 < keys.size(); ++i) parentPath += "/" + keys[i];
  cf::CFMutableDictionaryRef parent = DictionaryAt(object, parentPath.empty() ? "/" : parentPath);
  cf::Owned<cf::CFStringRef> name(MakeString(keys.back()));
  if (!parent || !cf::CFDictionaryContainsKey(parent, name.Get())) {
    SetStatus(kSCStatusNoKey);
    return false;
  }
  cf::CFDictionaryRemoveValue(parent, name.Get());
  object.changed = true;
  return true;
}

}  // namespace detail

SCPreferencesRef SCPreferencesCreate(cf::CFAllocatorRef, cf::CFStringRef name, cf::CFStringRef prefsID) {
  BeginCall(__func__);
  auto backend = host::ActiveFacility<Backend>();
  if (!backend) {
    SetStatus(kSCStatusNoPrefsSession);
    return nullptr;
  }
  if (!name || prefsID) {
    SetStatus(kSCStatusInvalidArgument);
    return nullptr;
  }
  auto* object = new PreferencesObject;
  object->name = Utf8(name);
  object->backend = std::move(backend);
  // Reload reads through object->backend, so that must be set before. If it fails, the half-built
  // object is released and the caller gets null with Reload's status.
  if (!Reload(*object)) {
    cf::CFRelease(object);
    return nullptr;
  }
  return object;
}

bool SCPreferencesLock(SCPreferencesRef prefs, bool wait) {
  BeginCall(__func__);
  if (!Check(prefs)) return false;
  PreferencesObject& object = *Impl(prefs);
  if (object.lock) {
    SetStatus(kSCStatusLocked);
    return false;
  }
  int status = kSCStatusOK;
  // The lock stays in a local until everything has succeeded, so each early return below lets it
  // go again.
  std::unique_ptr<PreferencesLock> lock = object.backend->LockPreferences(wait, status);
  if (!lock) {
    SetStatus(status == kSCStatusOK ? kSCStatusFailed : status);
    return false;
  }
  // Under the lock nobody commits: what is stored now stays until we let go.
  cf::Owned<cf::CFMutableDictionaryRef> stored;
  uint64_t generation = 0;
  if (!object.backend->CopyPreferences(stored, generation, status) || !stored) {
    SetStatus(status == kSCStatusOK ? kSCStatusFailed : status);
    return false;
  }
  // With the snapshot at generation 4 and the store at 5, an unchanged object moves on to 5, while
  // a changed one is refused. If both are at 4, the object keeps its edits and the fresh copy is
  // dropped.
  if (generation != object.generation) {
    // Changes made on an older version would undo another's commit.
    if (object.changed) {
      SetStatus(kSCStatusStale);
      return false;
    }
    object.tree = std::move(stored);
    object.generation = generation;
  }
  object.lock = std::move(lock);
  return true;
}

bool SCPreferencesUnlock(SCPreferencesRef prefs) {
  BeginCall(__func__);
  if (!Check(prefs)) return false;
  PreferencesObject& object = *Impl(prefs);
  if (!object.lock) {
    SetStatus(kSCStatusNeedLock);
    return false;
  }
  // Edits not yet committed stay in the snapshot, but once the lock is gone another's commit can
  // make them stale.
  object.lock.reset();
  return true;
}

void SCPreferencesSynchronize(SCPreferencesRef prefs) {
  BeginCall(__func__);
  if (!Check(prefs)) return;
  // A lock the object holds is kept. If the read fails, the edits are kept too, and only the
  // status tells.
  Reload(*Impl(prefs));
}

bool SCPreferencesCommitChanges(SCPreferencesRef prefs) {
  BeginCall(__func__);
  if (!Check(prefs)) return false;
  PreferencesObject& object = *Impl(prefs);
  if (!object.lock) {
    SetStatus(kSCStatusNeedLock);
    return false;
  }
  int status = kSCStatusOK;
  uint64_t generation = 0;
  if (!object.backend->CommitPreferences(*object.lock, object.tree.Get(), generation, status)) {
    SetStatus(status == kSCStatusOK ? kSCStatusFailed : status);
    return false;
  }
  // Taking over the new generation lets the next lock see this commit as the object's own version.
  // The lock itself stays held until SCPreferencesUnlock.
  object.generation = generation;
  object.changed = false;
  return true;
}

bool SCPreferencesApplyChanges(SCPreferencesRef prefs) {
  BeginCall(__func__);
  if (!Check(prefs)) return false;
  int status = kSCStatusOK;
  // Works on what is stored, not on this snapshot: uncommitted edits are not passed on, and no
  // lock is asked for.
  if (!Impl(prefs)->backend->ApplyPreferences(status)) {
    SetStatus(status == kSCStatusOK ? kSCStatusFailed : status);
    return false;
  }
  return true;
}

cf::CFPropertyListRef SCPreferencesGetValue(SCPreferencesRef prefs, cf::CFStringRef key) {
  BeginCall(__func__);
  if (!Check(prefs) || !Check(key)) return nullptr;
  cf::CFTypeRef value = cf::CFDictionaryGetValue(Impl(prefs)->tree.Get(), key);
  if (!value) SetStatus(kSCStatusNoKey);
  return value;
}

cf::CFDictionaryRef SCPreferencesPathGetValue(SCPreferencesRef prefs, cf::CFStringRef path) {
  BeginCall(__func__);
  if (!Check(prefs) || !Check(path)) return nullptr;
  // The path "/" gives the whole snapshot. The result is part of the live tree, not a copy.
  cf::CFDictionaryRef value = DictionaryAt(*Impl(prefs), Utf8(path));
  if (!value) SetStatus(kSCStatusNoKey);
  return value;
}

bool SCPreferencesPathSetValue(SCPreferencesRef prefs, cf::CFStringRef path, cf::CFDictionaryRef value) {
  BeginCall(__func__);
  if (!Check(prefs) || !Check(path)) return false;
  return SetDictionaryAt(*Impl(prefs), Utf8(path), value);
}

bool SCPreferencesPathRemoveValue(SCPreferencesRef prefs, cf::CFStringRef path) {
  BeginCall(__func__);
  if (!Check(prefs) || !Check(path)) return false;
  return RemoveValueAt(*Impl(prefs), Utf8(path));
}

}  // namespace sc
