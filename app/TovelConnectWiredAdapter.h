#pragma once
// The Ethernet and PPP adapter of the setup engine: its changes (DHCP, the
// DNS cache, the service on or off) go to the privileged daemon through the
// application object's daemon client, true exactly when the daemon answers 0
// (false without the application object); its reads are the library's.

#include "platform/core/String.h"
#include "platform/networking/WiredIpAdapter.h"

class TovelConnectWiredAdapter : public Ryx::Networking::WiredIpAdapter {
 public:
  TovelConnectWiredAdapter() = default;  // the null adapter
  // Views of another adapter share its record (the setup engine wraps PPP
  // services from a plain Adapter).
  TovelConnectWiredAdapter(const Ryx::Networking::Adapter& adapter);           // NOLINT: shares
  TovelConnectWiredAdapter(const Ryx::Networking::IpNetworkAdapter& adapter);  // NOLINT: shares
  TovelConnectWiredAdapter(const Ryx::Networking::WiredIpAdapter& adapter);    // NOLINT: shares
  // A new record.
  TovelConnectWiredAdapter(int typeFlags, const Ryx::String& serviceId);
  // Does not share: a new record of the other's type flags and service ID.
  TovelConnectWiredAdapter(const TovelConnectWiredAdapter& other);
  // Shares, as the base class does.
  TovelConnectWiredAdapter& operator=(const TovelConnectWiredAdapter& other);
  ~TovelConnectWiredAdapter() override;

  // Over WiredIpAdapter::FromServiceId (flags 0x41).
  static TovelConnectWiredAdapter FromServiceId(const Ryx::String& serviceId);

  // Daemon commands 0, 1, 2 and 4 (the network service on or off).
  bool EnableDhcp();
  bool RefreshDhcp();
  bool FlushDnsCache();
  bool SetEnabled(bool enabled);
};
