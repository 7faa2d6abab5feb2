#pragma once
// The description of a simulated Mac: what world.plist says. It is read once
// and never changes during a run; what changes lives in the state (State.h).
//
// world.plist, a dictionary (every key may be left out):
//   Os        {Version "10.8.4"}
//   User      {Name, FullName, Uid, Gid, Admin}
//   Frameworks {SystemConfiguration {Present, RefreshSymbol}}
//   Services  [{Id, Name, Type (IEEE80211 | Ethernet | FireWire | Bluetooth | PPP),
//               Device (the BSD name; for PPP the device it runs over), Mac,
//               Enabled, IPv4 {Method (DHCP | Manual), Address, SubnetMask, Router},
//               Dns [..], Link (the LAN the interface's link reaches: the
//               cable's for a wired one, the joined network's for Wi-Fi),
//               AirPort {..} (a Wi-Fi interface's configuration, as stored)}]
//   ServiceOrder [service ids]   (default: the order of Services)
//   Lans      [{Id, Subnet "127.A.B.0/24" (A at least 1), Gateway (the .1 host, the
//               router; may be left out), GatewayMac,
//               Dhcp {Enabled, PoolFirst, PoolLast, LeaseDelayMs}, Dns [..],
//               Up, Peer}]
//   Air       [{Bssid, Ssid, Channel, Rssi, Security, Lan, Owner}]
//   Arp       [{Address, Mac (none: an incomplete entry), Device}]
//   Keychains {System {..}, Login {..}}, each {Locked, UnlockAnswer (allow |
//               cancel | deny: what the user does at the unlock prompt),
//               Items [{Label, Description, Account, Service, Password}]}
//               (test secrets only: the sim root is private)
//   Faults    {name: count}   (see kFaultNames)
//   DynamicStoreOverrides {key: value}  (false removes the key)

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "port/cf/CFDictionary.h"
#include "port/cf/CFOwned.h"

namespace sim {

struct WorldUser {
  std::string name = "tester";
  std::string fullName = "Test User";
  int64_t uid = 501;
  int64_t gid = 20;
  bool admin = true;
};

struct WorldService {
  std::string id;
  std::string name;
  std::string type;    // the SystemConfiguration interface type
  std::string device;  // en0; for PPP the device it runs over
  std::string mac;     // empty: none
  bool enabled = true;
  std::string method = "DHCP";  // or "Manual"
  std::string address, subnetMask, router;  // Manual
  std::vector<std::string> dns;             // the preferences' servers
  std::string link;                         // a LAN id, or none
  // Wi-Fi only: the interface's configuration (JoinModeFallback ...), stored
  // as the service's "AirPort" entity; null: none.
  cf::Owned<cf::CFDictionaryRef> airPort;
};

struct WorldDhcp {
  bool enabled = true;
  std::string poolFirst, poolLast;  // default .100 to .199
  int64_t leaseDelayMs = 0;
};

struct WorldLan {
  std::string id;
  std::string subnet;  // "127.A.B.0/24"
  std::string gateway;  // 127.A.B.1
  std::string gatewayMac;
  WorldDhcp dhcp;
  std::vector<std::string> dns;
  bool up = true;
  std::string peer;  // who serves the gateway address, if anybody
};

// A network in the air (kept for the Wi-Fi model; not acted on yet).
struct WorldBss {
  std::string bssid, ssid;
  int64_t channel = 6;
  int64_t rssi = -50;
  std::string security = "open";
  std::string lan, owner;
};

struct WorldArp {
  std::string address;
  std::string mac;  // empty: incomplete
  std::string device;
};

// A generic password; empty attributes are left out of the item.
struct WorldKeychainItem {
  std::string label, description, account, service;
  std::string password;
};

struct WorldKeychain {
  bool locked = false;
  std::string unlockAnswer = "allow";
  std::vector<WorldKeychainItem> items;
};

struct World {
  std::string osVersion = "10.8.5";
  WorldUser user;
  bool systemConfigurationPresent = true;
  bool refreshSymbol = true;
  std::vector<WorldService> services;
  std::vector<std::string> serviceOrder;
  std::vector<WorldLan> lans;
  std::vector<WorldBss> air;
  std::vector<WorldArp> arp;
  WorldKeychain systemKeychain, loginKeychain;
  std::map<std::string, int64_t> faults;
  cf::Owned<cf::CFDictionaryRef> dynamicStoreOverrides;

  const WorldService* FindService(const std::string& id) const;
  const WorldLan* FindLan(const std::string& id) const;
  bool HasPeers() const;
};

// Faults, each a count of the next calls that fail (-1: every call).
inline constexpr const char* kFaultNames[] = {
    "PrefsLockFails",  // the preferences lock
    "CommitFails",     // committing the preferences
    "ApplyFails",      // applying them
    "RefreshFails",    // renewing an interface's configuration
    "PingFails",       // ping gets no answer (exit code 2)
    "ArpExitsWithError",  // arp fails (exit code 1, text on standard error)
    "ArpWritesError",     // arp succeeds but writes to standard error
    "DnsFlushFails",      // dscacheutil fails (exit code 1)
};
bool IsFaultName(const std::string& name);

}  // namespace sim
