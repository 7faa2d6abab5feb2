#pragma once
// An adapter's IPv4 configuration: a handle of one shared record, or null when
// no configuration is held. Setters write the shared record itself, so every
// handle sharing it sees the change (no copy on write); a record being written
// must not be read on another thread at the same time.

#include "platform/core/Array.h"
#include "platform/core/RefCounted.h"
#include "platform/networking/Ip4Address.h"

namespace Ryx::Networking {

class Ip4Settings {
 public:
  Ip4Settings() = default;  // null
  // The server array is shared, not copied.
  Ip4Settings(const Ip4Address& address, const Ip4Address& subnetMask, const Ip4Address& router,
              const Array<Ip4Address>& dnsServers);

  bool IsNull() const { return m_record.IsNull(); }

  // A null handle gives 0.0.0.0, 255.255.255.255, 0.0.0.0 and the process-wide
  // empty server list.
  Ip4Address GetAddress() const;
  Ip4Address GetSubnetMask() const;
  Ip4Address GetRouter() const;
  Array<Ip4Address> GetDnsServers() const;

  // A null handle first gets a record with the defaults.
  void SetAddress(const Ip4Address& address);
  void SetSubnetMask(const Ip4Address& subnetMask);
  void SetRouter(const Ip4Address& router);
  void SetDnsServers(const Array<Ip4Address>& dnsServers);  // shared

  // A usable address, mask and router, and at least one DNS server, every one
  // of scope 4 or 5.
  bool IsValid() const;

 private:
  struct Record {
    Ip4Address address;
    Ip4Address subnetMask{255, 255, 255, 255};
    Ip4Address router;
    Array<Ip4Address> dnsServers;
  };
  Record& Writable();

  RefCounted<Record> m_record;
};

}  // namespace Ryx::Networking
