#pragma once
// The Ethernet view of a network service.

#include "platform/networking/IpNetworkAdapter.h"

namespace Ryx::Networking {

class WiredIpAdapter : public IpNetworkAdapter {
 public:
  WiredIpAdapter() = default;
  WiredIpAdapter(int typeFlags, const String& serviceId) : IpNetworkAdapter(typeFlags, serviceId) {}
  WiredIpAdapter(const Adapter& adapter) : IpNetworkAdapter(adapter) {}                   // NOLINT: shares
  WiredIpAdapter(const IpNetworkAdapter& adapter) : IpNetworkAdapter(adapter) {}          // NOLINT: shares
  WiredIpAdapter(const WiredIpAdapter& other) = default;
  WiredIpAdapter& operator=(const WiredIpAdapter& other);
  ~WiredIpAdapter() override = default;

  static WiredIpAdapter FromServiceId(const String& serviceId);  // flags 0x41
  // Adapter::Enumerate(0x41), in service order.
  static Array<WiredIpAdapter> Enumerate();
};

}  // namespace Ryx::Networking
