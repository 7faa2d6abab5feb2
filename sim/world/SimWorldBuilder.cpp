/*
 * Collects the parts of a simulated world step by step and turns them into a World, its XML or a
 * sim root on disk. Services, networks, ARP entries and air entries gather in lists of their own,
 * and the methods adding them return the new entry for further filling in. The other settings go
 * straight into m_world and return the builder for chaining. Build joins both, and ToXml and
 * CreateRoot go through it.
 */
#include "sim/world/SimWorldBuilder.h"

#include <cstdio>

#include "sim/world/PlistValues.h"
#include "sim/world/SimHost.h"
#include "sim/world/WorldFile.h"

namespace sim {

WorldService& SimWorldBuilder::Service(const std::string& type, const std::string& device) {
  // Numbers follow the order of the calls and PPP services count too, so the same calls give the
  // same ids. The first service ends in 000000000001 with MAC 02:00:00:00:00:01, the 26th has a
  // MAC ending in 1a.
  const int number = static_cast<int>(m_services.size()) + 1;
  char id[40], mac[18];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", number);
  // The mask keeps the last part to two hex digits, so the text is 17 characters and fills mac
  // exactly with its terminator.
  std::snprintf(mac, sizeof mac, "02:00:00:00:00:%02x", number & 0xFF);
  WorldService service;
  service.id = id;
  service.type = type;
  service.device = device;
  if (type != "PPP") service.mac = mac;
  m_services.push_back(service);
  return m_services.back();
}

WorldService& SimWorldBuilder::Ppp(const std::string& overDevice) { return Service("PPP", overDevice); }

WorldLan& SimWorldBuilder::Lan(const std::string& id, const std::string& subnet) {
  WorldLan lan;
  lan.id = id;
  lan.subnet = subnet;
  m_lans.push_back(lan);
  return m_lans.back();
}

WorldArp& SimWorldBuilder::Arp(const std::string& address, const std::string& mac, const std::string& device) {
  m_arp.push_back(WorldArp{address, mac, device});
  return m_arp.back();
}

WorldBss& SimWorldBuilder::Bss(const std::string& bssid, const std::string& ssid, const std::string& security) {
  WorldBss bss;
  bss.bssid = bssid;
  bss.ssid = ssid;
  bss.security = security;
  m_air.push_back(bss);
  return m_air.back();
}

SimWorldBuilder& SimWorldBuilder::CoreWlan(double version) {
  m_world.coreWlan.present = true;
  m_world.coreWlan.hasVersion = true;
  m_world.coreWlan.version = version;
  return *this;
}

SimWorldBuilder& SimWorldBuilder::CoreWlanWithoutVersion() {
  m_world.coreWlan.present = true;
  m_world.coreWlan.hasVersion = false;
  return *this;
}

SimWorldBuilder& SimWorldBuilder::Fault(const std::string& name, int64_t count) {
  // A second call with the same name replaces the count and does not add to it.
  m_world.faults[name] = count;
  return *this;
}

SimWorldBuilder& SimWorldBuilder::Override(const std::string& key, cf::CFPropertyListRef value) {
  // Works on a copy of the overrides so far, or on a new dictionary at the first call. The
  // const_cast applies to that copy, not to the dictionary held in m_world.
  Dictionary overrides = m_world.dynamicStoreOverrides
                             ? Dictionary(const_cast<cf::CFMutableDictionaryRef>(
                                   static_cast<cf::CFDictionaryRef>(cf::CFPropertyListCreateDeepCopy(
                                       nullptr, m_world.dynamicStoreOverrides.Get(), 1))))
                             : NewDictionary();
  SetValue(overrides.Get(), key, value);
  m_world.dynamicStoreOverrides = cf::Owned<cf::CFDictionaryRef>(overrides.Take());
  return *this;
}

// Works on a copy, so the builder can be extended and built again. The collected entries go in
// front of those already in m_world, in the order they were added.
World SimWorldBuilder::Build() const {
  World world = m_world;
  world.services.insert(world.services.begin(), m_services.begin(), m_services.end());
  world.lans.insert(world.lans.begin(), m_lans.begin(), m_lans.end());
  world.arp.insert(world.arp.begin(), m_arp.begin(), m_arp.end());
  world.air.insert(world.air.begin(), m_air.begin(), m_air.end());
  return world;
}

std::string SimWorldBuilder::ToXml() const { return WorldToXml(Build()); }

bool SimWorldBuilder::CreateRoot(const std::string& root, std::string& error) const {
  return SimHost::CreateRoot(root, Build(), error);
}

}  // namespace sim
