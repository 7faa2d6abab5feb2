#pragma once
// The stand-in's objects and helpers shared by its files; not for callers.

#include <cstdint>
#include <memory>
#include <string>

#include "port/cf/CFOwned.h"
#include "port/sc/SCBackend.h"
#include "port/sc/SCDynamicStore.h"
#include "port/sc/SCError.h"
#include "port/sc/SCNetworkConfiguration.h"
#include "port/sc/SCPreferences.h"

namespace sc::detail {

// Counts the call and leaves kSCStatusOK as the thread's status; the
// failing paths set their own.
void BeginCall(const char* function);
void SetStatus(int status);
// False (status kSCStatusInvalidArgument) for null.
template <class T>
bool Check(T object) {
  if (object) return true;
  SetStatus(kSCStatusInvalidArgument);
  return false;
}

cf::CFStringRef MakeString(const std::string& text);
std::string Utf8(cf::CFStringRef text);

class PreferencesObject final : public PreferencesBase {
 public:
  std::string name;
  std::shared_ptr<Backend> backend;
  cf::Owned<cf::CFMutableDictionaryRef> tree;
  uint64_t generation = 0;
  std::unique_ptr<PreferencesLock> lock;
  bool changed = false;
};


// The dictionary at a path of the snapshot; null when there is none.
cf::CFMutableDictionaryRef DictionaryAt(const PreferencesObject& prefs, const std::string& path);
// Stores a deep copy of the dictionary at the path, making the dictionaries
// on the way; false (with its status) for what is no path or no dictionary.
bool SetDictionaryAt(PreferencesObject& prefs, const std::string& path, cf::CFDictionaryRef value);
// Removes the value at the path; false (kSCStatusNoKey) when there is none.
bool RemoveValueAt(PreferencesObject& prefs, const std::string& path);

class SetObject final : public SetBase {
 public:
  cf::Owned<SCPreferencesRef> prefs;
  std::string path;  // "/Sets/<id>"
  cf::Owned<cf::CFStringRef> setId;
};

class InterfaceObject final : public InterfaceBase {
 public:
  cf::CFStringRef type = nullptr;  // a constant, or owned by typeText
  cf::Owned<cf::CFStringRef> typeText;
  cf::Owned<cf::CFStringRef> bsdName;
  cf::Owned<cf::CFStringRef> hardwareAddress;
  // Where its configuration lives: the service's entity of its kind.
  cf::Owned<SCPreferencesRef> prefs;
  std::string configurationPath;  // "/NetworkServices/<id>/AirPort"
};

class ServiceObject final : public ServiceBase {
 public:
  cf::Owned<SCPreferencesRef> prefs;
  cf::Owned<cf::CFStringRef> serviceId;
  std::string path;  // "/NetworkServices/<id>"
  mutable cf::Owned<SCNetworkInterfaceRef> interface;
};

class DynamicStoreObject final : public DynamicStoreBase {
 public:
  std::shared_ptr<Backend> backend;
  cf::Owned<cf::CFStringRef> name;
};

// Callers hold const references, as on the Mac; the objects change inside.
inline PreferencesObject* Impl(SCPreferencesRef object) {
  return const_cast<PreferencesObject*>(static_cast<const PreferencesObject*>(object));
}
inline SetObject* Impl(SCNetworkSetRef object) { return const_cast<SetObject*>(static_cast<const SetObject*>(object)); }
inline ServiceObject* Impl(SCNetworkServiceRef object) {
  return const_cast<ServiceObject*>(static_cast<const ServiceObject*>(object));
}
inline InterfaceObject* Impl(SCNetworkInterfaceRef object) {
  return const_cast<InterfaceObject*>(static_cast<const InterfaceObject*>(object));
}
inline DynamicStoreObject* Impl(SCDynamicStoreRef object) {
  return const_cast<DynamicStoreObject*>(static_cast<const DynamicStoreObject*>(object));
}

}  // namespace sc::detail
