/*
 * Turns the ARP records into one flat byte buffer of routing messages. Each record becomes a
 * header, an IPv4 destination and a link-level address, copied back to back, so a reader steps
 * from one message to the next by rtm_msglen. The encoder keeps no state between calls, and an
 * empty list of entries gives an empty buffer.
 */
#include "sim/world/RoutingMessages.h"

#include <algorithm>
#include <cstring>

#include "port/host/Sysctl.h"

namespace sim {

// The interface index is the device's position in the list plus one: with devices en0 and en1, an
// entry of en1 gets 2. The same index goes into the link address and the header, so the two agree.
std::vector<uint8_t> EncodeArpMessages(const std::vector<ArpRecord>& entries, const std::vector<std::string>& devices) {
  std::vector<uint8_t> messages;
  int sequence = 0;
  for (const ArpRecord& entry : entries) {
    host::rt_msghdr header{};
    host::bsd_sockaddr_in destination{};
    host::bsd_sockaddr_dl link{};
    const auto found = std::find(devices.begin(), devices.end(), entry.device);
    const uint16_t index = found == devices.end() ? 0 : static_cast<uint16_t>(found - devices.begin() + 1);

    destination.sin_len = sizeof destination;
    destination.sin_family = host::kAfInet;
    // The address is a number with its first octet in the top bits, so 0x0A000102 is written as
    // 10, 0, 1, 2 whatever the byte order of the machine.
    destination.sin_addr[0] = static_cast<uint8_t>(entry.address >> 24);
    destination.sin_addr[1] = static_cast<uint8_t>(entry.address >> 16);
    destination.sin_addr[2] = static_cast<uint8_t>(entry.address >> 8);
    destination.sin_addr[3] = static_cast<uint8_t>(entry.address);

    link.sdl_len = sizeof link;
    link.sdl_family = host::kAfLink;
    link.sdl_index = index;
    link.sdl_type = host::kIftEther;
    // An incomplete entry keeps sdl_alen at 0 from the zeroed struct, which tells a reader that no
    // hardware address follows.
    if (entry.complete) {
      link.sdl_alen = 6;
      std::memcpy(link.sdl_data, entry.mac.data(), 6);
    }

    header.rtm_msglen = static_cast<uint16_t>(sizeof header + sizeof destination + sizeof link);
    header.rtm_version = host::kRtmVersion;
    header.rtm_type = host::kRtmGet;
    header.rtm_index = index;
    header.rtm_flags = host::kRtfUp | host::kRtfHost | host::kRtfLlinfo | (entry.complete ? host::kRtfStatic : 0);
    header.rtm_addrs = host::kRtaDst | host::kRtaGateway;
    header.rtm_seq = ++sequence;

    // The end of the buffer is noted before it grows, because that is where this message starts.
    // The parts are copied bytewise, so the buffer needs no alignment for the structs.
    const size_t at = messages.size();
    messages.resize(at + header.rtm_msglen);
    std::memcpy(messages.data() + at, &header, sizeof header);
    std::memcpy(messages.data() + at + sizeof header, &destination, sizeof destination);
    std::memcpy(messages.data() + at + sizeof header + sizeof destination, &link, sizeof link);
  }
  return messages;
}

}  // namespace sim
