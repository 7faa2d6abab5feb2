#pragma once
// world.plist to World and back. Loading checks everything (the rules of
// World.h): an address of a LAN, gateway, DNS server, pool or manually
// configured service must lie in 127.0.0.0/8 outside 127.0.0.0/24. Raw ARP
// entries and dynamic-store overrides may name other addresses (to feed the
// library's parsing and filtering) only in a world without peers, where no
// network code runs against the world.

#include <string>

#include "sim/world/World.h"

namespace sim {

// False with a reason naming the offending entry.
bool LoadWorld(const std::string& xml, World& world, std::string& error);
bool CheckWorld(const World& world, std::string& error);
// The XML of the world (empty when it cannot be written).
std::string WorldToXml(const World& world);

}  // namespace sim
