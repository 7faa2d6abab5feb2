#include "platform/networking/WiredIpAdapter.h"

namespace Ryx::Networking {

WiredIpAdapter& WiredIpAdapter::operator=(const WiredIpAdapter& other) {
  // Through a copy: other may be the last holder of a record this one frees.
  const WiredIpAdapter copy(other);
  IpNetworkAdapter::operator=(copy);
  return *this;
}

WiredIpAdapter WiredIpAdapter::FromServiceId(const String& serviceId) {
  return WiredIpAdapter(kAdapterTypeWiredIp, serviceId);
}

Array<WiredIpAdapter> WiredIpAdapter::Enumerate() {
  Array<WiredIpAdapter> adapters;
  for (const Adapter& adapter : Adapter::Enumerate(kAdapterTypeWiredIp)) adapters.Append(WiredIpAdapter(adapter));
  return adapters;
}

}  // namespace Ryx::Networking
