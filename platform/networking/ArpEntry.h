#pragma once
// One line of the ARP table: an IPv4 address and the MAC address it resolves to.

#include "platform/networking/Ip4Address.h"
#include "platform/networking/MacAddress.h"

namespace Ryx::Networking {

class ArpEntry {
 public:
  ArpEntry() = default;
  ArpEntry(const Ip4Address& ipAddress, const MacAddress& macAddress)
      : ip(ipAddress), mac(macAddress) {}

  bool operator==(const ArpEntry& other) const {
    return this == &other || (Ip4Address::Compare(ip, other.ip) == 0 &&
                              MacAddress::Compare(mac, other.mac) == 0);
  }
  bool operator!=(const ArpEntry& other) const { return !(*this == other); }

  Ip4Address ip;
  MacAddress mac;
};

}  // namespace Ryx::Networking
