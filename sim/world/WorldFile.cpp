/*
 * Reads a world description from XML, supplies what it leaves out, checks it, and writes a world
 * back as XML. LoadWorld runs ReadWorld, FillDefaults and CheckWorld in that order: the check
 * demands gateways and pools that a description may omit, so the defaults have to be in place
 * first. Reading looks at value types, while checking looks at meaning, such as address ranges and
 * references between entries. Both report through Problems, which keeps the first message.
 * WorldToXml fills the defaults into a copy and writes that without checking it.
 */
#include "sim/world/WorldFile.h"

#include <cstdio>
#include <set>
#include <utility>

#include "sim/world/Addresses.h"
#include "sim/world/Air.h"
#include "sim/world/PlistValues.h"

namespace sim {

// Returns the first match, which is the only one in a world that passed CheckWorld. The pointer
// refers into the services vector, so it must not be kept across anything that makes the vector
// grow or destroys the world.
const WorldService* World::FindService(const std::string& id) const {
  for (const WorldService& service : services)
    if (service.id == id) return &service;
  return nullptr;
}

// CheckWorld tests for an empty name before it asks here, because having no LAN is allowed while
// naming an unknown one is not.
const WorldLan* World::FindLan(const std::string& id) const {
  for (const WorldLan& lan : lans)
    if (lan.id == id) return &lan;
  return nullptr;
}

// Goes by the order of the services list, not by serviceOrder, and takes a disabled service as
// readily as an enabled one.
const WorldService* World::FirstWifi() const {
  for (const WorldService& service : services)
    if (service.type == "IEEE80211") return &service;
  return nullptr;
}

// A PPP service carries the name of the device it runs over, so it can share "en0" with an
// Ethernet service. Skipping PPP makes the search end at the service that has the hardware.
const WorldService* World::FindDevice(const std::string& device) const {
  for (const WorldService& service : services)
    if (service.device == device && service.type != "PPP") return &service;
  return nullptr;
}

// One LAN with a peer is enough to make CheckWorld apply its address rules to the ARP entries and
// the dynamic store overrides too.
bool World::HasPeers() const {
  for (const WorldLan& lan : lans)
    if (!lan.peer.empty()) return true;
  return false;
}

// Compares whole names with case, so a fault added to kFaultNames is accepted by CheckWorld
// without a change here.
bool IsFaultName(const std::string& name) {
  for (const char* known : kFaultNames)
    if (name == known) return true;
  return false;
}

namespace {

// CheckWorld accepts these spellings exactly. "IEEE80211" and "PPP" are also compared literally
// elsewhere, so renaming one here is not enough.
const char* const kTypes[] = {"IEEE80211", "Ethernet", "FireWire", "Bluetooth", "PPP"};

// Collects the first problem; later checks add nothing.
class Problems {
 public:
  // Returns false so that a checking function can record the problem and fail in one statement. An
  // empty text would count as no problem.
  bool Add(const std::string& problem) {
    if (m_text.empty()) m_text = problem;
    return false;
  }
  bool Ok() const { return m_text.empty(); }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

// Returns true for an acceptable address and otherwise records one of two messages: one for text
// that does not parse, one for an address outside the permitted range. An empty text is treated as
// one that must parse, so callers with an optional field test for empty first.
bool SimulationAddress(const std::string& text, const std::string& what, Problems& problems) {
  uint32_t address = 0;
  if (!ParseIpv4(text, address)) return problems.Add(what + ": \"" + text + "\" is no IPv4 address");
  if (!IsSimulationAddress(address))
    return problems.Add(what + ": " + text + " lies outside 127.0.0.0/8 or inside 127.0.0.0/24");
  return true;
}

bool ValidMask(const std::string& text) {
  uint32_t mask = 0;
  if (!ParseIpv4(text, mask) || mask == 0 || mask == 0xFFFFFFFF) return false;
  const uint32_t inverted = ~mask;
  return (inverted & (inverted + 1)) == 0;
}

// Every dotted-decimal run inside the strings of a value.
void CheckAddressesIn(cf::CFTypeRef value, const std::string& what, Problems& problems) {
  // Descends through arrays and dictionaries and adds each dictionary key to the text used in
  // messages, so a problem shows where it was found. The keys themselves are not searched, and
  // values such as numbers and data are passed over.
  const cf::CFTypeID type = cf::CFGetTypeID(value);
  if (type == cf::CFStringGetTypeID()) {
    const std::string text = Utf8(value);
    size_t i = 0;
    while (i < text.size()) {
      if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.') {
        size_t end = i;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
        uint32_t address = 0;
        const std::string run = text.substr(i, end - i);
        // A run that is no full address, such as a port or a version number, is not a problem
        // here; only one that parses and lies outside the range is.
        if (ParseIpv4(run, address) && !IsSimulationAddress(address))
          problems.Add(what + ": " + run + " lies outside 127.0.0.0/8 or inside 127.0.0.0/24");
        i = end;
      } else {
        ++i;
      }
    }
  } else if (type == cf::CFArrayGetTypeID()) {
    for (cf::CFTypeRef element : static_cast<cf::CFArrayRef>(value)->Values()) CheckAddressesIn(element, what, problems);
  } else if (type == cf::CFDictionaryGetTypeID()) {
    for (const auto& [key, element] : static_cast<cf::CFDictionaryRef>(value)->Entries())
      CheckAddressesIn(element, what + " " + Utf8(key), problems);
  }
}

// ---- reading

bool ReadStrings(cf::CFDictionaryRef dictionary, const std::string& key, std::vector<std::string>& out,
                 const std::string& what, Problems& problems) {
  // A missing key leaves the output as it was, and a good array replaces it as a whole. On a
  // problem the output is not touched.
  cf::CFTypeRef value = ValueOf(dictionary, key);
  if (!value) return true;
  auto strings = StringsOf(cf::CFGetTypeID(value) == cf::CFArrayGetTypeID() ? static_cast<cf::CFArrayRef>(value)
                                                                             : nullptr);
  // The type is tested again so that the outcome does not depend on what StringsOf makes of the
  // null passed for anything other than an array.
  if (cf::CFGetTypeID(value) != cf::CFArrayGetTypeID() || !strings)
    return problems.Add(what + ": " + key + " must be an array of strings");
  out = *strings;
  return true;
}

// Declared without a body, so just the types specialised below can be read. They share one
// contract: a missing key keeps the value the field already has, which is its default, and a value
// of the wrong type records a problem and keeps it too. ReadWorld ignores the results, because
// Problems remembers the failure.
template <class T>
bool Read(cf::CFDictionaryRef dictionary, const std::string& key, T& out, const std::string& what, Problems& problems);

template <>
bool Read(cf::CFDictionaryRef dictionary, const std::string& key, std::string& out, const std::string& what,
          Problems& problems) {
  // Presence is tested on its own because StringOf gives nothing both for a missing key and for a
  // wrong type, and only the second is a problem. An empty string is accepted; FillDefaults later
  // treats it like a missing value in the fields it fills.
  if (!ValueOf(dictionary, key)) return true;
  auto value = StringOf(dictionary, key);
  if (!value) return problems.Add(what + ": " + key + " must be a string");
  out = *value;
  return true;
}

// Checks the type only. Limits such as those on Channel and LeaseDelayMs are left to CheckWorld.
template <>
bool Read(cf::CFDictionaryRef dictionary, const std::string& key, int64_t& out, const std::string& what,
          Problems& problems) {
  if (!ValueOf(dictionary, key)) return true;
  auto value = IntegerOf(dictionary, key);
  if (!value) return problems.Add(what + ": " + key + " must be an integer");
  out = *value;
  return true;
}

template <>
bool Read(cf::CFDictionaryRef dictionary, const std::string& key, bool& out, const std::string& what,
          Problems& problems) {
  // Many switches default to true, for example Enabled and Up, so a missing key must not be read
  // as false.
  if (!ValueOf(dictionary, key)) return true;
  auto value = BooleanOf(dictionary, key);
  if (!value) return problems.Add(what + ": " + key + " must be true or false");
  out = *value;
  return true;
}

template <>
bool Read(cf::CFDictionaryRef dictionary, const std::string& key, double& out, const std::string& what,
          Problems& problems) {
  if (!ValueOf(dictionary, key)) return true;
  auto value = RealOf(dictionary, key);
  if (!value) return problems.Add(what + ": " + key + " must be a number");
  out = *value;
  return true;
}

// Collects into a separate vector, so an array with one bad element leaves the output unchanged
// instead of half filled.
bool ReadIntegers(cf::CFDictionaryRef dictionary, const std::string& key, std::vector<int64_t>& out,
                  const std::string& what, Problems& problems) {
  cf::CFArrayRef array = ArrayOf(dictionary, key);
  if (!ValueOf(dictionary, key)) return true;
  if (!array) return problems.Add(what + ": " + key + " must be an array of integers");
  std::vector<int64_t> values;
  for (cf::CFTypeRef value : array->Values()) {
    int64_t number = 0;
    // A number stored as a real is refused even when it is whole, such as 6.0. The type is tested
    // first because the casts are valid only for a number.
    if (cf::CFGetTypeID(value) != cf::CFNumberGetTypeID() || cf::CFNumberIsFloatType(static_cast<cf::CFNumberRef>(value)) ||
        !cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt64Type, &number))
      return problems.Add(what + ": " + key + " must be an array of integers");
    values.push_back(number);
  }
  out = values;
  return true;
}

// Null tells the caller to skip the section. A missing key does so quietly, while a value of
// another type also records a problem, so the load fails later on.
cf::CFDictionaryRef ReadDictionary(cf::CFDictionaryRef dictionary, const std::string& key, const std::string& what,
                                   Problems& problems) {
  cf::CFTypeRef value = ValueOf(dictionary, key);
  if (value && cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID())
    problems.Add(what + ": " + key + " must be a dictionary");
  return DictionaryOf(dictionary, key);
}

// Each element of the array under key must be a dictionary.
std::vector<cf::CFDictionaryRef> ReadEntries(cf::CFDictionaryRef dictionary, const std::string& key,
                                             Problems& problems);

// Expects a freshly made WorldWifi, since profiles are appended to what is there. Without
// "Ciphers", or with some of its keys missing, the ciphers not named stay switched on.
void ReadWifi(cf::CFDictionaryRef entry, WorldWifi& wifi, const std::string& what, Problems& problems) {
  Read(entry, "Power", wifi.power, what, problems);
  Read(entry, "PhyModes", wifi.phyModes, what, problems);
  ReadIntegers(entry, "Channels", wifi.channels, what, problems);
  if (cf::CFDictionaryRef ciphers = ReadDictionary(entry, "Ciphers", what, problems)) {
    Read(ciphers, "Wep", wifi.wep, what, problems);
    Read(ciphers, "Wpa", wifi.wpa, what, problems);
    Read(ciphers, "Wpa2", wifi.wpa2, what, problems);
    Read(ciphers, "Tkip", wifi.tkip, what, problems);
    Read(ciphers, "Ccmp", wifi.ccmp, what, problems);
  }
  Read(entry, "Joined", wifi.joined, what, problems);
  Read(entry, "CachedScan", wifi.cachedScan, what, problems);
  Read(entry, "RememberJoinedNetworks", wifi.rememberJoinedNetworks, what, problems);
  for (cf::CFDictionaryRef item : ReadEntries(entry, "Profiles", problems)) {
    WorldProfile profile;
    Read(item, "Ssid", profile.ssid, what + " Profiles", problems);
    Read(item, "Security", profile.security, what + " Profiles", problems);
    wifi.profiles.push_back(profile);
  }
  Read(entry, "SystemRemembers", wifi.systemRemembers, what, problems);
}

// The returned references are borrowed from the array and stay usable only while the property list
// it belongs to is alive; LoadWorld holds that until it returns. A missing key gives an empty list
// and no problem.
std::vector<cf::CFDictionaryRef> ReadEntries(cf::CFDictionaryRef dictionary, const std::string& key,
                                             Problems& problems) {
  std::vector<cf::CFDictionaryRef> entries;
  cf::CFTypeRef value = ValueOf(dictionary, key);
  if (!value) return entries;
  if (cf::CFGetTypeID(value) != cf::CFArrayGetTypeID()) {
    problems.Add(key + " must be an array");
    return entries;
  }
  for (cf::CFTypeRef element : static_cast<cf::CFArrayRef>(value)->Values()) {
    if (cf::CFGetTypeID(element) != cf::CFDictionaryGetTypeID()) {
      problems.Add(key + ": every entry must be a dictionary");
      // One bad element drops the entries gathered so far as well. Nothing is lost by that, as the
      // recorded problem already makes the load fail.
      return {};
    }
    entries.push_back(static_cast<cf::CFDictionaryRef>(element));
  }
  return entries;
}

// Copies the description into the world field by field and runs on after a problem, so the world
// may be incomplete when it returns. The caller has to look at Problems before using it. Nothing
// here compares entries with each other; that needs the finished lists and is done in CheckWorld.
void ReadWorld(cf::CFDictionaryRef root, World& world, Problems& problems) {
  if (cf::CFDictionaryRef os = ReadDictionary(root, "Os", "Os", problems))
    Read(os, "Version", world.osVersion, "Os", problems);
  if (cf::CFDictionaryRef user = ReadDictionary(root, "User", "User", problems)) {
    Read(user, "Name", world.user.name, "User", problems);
    Read(user, "FullName", world.user.fullName, "User", problems);
    Read(user, "Uid", world.user.uid, "User", problems);
    Read(user, "Gid", world.user.gid, "User", problems);
    Read(user, "Admin", world.user.admin, "User", problems);
  }
  if (cf::CFDictionaryRef frameworks = ReadDictionary(root, "Frameworks", "Frameworks", problems)) {
    if (cf::CFDictionaryRef sc = ReadDictionary(frameworks, "SystemConfiguration", "Frameworks", problems)) {
      Read(sc, "Present", world.systemConfigurationPresent, "SystemConfiguration", problems);
      Read(sc, "RefreshSymbol", world.refreshSymbol, "SystemConfiguration", problems);
    }
    if (cf::CFDictionaryRef cw = ReadDictionary(frameworks, "CoreWLAN", "Frameworks", problems)) {
      Read(cw, "Present", world.coreWlan.present, "CoreWLAN", problems);
      // "none" has to be caught before the number is read, or it would be reported as a wrong
      // type. Any other string, such as "2.0", falls through to Read and is refused there.
      if (StringOf(cw, "Version") == std::optional<std::string>("none")) world.coreWlan.hasVersion = false;
      else Read(cw, "Version", world.coreWlan.version, "CoreWLAN", problems);
      ReadStrings(cw, "MissingSymbols", world.coreWlan.missingSymbols, "CoreWLAN", problems);
    }
    if (cf::CFDictionaryRef cn = ReadDictionary(frameworks, "CaptiveNetwork", "Frameworks", problems)) {
      Read(cn, "Present", world.captiveNetwork.present, "CaptiveNetwork", problems);
      Read(cn, "SetSupportedSsids", world.captiveNetwork.setSupportedSsids, "CaptiveNetwork", problems);
      Read(cn, "Answer", world.captiveNetwork.answer, "CaptiveNetwork", problems);
    }
  }
  for (cf::CFDictionaryRef entry : ReadEntries(root, "Services", problems)) {
    WorldService service;
    // The label is taken straight from the entry before the fields are read, so that a problem
    // with the Id itself can be reported too; without a string Id it says "service ?".
    const std::string what = "service " + StringOf(entry, "Id").value_or("?");
    Read(entry, "Id", service.id, what, problems);
    Read(entry, "Name", service.name, what, problems);
    Read(entry, "Type", service.type, what, problems);
    Read(entry, "Device", service.device, what, problems);
    Read(entry, "Mac", service.mac, what, problems);
    Read(entry, "Enabled", service.enabled, what, problems);
    // Without "IPv4" the method stays DHCP, so a service needs no address settings to be valid.
    if (cf::CFDictionaryRef ipv4 = ReadDictionary(entry, "IPv4", what, problems)) {
      Read(ipv4, "Method", service.method, what, problems);
      Read(ipv4, "Address", service.address, what, problems);
      Read(ipv4, "SubnetMask", service.subnetMask, what, problems);
      Read(ipv4, "Router", service.router, what, problems);
    }
    ReadStrings(entry, "Dns", service.dns, what, problems);
    Read(entry, "Link", service.link, what, problems);
    if (cf::CFDictionaryRef wifi = ReadDictionary(entry, "Wifi", what, problems))
      ReadWifi(wifi, service.wifi, what, problems);
    // The copy gives the service a configuration that outlives the parsed property list. Option 0
    // makes it immutable, which is why FillPreferredNetworks has to work on another copy.
    if (cf::CFDictionaryRef airPort = ReadDictionary(entry, "AirPort", what, problems))
      service.airPort = cf::Owned<cf::CFDictionaryRef>(
          static_cast<cf::CFDictionaryRef>(cf::CFPropertyListCreateDeepCopy(nullptr, airPort, 0)));
    world.services.push_back(service);
  }
  ReadStrings(root, "ServiceOrder", world.serviceOrder, "ServiceOrder", problems);
  for (cf::CFDictionaryRef entry : ReadEntries(root, "Lans", problems)) {
    WorldLan lan;
    const std::string what = "LAN " + StringOf(entry, "Id").value_or("?");
    Read(entry, "Id", lan.id, what, problems);
    Read(entry, "Subnet", lan.subnet, what, problems);
    Read(entry, "Gateway", lan.gateway, what, problems);
    Read(entry, "GatewayMac", lan.gatewayMac, what, problems);
    // Pool bounds left out stay empty at this point, because their defaults depend on the subnet
    // and FillDefaults works them out.
    if (cf::CFDictionaryRef dhcp = ReadDictionary(entry, "Dhcp", what, problems)) {
      Read(dhcp, "Enabled", lan.dhcp.enabled, what, problems);
      Read(dhcp, "PoolFirst", lan.dhcp.poolFirst, what, problems);
      Read(dhcp, "PoolLast", lan.dhcp.poolLast, what, problems);
      Read(dhcp, "LeaseDelayMs", lan.dhcp.leaseDelayMs, what, problems);
    }
    ReadStrings(entry, "Dns", lan.dns, what, problems);
    Read(entry, "Up", lan.up, what, problems);
    Read(entry, "Peer", lan.peer, what, problems);
    world.lans.push_back(lan);
  }
  // What an entry omits keeps the WorldBss defaults, for example channel 6, -50 for the signal and
  // "open" for the security. Reading the saved state in State.cpp uses zeros and empty strings
  // instead.
  for (cf::CFDictionaryRef entry : ReadEntries(root, "Air", problems)) {
    WorldBss bss;
    const std::string what = "BSS " + StringOf(entry, "Bssid").value_or("?");
    Read(entry, "Bssid", bss.bssid, what, problems);
    Read(entry, "Ssid", bss.ssid, what, problems);
    Read(entry, "Hidden", bss.hidden, what, problems);
    Read(entry, "Channel", bss.channel, what, problems);
    Read(entry, "Rssi", bss.rssi, what, problems);
    Read(entry, "Security", bss.security, what, problems);
    Read(entry, "Key", bss.key, what, problems);
    Read(entry, "PhyModes", bss.phyModes, what, problems);
    Read(entry, "Lan", bss.lan, what, problems);
    Read(entry, "Owner", bss.owner, what, problems);
    Read(entry, "Up", bss.up, what, problems);
    world.air.push_back(bss);
  }
  for (cf::CFDictionaryRef entry : ReadEntries(root, "Arp", problems)) {
    WorldArp arp;
    Read(entry, "Address", arp.address, "ARP entry", problems);
    Read(entry, "Mac", arp.mac, "ARP entry", problems);
    Read(entry, "Device", arp.device, "ARP entry", problems);
    world.arp.push_back(arp);
  }
  if (cf::CFDictionaryRef keychains = ReadDictionary(root, "Keychains", "Keychains", problems)) {
    // Serves both keychains. A keychain that is missing keeps its defaults: not locked, the answer
    // "allow" and no items.
    const auto readKeychain = [&](const char* key, WorldKeychain& keychain) {
      const std::string what = std::string("keychain ") + key;
      cf::CFDictionaryRef entry = ReadDictionary(keychains, key, what, problems);
      if (!entry) return;
      Read(entry, "Locked", keychain.locked, what, problems);
      Read(entry, "UnlockAnswer", keychain.unlockAnswer, what, problems);
      for (cf::CFDictionaryRef itemEntry : ReadEntries(entry, "Items", problems)) {
        WorldKeychainItem item;
        Read(itemEntry, "Label", item.label, what, problems);
        Read(itemEntry, "Description", item.description, what, problems);
        Read(itemEntry, "Account", item.account, what, problems);
        Read(itemEntry, "Service", item.service, what, problems);
        Read(itemEntry, "Password", item.password, what, problems);
        keychain.items.push_back(item);
      }
    };
    readKeychain("System", world.systemKeychain);
    readKeychain("Login", world.loginKeychain);
  }
  if (cf::CFDictionaryRef faults = ReadDictionary(root, "Faults", "Faults", problems)) {
    for (const auto& [key, value] : faults->Entries()) {
      int64_t count = 0;
      // The conversion fails when it would lose something, so a count of 2.5 is refused as well as
      // a value of another type. The loop goes on with the next fault, and whether the names are
      // known is checked later.
      if (cf::CFGetTypeID(value) != cf::CFNumberGetTypeID() ||
          !cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt64Type, &count)) {
        problems.Add("Faults: " + Utf8(key) + " must be an integer");
        continue;
      }
      world.faults[Utf8(key)] = count;
    }
  }
  // Copied for the same reason as the AirPort configuration. Without the key the reference stays
  // null, which later code tests for before using it.
  if (cf::CFDictionaryRef overrides = ReadDictionary(root, "DynamicStoreOverrides", "DynamicStoreOverrides", problems))
    world.dynamicStoreOverrides = cf::Owned<cf::CFDictionaryRef>(
        static_cast<cf::CFDictionaryRef>(cf::CFPropertyListCreateDeepCopy(nullptr, overrides, 0)));
}

// The values a description may leave out.
// A stable made-up GUID text for the n-th identifier a world leaves out.
std::string MadeUpGuid(unsigned kind, unsigned number) {
  // The text is 36 characters long, so 40 bytes hold it with its terminator. Kind 1 and number 2
  // give "5EED0000-0000-4000-8001-000000000002". The mask keeps the kind to three digits, so the
  // length cannot grow.
  char text[40];
  std::snprintf(text, sizeof text, "5EED0000-0000-4000-8%03X-%012X", kind & 0xFFF, number);
  return text;
}

// The preferred networks of a Wi-Fi configuration get the security and the
// identifiers they leave out.
void FillPreferredNetworks(cf::Owned<cf::CFDictionaryRef>& airPort, unsigned& number) {
  // Leaves the configuration alone when it has no array of networks. If the key holds something
  // else, CheckWorld reports it.
  if (!airPort || !ArrayOf(airPort.Get(), "PreferredNetworks")) return;
  // The stored configuration is immutable and may be shared with a copy of the world, so the
  // changes go into a deep copy. Its nested dictionaries are mutable too, which the cast inside
  // the loop relies on.
  Dictionary filled(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
      cf::CFPropertyListCreateDeepCopy(nullptr, airPort.Get(), cf::kCFPropertyListMutableContainers))));
  cf::CFArrayRef preferred = ArrayOf(filled.Get(), "PreferredNetworks");
  for (cf::CFTypeRef value : preferred->Values()) {
    if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID()) continue;
    auto* network = const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(value));
    // Counts each network, including those that bring their own identifiers, and runs on across
    // services, so made-up identifiers do not repeat within a world. They depend on position: a
    // network inserted at the front shifts the numbers behind it.
    ++number;
    if (!ValueOf(network, "SecurityType")) SetString(network, "SecurityType", "Open");
    if (!ValueOf(network, "Unique Network ID")) SetString(network, "Unique Network ID", MadeUpGuid(1, number));
    // Comes after the security default on purpose: a network that names no security has just
    // become "Open" and gets no password identifier. A secured network counted second gets number
    // 2 in both its identifiers, with kind 1 for the network and kind 2 for the password.
    if (!ValueOf(network, "Unique Password ID") && StringOf(network, "SecurityType") != std::optional<std::string>("Open"))
      SetString(network, "Unique Password ID", MadeUpGuid(2, number));
  }
  airPort = cf::Owned<cf::CFDictionaryRef>(filled.Take());
}

// Fills only what is empty, so a second run changes nothing. That matters because a world written
// by WorldToXml already holds the defaults and goes through here again when it is loaded.
void FillDefaults(World& world) {
  unsigned number = 0;
  for (WorldService& service : world.services) {
    // A Wi-Fi service is named "Wi-Fi"; the others take their type as the name, such as
    // "Ethernet".
    if (service.name.empty()) service.name = service.type == "IEEE80211" ? "Wi-Fi" : service.type;
    FillPreferredNetworks(service.airPort, number);
  }
  // Only a completely empty order is filled in. A partial one stays as given, and the services it
  // does not mention are not appended.
  if (world.serviceOrder.empty())
    for (const WorldService& service : world.services) world.serviceOrder.push_back(service.id);
  for (WorldLan& lan : world.lans) {
    uint32_t network = 0;
    // Without a readable subnet there is nothing to derive the values from. CheckWorld reports
    // such a subnet.
    if (!ParseSubnet24(lan.subnet, network)) continue;
    if (lan.gateway.empty()) lan.gateway = FormatIpv4(network | 1);
    if (lan.gatewayMac.empty()) {
      const Mac mac{0x02, 0x7f, static_cast<uint8_t>(network >> 16), static_cast<uint8_t>(network >> 8), 0, 1};
      lan.gatewayMac = FormatMac(mac);
    }
    if (lan.dhcp.poolFirst.empty()) lan.dhcp.poolFirst = FormatIpv4(network | 100);
    if (lan.dhcp.poolLast.empty()) lan.dhcp.poolLast = FormatIpv4(network | 199);
  }
}

// ---- writing

cf::Owned<cf::CFArrayRef> DictionaryArray(const std::vector<Dictionary>& entries) {
  // An empty list gives an empty array, not null, so a caller that wants the key left out has to
  // test for that itself.
  auto array = NewArray();
  for (const Dictionary& entry : entries) cf::CFArrayAppendValue(array.Get(), entry.Get());
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

Dictionary WifiToPlist(const WorldWifi& wifi) {
  Dictionary entry = NewDictionary(), ciphers = NewDictionary();
  SetBoolean(entry.Get(), "Power", wifi.power);
  SetString(entry.Get(), "PhyModes", wifi.phyModes);
  // An empty list stands for the default channels, so the key is left out rather than written as
  // an empty array.
  if (!wifi.channels.empty()) {
    auto channels = NewArray();
    for (int64_t channel : wifi.channels) {
      // The number object takes its value from the address at once, so pointing to the loop
      // variable is fine.
      cf::Owned<cf::CFNumberRef> number(cf::CFNumberCreate(nullptr, cf::kCFNumberSInt64Type, &channel));
      cf::CFArrayAppendValue(channels.Get(), number.Get());
    }
    SetValue(entry.Get(), "Channels", channels.Get());
  }
  SetBoolean(ciphers.Get(), "Wep", wifi.wep);
  SetBoolean(ciphers.Get(), "Wpa", wifi.wpa);
  SetBoolean(ciphers.Get(), "Wpa2", wifi.wpa2);
  SetBoolean(ciphers.Get(), "Tkip", wifi.tkip);
  SetBoolean(ciphers.Get(), "Ccmp", wifi.ccmp);
  SetValue(entry.Get(), "Ciphers", ciphers.Get());
  if (!wifi.joined.empty()) SetString(entry.Get(), "Joined", wifi.joined);
  SetBoolean(entry.Get(), "CachedScan", wifi.cachedScan);
  SetBoolean(entry.Get(), "RememberJoinedNetworks", wifi.rememberJoinedNetworks);
  std::vector<Dictionary> profiles;
  for (const WorldProfile& profile : wifi.profiles) {
    Dictionary item = NewDictionary();
    SetString(item.Get(), "Ssid", profile.ssid);
    SetInteger(item.Get(), "Security", profile.security);
    profiles.push_back(std::move(item));
  }
  // Written even when there are no profiles; an empty array reads back as the same empty list.
  SetValue(entry.Get(), "Profiles", DictionaryArray(profiles).Get());
  SetBoolean(entry.Get(), "SystemRemembers", wifi.systemRemembers);
  return entry;
}

}  // namespace

// Expects a world whose defaults are filled in, since an empty gateway, gateway MAC or pool bound
// is a problem here. The checks run on after a failure, but the error holds only the first
// message, so the order of the checks decides what the user sees. On success the error is set to
// an empty text.
bool CheckWorld(const World& world, std::string& error) {
  Problems problems;
  const bool peers = world.HasPeers();
  std::set<std::string> ids;
  for (const WorldService& service : world.services) {
    const std::string what = "service " + service.id;
    if (service.id.empty() || service.id.find('/') != std::string::npos)
      problems.Add("service: an Id must be given and hold no \"/\"");
    // The insertion reports whether the Id was new, so the second service with the same Id is the
    // one that fails.
    if (!ids.insert(service.id).second) problems.Add(what + ": the Id is used twice");
    bool known = false;
    for (const char* type : kTypes) known = known || service.type == type;
    if (!known) problems.Add(what + ": unknown Type \"" + service.type + "\"");
    if (service.device.empty()) problems.Add(what + ": a Device must be given");
    Mac mac;
    // A service may have no MAC, as PPP does; only one that is given has to parse.
    if (!service.mac.empty() && !ParseMac(service.mac, mac)) problems.Add(what + ": Mac \"" + service.mac + "\" is no MAC address");
    // Address and mask are required for Manual, and a router is optional. With DHCP the three
    // fields are not looked at, so values left in them do no harm.
    if (service.method == "Manual") {
      SimulationAddress(service.address, what + " Address", problems);
      if (!ValidMask(service.subnetMask)) problems.Add(what + ": SubnetMask \"" + service.subnetMask + "\" is no mask");
      if (!service.router.empty()) SimulationAddress(service.router, what + " Router", problems);
    } else if (service.method != "DHCP") {
      problems.Add(what + ": Method must be DHCP or Manual");
    }
    for (const std::string& dns : service.dns) SimulationAddress(dns, what + " Dns", problems);
    if (!service.link.empty() && !world.FindLan(service.link))
      problems.Add(what + ": Link names no LAN (\"" + service.link + "\")");
    if (service.airPort && service.type != "IEEE80211") problems.Add(what + ": only a Wi-Fi service has AirPort");
  }
  // The order may leave services out, but it may not name one that does not exist.
  for (const std::string& id : world.serviceOrder)
    if (!world.FindService(id)) problems.Add("ServiceOrder: no service " + id);
  std::set<std::string> lanIds;
  for (const WorldLan& lan : world.lans) {
    const std::string what = "LAN " + lan.id;
    if (lan.id.empty()) problems.Add("LAN: an Id must be given");
    if (!lanIds.insert(lan.id).second) problems.Add(what + ": the Id is used twice");
    uint32_t network = 0;
    if (!ParseSubnet24(lan.subnet, network)) {
      problems.Add(what + ": Subnet \"" + lan.subnet + "\" is no 127.A.B.0/24 network");
      // The remaining checks compare with the network address, which is not known here, so the LAN
      // is left after this one message.
      continue;
    }
    if (!IsSimulationAddress(network | 1))
      problems.Add(what + ": " + lan.subnet + " lies outside 127.0.0.0/8 or is 127.0.0.0/24");
    else if (((network >> 16) & 0xFF) == 0)
      problems.Add(what + ": " + lan.subnet + " is no 127.A.B.0/24 network with A at least 1");
    const auto inside = [&](const std::string& text, const std::string& field) {
      uint32_t address = 0;
      if (!SimulationAddress(text, what + " " + field, problems)) return;
      ParseIpv4(text, address);
      const uint32_t host = address & 0xFF;
      if ((address & 0xFFFFFF00) != network || host == 0 || host == 255)
        problems.Add(what + ": " + field + " " + text + " is no host of " + lan.subnet);
    };
    inside(lan.gateway, "Gateway");
    uint32_t gateway = 0;
    if (ParseIpv4(lan.gateway, gateway) && gateway != (network | 1) && (gateway & 0xFFFFFF00) == network)
      problems.Add(what + ": the router is the LAN's first host, " + FormatIpv4(network | 1) + ", not " + lan.gateway);
    inside(lan.dhcp.poolFirst, "PoolFirst");
    inside(lan.dhcp.poolLast, "PoolLast");
    uint32_t first = 0, last = 0;
    // Equal bounds are allowed and make a pool of one address. If either bound does not parse, the
    // comparison is skipped, since that has been reported already.
    if (ParseIpv4(lan.dhcp.poolFirst, first) && ParseIpv4(lan.dhcp.poolLast, last) && first > last)
      problems.Add(what + ": the pool ends before it starts");
    if (lan.dhcp.leaseDelayMs < 0) problems.Add(what + ": LeaseDelayMs must not be negative");
    Mac mac;
    if (!ParseMac(lan.gatewayMac, mac)) problems.Add(what + ": GatewayMac \"" + lan.gatewayMac + "\" is no MAC address");
    for (const std::string& dns : lan.dns) SimulationAddress(dns, what + " Dns", problems);
  }
  std::set<std::string> bssids;
  for (const WorldBss& bss : world.air) {
    Mac mac;
    const std::string what = "BSS " + bss.bssid;
    // An address of all zeros parses but is refused as well. Duplicates are found on the newly
    // formatted address, so two spellings of the same bytes count as one network.
    if (!ParseMac(bss.bssid, mac) || mac == Mac{}) problems.Add("BSS: Bssid \"" + bss.bssid + "\" is no MAC address");
    else if (!bssids.insert(FormatMac(mac)).second) problems.Add(what + ": the Bssid is used twice");
    if (!bss.lan.empty() && !world.FindLan(bss.lan)) problems.Add(what + ": Lan names no LAN");
    // The limit is on bytes, not characters: eleven characters of three bytes each make 33 and are
    // too long.
    if (bss.ssid.size() > 32) problems.Add(what + ": an SSID has at most 32 bytes");
    SecuritySpec spec;
    // The branches need the parsed security, so they run only when parsing succeeded. WEP and WPA
    // with a shared key must have a key, and enterprise WPA is exempt. Only its presence is tested
    // here, not its length or form.
    if (!ParseSecurity(bss.security, spec)) problems.Add(what + ": unknown Security \"" + bss.security + "\"");
    else if (spec.kind == SecuritySpec::Kind::Wep && bss.key.empty()) problems.Add(what + ": a WEP network needs a Key");
    else if (spec.kind == SecuritySpec::Kind::Wpa && !spec.enterprise && bss.key.empty())
      problems.Add(what + ": a WPA network needs a Key");
    if (PhyBitsOf(bss.phyModes) < 0) problems.Add(what + ": PhyModes holds letters other than a, b, g and n");
    // A bound on the range, not a list of channels in use: 15 passes.
    if (bss.channel < 1 || bss.channel > 196) problems.Add(what + ": Channel " + std::to_string(bss.channel) + " is no channel");
  }
  // A separate pass for what concerns Wi-Fi only. The wifi part of a service of another type is
  // not checked, and WorldToXml does not write it either.
  for (const WorldService& service : world.services) {
    const std::string what = "service " + service.id;
    if (service.type != "IEEE80211") continue;
    if (PhyBitsOf(service.wifi.phyModes) < 0) problems.Add(what + ": PhyModes holds letters other than a, b, g and n");
    Mac mac;
    // Only the form is checked. The network joined at the start does not have to be among those in
    // the air.
    if (!service.wifi.joined.empty() && !ParseMac(service.wifi.joined, mac))
      problems.Add(what + ": Joined \"" + service.wifi.joined + "\" is no BSSID");
    if (!service.airPort || !ValueOf(service.airPort.Get(), "PreferredNetworks")) continue;
    cf::CFArrayRef preferred = ArrayOf(service.airPort.Get(), "PreferredNetworks");
    // The key is known to be present here, so null means that its value is no array.
    if (!preferred) {
      problems.Add(what + ": AirPort PreferredNetworks must be an array");
      continue;
    }
    for (cf::CFTypeRef value : preferred->Values())
      if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID() ||
          StringOf(static_cast<cf::CFDictionaryRef>(value), "SSID_STR").value_or("").empty())
        problems.Add(what + ": a preferred network needs an SSID_STR");
  }
  // Written as a negated comparison so that a NaN is refused too; testing for less than 0 would
  // let it through.
  if (world.coreWlan.hasVersion && !(world.coreWlan.version >= 0))
    problems.Add("CoreWLAN: Version must be a number of 0 or more, or \"none\"");
  for (const WorldArp& arp : world.arp) {
    uint32_t address = 0;
    Mac mac;
    if (!ParseIpv4(arp.address, address)) problems.Add("ARP entry: \"" + arp.address + "\" is no IPv4 address");
    else if (peers && !IsSimulationAddress(address))
      problems.Add("ARP entry: " + arp.address + " lies outside 127.0.0.0/8 or inside 127.0.0.0/24 in a world with peers");
    if (!arp.mac.empty() && !ParseMac(arp.mac, mac)) problems.Add("ARP entry: Mac \"" + arp.mac + "\" is no MAC address");
  }
  for (const auto* keychain : {&world.systemKeychain, &world.loginKeychain}) {
    const std::string& answer = keychain->unlockAnswer;
    if (answer != "allow" && answer != "cancel" && answer != "deny")
      problems.Add("keychain: UnlockAnswer must be allow, cancel or deny (not \"" + answer + "\")");
    // Account and service name a generic password, as on the Mac.
    std::set<std::pair<std::string, std::string>> keys;
    // The set starts anew for each keychain, so System and Login may hold the same pair. Within
    // one keychain, an account may appear again with a different service.
    for (const WorldKeychainItem& item : keychain->items)
      if (!keys.insert({item.account, item.service}).second)
        problems.Add("keychain: two items with account \"" + item.account + "\" and service \"" + item.service + "\"");
  }
  for (const auto& [name, count] : world.faults) {
    if (!IsFaultName(name)) problems.Add("Faults: unknown fault \"" + name + "\"");
    // A count of 0 is valid and leaves the fault unarmed.
    if (count < -1) problems.Add("Faults: " + name + " must be -1 or more");
  }
  // Follows the same rule as the ARP entries: addresses inside the overrides matter only when the
  // world has peers. The null test comes first because a world need not have overrides.
  if (peers && world.dynamicStoreOverrides) CheckAddressesIn(world.dynamicStoreOverrides.Get(), "DynamicStoreOverrides", problems);
  error = problems.Text();
  return problems.Ok();
}

// The caller's world is assigned in the last step only, so it keeps its old contents whenever
// false is returned, and the error says why.
bool LoadWorld(const std::string& xml, World& world, std::string& error) {
  std::string parseError;
  cf::Owned<cf::CFPropertyListRef> root = FromXml(xml, parseError);
  if (!root || cf::CFGetTypeID(root.Get()) != cf::CFDictionaryGetTypeID()) {
    error = "the world is no property-list dictionary" + (parseError.empty() ? "" : ": " + parseError);
    return false;
  }
  World loaded;
  Problems problems;
  ReadWorld(static_cast<cf::CFDictionaryRef>(root.Get()), loaded, problems);
  // Stops before the defaults and the check. A field of the wrong type still holds its default, so
  // checking further could complain about something the description never said, and CheckWorld
  // would overwrite the error.
  if (!problems.Ok()) {
    error = problems.Text();
    return false;
  }
  FillDefaults(loaded);
  if (!CheckWorld(loaded, error)) return false;
  world = std::move(loaded);
  return true;
}

// Does not check the world, so an invalid one is written all the same and is refused when
// LoadWorld reads it. Keys and value types must match what ReadWorld expects; a new field has to
// be added in both places.
std::string WorldToXml(const World& input) {
  // Defaults go into this copy, so the caller's world stays unchanged. Its AirPort configuration
  // does too, because FillPreferredNetworks replaces the reference instead of editing the
  // dictionary.
  World world = input;
  FillDefaults(world);
  Dictionary root = NewDictionary();
  Dictionary os = NewDictionary();
  SetString(os.Get(), "Version", world.osVersion);
  SetValue(root.Get(), "Os", os.Get());
  Dictionary user = NewDictionary();
  SetString(user.Get(), "Name", world.user.name);
  SetString(user.Get(), "FullName", world.user.fullName);
  SetInteger(user.Get(), "Uid", world.user.uid);
  SetInteger(user.Get(), "Gid", world.user.gid);
  SetBoolean(user.Get(), "Admin", world.user.admin);
  SetValue(root.Get(), "User", user.Get());
  Dictionary frameworks = NewDictionary(), sc = NewDictionary();
  SetBoolean(sc.Get(), "Present", world.systemConfigurationPresent);
  SetBoolean(sc.Get(), "RefreshSymbol", world.refreshSymbol);
  SetValue(frameworks.Get(), "SystemConfiguration", sc.Get());
  Dictionary cw = NewDictionary();
  SetBoolean(cw.Get(), "Present", world.coreWlan.present);
  // Mirrors the reading side, where the string "none" stands for a framework without a version.
  // The version number held in the world is not written in that case, so loading brings back the
  // default of 200.
  if (world.coreWlan.hasVersion) SetReal(cw.Get(), "Version", world.coreWlan.version);
  else SetString(cw.Get(), "Version", "none");
  SetStrings(cw.Get(), "MissingSymbols", world.coreWlan.missingSymbols);
  SetValue(frameworks.Get(), "CoreWLAN", cw.Get());
  Dictionary cn = NewDictionary();
  SetBoolean(cn.Get(), "Present", world.captiveNetwork.present);
  SetBoolean(cn.Get(), "SetSupportedSsids", world.captiveNetwork.setSupportedSsids);
  SetBoolean(cn.Get(), "Answer", world.captiveNetwork.answer);
  SetValue(frameworks.Get(), "CaptiveNetwork", cn.Get());
  SetValue(root.Get(), "Frameworks", frameworks.Get());

  std::vector<Dictionary> services;
  for (const WorldService& service : world.services) {
    Dictionary entry = NewDictionary(), ipv4 = NewDictionary();
    SetString(entry.Get(), "Id", service.id);
    SetString(entry.Get(), "Name", service.name);
    SetString(entry.Get(), "Type", service.type);
    SetString(entry.Get(), "Device", service.device);
    // Optional texts are left out when empty. Since a missing key keeps the empty default on
    // reading, the round trip gives the same value.
    if (!service.mac.empty()) SetString(entry.Get(), "Mac", service.mac);
    SetBoolean(entry.Get(), "Enabled", service.enabled);
    SetString(ipv4.Get(), "Method", service.method);
    if (!service.address.empty()) SetString(ipv4.Get(), "Address", service.address);
    if (!service.subnetMask.empty()) SetString(ipv4.Get(), "SubnetMask", service.subnetMask);
    if (!service.router.empty()) SetString(ipv4.Get(), "Router", service.router);
    SetValue(entry.Get(), "IPv4", ipv4.Get());
    if (!service.dns.empty()) SetStrings(entry.Get(), "Dns", service.dns);
    if (!service.link.empty()) SetString(entry.Get(), "Link", service.link);
    // Settings in the wifi part of a service of another type are dropped here and do not survive a
    // round trip.
    if (service.type == "IEEE80211") SetValue(entry.Get(), "Wifi", WifiToPlist(service.wifi).Get());
    if (service.airPort) SetValue(entry.Get(), "AirPort", service.airPort.Get());
    services.push_back(std::move(entry));
  }
  SetValue(root.Get(), "Services", DictionaryArray(services).Get());
  // By now the order names every service if the caller gave none, so the file states it
  // explicitly.
  SetStrings(root.Get(), "ServiceOrder", world.serviceOrder);

  std::vector<Dictionary> lans;
  for (const WorldLan& lan : world.lans) {
    Dictionary entry = NewDictionary(), dhcp = NewDictionary();
    SetString(entry.Get(), "Id", lan.id);
    SetString(entry.Get(), "Subnet", lan.subnet);
    // Gateway, MAC and pool are written with their filled-in values. If the subnet could not be
    // read, those not given are still empty and are written as empty strings.
    SetString(entry.Get(), "Gateway", lan.gateway);
    SetString(entry.Get(), "GatewayMac", lan.gatewayMac);
    SetBoolean(dhcp.Get(), "Enabled", lan.dhcp.enabled);
    SetString(dhcp.Get(), "PoolFirst", lan.dhcp.poolFirst);
    SetString(dhcp.Get(), "PoolLast", lan.dhcp.poolLast);
    SetInteger(dhcp.Get(), "LeaseDelayMs", lan.dhcp.leaseDelayMs);
    SetValue(entry.Get(), "Dhcp", dhcp.Get());
    if (!lan.dns.empty()) SetStrings(entry.Get(), "Dns", lan.dns);
    SetBoolean(entry.Get(), "Up", lan.up);
    if (!lan.peer.empty()) SetString(entry.Get(), "Peer", lan.peer);
    lans.push_back(std::move(entry));
  }
  SetValue(root.Get(), "Lans", DictionaryArray(lans).Get());

  std::vector<Dictionary> air;
  for (const WorldBss& bss : world.air) {
    Dictionary entry = NewDictionary();
    SetString(entry.Get(), "Bssid", bss.bssid);
    SetString(entry.Get(), "Ssid", bss.ssid);
    SetBoolean(entry.Get(), "Hidden", bss.hidden);
    SetInteger(entry.Get(), "Channel", bss.channel);
    SetInteger(entry.Get(), "Rssi", bss.rssi);
    SetString(entry.Get(), "Security", bss.security);
    if (!bss.key.empty()) SetString(entry.Get(), "Key", bss.key);
    if (!bss.phyModes.empty()) SetString(entry.Get(), "PhyModes", bss.phyModes);
    if (!bss.lan.empty()) SetString(entry.Get(), "Lan", bss.lan);
    if (!bss.owner.empty()) SetString(entry.Get(), "Owner", bss.owner);
    SetBoolean(entry.Get(), "Up", bss.up);
    air.push_back(std::move(entry));
  }
  // The key is left out when there are no networks; a missing key and an empty array both read
  // back as an empty list.
  if (!air.empty()) SetValue(root.Get(), "Air", DictionaryArray(air).Get());

  std::vector<Dictionary> arp;
  for (const WorldArp& described : world.arp) {
    Dictionary entry = NewDictionary();
    SetString(entry.Get(), "Address", described.address);
    if (!described.mac.empty()) SetString(entry.Get(), "Mac", described.mac);
    if (!described.device.empty()) SetString(entry.Get(), "Device", described.device);
    arp.push_back(std::move(entry));
  }
  if (!arp.empty()) SetValue(root.Get(), "Arp", DictionaryArray(arp).Get());

  Dictionary keychains = NewDictionary();
  // Pairs each key with a pointer, so the keychains and their items are not copied for the loop.
  // The first pair spells out its type so that the second can be written with braces alone.
  for (const auto& [key, keychain] : {std::pair<const char*, const WorldKeychain*>{"System", &world.systemKeychain},
                                      {"Login", &world.loginKeychain}}) {
    Dictionary entry = NewDictionary();
    SetBoolean(entry.Get(), "Locked", keychain->locked);
    SetString(entry.Get(), "UnlockAnswer", keychain->unlockAnswer);
    std::vector<Dictionary> items;
    for (const WorldKeychainItem& item : keychain->items) {
      Dictionary itemEntry = NewDictionary();
      if (!item.label.empty()) SetString(itemEntry.Get(), "Label", item.label);
      if (!item.description.empty()) SetString(itemEntry.Get(), "Description", item.description);
      if (!item.account.empty()) SetString(itemEntry.Get(), "Account", item.account);
      if (!item.service.empty()) SetString(itemEntry.Get(), "Service", item.service);
      // The password is written even when it is empty, unlike the attributes above it.
      SetString(itemEntry.Get(), "Password", item.password);
      items.push_back(std::move(itemEntry));
    }
    if (!items.empty()) SetValue(entry.Get(), "Items", DictionaryArray(items).Get());
    SetValue(keychains.Get(), key, entry.Get());
  }
  SetValue(root.Get(), "Keychains", keychains.Get());

  if (!world.faults.empty()) {
    Dictionary faults = NewDictionary();
    for (const auto& [name, count] : world.faults) SetInteger(faults.Get(), name, count);
    SetValue(root.Get(), "Faults", faults.Get());
  }
  // Null means there are no overrides, and the key is then left out, which reads back as null
  // again.
  if (world.dynamicStoreOverrides) SetValue(root.Get(), "DynamicStoreOverrides", world.dynamicStoreOverrides.Get());
  return ToXml(root.Get());
}

}  // namespace sim
