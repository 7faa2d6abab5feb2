/*
 * Connects a router to the simulated world on disk. Open loads the world description once, and
 * lookups read that copy, while changes go to the shared state through m_root.Update. The owner
 * name decides which LAN and which networks belong to this router.
 */
#include "sim/router/WorldLink.h"

#include "sim/world/Air.h"
#include "sim/world/NetworkModel.h"

namespace sim::router {

std::unique_ptr<WorldLink> WorldLink::Open(const std::string& root, const std::string& owner, std::string& error) {
  SimRoot simRoot(root);
  World world;
  if (!simRoot.LoadWorld(world, error)) return nullptr;
  return std::unique_ptr<WorldLink>(new WorldLink(root, std::move(world), owner));
}

RouterLan WorldLink::Describe(const WorldLan& lan) {
  RouterLan described;
  described.id = lan.id;
  described.gateway = lan.gateway;
  described.mac = lan.gatewayMac;
  described.poolFirst = lan.dhcp.poolFirst;
  described.poolLast = lan.dhcp.poolLast;
  return described;
}

// The first LAN whose peer is the owner wins; if none matches, lan is left untouched.
bool WorldLink::OwnLan(RouterLan& lan) const {
  for (const WorldLan& each : m_world.lans)
    if (each.peer == m_owner) {
      lan = Describe(each);
      return true;
    }
  return false;
}

bool WorldLink::FindLan(const std::string& id, RouterLan& lan) {
  const WorldLan* found = m_world.FindLan(id);
  if (!found) return false;
  lan = Describe(*found);
  return true;
}

bool WorldLink::FindLanByGateway(const std::string& gateway, RouterLan& lan) {
  for (const WorldLan& each : m_world.lans)
    if (each.gateway == gateway) {
      lan = Describe(each);
      return true;
    }
  return false;
}

void WorldLink::PublishAir(const std::vector<WorldBss>& networks, double at) {
  m_root.Update([&](State& state) {
    SetOwnerBsses(m_world, state, m_owner, networks, at);
    return true;
  });
}

void WorldLink::SetLanUp(const std::string& lan, bool up, double at) {
  // An unknown LAN is ignored, so no entry for it gets into the state.
  if (!m_world.FindLan(lan)) return;
  m_root.Update([&](State& state) {
    state.lanUp[lan] = up;
    UpdateLeases(m_world, state, at);
    return true;
  });
}

void WorldLink::DropLeases(const std::string& lan) {
  m_root.Update([&](State& state) {
    // The sim:: prefix is needed: without it the name would mean this very method.
    sim::DropLeases(state, lan);
    return true;
  });
}

void WorldLink::MoveWiredLinks(const std::string& from, const std::string& to, double at) {
  if (!m_world.FindLan(to)) return;
  m_root.Update([&](State& state) {
    // Moves the cables alone; wireless devices keep their link. The leases are then updated for
    // the new links within the same update.
    for (auto& [device, lan] : state.links)
      if (lan == from && !IsWifiDevice(m_world, device)) lan = to;
    UpdateLeases(m_world, state, at);
    return true;
  });
}

}  // namespace sim::router
