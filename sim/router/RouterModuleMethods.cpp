// The methods of the router module of the simulated router: the WAN side
// (DHCP, PPPoE, MAC cloning), the LAN and its leases, routing and IPv6.
#include <algorithm>
#include <set>

#include "port/clock/Clock.h"
#include "sim/router/RouterInternal.h"

namespace sim::router {

using Answer = Router::Answer;

// Accepts the three PPP-style types and refuses the others, so a WAN set to DHCP or Static gets an
// error and is not restarted. RestartWan gets false, which keeps the configured type instead of
// detecting it anew.
Answer Router::ConnectPPPWAN(const Json&) {
  const std::string type = TextOf(m_state.wanSettings, "wanType");
  if (type != "PPPoE" && type != "PPTP" && type != "L2TP") return Answer::Fail("ErrorInvalidWANType");
  RestartWan(false);
  return Answer();
}

Answer Router::DisconnectPPPWAN(const Json&) {
  const std::string type = TextOf(m_state.wanSettings, "wanType");
  if (type != "PPPoE" && type != "PPTP" && type != "L2TP") return Answer::Fail("ErrorInvalidWANType");
  return Answer();
}

Answer Router::GetDHCPClientLeases(const Json&) {
  Answer answer;
  answer.output["leases"] = Json::array();
  return answer;
}

// The WAN port follows the cable state in m_state, while the four LAN ports are fixed at "None",
// whatever is plugged in inside the simulated world.
Answer Router::GetEthernetPortConnections(const Json&) {
  Answer answer;
  answer.output["wanPortConnection"] = m_state.wanCable ? "1Gbps" : "None";
  answer.output["lanPortConnections"] = Json::array({"None", "None", "None", "None"});
  return answer;
}

Answer Router::GetIPv6Settings(const Json&) {
  Answer answer;
  answer.output["isIPv6AutomaticEnabled"] = true;
  // The DUID ends in WanMac(), the value GetWANStatus reports as macAddress, so both answers name
  // the same MAC.
  answer.output["duid"] = "00:03:00:01:" + WanMac();
  return answer;
}

Answer Router::GetLANSettings(const Json&) {
  Answer answer;
  Json& out = answer.output;
  out["ipAddress"] = m_lan.gateway;
  out["networkPrefixLength"] = 24;
  out["minNetworkPrefixLength"] = 16;
  out["maxNetworkPrefixLength"] = 30;
  out["hostName"] = m_state.hostName;
  // SetLANSettings repeats these three limits as literals (1, 525600 and 64). Change them in both
  // places, or clients are told a range that the setter does not keep.
  out["minAllowedDHCPLeaseMinutes"] = 1;
  out["maxAllowedDHCPLeaseMinutes"] = 525600;
  out["maxDHCPReservationDescriptionLength"] = 64;
  out["isDHCPEnabled"] = m_state.dhcpEnabled;
  out["dhcpSettings"] = m_state.dhcpSettings;
  return answer;
}

Answer Router::GetMACAddressCloneSettings(const Json&) {
  Answer answer;
  answer.output["isMACAddressCloneEnabled"] = m_state.macCloneEnabled;
  // The address is left out while cloning is off, in line with the setter, which clears it then.
  if (m_state.macCloneEnabled) answer.output["macAddress"] = m_state.macClone;
  return answer;
}

Answer Router::GetRoutingSettings(const Json&) {
  Answer answer;
  answer.output["isNATEnabled"] = true;
  answer.output["isDynamicRoutingEnabled"] = false;
  answer.output["entries"] = Json::array();
  answer.output["maxStaticRouteEntries"] = 14;
  return answer;
}

Answer Router::GetStaticRoutingTable(const Json&) {
  Answer answer;
  answer.output["table"] = Json::array();
  return answer;
}

// Returns the object just as SetWANSettings stored it, with no member added or filtered out.
Answer Router::GetWANSettings(const Json&) {
  Answer answer;
  answer.output = m_state.wanSettings;
  return answer;
}

Answer Router::GetWANStatus(const Json&) {
  // One view is taken for the present router time and used for the whole answer, so that the
  // detection, status and connection members cannot disagree.
  const WanView wan = Wan(m_now);
  Answer answer;
  Json& out = answer.output;
  out["supportedWANTypes"] = Json::array({"DHCP", "PPPoE", "PPTP", "L2TP", "Static"});
  out["isDetectingWANType"] = wan.detecting;
  if (!wan.detected.empty()) out["detectedWANType"] = wan.detected;
  out["wanStatus"] = wan.status;
  // The connection block exists just while the WAN is connected. Its addresses come from the
  // configuration for whichever type is set, not from the stored WAN settings.
  if (wan.connected) {
    const std::string type = TextOf(m_state.wanSettings, "wanType");
    Json connection = Json::object();
    connection["wanType"] = type;
    connection["ipAddress"] = m_config.wanAddress;
    connection["networkPrefixLength"] = 24;
    connection["gateway"] = m_config.wanGateway;
    // A stored MTU of 0 passes the check in SetWANSettings and is reported here as 1500, while a
    // stored 1400 is reported as 1400.
    connection["mtu"] = IntOf(m_state.wanSettings, "mtu") ? IntOf(m_state.wanSettings, "mtu") : 1500;
    if (type == "DHCP") connection["dhcpLeaseMinutes"] = 1440;
    connection["dnsServer1"] = m_config.wanDns;
    out["wanConnection"] = connection;
  }
  if (!wan.pppState.empty()) out["state"] = wan.pppState;
  out["wanIPv6Status"] = "Disconnected";
  out["macAddress"] = WanMac();
  return answer;
}

// Fails whatever the input, which fits the fixed "Disconnected" IPv6 status in GetWANStatus.
Answer Router::NoIpv6Wan(const Json&) { return Answer::Fail("ErrorInvalidIPv6WANType"); }

Answer Router::ReleaseDHCPWANLease(const Json&) {
  if (TextOf(m_state.wanSettings, "wanType") != "DHCP") return Answer::Fail("ErrorInvalidWANType");
  RestartWan(false);
  return Answer();
}

// Takes the same path as ReleaseDHCPWANLease: the type must be DHCP, then the WAN restarts without
// a new type detection.
Answer Router::RenewDHCPWANLease(const Json&) {
  if (TextOf(m_state.wanSettings, "wanType") != "DHCP") return Answer::Fail("ErrorInvalidWANType");
  RestartWan(false);
  return Answer();
}

// The mode and the tunnel block must agree in both directions: "Manual" without the block is an
// error, and so is the block with another mode or with none. Nothing is stored.
Answer Router::SetIPv6Settings(const Json& in) {
  const bool manual = TextOf(in, "ipv6rdTunnelMode") == "Manual";
  if (manual && !in.contains("ipv6rdTunnelSettings")) return Answer::Fail("ErrorMissingIPv6rdTunnelSettings");
  if (!manual && in.contains("ipv6rdTunnelSettings")) return Answer::Fail("ErrorSuperfluousIPv6rdTunnelSettings");
  return Answer();
}

// Runs its checks before the first write to m_state, so a refused request leaves the old settings
// whole. Keep new checks above the assignments at the end.
Answer Router::SetLANSettings(const Json& in) {
  const std::string hostName = TextOf(in, "hostName");
  if (!IsHostName(hostName))
    return Answer::Fail("ErrorInvalidHostName", "a host name has letters, digits and inner hyphens");
  // The simulated LANs are /24 networks.
  if (IntOf(in, "networkPrefixLength") != 24) return Answer::Fail("ErrorInvalidNetworkPrefixLength");
  const std::string address = TextOf(in, "ipAddress");
  // Starts as the present LAN, so a request that keeps the router address needs no lookup and
  // works without a world. For another address the lookup has to fill it, and without a world that
  // address is refused.
  RouterLan target = m_lan;
  if (address != m_lan.gateway && !(m_world && m_world->FindLanByGateway(address, target)))
    return Answer::Fail("ErrorInvalidIPAddress", "the simulated world has no LAN with that router address");
  // The DHCP checks below use the gateway of the target LAN. When the router moves, the pool and
  // the reservations must therefore lie in the new subnet, not in the one still in use.
  uint32_t gateway = 0;
  ParseAddress(target.gateway, gateway);
  const bool dhcp = BoolOf(in, "isDHCPEnabled");
  // DHCP cannot be on without settings. With DHCP off they may still be sent and are then checked
  // and stored; if they are absent, the earlier ones stay.
  if (dhcp && !in.contains("dhcpSettings")) return Answer::Fail("ErrorMissingDHCPSettings");
  if (in.contains("dhcpSettings")) {
    const Json& d = in["dhcpSettings"];
    const int64_t lease = IntOf(d, "leaseMinutes");
    if (lease < 1 || lease > 525600) return Answer::Fail("ErrorInvalidLeaseMinutes");
    uint32_t first = 0, last = 0;
    if (!InSubnet(TextOf(d, "firstClientIPAddress"), gateway)) return Answer::Fail("ErrorInvalidFirstClientIPAddress");
    if (!InSubnet(TextOf(d, "lastClientIPAddress"), gateway)) return Answer::Fail("ErrorInvalidLastClientIPAddress");
    ParseAddress(TextOf(d, "firstClientIPAddress"), first);
    ParseAddress(TextOf(d, "lastClientIPAddress"), last);
    if (last < first) return Answer::Fail("ErrorInvalidLastClientIPAddress");
    const std::pair<const char*, const char*> servers[] = {{"dnsServer1", "ErrorInvalidPrimaryDNSServer"},
                                                           {"dnsServer2", "ErrorInvalidSecondaryDNSServer"},
                                                           {"dnsServer3", "ErrorInvalidTertiaryDNSServer"},
                                                           {"winsServer", "ErrorInvalidWINSServer"}};
    // These servers are optional: an absent key passes, a present one must hold an address. The
    // table pairs each key with its own error.
    for (const auto& [key, error] : servers)
      if (d.contains(key) && !IsAddress(TextOf(d, key))) return Answer::Fail(error);
    // Collect what this request has reserved so far, to find duplicates within it.
    std::set<std::string> macs, addresses;
    for (const Json& reservation : d["reservations"]) {
      // Lower case makes two spellings of one MAC equal, so "AA:..." and "aa:..." are caught as an
      // overlap.
      const std::string mac = LowerCase(TextOf(reservation, "macAddress"));
      const std::string ip = TextOf(reservation, "ipAddress");
      const std::string text = TextOf(reservation, "description");
      if (!IsUnicastMac(mac)) return Answer::Fail("ErrorInvalidReservationMACAddress");
      if (!InSubnet(ip, gateway)) return Answer::Fail("ErrorInvalidReservationIPAddress");
      if (text.size() > 64) return Answer::Fail("ErrorReservationDescriptionTooLong");
      if (!IsPrintableAscii(text, 0, 64)) return Answer::Fail("ErrorReservationDescriptionInvalid");
      // insert().second is false when the value was there already. Either a repeated MAC or a
      // repeated address is enough to refuse the request.
      if (!macs.insert(mac).second || !addresses.insert(ip).second) return Answer::Fail("ErrorReservationsOverlap");
    }
    // Kept as the client sent it; the lower-case MACs served just the comparison above.
    m_state.dhcpSettings = d;
  }
  m_state.hostName = hostName;
  m_state.dhcpEnabled = dhcp;
  Answer answer;
  if (target.id != m_lan.id) {
    // A new router address: the whole router restarts on the other LAN.
    answer.sideEffects = {"DeviceRestart"};
    // Only the target is noted here and m_lan stays unchanged in this method. It is set before
    // BeginRestart, so the move is on record when the restart begins.
    m_pendingLan = target.id;
    BeginRestart(m_config.restart);
  } else if (m_config.lanChangeRestartsDhcp) {
    // The router address stays. If the configuration asks for it, even a save that changes nothing
    // but the host name drops the leases of the LAN.
    answer.sideEffects = {"DHCPRestart"};
    if (m_world) m_world->DropLeases(m_lan.id);
  }
  return answer;
}

Answer Router::SetMACAddressCloneSettings(const Json& in) {
  const bool enabled = BoolOf(in, "isMACAddressCloneEnabled");
  // A null or empty address counts as not given, so a client may send "" along with cloning
  // switched off.
  const bool given = in.contains("macAddress") && !in["macAddress"].is_null() && !TextOf(in, "macAddress").empty();
  if (enabled && !given) return Answer::Fail("ErrorMissingMACAddress");
  if (!enabled && given) return Answer::Fail("ErrorSuperfluousMACAddress");
  if (enabled && !IsUnicastMac(TextOf(in, "macAddress"))) return Answer::Fail("ErrorInvalidMACAddress");
  m_state.macCloneEnabled = enabled;
  // Stored in lower case, and cleared when cloning goes off so that no old address lingers.
  m_state.macClone = enabled ? LowerCase(TextOf(in, "macAddress")) : std::string();
  Answer answer;
  answer.sideEffects = {"WANInterruption"};
  // The modem sees another MAC: the WAN type is detected anew.
  RestartWan(true);
  return answer;
}

Answer Router::SetRoutingSettings(const Json&) { return Answer(); }

// Checks the type first, then which blocks are present, then their contents and the MTU. The
// settings are stored and the WAN restarted after the last check, so a refused request changes
// nothing.
Answer Router::SetWANSettings(const Json& in) {
  const std::string type = TextOf(in, "wanType");
  static const std::set<std::string> supported = {"DHCP", "PPPoE", "PPTP", "L2TP", "Static"};
  if (!supported.count(type)) return Answer::Fail("ErrorUnsupportedWANType");
  // One settings block: its JSON key, the word that stands for it in error names, and whether the
  // chosen type needs it.
  struct Block {
    const char* member;
    const char* name;
    bool wanted;
  };
  // DHCP wants none of the blocks, and the Telstra and bridge blocks are refused with every type.
  // For example, "Static" with tpSettings present gives "ErrorSuperfluousTPSettings", and "PPTP"
  // without it gives "ErrorMissingTPSettings".
  const Block blocks[] = {{"pppoeSettings", "PPPoE", type == "PPPoE"},
                          {"tpSettings", "TP", type == "PPTP" || type == "L2TP"},
                          {"telstraSettings", "Telstra", false},
                          {"staticSettings", "Static", type == "Static"},
                          {"bridgeSettings", "Bridge", false}};
  for (const Block& block : blocks) {
    if (block.wanted && !in.contains(block.member)) return Answer::Fail(std::string("ErrorMissing") + block.name + "Settings");
    if (!block.wanted && in.contains(block.member))
      return Answer::Fail(std::string("ErrorSuperfluous") + block.name + "Settings");
  }
  // Returns the first error found, or an empty string when the account is acceptable. PPPoE and
  // the two tunnel types share it, and only PPPoE has its service name checked.
  const auto account = [](const Json& settings, bool withServiceName) -> std::string {
    if (TextOf(settings, "username").empty() || TextOf(settings, "username").size() > 64) return "ErrorInvalidUsername";
    if (TextOf(settings, "password").empty() || TextOf(settings, "password").size() > 64) return "ErrorInvalidPassword";
    if (withServiceName && TextOf(settings, "serviceName").size() > 64) return "ErrorInvalidServiceName";
    const std::string behavior = TextOf(settings, "behavior");
    // The defaults 30 and 15 lie inside the ranges below, so leaving these members out is
    // accepted.
    const int64_t reconnect = IntOf(settings, "reconnectAfterSeconds", 30);
    const int64_t idle = IntOf(settings, "maxIdleMinutes", 15);
    // A timer is checked just for the behavior that uses it: with "KeepAlive", 19 seconds fails
    // and 20 passes, while maxIdleMinutes may hold anything.
    if (behavior == "KeepAlive" && (reconnect < 20 || reconnect > 180)) return "ErrorInvalidReconnectAfterSeconds";
    if (behavior == "ConnectOnDemand" && (idle < 1 || idle > 9999)) return "ErrorInvalidMaxIdleMinutes";
    return std::string();
  };
  // Serves both the "Static" type and the tunnels that use static settings. The first DNS server
  // is required; the second and third are checked when present.
  const auto staticBlock = [](const Json& settings) -> std::string {
    if (!IsAddress(TextOf(settings, "ipAddress"))) return "ErrorInvalidIPAddress";
    const int64_t prefix = IntOf(settings, "networkPrefixLength");
    if (prefix < 8 || prefix > 30) return "ErrorInvalidNetworkPrefixLength";
    if (!IsAddress(TextOf(settings, "gateway"))) return "ErrorInvalidGateway";
    if (!IsAddress(TextOf(settings, "dnsServer1"))) return "ErrorInvalidPrimaryDNSServer";
    if (settings.contains("dnsServer2") && !IsAddress(TextOf(settings, "dnsServer2"))) return "ErrorInvalidSecondaryDNSServer";
    if (settings.contains("dnsServer3") && !IsAddress(TextOf(settings, "dnsServer3"))) return "ErrorInvalidTertiaryDNSServer";
    if (TextOf(settings, "domainName").size() > 64) return "ErrorInvalidDomainName";
    return std::string();
  };
  std::string error;
  if (type == "PPPoE") error = account(in["pppoeSettings"], true);
  if (type == "PPTP" || type == "L2TP") {
    const Json& tp = in["tpSettings"];
    if (!IsAddress(TextOf(tp, "server"))) error = "ErrorInvalidServer";
    else error = account(tp, false);
    // Runs only if the server and account passed, so that an earlier error is not overwritten.
    if (error.empty() && BoolOf(tp, "useStaticSettings")) {
      if (!tp.contains("staticSettings")) error = "ErrorMissingStaticSettings";
      else error = staticBlock(tp["staticSettings"]);
    }
  }
  if (type == "Static") error = staticBlock(in["staticSettings"]);
  const int64_t mtu = IntOf(in, "mtu");
  // An MTU of 0 skips the range check; otherwise 575 fails and 576 passes. An error from the
  // blocks takes precedence.
  if (error.empty() && mtu != 0 && (mtu < 576 || mtu > 1500)) error = "ErrorInvalidMTU";
  if (!error.empty()) return Answer::Fail(error);
  // Replaces the stored object as a whole, so members of the previous type do not survive.
  m_state.wanSettings = in;
  Answer answer;
  answer.sideEffects = {"WANInterruption"};
  RestartWan(false);
  return answer;
}

}  // namespace sim::router
