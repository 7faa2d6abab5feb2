#pragma once
// The ARP table as the Mac's kernel answers the routing-table sysctl: one
// RTM_GET message per entry, its destination (an IPv4 socket address) and
// its link-level address (empty for an incomplete entry).

#include <cstdint>
#include <string>
#include <vector>

#include "sim/world/NetworkModel.h"

namespace sim {

// devices numbers the interfaces (index 1 is the first); an entry of
// another device gets index 0.
std::vector<uint8_t> EncodeArpMessages(const std::vector<ArpRecord>& entries, const std::vector<std::string>& devices);

}  // namespace sim
