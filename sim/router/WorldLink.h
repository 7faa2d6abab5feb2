#pragma once
// The router's side of the simulated host: a RouterWorld over a sim root, so
// that a router in this process or in a program of its own changes the world
// the application sees (SimRoot.h): its networks in the air (as their owner,
// the peer name of its LAN), its LAN's state, the DHCP leases and the links
// of the cables plugged into it.

#include <memory>
#include <string>

#include "sim/router/RouterWorld.h"
#include "sim/world/SimRoot.h"
#include "sim/world/World.h"

namespace sim::router {

class WorldLink final : public RouterWorld {
 public:
  // The world of the root; owner names the router (its LAN's Peer).
  static std::unique_ptr<WorldLink> Open(const std::string& root, const std::string& owner, std::string& error);
  // The LAN whose Peer is the owner.
  bool OwnLan(RouterLan& lan) const;

  bool FindLan(const std::string& id, RouterLan& lan) override;
  bool FindLanByGateway(const std::string& gateway, RouterLan& lan) override;
  void PublishAir(const std::vector<WorldBss>& networks, double at) override;
  void SetLanUp(const std::string& lan, bool up, double at) override;
  void DropLeases(const std::string& lan) override;
  void MoveWiredLinks(const std::string& from, const std::string& to, double at) override;

 private:
  WorldLink(std::string root, World world, std::string owner)
      : m_root(std::move(root)), m_world(std::move(world)), m_owner(std::move(owner)) {}
  static RouterLan Describe(const WorldLan& lan);

  SimRoot m_root;
  World m_world;
  std::string m_owner;
};

}  // namespace sim::router
