#pragma once
// IPv4 and MAC address texts of the simulated world. Addresses are held as
// host-order 32-bit numbers (127.20.1.1 is 0x7F140101).

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// Dotted decimal of four parts of one to three ASCII digits, each 0..255.
bool ParseIpv4(const std::string& text, uint32_t& address);
std::string FormatIpv4(uint32_t address);

// Where simulated LANs, gateways, DNS servers and peers may live: inside
// 127.0.0.0/8 (Linux delivers all of it on loopback) and outside
// 127.0.0.0/24 (which the library itself treats as loopback).
bool IsSimulationAddress(uint32_t address);

// "127.20.1.0/24": a /24 network whose host part is 0.
bool ParseSubnet24(const std::string& text, uint32_t& network);

using Mac = std::array<uint8_t, 6>;
// Six groups of one or two hexadecimal digits separated by ':'.
bool ParseMac(const std::string& text, Mac& mac);
// Lower case, two digits a byte ("00:1b:63:a0:01:02"), as the system writes it.
std::string FormatMac(const Mac& mac);

}  // namespace sim
