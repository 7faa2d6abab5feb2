// The stand-in for the Mac tools the library runs: ping, arp, dscacheutil,
// networksetup and the wireless tool (airport).
// The program map starts it with the Mac path as argument 0 and, before the
// caller's arguments, "--sim-root=", "--sim-tool=", "--sim-uid=" (the caller's
// simulated effective user id) and "--sim-now=" (the caller's world time).
// It acts on the simulated world only: it never sends a packet.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/Guid.h"
#include "platform/core/String.h"
#include "port/cf/CFBoolean.h"
#include "port/cf/CFData.h"
#include "sim/world/Addresses.h"
#include "port/host/Identity.h"
#include "sim/world/Air.h"
#include "sim/world/KeychainStore.h"
#include "sim/world/NetworkModel.h"
#include "sim/world/SimRoot.h"
#include "sim/world/World.h"

namespace {

using sim::State;

// One run of one tool. main fills it once and hands it to the tool's function, which reads the
// fixed world from it and reaches the changing state only through root.
struct Call {
  sim::SimRoot root{""};
  sim::World world;
  std::string tool;
  // Privileged commands test for exactly 0, so a run started without the uid option counts as an
  // ordinary user.
  long uid = -1;
  double now = 0;
  std::vector<std::string> arguments;
};

// Searching backwards from position 0 can match only at the very start, so a long argument is not
// scanned to its end.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Keys never reach the log: the wireless tool's "--password=" and the key
// networksetup takes after the security word of a preferred network.
std::vector<std::string> Redacted(const Call& call) {
  std::vector<std::string> words{call.tool};
  // Decided from the raw arguments, since the log is written before the tool has checked them.
  const bool addsNetwork = call.tool == "networksetup" && !call.arguments.empty() &&
                           call.arguments[0] == "-addpreferredwirelessnetworkatindex";
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    // Indexes 0 to 4 are the command, device, SSID, index and security word, so the key is at 5.
    // Surplus words after it are hidden too, even though the command will then be refused.
    if (StartsWith(argument, "--password=")) words.push_back("--password=<redacted>");
    else if (addsNetwork && i >= 5) words.push_back("<redacted>");
    else words.push_back(argument);
  }
  return words;
}

// Exit codes tell the outcomes apart: 0 for an answer, 2 for silence and 68 for a target that is
// not an IPv4 address. Names are not looked up.
int Ping(Call& call) {
  std::string target;
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if ((argument == "-t" || argument == "-c" || argument == "-i") && i + 1 < call.arguments.size()) ++i;
    else if (!StartsWith(argument, "-")) target = argument;
  }
  uint32_t address = 0;
  if (!sim::ParseIpv4(target, address)) {
    std::fprintf(stderr, "ping: cannot resolve %s: Unknown host\n", target.c_str());
    return 68;
  }
  // Stays false when the PingFails fault is consumed, because the broadcast question is then not
  // asked. The ping is counted either way.
  bool answered = false;
  call.root.Update([&](State& state) {
    state.Count("Pings");
    if (!state.ConsumeFault("PingFails")) answered = sim::BroadcastAnswers(call.world, state, address, call.now);
    return true;
  });
  std::printf("PING %s (%s): 56 data bytes\n", target.c_str(), target.c_str());
  // The summary speaks of one packet whatever count the caller gave with -c.
  std::printf("\n--- %s ping statistics ---\n1 packets transmitted, %d packets received\n", target.c_str(),
              answered ? 1 : 0);
  return answered ? 0 : 2;
}

// Lists or deletes ARP entries. All refusals come before the state is touched, so a call with bad
// arguments or without the needed rights uses up no fault and changes no count.
int Arp(Call& call) {
  bool remove = false, all = false;
  std::string device;
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if (argument == "-d") remove = true;
    else if (argument == "-a") all = true;
    else if (argument == "-i" && i + 1 < call.arguments.size()) device = call.arguments[++i];
    else {
      std::fprintf(stderr, "usage: arp [-n] [-i interface] -a\n       arp -d [-i interface] -a\n");
      return 1;
    }
  }
  // The interface option came with Mac OS X 10.6.
  if (!device.empty() && StartsWith(call.world.osVersion, "10.5")) {
    // The prefix also takes in point releases, such as 10.5.8.
    std::fprintf(stderr, "arp: illegal option -- i\n");
    return 1;
  }
  if (!all) {
    std::fprintf(stderr, "usage: arp [-n] [-i interface] -a\n");
    return 1;
  }
  // Listing is open to every user; only deleting needs uid 0.
  if (remove && call.uid != 0) {
    std::fprintf(stderr, "arp: cannot delete entries: Operation not permitted\n");
    return 1;
  }
  int code = 0;
  std::string warning;
  std::vector<sim::ArpRecord> deleted;
  // Both modes go through here, but faults, cleared keys and the count are guarded by remove, so a
  // plain listing leaves them for a later deletion. Printing waits until the update is over.
  call.root.Update([&](State& state) {
    // This fault ends the run before an entry is cleared or the count rises, and gives exit code
    // 1. ArpWritesError below differs: the entries are still cleared, the text goes to stderr and
    // the exit code stays 0.
    if (remove && state.ConsumeFault("ArpExitsWithError")) {
      code = 1;
      return true;
    }
    if (remove && state.ConsumeFault("ArpWritesError")) warning = "arp: writing to routing socket: No such process";
    for (const sim::ArpRecord& record : sim::ArpTable(call.world, state, call.now)) {
      if (!device.empty() && record.device != device) continue;
      // Collected for a listing as well, whatever the name says; the loop at the end prints both
      // kinds.
      deleted.push_back(record);
      // Deleting means remembering the record's key as cleared, not erasing the record from a
      // stored table.
      if (remove) state.clearedArp.insert(record.Key());
    }
    // Counts runs, not entries, so a deletion that matches nothing still adds one.
    if (remove) state.Count("ArpClears");
    return true;
  });
  if (code != 0) {
    std::fprintf(stderr, "arp: cannot delete entries: Device busy\n");
    return code;
  }
  for (const sim::ArpRecord& record : deleted) {
    const std::string address = sim::FormatIpv4(record.address);
    if (remove)
      std::printf("%s (%s) deleted\n", address.c_str(), address.c_str());
    else
      std::printf("? (%s) at %s on %s [ethernet]\n", address.c_str(),
                  record.complete ? sim::FormatMac(record.mac).c_str() : "(incomplete)", record.device.c_str());
  }
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  return 0;
}

// Accepts exactly one argument, -flushcache; an extra word or an empty list gets the usage text.
// The arguments are checked before the user id.
int Dscacheutil(Call& call) {
  if (call.arguments != std::vector<std::string>{"-flushcache"}) {
    std::fprintf(stderr, "Usage: dscacheutil -flushcache\n");
    return 1;
  }
  if (call.uid != 0) {
    std::fprintf(stderr, "Unable to flush the cache: must be root\n");
    return 1;
  }
  bool fails = false;
  call.root.Update([&](State& state) {
    // A flush that fails through the fault is not counted, so DnsFlushes holds successful ones
    // only.
    fails = state.ConsumeFault("DnsFlushFails");
    if (!fails) state.Count("DnsFlushes");
    return true;
  });
  if (fails) {
    std::fprintf(stderr, "Unable to flush the cache\n");
    return 1;
  }
  return 0;
}


// ---- Wi-Fi

// The Wi-Fi device an argument names, or the world's first one.
const sim::WorldService* WifiDevice(const Call& call, const std::string& device) {
  // The type test below applies to both ways of finding a service. An unknown device and a known
  // one that is not Wi-Fi, such as a wired port, both give null, and callers report them alike.
  const sim::WorldService* service = device.empty() ? call.world.FirstWifi() : call.world.FindDevice(device);
  return service && service->type == "IEEE80211" ? service : nullptr;
}

std::string NewGuidText() { return Ryx::Guid::NewGuid().ToString().ToUtf8String(); }

// Takes plain decimal digits only, so a sign or a space is refused and the result is not negative.
// On failure index keeps its old value.
bool ParseIndex(const std::string& text, long& index) {
  // Nine digits reach at most 999999999, which fits even a 32-bit long, so strtol cannot overflow.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  index = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

// The service's interface configuration in the stored preferences, made
// when missing.
cf::CFMutableDictionaryRef AirPortEntity(sim::Dictionary& preferences, const std::string& serviceId) {
  // The casts hold only if the tree was copied with mutable containers, as AddPreferredNetwork
  // does before calling. The result is borrowed from preferences and must not outlive it.
  auto* services = const_cast<cf::CFMutableDictionaryRef>(sim::DictionaryOf(preferences.Get(), "NetworkServices"));
  auto* service = const_cast<cf::CFMutableDictionaryRef>(sim::DictionaryOf(services, serviceId));
  // A service that is not in the preferences is not created. The caller gets null and gives up
  // without storing.
  if (!service) return nullptr;
  // The new dictionary is looked up again below instead of being kept here, so the caller edits
  // the one that the service holds.
  if (!sim::DictionaryOf(service, sim::kAirPortEntity)) sim::SetValue(service, sim::kAirPortEntity, sim::NewDictionary().Get());
  return const_cast<cf::CFMutableDictionaryRef>(sim::DictionaryOf(service, sim::kAirPortEntity));
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The network's password where the system's Wi-Fi looks for it before 10.7:
// a generic password of the system keychain, account the SSID, service the
// preferred network's password ID. False with the reason.
bool SaveKeychainPassword(const Call& call, const std::string& ssid, const std::string& passwordId,
                          const std::string& key, std::string& reason) {
  // Set first so that the caller has a reason when the store fails without reaching the lambda; a
  // locked keychain replaces it.
  reason = "the keychain cannot be read";
  bool saved = false;
  const bool written = sim::KeychainStore(call.root.Path()).Update([&](sim::KeychainsState& state) {
    sim::StoredKeychain& keychain = state.system;
    if (keychain.locked) {
      reason = "the system keychain is locked";
      return false;
    }
    sim::StoredKeychainItem item;
    // Taken after the lock test, so a refused call does not use up an id.
    item.id = keychain.nextId++;
    item.itemClass = sim::kGenericPasswordClass;
    // The SSID serves as both label and account. The password ID is the service, and the same ID
    // goes into the preferred network's entry, which is what ties the two together.
    item.attributes = {{host::FourCharCode("labl"), Bytes(ssid)},
                       {host::FourCharCode("desc"), Bytes("AirPort network password")},
                       {host::FourCharCode("acct"), Bytes(ssid)},
                       {host::FourCharCode("svce"), Bytes(passwordId)}};
    item.secret = Bytes(key);
    item.accessDescription = ssid;
    item.trustedApplications = {sim::kAirportTool};
    keychain.items.push_back(std::move(item));
    // Assigns and returns in one step: saved records that the lambda got to its end, the returned
    // value answers the store.
    return saved = true;
  });
  // Both are needed: the item was added, and the store reported the update as done.
  return saved && written;
}

// Adds a network to the stored list and, unless it is open, its key to the system keychain. The
// checks run from cheap to costly: arguments, device, user id, lock. Nothing is written until all
// of them pass.
int AddPreferredNetwork(Call& call) {
  // -addpreferredwirelessnetworkatindex <device> <ssid> <index> <security> [key]
  const std::vector<std::string>& a = call.arguments;
  long index = 0;
  const char* type = nullptr;
  // Turns the command's security word into the name kept in the preferences, so "WPA2" is stored
  // as "WPA2 Personal". An unknown word leaves type null and ends in the usage text.
  if (a.size() >= 5) {
    if (a[4] == "Open") type = "Open";
    else if (a[4] == "WEP") type = "WEP";
    else if (a[4] == "WPA") type = "WPA Personal";
    else if (a[4] == "WPA2") type = "WPA2 Personal";
  }
  const bool open = type && std::string(type) == "Open";
  // The size test must stay first, because it guards the reads of a[3] and a[2]. An open network
  // takes exactly five words and the others six with a key that is not empty: "Home 0 Open" passes
  // after the device, "Home 0 WPA2" does not.
  if (a.size() < 5 || !ParseIndex(a[3], index) || !type || a[2].empty() || a.size() != (open ? 5u : 6u) ||
      (!open && a[5].empty())) {
    std::fprintf(stderr,
                 "Usage: networksetup -addpreferredwirelessnetworkatindex <device name> <network> <index> "
                 "<security type> [password]\n");
    return 1;
  }
  const sim::WorldService* service = WifiDevice(call, a[1]);
  if (!service) {
    std::fprintf(stderr, "%s is not a Wi-Fi interface.\n", a[1].c_str());
    return 1;
  }
  if (call.uid != 0) {
    std::fprintf(stderr, "** Error: The operation couldn't be completed: not permitted.\n");
    return 1;
  }
  // Never waits for the preferences lock: its holder may be waiting for us.
  int error = 0;
  // Held until the function returns, so it covers the keychain write as well as the change of the
  // preferences.
  auto lock = call.root.LockPreferences(false, error);
  if (!lock) {
    std::fprintf(stderr, "** Error: The preferences are locked by another program.\n");
    return 1;
  }
  // Made before either write, because the keychain item and the network's entry must carry the
  // same ID. It stays empty for an open network, which gets no keychain item.
  const std::string passwordId = open ? std::string() : NewGuidText();
  std::string reason;
  // The key goes first, so when it cannot be stored the preferences have not been touched and list
  // no network without its password.
  if (!open && !SaveKeychainPassword(call, a[2], passwordId, a[5], reason)) {
    std::fprintf(stderr, "** Error: The password could not be stored: %s.\n", reason.c_str());
    return 1;
  }
  bool stored = false;
  call.root.Update([&](State& state) {
    // Edits are made on a deep copy with mutable containers. If the service is not found, the
    // lambda leaves with the state's own preferences as they were.
    sim::Dictionary preferences(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
        cf::CFPropertyListCreateDeepCopy(nullptr, state.preferences.Get(), cf::kCFPropertyListMutableContainers))));
    cf::CFMutableDictionaryRef entity = AirPortEntity(preferences, service->id);
    if (!entity) return false;
    cf::CFArrayRef old = sim::ArrayOf(entity, "PreferredNetworks");
    // An existing list is copied so that it can grow, and its entries are kept. A capacity of 0
    // puts no limit on the new array.
    cf::Owned<cf::CFMutableArrayRef> list(old ? cf::CFArrayCreateMutableCopy(nullptr, 0, old)
                                              : cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks));
    sim::Dictionary entry = sim::NewDictionary();
    sim::SetString(entry.Get(), "SSID_STR", a[2]);
    sim::SetString(entry.Get(), "SecurityType", type);
    // A fresh ID for the network itself, distinct from the password ID, which is written only when
    // there is a key.
    sim::SetString(entry.Get(), "Unique Network ID", NewGuidText());
    if (!open) sim::SetString(entry.Get(), "Unique Password ID", passwordId);
    const long count = cf::CFArrayGetCount(list.Get());
    // An index past the end is cut to the count, since CFArray accepts 0 to count only. With two
    // networks, index 9 inserts at 2, which appends, and index 0 moves both down.
    cf::CFArrayInsertValueAtIndex(list.Get(), index > count ? count : index, entry.Get());
    // The edited list is a separate array, so it has to be put back into the entity.
    sim::SetValue(entity, "PreferredNetworks", list.Get());
    state.preferences = preferences;
    // The running configuration gets a deep copy of its own; sharing one tree would let a later
    // edit of the preferences show up in it at once.
    state.running = sim::Dictionary(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
        cf::CFPropertyListCreateDeepCopy(nullptr, preferences.Get(), cf::kCFPropertyListMutableContainers))));
    ++state.generation;
    state.Count("PreferredNetworkAdds");
    return stored = true;
  });
  if (!stored) {
    std::fprintf(stderr, "** Error: The preferred networks could not be stored.\n");
    return 1;
  }
  return 0;
}

// Handles the two power commands here and passes the preferred network command on. The device name
// is optional for power: without it WifiDevice takes the first Wi-Fi service.
int Networksetup(Call& call) {
  const std::vector<std::string>& a = call.arguments;
  if (!a.empty() && a[0] == "-getairportpower" && a.size() <= 2) {
    const sim::WorldService* service = WifiDevice(call, a.size() == 2 ? a[1] : std::string());
    if (!service) {
      // With no device named, "There" completes the sentence as "There is not a Wi-Fi interface."
      std::fprintf(stderr, "%s is not a Wi-Fi interface.\n", a.size() == 2 ? a[1].c_str() : "There");
      return 1;
    }
    bool on = false;
    call.root.Read([&](const State& state) {
      auto radio = state.radios.find(service->device);
      // A device without a radio record counts as off.
      on = radio != state.radios.end() && radio->second.power;
    });
    std::printf("AirPort Power: %s\n", on ? "On" : "Off");
    return 0;
  }
  if (!a.empty() && a[0] == "-setairportpower" && (a.size() == 2 || a.size() == 3)) {
    // The last word is the power state in both forms, "-setairportpower on" and "-setairportpower
    // en1 on".
    const std::string& word = a.back();
    const sim::WorldService* service = WifiDevice(call, a.size() == 3 ? a[1] : std::string());
    // Tested before the service, so a bad word gets the usage text even when the device is wrong
    // too.
    if (word != "on" && word != "off") {
      std::fprintf(stderr, "Usage: networksetup -setairportpower <device name> <on off>\n");
      return 1;
    }
    if (!service) {
      std::fprintf(stderr, "%s is not a Wi-Fi interface.\n", a.size() == 3 ? a[1].c_str() : "There");
      return 1;
    }
    // What SetRadioPower returns goes to Update alone; the exit code is 0 either way.
    call.root.Update([&](State& state) { return sim::SetRadioPower(call.world, state, service->device, word == "on", call.now); });
    return 0;
  }
  if (!a.empty() && a[0] == "-addpreferredwirelessnetworkatindex") return AddPreferredNetwork(call);
  std::fprintf(stderr, "Usage: networksetup -getairportpower | -setairportpower on|off | "
                       "-addpreferredwirelessnetworkatindex <device name> <network> <index> <security type> [password]\n");
  return 1;
}

// The tool writes BSSIDs without leading zeros ("2:7f:14:1:0:2").
std::string ToolBssid(const std::string& text) {
  sim::Mac mac{};
  sim::ParseMac(text, mac);
  // Six pairs of hex digits and five colons make 17 characters at most, plus the closing null.
  char out[18];
  std::snprintf(out, sizeof out, "%x:%x:%x:%x:%x:%x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return out;
}

// Stores the values as an array of 64-bit CFNumbers under key, replacing what was there.
void SetIntegers(cf::CFMutableDictionaryRef dictionary, const std::string& key, const std::vector<int>& values) {
  auto array = sim::NewArray();
  for (int value : values) {
    // CFNumberCreate reads eight bytes through the pointer for this type, so the int has to be
    // widened first.
    int64_t number = value;
    cf::Owned<cf::CFNumberRef> item(cf::CFNumberCreate(nullptr, cf::kCFNumberSInt64Type, &number));
    cf::CFArrayAppendValue(array.Get(), item.Get());
  }
  sim::SetValue(dictionary, key, array.Get());
}

// Builds one network of the XML scan result. The security text is parsed once, and the capability
// field, the WEP flag and the selector lists all come from that spec, so they agree with each
// other.
sim::Dictionary ScanEntry(const sim::WorldBss& seen) {
  sim::SecuritySpec spec;
  sim::ParseSecurity(seen.security, spec);
  sim::Dictionary entry = sim::NewDictionary();
  sim::SetString(entry.Get(), "SSID_STR", seen.ssid);
  sim::SetString(entry.Get(), "BSSID", ToolBssid(seen.bssid));
  sim::SetInteger(entry.Get(), "RSSI", seen.rssi);
  sim::SetInteger(entry.Get(), "CHANNEL", seen.channel);
  const std::vector<uint8_t> elements = sim::BuildElements(seen, true);
  cf::Owned<cf::CFDataRef> ie(cf::CFDataCreate(nullptr, elements.data(), static_cast<cf::CFIndex>(elements.size())));
  sim::SetValue(entry.Get(), "IE", ie.Get());
  sim::SetInteger(entry.Get(), "CAPABILITIES", sim::CapabilityField(spec));
  sim::SetBoolean(entry.Get(), "WEP", spec.kind == sim::SecuritySpec::Kind::Wep);
  // The two element tests are independent: a network with both elements gets WPA_IE and RSN_IE,
  // one with neither gets no such key.
  if (spec.wpaElement) {
    sim::Dictionary wpa = sim::NewDictionary();
    SetIntegers(wpa.Get(), "IE_KEY_WPA_AUTHSELS", sim::WpaAuthSelectors(spec));
    sim::SetValue(entry.Get(), "WPA_IE", wpa.Get());
  }
  if (spec.rsnElement) {
    sim::Dictionary rsn = sim::NewDictionary();
    SetIntegers(rsn.Get(), "IE_KEY_RSN_AUTHSELS", sim::RsnAuthSelectors(spec));
    sim::SetValue(entry.Get(), "RSN_IE", rsn.Get());
  }
  return entry;
}

// Scans for one SSID, or with an empty ssid for whatever is in range, and prints XML or a table.
int AirportScan(Call& call, const sim::WorldService& service, const std::string& ssid, bool xml) {
  std::vector<sim::WorldBss> seen;
  sim::AirError error;
  bool scanned = false;
  call.root.Update([&](State& state) {
    scanned = sim::ScanAir(call.world, state, service.device, ssid, false, seen, error);
    return true;
  });
  // A radio that is off sees nothing; a failed scan says why.
  if (!scanned && error.code != sim::kAirPowerOff) {
    std::fprintf(stderr, "Error: %s\n", error.text.c_str());
    return 1;
  }
  // XML output is a complete array even when nothing was seen, so a reader can always parse it.
  // The table prints nothing at all then, not even its heading.
  if (xml) {
    auto array = sim::NewArray();
    for (const sim::WorldBss& bss : seen) cf::CFArrayAppendValue(array.Get(), ScanEntry(bss).Get());
    std::fputs(sim::ToXml(array.Get()).c_str(), stdout);
    return 0;
  }
  if (seen.empty()) return 0;
  // The widths match those of the rows below and must change together with them.
  std::printf("%32s %-17s %4s %-7s %s\n", "SSID", "BSSID", "RSSI", "CHANNEL", "SECURITY");
  for (const sim::WorldBss& bss : seen)
    std::printf("%32s %-17s %4lld %-7lld %s\n", bss.ssid.c_str(), ToolBssid(bss.bssid).c_str(),
                static_cast<long long>(bss.rssi), static_cast<long long>(bss.channel), bss.security.c_str());
  return 0;
}

// Scans for the SSID and joins the first network found. Both happen in one update, so the state
// cannot change between seeing the network and joining it.
int AirportAssociate(Call& call, const sim::WorldService& service, const std::string& ssid, const std::string& key) {
  sim::AirError error;
  bool joined = false;
  call.root.Update([&](State& state) {
    std::vector<sim::WorldBss> seen;
    // The scan has already filled error, and joined is still false, so the text is printed after
    // the update.
    if (!sim::ScanAir(call.world, state, service.device, ssid, true, seen, error)) return true;
    if (seen.empty()) {
      // An empty result is a successful scan and carries no error, so one is made here.
      error = sim::AirError{sim::kAirNotFound, "Could not find the network \"" + ssid + "\""};
      return true;
    }
    joined = sim::JoinAir(call.world, state, service.device, seen.front().bssid, ssid, key, call.now, error);
    return true;
  });
  if (joined) return 0;
  std::fprintf(stderr, "Error: %s\n", error.text.c_str());
  return 1;
}

// Radio off and radio on but not associated are normal answers: each prints one line and exits
// with 0.
int AirportInfo(Call& call, const sim::WorldService& service) {
  bool power = false;
  sim::WorldBss joined;
  bool associated = false;
  call.root.Read([&](const State& state) {
    auto radio = state.radios.find(service.device);
    power = radio != state.radios.end() && radio->second.power;
    if (const sim::WorldBss* bss = sim::JoinedBss(state, service.device)) {
      // Copied because the printing happens after Read has ended, when the pointer into the state
      // should no longer be used.
      joined = *bss;
      associated = true;
    }
  });
  if (!power) {
    std::printf("AirPort: Off\n");
    return 0;
  }
  if (!associated) {
    std::printf("%15s: %s\n", "state", "init");
    return 0;
  }
  sim::SecuritySpec spec;
  sim::ParseSecurity(joined.security, spec);
  std::printf("%15s: %lld\n", "agrCtlRSSI", static_cast<long long>(joined.rssi));
  std::printf("%15s: %s\n", "state", "running");
  std::printf("%15s: %s\n", "802.11 auth", sim::Dot11AuthWord(spec).c_str());
  std::printf("%15s: %s\n", "link auth", sim::LinkAuthWord(spec).c_str());
  std::printf("%15s: %s\n", "BSSID", ToolBssid(joined.bssid).c_str());
  std::printf("%15s: %s\n", "SSID", joined.ssid.c_str());
  // Channel 6 prints as "6,-1"; the second number is fixed.
  std::printf("%15s: %lld,-1\n", "channel", static_cast<long long>(joined.channel));
  return 0;
}

int Airport(Call& call) {
  // Found before the arguments are read, so without a Wi-Fi device even a malformed call gets this
  // error instead of the usage text.
  const sim::WorldService* service = WifiDevice(call, std::string());
  if (!service) {
    std::fprintf(stderr, "Error: There is no Wi-Fi interface.\n");
    return 1;
  }
  bool xml = false, scan = false, associate = false;
  std::string ssid, key, action;
  // Only collects; nothing runs until all words are accepted. The substr offsets are the prefix
  // lengths, 7 for "--scan=". A later SSID or action replaces an earlier one.
  for (const std::string& argument : call.arguments) {
    if (argument == "--xml" || argument == "-x") xml = true;
    else if (argument == "--scan" || argument == "-s") scan = true;
    else if (StartsWith(argument, "--scan=")) scan = true, ssid = argument.substr(7);
    else if (StartsWith(argument, "--associate=")) associate = true, ssid = argument.substr(12);
    else if (StartsWith(argument, "--password=")) key = argument.substr(11);
    else if (argument == "--disassociate" || argument == "-z") action = "disassociate";
    else if (argument == "--getinfo" || argument == "-I") action = "getinfo";
    else {
      std::fprintf(stderr, "Usage: airport [--scan[=ssid]] [--xml] [--associate=ssid [--password=key]] "
                           "[--disassociate] [--getinfo]\n");
      return 1;
    }
  }
  // Scan comes before associate, and both before the other actions. "--scan=Home
  // --associate=Office" therefore scans, and for "Office", because the two share ssid.
  if (scan) return AirportScan(call, *service, ssid, xml);
  if (associate) return AirportAssociate(call, *service, ssid, key);
  if (action == "disassociate") {
    // Succeeds whether or not a network was joined.
    call.root.Update([&](State& state) {
      sim::LeaveAir(call.world, state, service->device, call.now);
      return true;
    });
    return 0;
  }
  if (action == "getinfo") return AirportInfo(call, *service);
  // Reached when no action was named, for example with --xml alone.
  std::fprintf(stderr, "Usage: airport [--scan[=ssid]] [--xml] [--associate=ssid [--password=key]] "
                       "[--disassociate] [--getinfo]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Call call;
  std::string rootPath;
  int i = 1;
  for (; i < argc; ++i) {
    // Reading stops at the first word that is not one of these four options. It and all after it
    // belong to the caller, even one that looks like a sim option.
    const std::string argument = argv[i];
    if (StartsWith(argument, "--sim-root=")) rootPath = argument.substr(11);
    else if (StartsWith(argument, "--sim-tool=")) call.tool = argument.substr(11);
    else if (StartsWith(argument, "--sim-uid=")) call.uid = std::strtol(argument.c_str() + 10, nullptr, 10);
    else if (StartsWith(argument, "--sim-now=")) call.now = std::strtod(argument.c_str() + 10, nullptr);
    else break;
  }
  for (; i < argc; ++i) call.arguments.emplace_back(argv[i]);
  call.root = sim::SimRoot(rootPath);
  std::string error;
  // The empty path is tested first, so no world is loaded from it and the message has empty
  // brackets. Exit code 70 marks a failure of the set-up, which no tool function returns.
  if (rootPath.empty() || !call.root.LoadWorld(call.world, error)) {
    std::fprintf(stderr, "sim tool: no simulated world (%s)\n", error.c_str());
    return 70;
  }
  // Written before the tool runs, so calls that are then refused or unknown are logged as well.
  call.root.AppendToolLog(Redacted(call));
  if (call.tool == "ping") return Ping(call);
  if (call.tool == "arp") return Arp(call);
  if (call.tool == "dscacheutil") return Dscacheutil(call);
  if (call.tool == "networksetup") return Networksetup(call);
  if (call.tool == "airport") return Airport(call);
  std::fprintf(stderr, "sim tool: unknown tool \"%s\"\n", call.tool.c_str());
  return 70;
}
