#pragma once
// How the simulated host's network behaves: the preferences a world starts
// with, DHCP leases on the LANs (an address after the LAN's lease delay,
// stable per MAC; 169.254/16 when the LAN has no DHCP server), and the
// running state computed from the applied preferences, the links and the
// leases: the dynamic store and the ARP table. Times are world time in
// seconds (host::Now of the process that asks).

#include <map>
#include <string>
#include <vector>

#include "sim/world/Addresses.h"
#include "sim/world/State.h"
#include "sim/world/World.h"

namespace sim {

// The set every world has, and its path in the preferences.
inline constexpr const char* kCurrentSetId = "9D0A7A6E-5C6B-4C38-9F4B-0E1D2C3B4A59";

Dictionary InitialPreferences(const World& world);
// A Wi-Fi service's interface configuration, kept in its preferences under
// kAirPortEntity as the world describes it (WorldService::airPort): e.g.
// "PreferredNetworks" (dictionaries with "SSID_STR", "SecurityType", "Unique
// Network ID" and, for a secured network with a stored password, "Unique
// Password ID"), "RememberRecentNetworks", "JoinModeFallback".
inline constexpr const char* kAirPortEntity = "AirPort";
State InitialState(const World& world, double now);

// Brings the leases in line with the running preferences, links and LANs:
// an interface that newly qualifies asks for one now, one that no longer
// does loses it.
void UpdateLeases(const World& world, State& state, double now);
// A renewal: the interface asks again (its address is back after the delay).
void RenewLease(const World& world, State& state, const std::string& device, double now);
// A DHCP server that restarts forgets what it handed out: every interface
// leased on the LAN is without its address until it renews. The lease stays,
// stamped with a request time that never comes.
inline constexpr double kLeaseDropped = 1e15;
void DropLeases(State& state, const std::string& lan);

bool LinkActive(const World& world, const State& state, const std::string& device);

// Every key of the dynamic store and its value, overrides applied.
std::map<std::string, cf::Owned<cf::CFPropertyListRef>> DynamicStore(const World& world, const State& state,
                                                                     double now);

struct ArpRecord {
  uint32_t address = 0;
  Mac mac{};
  bool complete = false;
  std::string device;
  std::string Key() const;  // what clearing remembers
};
std::vector<ArpRecord> ArpTable(const World& world, const State& state, double now);

// The interfaces of the world (not PPP), in the order of its services; the
// routing table numbers them from 1.
std::vector<std::string> Devices(const World& world);

// What a broadcast ping of the address reaches: true when a LAN with that
// broadcast address is up and an interface of ours has an address on it.
bool BroadcastAnswers(const World& world, const State& state, uint32_t broadcast, double now);

}  // namespace sim
