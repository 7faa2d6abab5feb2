#pragma once
// The description of a simulated Mac: what world.plist says. It is read once
// and never changes during a run; what changes lives in the state (State.h).
//
// world.plist, a dictionary (every key may be left out):
//   Os        {Version "10.8.4"}
//   User      {Name, FullName, Uid, Gid, Admin}
//   Frameworks {SystemConfiguration {Present, RefreshSymbol},
//               CoreWLAN {Present, Version (a number, or "none": the framework
//                         exports no version), MissingSymbols [names]},
//               CaptiveNetwork {Present, SetSupportedSsids (it exports the
//                         function that takes the list), Answer (what that
//                         function returns)}}
//   Services  [{Id, Name, Type (IEEE80211 | Ethernet | FireWire | Bluetooth | PPP),
//               Device (the BSD name; for PPP the device it runs over), Mac,
//               Enabled, IPv4 {Method (DHCP | Manual), Address, SubnetMask, Router},
//               Dns [..], Link (the LAN the interface's link reaches: the
//               cable's for a wired one),
//               AirPort {..} (Wi-Fi only: the interface's configuration as
//                 stored, e.g. JoinMode, JoinModeFallback [..],
//                 RememberRecentNetworks, PreferredNetworks [{SSID_STR,
//                 SecurityType (default "Open"), "Unique Network ID" and, for a
//                 secured one, "Unique Password ID" (made up when left out)}]),
//               Wifi {Power, PhyModes ("abgn": the letters it supports),
//                     Channels [numbers], Ciphers {Wep, Wpa, Wpa2, Tkip, Ccmp},
//                     Joined (a BSSID), CachedScan (the cache starts with
//                     what a scan sees), RememberJoinedNetworks,
//                     Profiles [{Ssid, Security}] (both: the CoreWLAN 2
//                       configuration),
//                     SystemRemembers (a join adds the network to the
//                       preferred ones while the setting to remember is on)}}]
//   ServiceOrder [service ids]   (default: the order of Services)
//   Lans      [{Id, Subnet "127.A.B.0/24" (A at least 1), Gateway (the .1 host, the
//               router; may be left out), GatewayMac,
//               Dhcp {Enabled, PoolFirst, PoolLast, LeaseDelayMs}, Dns [..],
//               Up, Peer}]
//   Air       [{Bssid, Ssid, Hidden, Channel, Rssi, Security (Air.h), Key,
//               PhyModes ("bgn"), Lan, Owner, Up}]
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

// A preferred network of the CoreWLAN 2 configuration.
struct WorldProfile {
  std::string ssid;
  int64_t security = 0;  // the framework's security code
};

// The radio of a Wi-Fi service and its CoreWLAN 2 settings (its
// SystemConfiguration ones are the service's AirPort entity).
struct WorldWifi {
  bool power = true;
  std::string phyModes = "abgn";
  std::vector<int64_t> channels;  // empty: 1-11, 36-48, 149-165
  bool wep = true, wpa = true, wpa2 = true, tkip = true, ccmp = true;
  std::string joined;  // the BSSID the interface has joined at the start
  bool cachedScan = false;
  bool rememberJoinedNetworks = false;
  std::vector<WorldProfile> profiles;
  bool systemRemembers = false;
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
  WorldWifi wifi;                           // IEEE80211 only
  // Wi-Fi only: the interface's configuration (JoinModeFallback,
  // PreferredNetworks ...), stored as the service's "AirPort" entity; null: none.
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

// A network in the air. Hidden: its beacons carry no name, only a scan
// for the name finds it.
struct WorldBss {
  std::string bssid, ssid;
  bool hidden = false;
  int64_t channel = 6;
  int64_t rssi = -50;
  std::string security = "open";  // Air.h
  std::string key;                // WEP key, passphrase or 64-digit PSK
  std::string phyModes;           // empty: "bgn" on 2.4 GHz, "an" on 5 GHz
  std::string lan, owner;
  bool up = true;
};

struct WorldCoreWlan {
  bool present = false;
  bool hasVersion = true;  // false: the framework exports no version number
  double version = 200.0;
  std::vector<std::string> missingSymbols;
};

// The private captive-network framework: each list handed to it and each
// load are recorded in the state.
struct WorldCaptiveNetwork {
  bool present = true;
  bool setSupportedSsids = true;
  bool answer = true;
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
  WorldCoreWlan coreWlan;
  WorldCaptiveNetwork captiveNetwork;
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
  // The first Wi-Fi service (the one the 10.5 tools act on); null when none.
  const WorldService* FirstWifi() const;
  const WorldService* FindDevice(const std::string& device) const;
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
    "JoinFailures",       // a Wi-Fi join fails whatever the key
    "JoinLandsElsewhere", // a Wi-Fi join ends on another network in range
    "ScanFails",          // a Wi-Fi scan fails
    "WifiCommitFails",    // storing the CoreWLAN 2 configuration fails
};
bool IsFaultName(const std::string& name);

}  // namespace sim
