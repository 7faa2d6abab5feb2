#pragma once
// The simulated air and the computer's Wi-Fi radios: what each network
// sends (its capability field and information elements, built from its
// security description) and what a radio does (power, scan, join, leave).
// A join links the interface to the network's LAN, so the network model
// (NetworkModel.h) gives it a DHCP lease there; when the network goes down,
// changes its name or security, or the radio goes off, the association, the
// link and the lease go.
//
// Security descriptions (WorldBss::security):
//   "open", "wep",
//   "wpa", "wpa2", "wpa+wpa2", each optionally followed by "-enterprise"
//   (802.1X in place of a pre-shared key) and by "-tkip", "-ccmp" or
//   "-tkip+ccmp" (the pairwise ciphers). Left out: WPA TKIP, WPA2 CCMP, and
//   for "wpa+wpa2" WPA with TKIP and WPA2 with CCMP. The group cipher is TKIP
//   when TKIP is offered, else CCMP.

#include <cstdint>
#include <string>
#include <vector>

#include "sim/world/State.h"
#include "sim/world/World.h"

namespace sim {

// The 10.5 tools that drive the radio (stand-ins of the tool program).
inline constexpr const char* kNetworksetupTool = "/usr/sbin/networksetup";
inline constexpr const char* kAirportTool = "/System/Library/PrivateFrameworks/Apple80211.framework/Resources/airport";

struct SecuritySpec {
  enum class Kind { Open, Wep, Wpa };
  Kind kind = Kind::Open;
  bool enterprise = false;
  bool wpaElement = false, rsnElement = false;
  std::vector<uint8_t> wpaPairwise, rsnPairwise;  // suite types: 2 TKIP, 4 CCMP
  uint8_t group = 0;                              // suite type of the group cipher
};

// False for a description the rules above do not allow.
bool ParseSecurity(const std::string& text, SecuritySpec& spec);

// Suite types of the cipher selectors (00-50-F2-x and 00-0F-AC-x).
inline constexpr uint8_t kSuiteWep40 = 1, kSuiteTkip = 2, kSuiteCcmp = 4, kSuiteWep104 = 5;

// The beacon's capability field: ESS (0x0001), privacy (0x0010) for every
// secured network.
uint16_t CapabilityField(const SecuritySpec& spec);
// The elements in the order a beacon sends them: SSID (0; empty when the
// name is not shown), supported rates (1), DS parameter set (3), ERP (42) and
// extended rates (50) for g on 2.4 GHz, RSN (48), HT capabilities (45) for n,
// WPA (221).
std::vector<uint8_t> BuildElements(const WorldBss& bss, bool showName);
// Only the WPA (221) and RSN (48) elements of the security.
std::vector<uint8_t> SecurityElements(const SecuritySpec& spec);

// The security codes of CoreWLAN the network answers supportsSecurity: for,
// and the one code a joined interface reports.
std::vector<int> CwSecurities(const SecuritySpec& spec);
int CwSecurity(const SecuritySpec& spec);
// CoreWLAN 1's security mode (0 open, 1 WEP, 2 WPA, 3 WPA2, 5 and 6 the
// enterprise ones).
int Cw1SecurityMode(const SecuritySpec& spec);
// The authentication selectors the wireless tool lists per element (1
// 802.1X, 2 pre-shared key); empty without that element.
std::vector<int> WpaAuthSelectors(const SecuritySpec& spec);
std::vector<int> RsnAuthSelectors(const SecuritySpec& spec);
// The tool's current-network words: link auth ("wpa2-psk", "wpa-psk",
// "wpa2", "wpa", "unknown") and 802.11 auth ("open", "shared").
std::string LinkAuthWord(const SecuritySpec& spec);
std::string Dot11AuthWord(const SecuritySpec& spec);

// WLanPhyMode bits (1 a, 2 b, 4 g, 8 n) of "abgn" letters; -1 for other text.
int PhyBitsOf(const std::string& letters);
// The network's modes (its own, or the default of its band).
int BssPhyBits(const WorldBss& bss);
// 1 for 2.4 GHz (channels 1-14), 2 for 5 GHz.
int BandOf(int64_t channel);

// A radio's failure: a code of ours and the text the framework or tool shows.
struct AirError {
  long code = 0;
  std::string text;
};
inline constexpr long kAirNoInterface = -3931;
inline constexpr long kAirPowerOff = -3902;
inline constexpr long kAirNotFound = -3905;
inline constexpr long kAirBadKey = -3906;
inline constexpr long kAirNeeds8021X = -3907;
inline constexpr long kAirJoinFailed = -3908;
inline constexpr long kAirScanFailed = -3909;
inline constexpr long kAirNotPermitted = -3930;

// Whether the key opens the network (none needed for an open one; WEP: the
// same key; WPA: the passphrase, or the 64-digit key derived from it).
bool KeyFits(const WorldBss& bss, const std::string& key, AirError& error);

// The world's Wi-Fi interfaces and their starting state; the air as the
// world describes it.
void InitialAir(const World& world, State& state, double now);
bool IsWifiDevice(const World& world, const std::string& device);
std::vector<int64_t> RadioChannels(const WorldService& service);

// The networks a radio sees: every network that is up on one of its
// channels (a hidden one without its name); with an SSID only the networks
// of that name, hidden ones included. merge keeps the strongest of each
// name. The result becomes the radio's cache.
bool ScanAir(const World& world, State& state, const std::string& device, const std::string& ssid, bool merge,
             std::vector<WorldBss>& seen, AirError& error);
// Joins the network of that BSSID (its name must match when one is given).
bool JoinAir(const World& world, State& state, const std::string& device, const std::string& bssid,
             const std::string& ssid, const std::string& key, double now, AirError& error);
void LeaveAir(const World& world, State& state, const std::string& device, double now);
bool SetRadioPower(const World& world, State& state, const std::string& device, bool on, double now);
// The network the radio has joined; null when none.
const WorldBss* JoinedBss(const State& state, const std::string& device);
// Replaces every network of the owner; associations to what went or
// changed are dropped.
void SetOwnerBsses(const World& world, State& state, const std::string& owner, const std::vector<WorldBss>& bsses,
                   double now);
// Drops the associations whose network is down, gone or changed, with
// their links and leases.
void SettleAir(const World& world, State& state, double now);

}  // namespace sim
