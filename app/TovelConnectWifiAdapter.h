#pragma once
// The Wi-Fi adapter the setup engine works with. The application runs as the
// user, so every change to the computer's Wi-Fi and network configuration is
// sent to the privileged daemon through the application object's daemon
// client; every reading operation stays the library's. Each daemon operation
// is true exactly when the daemon answers 0, and false without the
// application object.
//
// Beside it: the search for the router's factory-default networks, the
// system's remember-joined-networks setting switched off for the run, and the
// list of the router's networks the system's captive-network support leaves
// to the application. The two lists are process-wide and not locked: the
// setup thread uses them while setup runs, the main thread before and after.

#include "platform/core/Array.h"
#include "platform/core/String.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "platform/networking/WirelessIpAdapter.h"

class TovelConnectWifiAdapter : public Ryx::Networking::WirelessIpAdapter {
 public:
  TovelConnectWifiAdapter() = default;  // the null adapter
  // Views of another adapter share its record, as when the setup engine
  // wraps an enumerated one.
  TovelConnectWifiAdapter(const Ryx::Networking::Adapter& adapter);            // NOLINT: shares
  TovelConnectWifiAdapter(const Ryx::Networking::IpNetworkAdapter& adapter);   // NOLINT: shares
  TovelConnectWifiAdapter(const Ryx::Networking::WirelessIpAdapter& adapter);  // NOLINT: shares
  // A new record.
  TovelConnectWifiAdapter(int typeFlags, const Ryx::String& serviceId);
  // Does not share: a new record of the other's type flags and service ID,
  // so the copy makes its own Wi-Fi back end. Vectors copy this way.
  TovelConnectWifiAdapter(const TovelConnectWifiAdapter& other);
  // Shares, as the base class does.
  TovelConnectWifiAdapter& operator=(const TovelConnectWifiAdapter& other);
  ~TovelConnectWifiAdapter() override;

  // Over WirelessIpAdapter::FromServiceId (flags 0x81).
  static TovelConnectWifiAdapter FromServiceId(const Ryx::String& serviceId);

  // ---- Daemon commands 0, 1, 2 and 4 (the network service on or off)
  bool EnableDhcp();
  bool RefreshDhcp();
  bool FlushDnsCache();
  bool SetEnabled(bool enabled);

  // ---- Replaced: daemon commands
  bool SetRememberRecentNetworks(bool remember) override;         // 5
  // The SSID goes on the captive-network list first.
  bool ConnectAndSave(const Ryx::Networking::WLanConnectionProfile& profile) override;  // 6, saving
  bool Connect(const Ryx::Networking::WLanConnectionProfile& profile) override;         // 6
  bool Disconnect() override;                                     // 7
  // False for the empty profile; otherwise every preferred network of its
  // SSID goes, whatever its security (the daemon deletes by SSID).
  bool DeleteProfile(const Ryx::Networking::WLanConnectionProfile& profile) override;
  // DeleteProfile of GetProfileAt(index).
  bool DeleteProfileAt(int index) override;
  bool DeleteProfilesWithSsid(const Ryx::String& ssid) override;  // 8
  bool InsertProfile(const Ryx::Networking::WLanConnectionProfile& profile, int index) override;  // 9
  bool SetPower(bool on) override;                                // 3

  // The open networks named "Tovel" and five upper-case letters or digits,
  // strongest first, each name once (with its strongest access point), from
  // a fresh scan. Logs how many of the scan's beacons they are.
  Ryx::Array<Ryx::Networking::WLanBeacon> GetFactoryResetHotspots();
  // A beacon of the array has exactly that SSID.
  static bool ContainsSsid(const Ryx::String& ssid, const Ryx::Array<Ryx::Networking::WLanBeacon>& beacons);
};

// Some security of the beacon has a field other than 0: the network is not open.
bool WLanBeaconHasSecurity(const Ryx::Networking::WLanBeacon& beacon);

// Switches the remembering of joined networks off on every Wi-Fi adapter
// that has it on, keeping (a copy of) each adapter where that succeeded.
void DisableRememberRecentNetworks();
// Switches it on again on the kept adapters, last first, ignoring the
// answers; the list is empty afterwards.
void RestoreRememberRecentNetworks();

// Puts the SSID on the captive-network list and hands the whole list to the
// system, unless it is on the list already.
void AddCaptiveNetworkSsid(const Ryx::String& ssid);
// Empties the list and hands the empty list to the system; nothing when no
// SSID was ever added.
void ClearCaptiveNetworkSsids();

// Tests: forgets both lists without a word to the system or the daemon, as
// in a process that has not used them.
void ResetAdapterListsForTesting();
