#pragma once
// The one kernel query the library makes through sysctl: the routing table's
// link-layer entries (the ARP table), {CTL_NET, PF_ROUTE, 0, AF_INET,
// NET_RT_FLAGS, RTF_LLINFO}. The answer is a run of BSD routing messages as the
// Mac's kernel writes them, produced by the host backend's routing-table
// facility; NullHost has none, and the query fails with ENOENT.
//
// The BSD names and layouts are spelt out here because Linux has none of them
// (and defines PF_ROUTE and CTL_NET with other values).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

inline constexpr int kCtlNet = 4;          // CTL_NET
inline constexpr int kPfRoute = 17;        // PF_ROUTE
inline constexpr int kAfInet = 2;          // AF_INET
inline constexpr int kAfLink = 18;         // AF_LINK
inline constexpr int kNetRtFlags = 2;      // NET_RT_FLAGS
inline constexpr int kRtfLlinfo = 0x400;   // RTF_LLINFO
inline constexpr int kRtfUp = 0x1;         // RTF_UP
inline constexpr int kRtfHost = 0x4;       // RTF_HOST
inline constexpr int kRtfStatic = 0x800;   // RTF_STATIC
inline constexpr uint8_t kRtmVersion = 5;  // RTM_VERSION
inline constexpr uint8_t kRtmGet = 4;      // RTM_GET
inline constexpr int kRtaDst = 0x1;        // RTA_DST
inline constexpr int kRtaGateway = 0x2;    // RTA_GATEWAY
inline constexpr uint8_t kIftEther = 6;    // IFT_ETHER

struct rt_metrics {
  uint32_t rmx_locks;
  uint32_t rmx_mtu;
  uint32_t rmx_hopcount;
  int32_t rmx_expire;
  uint32_t rmx_recvpipe;
  uint32_t rmx_sendpipe;
  uint32_t rmx_ssthresh;
  uint32_t rmx_rtt;
  uint32_t rmx_rttvar;
  uint32_t rmx_pksent;
  uint32_t rmx_filler[4];
};

// One message; its addresses follow it, each rounded up to 4 bytes.
struct rt_msghdr {
  uint16_t rtm_msglen;  // the whole message, addresses included
  uint8_t rtm_version;
  uint8_t rtm_type;
  uint16_t rtm_index;
  int32_t rtm_flags;
  int32_t rtm_addrs;
  int32_t rtm_pid;
  int32_t rtm_seq;
  int32_t rtm_errno;
  int32_t rtm_use;
  uint32_t rtm_inits;
  rt_metrics rtm_rmx;
};
static_assert(sizeof(rt_msghdr) == 92, "the Mac's 32-bit routing message header");

// BSD socket addresses start with their own length.
struct bsd_sockaddr_in {
  uint8_t sin_len;
  uint8_t sin_family;
  uint16_t sin_port;
  uint8_t sin_addr[4];  // network order
  uint8_t sin_zero[8];
};
static_assert(sizeof(bsd_sockaddr_in) == 16);

struct bsd_sockaddr_dl {
  uint8_t sdl_len;
  uint8_t sdl_family;
  uint16_t sdl_index;
  uint8_t sdl_type;
  uint8_t sdl_nlen;  // interface name length, no NUL
  uint8_t sdl_alen;  // link-level address length (0: incomplete entry)
  uint8_t sdl_slen;
  uint8_t sdl_data[12];  // the name, then the address
};
static_assert(sizeof(bsd_sockaddr_dl) == 20);

// What a backend offers to answer the query.
class RoutingTableBackend {
 public:
  virtual ~RoutingTableBackend() = default;
  // The messages for the name (the six numbers above); 0, or an errno value.
  virtual int CopyRoutingTable(const int* name, unsigned count, std::vector<uint8_t>& messages) = 0;
};

// Shaped like sysctl(3): 0, or -1 with errno. With oldp null, *oldlenp gets
// the size needed; with a buffer, as much as fits is copied, *oldlenp is the
// count copied, and a buffer too small gives ENOMEM. Nothing can be set
// (newp: EPERM); another name gives ENOENT, a null oldlenp EINVAL.
int sysctl(const int* name, unsigned namelen, void* oldp, size_t* oldlenp, const void* newp, size_t newlen);

}  // namespace host
