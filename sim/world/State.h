#pragma once
// The mutable side of a simulated world, kept in state.plist: the stored and
// the running network preferences, links, LANs that are up, DHCP leases and
// their addresses, cleared ARP entries, armed faults and counters, the
// networks in the air, the Wi-Fi radios and what the captive-network
// framework was told.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <vector>

#include "sim/world/PlistValues.h"
#include "sim/world/World.h"

namespace sim {

struct Lease {
  std::string lan;
  double requestedAt = 0;  // world time (seconds since 2001) of the request
  std::string address;
  bool selfAssigned = false;  // 169.254/16: no DHCP server answered
};

// A Wi-Fi interface's radio and its CoreWLAN 2 configuration.
struct Radio {
  bool power = true;
  std::string joined;  // the BSSID of the network joined; empty: none
  WorldBss joinedAs;   // that network as it was when joined
  std::vector<WorldBss> cache;  // the last scan's results as seen
  std::vector<WorldProfile> profiles;
  bool rememberJoined = false;
};

struct State {
  Dictionary preferences;  // what commits store
  int64_t generation = 1;  // grows with every commit
  Dictionary running;      // what the last apply made current
  std::map<std::string, std::string> links;  // device -> LAN id its link reaches
  std::map<std::string, bool> lanUp;
  std::map<std::string, Lease> leases;          // device -> lease
  std::map<std::string, std::string> bindings;  // "<lan> <mac>" -> address
  std::set<std::string> clearedArp;             // "<device> <address> <mac>"
  std::map<std::string, int64_t> faults;
  std::map<std::string, int64_t> faultDelays;  // calls an armed fault lets pass first
  std::map<std::string, int64_t> counters;
  std::vector<WorldBss> air;             // the networks in the air now
  std::map<std::string, Radio> radios;  // Wi-Fi device -> radio
  // Each list of SSIDs handed to the captive-network framework, in order.
  std::vector<std::vector<std::string>> captiveLists;

  int64_t Counter(const std::string& name) const;
  void Count(const std::string& name) { ++counters[name]; }
  // True (and one count less) when the fault is armed and its delay is
  // over; a call within the delay passes and shortens it.
  bool ConsumeFault(const std::string& name);
};

Dictionary StateToPlist(const State& state);
bool StateFromPlist(cf::CFDictionaryRef plist, State& state);

}  // namespace sim
