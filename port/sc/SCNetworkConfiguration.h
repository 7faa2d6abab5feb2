#pragma once
// Network sets, services and interfaces of a preferences object, shaped like
// SCNetworkSet, SCNetworkService and SCNetworkInterface. They read and change
// the snapshot of the preferences object they came from. "Get" results are
// not retained and live as long as the object they came from.

#include "port/sc/SCPreferences.h"

namespace sc {

namespace detail {
class SetBase : public cf::Object {
 protected:
  SetBase() = default;
};
class ServiceBase : public cf::Object {
 protected:
  ServiceBase() = default;
};
class InterfaceBase : public cf::Object {
 protected:
  InterfaceBase() = default;
};
}  // namespace detail
using SCNetworkSetRef = const detail::SetBase*;
using SCNetworkServiceRef = const detail::ServiceBase*;
using SCNetworkInterfaceRef = const detail::InterfaceBase*;

// The set "CurrentSet" names; null with kSCStatusNoKey when there is none.
SCNetworkSetRef SCNetworkSetCopyCurrent(SCPreferencesRef prefs);
cf::CFStringRef SCNetworkSetGetSetID(SCNetworkSetRef set);
// The set's service IDs in the user's order; null when the set has none.
cf::CFArrayRef SCNetworkSetGetServiceOrder(SCNetworkSetRef set);

// Null with kSCStatusNoKey when the preferences have no such service (an ID
// with a "/" is none).
SCNetworkServiceRef SCNetworkServiceCopy(SCPreferencesRef prefs, cf::CFStringRef serviceID);
cf::CFStringRef SCNetworkServiceGetServiceID(SCNetworkServiceRef service);
cf::CFStringRef SCNetworkServiceGetName(SCNetworkServiceRef service);
// Null when the service has no interface entity with a type.
SCNetworkInterfaceRef SCNetworkServiceGetInterface(SCNetworkServiceRef service);
bool SCNetworkServiceGetEnabled(SCNetworkServiceRef service);
// Changes the snapshot; commit and apply make it effective.
bool SCNetworkServiceSetEnabled(SCNetworkServiceRef service, bool enabled);

// One of the kSCNetworkInterfaceType constants, or the stored type text.
cf::CFStringRef SCNetworkInterfaceGetInterfaceType(SCNetworkInterfaceRef interface);
// The device name; null for a PPP interface, which has none of its own.
cf::CFStringRef SCNetworkInterfaceGetBSDName(SCNetworkInterfaceRef interface);
// Null when the interface has none.
cf::CFStringRef SCNetworkInterfaceGetHardwareAddressString(SCNetworkInterfaceRef interface);
// The interface's configuration, kept in its service as the entity of the
// interface's kind: "AirPort" for Wi-Fi, the type's name for the others. Not
// retained (valid until it is set again); null with kSCStatusNoKey when the
// service has none.
cf::CFDictionaryRef SCNetworkInterfaceGetConfiguration(SCNetworkInterfaceRef interface);
// Stores a copy in the snapshot (null removes it); commit and apply make it
// effective.
bool SCNetworkInterfaceSetConfiguration(SCNetworkInterfaceRef interface, cf::CFDictionaryRef configuration);
// Renews the interface's configuration. The library reaches it only through
// the SystemConfiguration framework loaded at run time (the simulated host's
// virtual framework calls this).
bool SCNetworkInterfaceForceConfigurationRefresh(SCNetworkInterfaceRef interface);

}  // namespace sc
