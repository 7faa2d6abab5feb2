/*
 * Presents the sets, services and interfaces of a preferences snapshot as objects. Each of them
 * retains its preferences object and keeps a path instead of a dictionary, so reads of the order,
 * name, enabled state and configuration look the path up anew and see later edits or a reloaded
 * snapshot. A service builds its interface on the first request and then keeps it. Edits stay in
 * the snapshot until SCPreferencesLock and SCPreferencesCommitChanges store them, while the forced
 * refresh goes straight to the host backend.
 */
#include "port/sc/SCNetworkConfiguration.h"

#include <initializer_list>
#include <string>

#include "port/cf/CFNumber.h"
#include "port/host/HostBackend.h"
#include "port/sc/SCError.h"
#include "port/sc/SCObjects.h"
#include "port/sc/SCSchemaDefinitions.h"

namespace sc {

using namespace detail;

namespace {

// "/a/b": built piece by piece (g++ 12 warns wrongly about "/" + text + "/").
std::string PathOf(std::initializer_list<std::string> keys) {
  std::string path;
  for (const std::string& key : keys) path.append("/").append(key);
  return path;
}

// Where a disabled service says so in its dictionary.
constexpr const char* kInactiveKey = "__INACTIVE__";

// A value of another type gives null, so callers treat it like a missing one. The string still
// belongs to the dictionary; whoever keeps it longer must retain it.
cf::CFStringRef StringValue(cf::CFDictionaryRef dictionary, cf::CFStringRef key) {
  cf::CFTypeRef value = cf::CFDictionaryGetValue(dictionary, key);
  return cf::CFGetTypeID(value) == cf::CFStringGetTypeID() ? static_cast<cf::CFStringRef>(value) : nullptr;
}

// The known type's constant, so that callers may compare pointers or values.
cf::CFStringRef KnownType(cf::CFStringRef type) {
  // The comparison is by text, but the result is the constant's own pointer.
  // SCNetworkServiceGetInterface relies on this when it compares the type with
  // kSCNetworkInterfaceTypePPP by pointer.
  for (cf::CFStringRef known : {kSCNetworkInterfaceTypeIEEE80211, kSCNetworkInterfaceTypeEthernet,
                                kSCNetworkInterfaceTypeFireWire, kSCNetworkInterfaceTypeBluetooth,
                                kSCNetworkInterfaceTypePPP})
    if (cf::CFEqual(type, known)) return known;
  return nullptr;
}

// The entity of a service that holds its interface's configuration.
std::string ConfigurationEntity(cf::CFStringRef type) {
  return cf::CFEqual(type, kSCNetworkInterfaceTypeIEEE80211) ? Utf8(kSCEntNetAirPort) : Utf8(type);
}

}  // namespace

SCNetworkSetRef SCNetworkSetCopyCurrent(SCPreferencesRef prefs) {
  BeginCall(__func__);
  if (!Check(prefs)) return nullptr;
  cf::CFStringRef current = StringValue(Impl(prefs)->tree.Get(), kSCPrefCurrentSet);
  const std::string path = Utf8(current);
  const std::string prefix = PathOf({Utf8(kSCPrefSets), ""});
  // The stored value must be a path of exactly one key below the sets: "/Sets/A" gives the ID "A",
  // and "/Sets/A/B" is refused. A bare "/Sets/" is refused too, since path lookup skips empty keys
  // and would find the dictionary of all sets.
  if (!current || path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size() ||
      path.find('/', prefix.size()) != std::string::npos || !DictionaryAt(*Impl(prefs), path)) {
    SetStatus(kSCStatusNoKey);
    return nullptr;
  }
  auto* set = new SetObject;
  set->prefs = cf::Owned<SCPreferencesRef>::Retain(prefs);
  set->path = path;
  set->setId = cf::Owned<cf::CFStringRef>(MakeString(path.substr(prefix.size())));
  return set;
}

cf::CFStringRef SCNetworkSetGetSetID(SCNetworkSetRef set) {
  BeginCall(__func__);
  return Check(set) ? Impl(set)->setId.Get() : nullptr;
}

cf::CFArrayRef SCNetworkSetGetServiceOrder(SCNetworkSetRef set) {
  BeginCall(__func__);
  if (!Check(set)) return nullptr;
  // The order is kept below the set: for "/Sets/A" it is read from "/Sets/A/Network/Global/IPv4".
  // The array returned belongs to the snapshot.
  cf::CFDictionaryRef global = DictionaryAt(*Impl(Impl(set)->prefs.Get()), Impl(set)->path + "/Network/Global/IPv4");
  cf::CFTypeRef order = cf::CFDictionaryGetValue(global, kSCPropNetServiceOrder);
  if (cf::CFGetTypeID(order) != cf::CFArrayGetTypeID()) {
    SetStatus(kSCStatusNoKey);
    return nullptr;
  }
  return static_cast<cf::CFArrayRef>(order);
}

SCNetworkServiceRef SCNetworkServiceCopy(SCPreferencesRef prefs, cf::CFStringRef serviceID) {
  BeginCall(__func__);
  if (!Check(prefs) || !Check(serviceID)) return nullptr;
  const std::string id = Utf8(serviceID);
  // An ID is one key, never a path of its own.
  const std::string path = PathOf({Utf8(kSCPrefNetworkServices), id});
  // An empty ID has to be caught here: the lookup skips empty keys, so it would find the
  // dictionary holding all the services and take that for one service. An ID with a slash would
  // likewise reach into a service's own entries.
  if (id.empty() || id.find('/') != std::string::npos || !DictionaryAt(*Impl(prefs), path)) {
    SetStatus(kSCStatusNoKey);
    return nullptr;
  }
  auto* service = new ServiceObject;
  service->prefs = cf::Owned<SCPreferencesRef>::Retain(prefs);
  service->serviceId = cf::Owned<cf::CFStringRef>(MakeString(id));
  service->path = path;
  return service;
}

cf::CFStringRef SCNetworkServiceGetServiceID(SCNetworkServiceRef service) {
  BeginCall(__func__);
  return Check(service) ? Impl(service)->serviceId.Get() : nullptr;
}

cf::CFStringRef SCNetworkServiceGetName(SCNetworkServiceRef service) {
  BeginCall(__func__);
  if (!Check(service)) return nullptr;
  cf::CFStringRef name = StringValue(DictionaryAt(*Impl(Impl(service)->prefs.Get()), Impl(service)->path), kSCPropUserDefinedName);
  if (!name) SetStatus(kSCStatusNoKey);
  return name;
}

SCNetworkInterfaceRef SCNetworkServiceGetInterface(SCNetworkServiceRef service) {
  BeginCall(__func__);
  if (!Check(service)) return nullptr;
  ServiceObject& object = *Impl(service);
  // Later calls give the same object, so its type, device name and hardware address stay as they
  // were on the first call even if the snapshot changes.
  if (object.interface) return object.interface.Get();
  cf::CFDictionaryRef entity = DictionaryAt(*Impl(object.prefs.Get()), object.path + "/" + Utf8(kSCEntNetInterface));
  cf::CFStringRef type = StringValue(entity, kSCPropNetInterfaceType);
  if (!type) {
    SetStatus(kSCStatusNoKey);
    return nullptr;
  }
  auto* interface = new InterfaceObject;
  interface->type = KnownType(type);
  if (!interface->type) {
    // A type without a constant is a string inside the snapshot. Retaining it in typeText keeps
    // the plain pointer in type valid after the snapshot is edited or replaced.
    interface->typeText = cf::Owned<cf::CFStringRef>::Retain(type);
    interface->type = type;
  }
  // A PPP interface runs over a device; it has no BSD name of its own.
  cf::CFStringRef device = StringValue(entity, kSCPropNetInterfaceDeviceName);
  if (device && interface->type != kSCNetworkInterfaceTypePPP) {
    interface->bsdName = cf::Owned<cf::CFStringRef>::Retain(device);
    const std::string address = Impl(object.prefs.Get())->backend->HardwareAddress(Utf8(device));
    // An empty address means that the backend knows none; hardwareAddress then stays null and the
    // interface is still built.
    if (!address.empty()) interface->hardwareAddress = cf::Owned<cf::CFStringRef>(MakeString(address));
  }
  // The interface holds the preferences but not its service. As the service owns the interface, a
  // reference back would keep both alive for good.
  interface->prefs = object.prefs;
  interface->configurationPath = object.path + "/" + ConfigurationEntity(interface->type);
  // The service takes over the reference from new, so the caller gets a borrowed pointer and must
  // not release it.
  object.interface = cf::Owned<SCNetworkInterfaceRef>(interface);
  return interface;
}

bool SCNetworkServiceGetEnabled(SCNetworkServiceRef service) {
  BeginCall(__func__);
  if (!Check(service)) return false;
  cf::CFDictionaryRef dictionary = DictionaryAt(*Impl(Impl(service)->prefs.Get()), Impl(service)->path);
  cf::Owned<cf::CFStringRef> inactive(MakeString(kInactiveKey));
  // The presence of the key decides, whatever its value. A service that has gone from the snapshot
  // counts as disabled, and the status stays kSCStatusOK.
  return dictionary && !cf::CFDictionaryContainsKey(dictionary, inactive.Get());
}

bool SCNetworkServiceSetEnabled(SCNetworkServiceRef service, bool enabled) {
  BeginCall(__func__);
  if (!Check(service)) return false;
  cf::CFMutableDictionaryRef dictionary = DictionaryAt(*Impl(Impl(service)->prefs.Get()), Impl(service)->path);
  if (!dictionary) {
    SetStatus(kSCStatusNoKey);
    return false;
  }
  cf::Owned<cf::CFStringRef> inactive(MakeString(kInactiveKey));
  if (enabled) {
    cf::CFDictionaryRemoveValue(dictionary, inactive.Get());
  } else {
    const int one = 1;
    cf::Owned<cf::CFNumberRef> flag(cf::CFNumberCreate(nullptr, cf::kCFNumberIntType, &one));
    cf::CFDictionarySetValue(dictionary, inactive.Get(), flag.Get());
  }
  // The dictionary was edited in place, without SetDictionaryAt, so the mark must be set here.
  // Without it SCPreferencesLock could take the snapshot for unchanged and replace it with a newer
  // stored version, losing the edit.
  Impl(Impl(service)->prefs.Get())->changed = true;
  return true;
}

cf::CFStringRef SCNetworkInterfaceGetInterfaceType(SCNetworkInterfaceRef interface) {
  BeginCall(__func__);
  return Check(interface) ? Impl(interface)->type : nullptr;
}

cf::CFStringRef SCNetworkInterfaceGetBSDName(SCNetworkInterfaceRef interface) {
  BeginCall(__func__);
  // A null result has two meanings that SCError tells apart: kSCStatusOK for an interface without
  // a device name, kSCStatusInvalidArgument for a null interface.
  return Check(interface) ? Impl(interface)->bsdName.Get() : nullptr;
}

cf::CFStringRef SCNetworkInterfaceGetHardwareAddressString(SCNetworkInterfaceRef interface) {
  BeginCall(__func__);
  return Check(interface) ? Impl(interface)->hardwareAddress.Get() : nullptr;
}

cf::CFDictionaryRef SCNetworkInterfaceGetConfiguration(SCNetworkInterfaceRef interface) {
  BeginCall(__func__);
  if (!Check(interface)) return nullptr;
  const InterfaceObject& object = *Impl(interface);
  cf::CFDictionaryRef configuration = DictionaryAt(*Impl(object.prefs.Get()), object.configurationPath);
  if (!configuration) SetStatus(kSCStatusNoKey);
  return configuration;
}

bool SCNetworkInterfaceSetConfiguration(SCNetworkInterfaceRef interface, cf::CFDictionaryRef configuration) {
  BeginCall(__func__);
  if (!Check(interface)) return false;
  const InterfaceObject& object = *Impl(interface);
  PreferencesObject& prefs = *Impl(object.prefs.Get());
  // The snapshot gets its own deep copy, so later changes to the caller's dictionary do not reach
  // it.
  if (configuration) return SetDictionaryAt(prefs, object.configurationPath, configuration);
  // Having none already is what was asked for.
  if (DictionaryAt(prefs, object.configurationPath)) return RemoveValueAt(prefs, object.configurationPath);
  return true;
}

bool SCNetworkInterfaceForceConfigurationRefresh(SCNetworkInterfaceRef interface) {
  BeginCall(__func__);
  if (!Check(interface)) return false;
  auto backend = host::ActiveFacility<Backend>();
  if (!backend) {
    SetStatus(kSCStatusNoStoreServer);
    return false;
  }
  // PPP interfaces, and services whose entity names no device, have no bsdName and so nothing the
  // backend could be asked to refresh.
  if (!Impl(interface)->bsdName) {
    SetStatus(kSCStatusInvalidArgument);
    return false;
  }
  int status = kSCStatusOK;
  // Acts on the host at once: it needs no preferences lock and neither reads nor commits the
  // snapshot.
  if (!backend->ForceConfigurationRefresh(Utf8(Impl(interface)->bsdName.Get()), status)) {
    SetStatus(status == kSCStatusOK ? kSCStatusFailed : status);
    return false;
  }
  return true;
}

}  // namespace sc
