/*
 * Finds the Mac's network services through SystemConfiguration, sorts them into adapter types and
 * reads or changes their state. An adapter keeps just a service ID, its type flags and two
 * optional Wi-Fi parts in a record; name and enabled state are looked up again by ID on each call,
 * so they follow the current settings. Enumerate and FindServiceIdByBsdName share one walk over
 * the current set's service order. GetAdapterType turns an interface into flags, and Create turns
 * flags into a wireless, wired, general IP or plain adapter.
 */
#include "platform/networking/Adapter.h"

#include <functional>

#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/WiredIpAdapter.h"
#include "platform/networking/WirelessIpAdapter.h"
#include "platform/system/Trace.h"
#include "port/cf/CFArray.h"
#include "port/sc/SCError.h"
#include "port/sc/SCSchemaDefinitions.h"

namespace Ryx::Networking {

// Holds what an adapter knows. The Wi-Fi parts can be attached later through const setters, which
// change the record and not the handle.
struct Adapter::Record {
  Record(int flags, const String& id) : serviceId(id), typeFlags(flags) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  // A part is freed only when it came with a release function; without one it stays its supplier's
  // to free.
  ~Record() {
    if (proxy != nullptr && releaseProxy != nullptr) releaseProxy(proxy);
    if (loader != nullptr && releaseLoader != nullptr) releaseLoader(loader);
  }

  String serviceId;
  int typeFlags;
  WifiProxy* proxy = nullptr;
  WifiProxyRelease releaseProxy = nullptr;
  WifiApiLoader* loader = nullptr;
  WifiApiLoaderRelease releaseLoader = nullptr;
};

namespace {

using MacOsX::FoundService;
using MacOsX::SCPreferences;

// The walk over the current set: each service of the service
// order that is found, with its interface.
void ForEachService(const SCPreferences& preferences,
                    const std::function<bool(const String& id, const FoundService& found)>& visit) {
  if (preferences.IsNull()) return;
  // The set is owned here and released at the end. The order array is borrowed from it and must
  // not be used after that release.
  sc::SCNetworkSetRef set = sc::SCNetworkSetCopyCurrent(preferences.Get());
  if (set == nullptr) return;
  cf::CFArrayRef order = sc::SCNetworkSetGetServiceOrder(set);
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(order); ++i) {
    cf::CFTypeRef value = cf::CFArrayGetValueAtIndex(order, i);
    // An entry that is not a string cannot be a service ID and is passed over.
    if (cf::CFGetTypeID(value) != cf::CFStringGetTypeID()) continue;
    const String id = String::FromCFString(static_cast<cf::CFStringRef>(value));
    FoundService found(preferences, id);
    // A service that is not found is skipped without a call. When visit answers false the loop
    // breaks instead of returning, so that the set is still released.
    if (found.found && !visit(id, found)) break;
  }
  cf::CFRelease(set);
}

// The PPP device name at /NetworkServices/<id>/Interface.
String DeviceName(const SCPreferences& preferences, sc::SCNetworkServiceRef service) {
  const String path = String::Format("/%1/%2/%3", String::FromCFString(sc::kSCPrefNetworkServices),
                                     String::FromCFString(sc::SCNetworkServiceGetServiceID(service)),
                                     String::FromCFString(sc::kSCEntNetInterface));
  // The dictionary is borrowed from the preferences, so it is not released here and must be read
  // while they are open.
  cf::CFDictionaryRef entity = sc::SCPreferencesPathGetValue(preferences.Get(), path.ToCFString());
  cf::CFTypeRef name = cf::CFDictionaryGetValue(entity, sc::kSCPropNetInterfaceDeviceName);
  if (cf::CFGetTypeID(name) != cf::CFStringGetTypeID()) return String();
  return String::FromCFString(static_cast<cf::CFStringRef>(name));
}

}  // namespace

Adapter::Adapter() = default;

Adapter::Adapter(int typeFlags, const String& serviceId) {
  // An empty ID leaves the adapter null, and the getters then answer an empty string, 0 or a null
  // pointer.
  if (!serviceId.IsEmpty()) m_record = RefCounted<Record>::Make(typeFlags, serviceId);
}

Adapter::Adapter(const Adapter& other) = default;
Adapter& Adapter::operator=(const Adapter& other) = default;
Adapter::~Adapter() = default;

String Adapter::GetId() const { return IsNull() ? String() : m_record->serviceId; }

int Adapter::GetType() const { return IsNull() ? 0 : m_record->typeFlags; }

Adapter Adapter::Create(const String& serviceId, int flags) {
  // The narrower IP types are tested with all their bits before the general one, so an IP adapter
  // that is neither wireless nor wired still gets a class. The flags are not passed on; those
  // classes start from the ID alone.
  if ((flags & AdapterTypeIp) != 0) {
    if ((flags & kAdapterTypeWirelessIp) == kAdapterTypeWirelessIp) return WirelessIpAdapter::FromServiceId(serviceId);
    if ((flags & kAdapterTypeWiredIp) == kAdapterTypeWiredIp) return WiredIpAdapter::FromServiceId(serviceId);
    return IpNetworkAdapter::FromServiceId(serviceId);
  }
  // This marker is how FromServiceId gets a null adapter for an unknown ID. Flags of 0 are
  // different: they give a usable adapter of type 0.
  if (flags == kAdapterTypeNotFound) return Adapter();
  return Adapter(flags, serviceId);
}

Adapter Adapter::FromServiceId(const String& serviceId) {
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, serviceId);
  if (!found.found) return Create(serviceId, kAdapterTypeNotFound);
  return Create(serviceId, GetAdapterType(found.interface, found.service, preferences));
}

int GetAdapterType(sc::SCNetworkInterfaceRef interface, sc::SCNetworkServiceRef service,
                   const MacOsX::SCPreferences& preferences) {
  if (interface == nullptr) return 0;
  cf::CFStringRef type = sc::SCNetworkInterfaceGetInterfaceType(interface);
  if (cf::CFEqual(type, sc::kSCNetworkInterfaceTypeIEEE80211)) return kAdapterTypeWirelessIp;
  if (cf::CFEqual(type, sc::kSCNetworkInterfaceTypeEthernet)) return kAdapterTypeWiredIp;
  if (cf::CFEqual(type, sc::kSCNetworkInterfaceTypeFireWire)) return kAdapterTypeFireWire;
  if (cf::CFEqual(type, sc::kSCNetworkInterfaceTypeBluetooth)) return kAdapterTypeBluetooth;
  if (cf::CFEqual(type, sc::kSCNetworkInterfaceTypePPP)) {
    // Lower case first, so the searches ignore case. A device "en0" gives PPP over Ethernet; a
    // name with neither word falls through to 0.
    const String device = DeviceName(preferences, service).ToLowerAscii();
    if (device.IndexOf(String("bluetooth")) >= 0) return kAdapterTypeBluetooth;
    if (device.IndexOf(String("en")) >= 0) return kAdapterTypePppOverEthernet;
  }
  return 0;
}

Array<Adapter> Adapter::Enumerate(int mask) {
  Array<Adapter> adapters;
  const SCPreferences preferences(kClientName, false);
  ForEachService(preferences, [&](const String& id, const FoundService& found) {
    const int flags = GetAdapterType(found.interface, found.service, preferences);
    // Every bit of the mask must be present: with mask 6, flags 7 pass (7 & 6 = 6) and flags 5 do
    // not (5 & 6 = 4). A mask of 0 or kEnumerateAll also lets in services of type 0.
    if (mask == 0 || mask == kEnumerateAll || (flags != 0 && (flags & mask) == mask)) {
      const Adapter adapter = Create(id, flags);
      if (!adapter.IsNull()) adapters.Append(adapter);
    }
    // Goes on to the next service, so the result keeps the service order.
    return true;
  });
  return adapters;
}

String FindServiceIdByBsdName(const String& bsdName) {
  String serviceId;
  const MacOsX::SCPreferences preferences(kClientName, false);
  ForEachService(preferences, [&](const String& id, const FoundService& found) {
    // True means no match and goes on; the first match in service order ends the walk. Without a
    // match the answer is the empty string.
    if (String::FromCFString(sc::SCNetworkInterfaceGetBSDName(found.interface)) != bsdName) return true;
    serviceId = id;
    return false;
  });
  return serviceId;
}

String Adapter::Name() const {
  if (IsNull()) return String();
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, GetId());
  // The service can have been removed since the adapter was made, as the record holds no reference
  // to it.
  if (!found.found) {
    Trace(LogLevel::Error, "Ryx::Adapter::Name - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!");
    return String();
  }
  return String::FromCFString(sc::SCNetworkServiceGetName(found.service));
}

bool Adapter::IsEnabled() const {
  if (IsNull()) return false;
  const SCPreferences preferences(kClientName, false);
  FoundService found(preferences, GetId());
  if (!found.found) {
    Trace(LogLevel::Error,
          "Ryx::Adapter::IsEnabled - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!");
    // A caller cannot tell this from a service that is switched off, except by the trace.
    return false;
  }
  return sc::SCNetworkServiceGetEnabled(found.service);
}

bool Adapter::SetEnabled(bool enabled) {
  if (IsNull()) return false;
  // Opened with true to take the lock, since this session writes; the lookups elsewhere in this
  // code pass false.
  const SCPreferences preferences(kClientName, true);
  if (!preferences.IsNull()) {
    FoundService found(preferences, GetId());
    // Each step runs only if the one before held: a service already in the wanted state is neither
    // set nor saved, and the error below is traced only when the save fails.
    if (found.found && sc::SCNetworkServiceGetEnabled(found.service) != enabled &&
        sc::SCNetworkServiceSetEnabled(found.service, enabled) && !SaveSCPreferences(preferences)) {
      // Read at once, because a later SystemConfiguration call can replace the last error.
      const int status = sc::SCError();
      Trace(LogLevel::Error,
            "Failed to save SCPreferences when enabling/disabling an adapter!\n\t  SCError == %1, SCErrorString == \"%2\"",
            status, sc::SCErrorString(status));
    }
  }
  // Read while the locked preferences are still held.
  return IsEnabled() == enabled;
}

String Adapter::GetBsdName() const {
  if (IsNull()) return String();
  return MacOsX::SCPreferences::GetBsdName(GetId(), kClientName);
}

WifiProxy* Adapter::GetWifiProxy() const { return IsNull() ? nullptr : m_record->proxy; }

void Adapter::SetWifiProxy(WifiProxy* proxy, WifiProxyRelease release) const {
  if (IsNull()) return;
  // A replaced part is freed as it was meant to be.
  if (m_record->proxy != nullptr && m_record->proxy != proxy && m_record->releaseProxy != nullptr)
    m_record->releaseProxy(m_record->proxy);
  m_record->proxy = proxy;
  m_record->releaseProxy = release;
}

WifiApiLoader* Adapter::GetWifiApiLoader() const { return IsNull() ? nullptr : m_record->loader; }

void Adapter::SetWifiApiLoader(WifiApiLoader* loader, WifiApiLoaderRelease release) const {
  // A null adapter has no record to take the loader, so it stays with the caller.
  if (IsNull()) return;
  if (m_record->loader != nullptr && m_record->loader != loader && m_record->releaseLoader != nullptr)
    m_record->releaseLoader(m_record->loader);
  m_record->loader = loader;
  m_record->releaseLoader = release;
}

}  // namespace Ryx::Networking
