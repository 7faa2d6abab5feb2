#pragma once
// The IPv4 side of a network service: current and configured settings, DHCP
// and manual configuration, renewal, link state, the interface's and the
// router's hardware addresses, the system's ARP table, a broadcast ping and
// the caches. Reads go through the system's preferences and dynamic store;
// changes take the preferences lock (root only; the application sends them
// through its privileged daemon). Nothing is cached between calls.

#include <cstdint>

#include "platform/core/Array.h"
#include "platform/networking/Adapter.h"
#include "platform/networking/ArpEntry.h"
#include "platform/networking/Ip4Settings.h"
#include "platform/networking/MacAddress.h"

namespace Ryx::Networking {

class IpNetworkAdapter : public Adapter {
 public:
  IpNetworkAdapter() = default;
  IpNetworkAdapter(int typeFlags, const String& serviceId) : Adapter(typeFlags, serviceId) {}
  IpNetworkAdapter(const Adapter& adapter) : Adapter(adapter) {}  // NOLINT: every view shares the record
  IpNetworkAdapter(const IpNetworkAdapter& other) = default;
  IpNetworkAdapter& operator=(const IpNetworkAdapter& other) = default;
  ~IpNetworkAdapter() override = default;

  static IpNetworkAdapter FromServiceId(const String& serviceId);  // flags 0x01
  // Adapter::Enumerate(0x01), in service order.
  static Array<IpNetworkAdapter> Enumerate();

  // ---- IPv4 settings
  // The current configuration; the null handle for the null adapter or a
  // service that is not found.
  Ip4Settings GetIp4Settings() const;
  Ip4Address GetIpAddress() const;
  Ip4Address GetSubnetMask() const;
  Ip4Address GetRouterAddress() const;
  Array<Ip4Address> GetDnsServers() const;
  // The manual configuration stored in the preferences; null when none.
  Ip4Settings GetStaticIp4Settings() const;
  // Stores a manual configuration; false for values Ip4Settings::IsValid refuses.
  bool SetIp4Settings(const Ip4Address& address, const Ip4Address& subnetMask, const Ip4Address& router,
                      const Array<Ip4Address>& dnsServers);
  bool IsDhcpEnabled() const;
  bool EnableDhcp();
  // Asks the system to renew the interface's configuration; waits a second
  // after a renewal.
  bool RefreshConfiguration();

  // ---- Link and hardware
  bool IsLinkActive() const;
  // All zero when unknown.
  MacAddress GetHardwareAddress() const;
  MacAddress GetRouterHardwareAddress() const;
  // The same under the names the setup engine uses.
  MacAddress GetMacAddress() const { return GetHardwareAddress(); }
  MacAddress GetRouterMacAddress() const { return GetRouterHardwareAddress(); }

  // ---- ARP, ping, caches
  static Array<ArpEntry> GetArpTable();
  // Only the entries in the subnet; empty for 0.0.0.0 or an invalid mask.
  static Array<ArpEntry> GetArpTable(const Ip4Address& address, const Ip4Address& subnetMask);
  // The broadcast address of the router's subnet, with a time-out in ms.
  bool PingBroadcast(int64_t timeoutMilliseconds) const;
  static bool PingBroadcast(const Ip4Address& address, const Ip4Address& subnetMask, int64_t timeoutMilliseconds);
  // The entries learnt on this adapter's interface (false when it has none).
  bool ClearArpTable() const;
  // The entries learnt on the named interface; every entry for an empty name.
  static bool ClearArpTable(const String& bsdName);
  // Root only.
  static bool FlushDnsCache();
};

}  // namespace Ryx::Networking
