/*
 * Holds an adapter's address, mask, router and DNS servers behind a shared record that may be
 * absent. Getters answer a null handle with fixed defaults and create nothing, while setters go
 * through one function that creates the record on first use. Validation reads the finished record
 * and builds on the subnet check for addresses.
 */
#include "platform/networking/Ip4Settings.h"

namespace Ryx::Networking {

namespace {

const Array<Ip4Address>& NoServers() {
  static const Array<Ip4Address> empty;
  return empty;
}

}  // namespace

Ip4Settings::Ip4Settings(const Ip4Address& address, const Ip4Address& subnetMask,
                         const Ip4Address& router, const Array<Ip4Address>& dnsServers)
    : m_record(RefCounted<Record>::Make(Record{address, subnetMask, router, dnsServers})) {}

Ip4Address Ip4Settings::GetAddress() const {
  return m_record.IsNull() ? Ip4Address() : m_record->address;
}

Ip4Address Ip4Settings::GetSubnetMask() const {
  return m_record.IsNull() ? Ip4Address(255, 255, 255, 255) : m_record->subnetMask;
}

Ip4Address Ip4Settings::GetRouter() const {
  return m_record.IsNull() ? Ip4Address() : m_record->router;
}

Array<Ip4Address> Ip4Settings::GetDnsServers() const {
  return m_record.IsNull() ? NoServers() : m_record->dnsServers;
}

Ip4Settings::Record& Ip4Settings::Writable() {
  if (m_record.IsNull()) m_record = RefCounted<Record>::Make();
  return *m_record;
}

void Ip4Settings::SetAddress(const Ip4Address& address) { Writable().address = address; }
void Ip4Settings::SetSubnetMask(const Ip4Address& subnetMask) {
  Writable().subnetMask = subnetMask;
}
void Ip4Settings::SetRouter(const Ip4Address& router) { Writable().router = router; }
void Ip4Settings::SetDnsServers(const Array<Ip4Address>& dnsServers) {
  Writable().dnsServers = dnsServers;
}

bool Ip4Settings::IsValid() const {
  if (m_record.IsNull()) return false;
  const Record& record = *m_record;
  if (!IsUsableIp4Configuration(record.address, record.subnetMask, record.router)) return false;
  // An empty list would pass the loop below unnoticed, so it is refused first.
  if (record.dnsServers.IsEmpty()) return false;
  for (const Ip4Address& server : record.dnsServers) {
    const Ip4Scope scope = server.GetScope();
    if (scope != Ip4ScopePrivate && scope != Ip4ScopePublic) return false;
  }
  return true;
}

}  // namespace Ryx::Networking
