/*
 * Derives what the host's network looks like at a given moment from the world and a State.
 * InitialState fills the State; UpdateLeases, RenewLease and DropLeases change its leases;
 * DynamicStore, ArpTable and BroadcastAnswers compute their answers afresh on each call. No timer
 * runs: a lease records when it was requested, and LeaseReady compares that with the caller's
 * time. After the running preferences, links or LAN states change, UpdateLeases has to run for the
 * leases to follow. Until then the queries ignore a lease whose LAN is not the one the device is
 * linked to.
 */
#include "sim/world/NetworkModel.h"

#include <algorithm>
#include <set>

#include "sim/world/Air.h"

namespace sim {
namespace {

// A service as the running preferences have it.
struct Running {
  std::string id, type, device, method;
  bool enabled = false;
  std::string address, mask, router;
  std::vector<std::string> dns;
};

// Flattens the applied preferences into plain records. PPP services and those without a device
// name are left out, but disabled ones are returned, so callers must test enabled themselves.
std::vector<Running> RunningServices(const State& state) {
  std::vector<Running> services;
  cf::CFDictionaryRef all = DictionaryOf(state.running.Get(), "NetworkServices");
  if (!all) return services;
  for (const auto& [key, value] : all->Entries()) {
    if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID()) continue;
    auto entry = static_cast<cf::CFDictionaryRef>(value);
    Running service;
    service.id = Utf8(key);
    cf::CFDictionaryRef interface = DictionaryOf(entry, "Interface");
    service.type = StringOf(interface, "Type").value_or("");
    service.device = StringOf(interface, "DeviceName").value_or("");
    // Only the presence of the key counts, not its value: even a stored 0 disables the service.
    service.enabled = !ValueOf(entry, "__INACTIVE__");
    cf::CFDictionaryRef ipv4 = DictionaryOf(entry, "IPv4");
    service.method = StringOf(ipv4, "ConfigMethod").value_or("");
    // Accepts either an array, of which only the first element is used, or a bare string. A
    // service with several addresses is therefore modelled by its first one.
    const auto first = [ipv4](const std::string& key) {
      cf::CFTypeRef value = ValueOf(ipv4, key);
      if (cf::CFGetTypeID(value) == cf::CFArrayGetTypeID())
        return Utf8(cf::CFArrayGetValueAtIndex(static_cast<cf::CFArrayRef>(value), 0));
      return Utf8(value);
    };
    service.address = first("Addresses");
    service.mask = first("SubnetMasks");
    service.router = StringOf(ipv4, "Router").value_or("");
    if (auto dns = StringsOf(ArrayOf(DictionaryOf(entry, "DNS"), "ServerAddresses"))) service.dns = *dns;
    if (service.type != "PPP" && !service.device.empty()) services.push_back(service);
  }
  return services;
}

// Returns the LAN only when the device has a link, the link names a known LAN and that LAN is up.
// An entry in lanUp overrides the world's own flag, so a LAN described as up but recorded as false
// there counts as down.
const WorldLan* LinkedLan(const World& world, const State& state, const std::string& device) {
  auto link = state.links.find(device);
  if (link == state.links.end() || link->second.empty()) return nullptr;
  const WorldLan* lan = world.FindLan(link->second);
  if (!lan) return nullptr;
  auto up = state.lanUp.find(lan->id);
  return (up == state.lanUp.end() ? lan->up : up->second) ? lan : nullptr;
}

// Several services may share a device and not each need give a MAC; the first one that does
// decides.
std::string DeviceMac(const World& world, const std::string& device) {
  for (const WorldService& service : world.services)
    if (service.device == device && service.type != "PPP" && !service.mac.empty()) return service.mac;
  return std::string();
}

// One enabled DHCP service is enough, even when other services on the same device are manual.
bool WantsDhcp(const State& state, const std::string& device) {
  for (const Running& service : RunningServices(state))
    if (service.device == device && service.enabled && service.method == "DHCP") return true;
  return false;
}

std::string Bind(const WorldLan& lan, const std::string& mac, State& state) {
  const std::string key = lan.id + " " + mac;
  auto found = state.bindings.find(key);
  if (found != state.bindings.end()) return found->second;
  std::set<std::string> taken;
  // The space after the id is part of the comparison; without it, LAN "lan1" would also count the
  // addresses bound on "lan10".
  for (const auto& [other, address] : state.bindings)
    if (other.compare(0, lan.id.size() + 1, lan.id + " ") == 0) taken.insert(address);
  uint32_t first = 0, last = 0;
  if (!ParseIpv4(lan.dhcp.poolFirst, first) || !ParseIpv4(lan.dhcp.poolLast, last)) return std::string();
  for (uint32_t address = first; address <= last; ++address) {
    const std::string text = FormatIpv4(address);
    if (!taken.count(text)) return state.bindings[key] = text;
  }
  return std::string();
}

std::string SelfAssigned(const std::string& macText) {
  Mac mac{};
  ParseMac(macText, mac);
  return FormatIpv4(0xA9FE0000u | (static_cast<uint32_t>(1 + mac[4] % 254) << 8) | (1 + mac[5] % 254));
}

// Replaces any lease the device has. On the same LAN, Bind returns the same address as before, so
// a renewal only restarts the delay. The address is set at once, but queries must not use it until
// LeaseReady says so.
void StartLease(const World& world, State& state, const std::string& device, const WorldLan& lan, double now) {
  Lease lease;
  lease.lan = lan.id;
  lease.requestedAt = now;
  const std::string mac = DeviceMac(world, device);
  if (lan.dhcp.enabled) lease.address = Bind(lan, mac, state);
  // Reached both when the LAN has DHCP turned off and when Bind found no address.
  if (lease.address.empty()) {
    lease.address = SelfAssigned(mac);
    lease.selfAssigned = true;
  }
  state.leases[device] = lease;
  // A new lease learns the gateway again.
  std::erase_if(state.clearedArp, [&](const std::string& key) { return key.compare(0, device.size() + 1, device + " ") == 0; });
}

bool LeaseReady(const World& world, const Lease& lease, double now) {
  const WorldLan* lan = world.FindLan(lease.lan);
  // Request times are in seconds and the delay in milliseconds: requested at 100.0 with a delay of
  // 1500, a lease is ready from 101.5. A request time of kLeaseDropped makes the difference hugely
  // negative, so such a lease does not become ready.
  return lan && (now - lease.requestedAt) * 1000.0 >= static_cast<double>(lan->dhcp.leaseDelayMs);
}

// RunningServices looks for this same key by its literal spelling, so the two must be changed
// together.
const char* const kInactive = "__INACTIVE__";

}  // namespace

std::string ArpRecord::Key() const {
  // The device and a space come first because StartLease forgets cleared entries by that prefix.
  // The MAC is part of the key, so a cleared entry shows up again once its hardware address
  // differs.
  return device + " " + FormatIpv4(address) + " " + (complete ? FormatMac(mac) : std::string("incomplete"));
}

std::vector<std::string> Devices(const World& world) {
  std::vector<std::string> devices;
  for (const WorldService& service : world.services)
    if (service.type != "PPP" && std::find(devices.begin(), devices.end(), service.device) == devices.end())
      devices.push_back(service.device);
  return devices;
}

// Builds the preferences tree: the services themselves under NetworkServices, and one set that
// refers to them by path. The service id is the key in both places and has to match.
Dictionary InitialPreferences(const World& world) {
  Dictionary root = NewDictionary();
  Dictionary services = NewDictionary();
  Dictionary setServices = NewDictionary();
  for (const WorldService& described : world.services) {
    Dictionary service = NewDictionary(), interface = NewDictionary(), ipv4 = NewDictionary(), dns = NewDictionary();
    SetString(service.Get(), "UserDefinedName", described.name);
    // Written only for disabled services, since RunningServices takes the key's mere presence as
    // inactive.
    if (!described.enabled) SetInteger(service.Get(), kInactive, 1);
    SetString(interface.Get(), "Type", described.type);
    SetString(interface.Get(), "DeviceName", described.device);
    SetString(interface.Get(), "UserDefinedName", described.name);
    SetValue(service.Get(), "Interface", interface.Get());
    SetString(ipv4.Get(), "ConfigMethod", described.method);
    // Address, mask and router are stored for manual services only. The one-element arrays are the
    // form RunningServices reads back.
    if (described.method == "Manual") {
      SetStrings(ipv4.Get(), "Addresses", {described.address});
      SetStrings(ipv4.Get(), "SubnetMasks", {described.subnetMask});
      if (!described.router.empty()) SetString(ipv4.Get(), "Router", described.router);
    }
    SetValue(service.Get(), "IPv4", ipv4.Get());
    if (!described.dns.empty()) SetStrings(dns.Get(), "ServerAddresses", described.dns);
    SetValue(service.Get(), "DNS", dns.Get());
    if (described.airPort) SetValue(service.Get(), kAirPortEntity, described.airPort.Get());
    SetValue(services.Get(), described.id, service.Get());
    Dictionary link = NewDictionary();
    // A set holds a link instead of a copy: service S is entered as "/NetworkServices/S".
    SetString(link.Get(), "__LINK__", "/NetworkServices/" + described.id);
    SetValue(setServices.Get(), described.id, link.Get());
  }
  SetValue(root.Get(), "NetworkServices", services.Get());

  Dictionary set = NewDictionary(), network = NewDictionary(), global = NewDictionary(), ipv4 = NewDictionary();
  SetStrings(ipv4.Get(), "ServiceOrder", world.serviceOrder);
  SetValue(global.Get(), "IPv4", ipv4.Get());
  SetValue(network.Get(), "Global", global.Get());
  SetValue(network.Get(), "Service", setServices.Get());
  SetValue(set.Get(), "Network", network.Get());
  SetString(set.Get(), "UserDefinedName", "Automatic");
  Dictionary sets = NewDictionary();
  SetValue(sets.Get(), kCurrentSetId, set.Get());
  SetValue(root.Get(), "Sets", sets.Get());
  SetString(root.Get(), "CurrentSet", std::string("/Sets/") + kCurrentSetId);
  return root;
}

State InitialState(const World& world, double now) {
  State state;
  state.preferences = InitialPreferences(world);
  // Built a second time so that running is a tree of its own; sharing one would let edits to the
  // stored preferences take effect before they are applied.
  state.running = InitialPreferences(world);
  // When several services on one device name a link, the last one wins.
  for (const WorldService& service : world.services)
    if (!service.link.empty()) state.links[service.device] = service.link;
  for (const WorldLan& lan : world.lans) state.lanUp[lan.id] = lan.up;
  state.faults = world.faults;
  InitialAir(world, state, now);
  // Comes last because it reads the running preferences, links and LAN states filled in above.
  UpdateLeases(world, state, now);
  return state;
}

bool LinkActive(const World& world, const State& state, const std::string& device) {
  return LinkedLan(world, state, device) != nullptr;
}

// A lease already on the right LAN is left alone, so repeated calls do not restart its delay, and
// a dropped lease stays dropped until RenewLease. Erasing a lease keeps the binding, so a device
// that returns to the LAN gets its old address.
void UpdateLeases(const World& world, State& state, double now) {
  for (const std::string& device : Devices(world)) {
    const WorldLan* lan = LinkedLan(world, state, device);
    if (!lan || !WantsDhcp(state, device)) {
      state.leases.erase(device);
      continue;
    }
    auto lease = state.leases.find(device);
    if (lease == state.leases.end() || lease->second.lan != lan->id) StartLease(world, state, device, *lan, now);
  }
}

// Does nothing for a device that is not linked to a running LAN or has no enabled DHCP service.
// Otherwise the new request time also revives a dropped lease.
void RenewLease(const World& world, State& state, const std::string& device, double now) {
  const WorldLan* lan = LinkedLan(world, state, device);
  if (lan && WantsDhcp(state, device)) StartLease(world, state, device, *lan, now);
}

void DropLeases(State& state, const std::string& lan) {
  // Self-assigned leases are spared, since no server handed them out.
  for (auto& [device, lease] : state.leases)
    if (lease.lan == lan && !lease.selfAssigned) lease.requestedAt = kLeaseDropped;
}

// Works in three steps: link state for each device, addresses and DNS for each service that has an
// address now, then the world's overrides, which go last so that they win.
std::map<std::string, cf::Owned<cf::CFPropertyListRef>> DynamicStore(const World& world, const State& state,
                                                                     double now) {
  std::map<std::string, cf::Owned<cf::CFPropertyListRef>> store;
  const auto put = [&store](const std::string& key, Dictionary value) {
    // Take hands the dictionary's reference to the map, which from then on is its owner.
    store[key] = cf::Owned<cf::CFPropertyListRef>(value.Take());
  };
  for (const std::string& device : Devices(world)) {
    Dictionary link = NewDictionary();
    SetBoolean(link.Get(), "Active", LinkActive(world, state, device));
    put("State:/Network/Interface/" + device + "/Link", std::move(link));
  }
  for (const Running& service : RunningServices(state)) {
    const WorldLan* lan = LinkedLan(world, state, service.device);
    if (!service.enabled || !lan) continue;
    const std::string prefix = "State:/Network/Service/" + service.id;
    Dictionary ipv4 = NewDictionary();
    SetString(ipv4.Get(), "InterfaceName", service.device);
    // Filled from the LAN for a DHCP lease and from the service's own settings for a manual
    // address; a self-assigned lease leaves it empty, so no DNS key is published.
    std::vector<std::string> dns;
    if (service.method == "DHCP") {
      auto lease = state.leases.find(service.device);
      // A lease still within its delay, dropped or left from another LAN publishes nothing, as if
      // the service had no address yet.
      if (lease == state.leases.end() || lease->second.lan != lan->id || !LeaseReady(world, lease->second, now))
        continue;
      SetStrings(ipv4.Get(), "Addresses", {lease->second.address});
      // A self-assigned address has a 16-bit mask and no router or network signature, because no
      // server supplied a gateway.
      if (lease->second.selfAssigned) {
        SetStrings(ipv4.Get(), "SubnetMasks", {"255.255.0.0"});
      } else {
        SetStrings(ipv4.Get(), "SubnetMasks", {"255.255.255.0"});
        SetString(ipv4.Get(), "Router", lan->gateway);
        SetString(ipv4.Get(), "NetworkSignature",
                  "IPv4.Router=" + lan->gateway + ";IPv4.RouterHardwareAddress=" + lan->gatewayMac);
        dns = lan->dns;
      }
    } else if (service.method == "Manual" && !service.address.empty()) {
      SetStrings(ipv4.Get(), "Addresses", {service.address});
      if (!service.mask.empty()) SetStrings(ipv4.Get(), "SubnetMasks", {service.mask});
      if (!service.router.empty()) {
        SetString(ipv4.Get(), "Router", service.router);
        // The router's hardware address is known only when it answers on the link.
        std::string signature = "IPv4.Router=" + service.router;
        if (service.router == lan->gateway) signature += ";IPv4.RouterHardwareAddress=" + lan->gatewayMac;
        SetString(ipv4.Get(), "NetworkSignature", signature);
      }
      dns = service.dns;
    } else {
      continue;
    }
    put(prefix + "/IPv4", std::move(ipv4));
    if (!dns.empty()) {
      Dictionary servers = NewDictionary();
      SetStrings(servers.Get(), "ServerAddresses", dns);
      put(prefix + "/DNS", std::move(servers));
    }
  }
  if (world.dynamicStoreOverrides) {
    for (const auto& [key, value] : world.dynamicStoreOverrides.Get()->Entries()) {
      // An override of boolean false removes the key; any other value, true included, adds or
      // replaces it. Values stay owned by the world, so the map retains a reference of its own.
      if (cf::CFGetTypeID(value) == cf::CFBooleanGetTypeID() &&
          !cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(value)))
        store.erase(Utf8(key));
      else
        store[Utf8(key)] = cf::Owned<cf::CFPropertyListRef>::Retain(value);
    }
  }
  return store;
}

// Lists the gateway of each LAN the host has an address on, followed by the world's described
// entries. Both go through add, which hides whatever has been cleared.
std::vector<ArpRecord> ArpTable(const World& world, const State& state, double now) {
  std::vector<ArpRecord> table;
  const auto add = [&](ArpRecord record) {
    if (!state.clearedArp.count(record.Key())) table.push_back(record);
  };
  for (const std::string& device : Devices(world)) {
    const WorldLan* lan = LinkedLan(world, state, device);
    if (!lan) continue;
    uint32_t network = 0, gateway = 0;
    ParseSubnet24(lan->subnet, network);
    ParseIpv4(lan->gateway, gateway);
    bool onLan = false;
    auto lease = state.leases.find(device);
    if (lease != state.leases.end() && lease->second.lan == lan->id && !lease->second.selfAssigned &&
        LeaseReady(world, lease->second, now))
      onLan = true;
    for (const Running& service : RunningServices(state)) {
      uint32_t address = 0;
      if (service.device == device && service.enabled && service.method == "Manual" &&
          ParseIpv4(service.address, address) && (address & 0xFFFFFF00) == network)
        onLan = true;
    }
    if (!onLan) continue;
    ArpRecord record;
    record.address = gateway;
    // An unparsable gateway MAC still yields an entry, but an incomplete one.
    record.complete = ParseMac(lan->gatewayMac, record.mac);
    record.device = device;
    add(record);
  }
  // These entries are listed whatever the state of their device's link or lease; only clearing
  // hides them.
  for (const WorldArp& described : world.arp) {
    ArpRecord record;
    ParseIpv4(described.address, record.address);
    record.complete = !described.mac.empty() && ParseMac(described.mac, record.mac);
    record.device = described.device;
    add(record);
  }
  return table;
}

// Uses the same test for having an address on the LAN as ArpTable, so a change to one belongs in
// the other.
bool BroadcastAnswers(const World& world, const State& state, uint32_t broadcast, double now) {
  for (const std::string& device : Devices(world)) {
    const WorldLan* lan = LinkedLan(world, state, device);
    uint32_t network = 0;
    if (!lan || !ParseSubnet24(lan->subnet, network) || (network | 0xFF) != broadcast) continue;
    auto lease = state.leases.find(device);
    if (lease != state.leases.end() && lease->second.lan == lan->id && !lease->second.selfAssigned &&
        LeaseReady(world, lease->second, now))
      return true;
    for (const Running& service : RunningServices(state)) {
      uint32_t address = 0;
      if (service.device == device && service.enabled && service.method == "Manual" &&
          ParseIpv4(service.address, address) && (address & 0xFFFFFF00) == network)
        return true;
    }
  }
  return false;
}

}  // namespace sim
