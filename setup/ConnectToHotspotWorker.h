#pragma once
// The connect step's worker: picks the computer's adapter, finds the router
// (over Wi-Fi by its factory network, over a wired adapter only when the
// computer has no Wi-Fi at all), joins its network, makes sure no other
// network of the computer shares the subnet, and leaves the router
// operations bound to the router. Whatever the user has to fix is shown on
// the step's pages, a bounded number of times. Setup thread.

#include <cstdint>
#include <vector>

#include "app/TovelConnectWifiAdapter.h"
#include "app/TovelConnectWiredAdapter.h"
#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/Ip4Address.h"
#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WiredIpAdapter.h"
#include "platform/networking/WirelessIpAdapter.h"
#include "setup/SetupMessage.h"

class RouterOperations;

// One end of a possible subnet conflict: an adapter's address, mask, router
// address and router MAC address.
struct SubnetEnd {
  Ryx::Networking::Ip4Address address, mask, router;
  Ryx::Networking::MacAddress routerMac;
};
// Both masks are proper (neither 0.0.0.0 nor all ones, the one bits
// contiguous from the top), the addresses share the subnet under the longer
// mask, and the routers differ by address or MAC address.
bool IsSubnetConflict(const SubnetEnd& own, const SubnetEnd& other);
class SetupThread;

class ConnectToHotspotWorker {
 public:
  ConnectToHotspotWorker(SetupThread& thread, RouterOperations& router) : m_thread(thread), m_router(router) {}

  int32_t Execute();

  // Factory networks that led elsewhere in this run; never offered again.
  Ryx::Array<Ryx::String> excludedSsids;
  // The factory network chosen, or the one found for a typed name.
  Ryx::Networking::WLanBeacon selectedNetwork;

 private:
  int32_t DiscoverAndConnectToHotspotAllowUserRetry();
  int32_t DiscoverAndConnectToHotspot();
  int32_t SelectWirelessAdapter();
  int32_t ConnectWirelesslyToHotspotAllowUserRetry();
  int32_t EnsureNonEmptyListOfWirelessNetworksAllowUserRetry();
  int32_t PollForNonEmptyListOfWirelessNetworks();
  int32_t ConnectToFactoryResetHotspotWithRetry();
  int32_t PollForFactoryResetWirelessNetworksAskUser();
  int32_t ConnectToFactoryResetHotspot();
  int32_t ConnectToConfiguredHotspotAllowUserRetry();
  int32_t PollForWiredAdaptersConnectedToHotspotAllowUserRetry();
  int32_t PollForWiredAdaptersConnectedToHotspot();
  int32_t CheckForWiredAdaptersConnectedToHotspot();
  int32_t EnsureNoSubnetConflictAndAdapterConnectedToHotspot(const Ryx::Networking::IpNetworkAdapter& candidate);
  int32_t EnsureNoSubnetConflictsAllowUserRetry(const Ryx::Networking::IpNetworkAdapter& candidate);
  int32_t EnsureNoSubnetConflicts(const Ryx::Networking::IpNetworkAdapter& candidate, bool& otherIsWireless);
  int32_t PollForRouterMacAddress(const Ryx::Networking::IpNetworkAdapter& candidate,
                                  Ryx::Networking::MacAddress& mac);

  // A page of the step with wait set, then the thread's check.
  int32_t ShowWaitingPage(SetupPage page);
  // The message and its answer, then the thread's check.
  template <class Record>
  int32_t Ask(Record& record);
  // The router is the bundle's model: 0, else S_E_WRONG_MODEL_NAME.
  int32_t CheckModel() const;

  SetupThread& m_thread;
  RouterOperations& m_router;
  // In service order; the daemon's views are made from them on use.
  std::vector<Ryx::Networking::WirelessIpAdapter> m_wireless;
  std::vector<Ryx::Networking::WiredIpAdapter> m_wired;
  // The conflict last found was with a wireless adapter.
  bool m_conflictIsWireless = false;
};
