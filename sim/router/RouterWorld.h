#pragma once
// What the simulated router changes outside itself: the simulated host's
// world (its networks in the air, its LAN, the leases of its DHCP server, the
// cables plugged into it) and the HTTP port it serves on. Times are world time
// (seconds since 2001) of the moment the change happens.

#include <string>
#include <vector>

#include "sim/world/World.h"

namespace sim::router {

// A LAN the router serves: a /24 of the world with the router at its gateway.
struct RouterLan {
  std::string id;
  std::string gateway;  // 127.A.B.1
  std::string mac;      // the router's LAN MAC (also the base of its BSSIDs)
  std::string poolFirst, poolLast;
};

class RouterWorld {
 public:
  virtual ~RouterWorld() = default;
  virtual bool FindLan(const std::string& id, RouterLan& lan) = 0;
  virtual bool FindLanByGateway(const std::string& gateway, RouterLan& lan) = 0;
  // Replaces every network the router sends (stations on one that went or
  // changed lose their association).
  virtual void PublishAir(const std::vector<WorldBss>& networks, double at) = 0;
  virtual void SetLanUp(const std::string& lan, bool up, double at) = 0;
  // The DHCP server restarts: leases on the LAN are gone until renewed.
  virtual void DropLeases(const std::string& lan) = 0;
  // The router moved to another subnet: the cables plugged into it now lead there.
  virtual void MoveWiredLinks(const std::string& from, const std::string& to, double at) = 0;
};

// The HTTP port: closed, connecting is refused at once; open, on an address.
class RouterPort {
 public:
  virtual ~RouterPort() = default;
  virtual void Close() = 0;
  virtual bool Open(const std::string& address) = 0;
};

}  // namespace sim::router
