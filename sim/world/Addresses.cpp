/*
 * Converts IPv4 and MAC addresses between text and binary form. The parsers walk the text once,
 * build the result in a local and store it only after the whole text has matched, so a failed
 * parse leaves the caller's variable as it was. ParseSubnet24 rests on ParseIpv4, and ParseMac on
 * HexValue.
 */
#include "sim/world/Addresses.h"

#include <cstdio>

namespace sim {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseIpv4(const std::string& text, uint32_t& address) {
  uint32_t value = 0;
  int parts = 0;
  size_t i = 0;
  while (parts < 4) {
    int digits = 0;
    unsigned part = 0;
    // Stops after three digits: in "1234" the 4 is left where a dot or the end must be, and the
    // parse fails.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
      part = part * 10 + static_cast<unsigned>(text[i] - '0');
      ++i, ++digits;
    }
    if (digits == 0 || part > 255) return false;
    value = (value << 8) | part;
    ++parts;
    if (parts < 4) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  address = value;
  return true;
}

std::string FormatIpv4(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                address & 0xFF);
  return text;
}

bool IsSimulationAddress(uint32_t address) { return (address >> 24) == 127 && (address >> 8) != 0x7F0000; }

bool ParseSubnet24(const std::string& text, uint32_t& network) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || text.substr(slash + 1) != "24") return false;
  uint32_t address = 0;
  if (!ParseIpv4(text.substr(0, slash), address) || (address & 0xFF) != 0) return false;
  network = address;
  return true;
}

bool ParseMac(const std::string& text, Mac& mac) {
  Mac value{};
  size_t i = 0;
  for (int group = 0; group < 6; ++group) {
    int digits = 0, byte = 0;
    while (i < text.size() && HexValue(text[i]) >= 0 && digits < 2) {
      byte = byte * 16 + HexValue(text[i]);
      ++i, ++digits;
    }
    if (digits == 0) return false;
    value[static_cast<size_t>(group)] = static_cast<uint8_t>(byte);
    if (group < 5) {
      if (i >= text.size() || text[i] != ':') return false;
      ++i;
    }
  }
  if (i != text.size()) return false;
  mac = value;
  return true;
}

std::string FormatMac(const Mac& mac) {
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

}  // namespace sim
