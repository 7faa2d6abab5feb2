#pragma once
// The handle of one network service of the system's network configuration:
// its service ID, its kind, and the Wi-Fi machinery of the service, made on
// first use by the wireless adapter. Every adapter class views the same
// shared record, and the record decides what the service is; copies share it.

#include "platform/core/Array.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"
#include "platform/networking/SCPreferences.h"

namespace Ryx::Networking {

// The adapter type flags.
enum AdapterType : int {
  AdapterTypeIp = 0x01,
  AdapterTypeWired = 0x40,
  AdapterTypeWireless = 0x80,
};
// What classification gives.
inline constexpr int kAdapterTypeWirelessIp = 0x81;
inline constexpr int kAdapterTypeWiredIp = 0x41;
inline constexpr int kAdapterTypeFireWire = 0x04;
inline constexpr int kAdapterTypeBluetooth = 0x02;  // also PPP over a Bluetooth device
inline constexpr int kAdapterTypePppOverEthernet = 0x08;
inline constexpr int kAdapterTypeNotFound = static_cast<int>(0x80000000u);
// Enumerate's masks that take every service, whatever its flags.
inline constexpr int kEnumerateAll = 0x7fffffff;

// The Wi-Fi back end of a service and the loader of its framework; the
// wireless adapter makes them on first use (EnsureWifiProxy) and says how
// each is freed (the shared null back end never is). A record owns them.
class WifiProxy;
class WifiApiLoader;
using WifiProxyRelease = void (*)(WifiProxy* proxy);
using WifiApiLoaderRelease = void (*)(WifiApiLoader* loader);

class Adapter {
 public:
  Adapter();  // the null adapter: no service
  // An empty ID gives the null adapter.
  Adapter(int typeFlags, const String& serviceId);
  Adapter(const Adapter& other);
  Adapter& operator=(const Adapter& other);
  virtual ~Adapter();

  bool IsNull() const { return m_record.IsNull(); }
  String GetId() const;  // empty for the null adapter
  int GetType() const;   // 0 for the null adapter

  // With the IP bit: a wireless (0x81), else wired (0x41), else plain IP
  // adapter (0x01), whose record has the class's flags; 0x80000000: the null
  // adapter; other flags: a plain record with them.
  static Adapter Create(const String& serviceId, int flags);
  // Classified from the system's preferences; the null adapter when the
  // service or its interface is not found.
  static Adapter FromServiceId(const String& serviceId);
  // The current set's services in the system's service order: those whose
  // flags hold every bit of the mask (0 and 0x7fffffff: every service).
  static Array<Adapter> Enumerate(int mask);

  // The user-visible service name; empty when not found.
  String Name() const;
  bool IsEnabled() const;
  // Enables or disables the service through locked preferences (root only);
  // true when the service is then in the wanted state.
  bool SetEnabled(bool enabled);
  // The interface's BSD name (en1); empty when not found.
  String GetBsdName() const;

 protected:
  // The record's Wi-Fi parts, for the wireless adapter (null until made).
  // They belong to the shared record, not to this handle: const handles
  // fill them too.
  WifiProxy* GetWifiProxy() const;
  void SetWifiProxy(WifiProxy* proxy, WifiProxyRelease release) const;
  WifiApiLoader* GetWifiApiLoader() const;
  void SetWifiApiLoader(WifiApiLoader* loader, WifiApiLoaderRelease release) const;
  // Gives the record a loader, and a back end once one fits: on Mac OS X
  // 10.6 and later only after the framework has loaded (a later successful
  // load replaces the stored back end). Null, with an error trace, while
  // there is none. Null for the null adapter.
  WifiProxy* EnsureWifiProxy() const;

 private:
  struct Record;
  RefCounted<Record> m_record;
};

// The type flags of a service and its interface (0 for a null interface).
int GetAdapterType(sc::SCNetworkInterfaceRef interface, sc::SCNetworkServiceRef service,
                   const MacOsX::SCPreferences& preferences);

// The first service in service order whose interface has the BSD name
// (compared exactly); empty when none.
String FindServiceIdByBsdName(const String& bsdName);

// The client name every preferences object and dynamic store of the network
// layer is opened with.
inline constexpr const char* kClientName = "Ryx::Networking";

}  // namespace Ryx::Networking
