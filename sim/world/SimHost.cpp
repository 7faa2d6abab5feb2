#include "sim/world/SimHost.h"

#include <cerrno>
#include <cstdio>

#include "kit/core/LoopbackGuard.h"
#include "port/clock/Clock.h"
#include "port/host/Frameworks.h"
#include "port/host/Identity.h"
#include "port/host/Programs.h"
#include "port/sc/SCError.h"
#include "port/sc/SCNetworkConfiguration.h"
#include "port/cw/CoreWLAN.h"
#include "sim/world/Air.h"
#include "sim/world/NetworkModel.h"
#include "sim/world/RoutingMessages.h"
#include "sim/world/WorldFile.h"

namespace sim {
namespace {

// Whether an installed simulated host holds the loopback guard now.
bool g_guardHeld = false;

// Each pair is the Mac path a program is started by and the name passed on as --sim-tool. Install
// and Uninstall both walk this table, so a new row is registered and removed without further code.
const char* const kTools[][2] = {
    {"/sbin/ping", "ping"},
    {"/usr/sbin/arp", "arp"},
    {"/usr/bin/dscacheutil", "dscacheutil"},
    {kNetworksetupTool, "networksetup"},
    {kAirportTool, "airport"},
};

constexpr const char* kRefreshService = "SCNetworkInterfaceForceConfigurationRefresh";
constexpr const char* kVersionService = "CoreWLANFrameworkVersionNumber";
const char* const kCoreWlanConstants[] = {"kCWScanKeyMerge", "kCWScanKeySSID", "kCWScanKeyScanType",
                                          "kCWAssocKeyPassphrase"};

// The version the virtual CoreWLAN copies when it is loaded: one host per
// process, so one value.
double g_coreWlanVersion = 0;

// What the stand-in's objects are made from: a network as the radio of that
// service sees it.
cw::detail::NetworkData NetworkDataOf(const WorldBss& seen, const WorldService& service) {
  // Builds one network as seen by one radio: most fields come from the network alone, but
  // activePhy also depends on what the service's radio supports.
  SecuritySpec spec;
  ParseSecurity(seen.security, spec);
  cw::detail::NetworkData data;
  data.ssid = seen.ssid;
  // The BSSID is parsed and formatted again, so it goes out in FormatMac's spelling and not in
  // that of the world's text.
  Mac mac{};
  ParseMac(seen.bssid, mac);
  data.bssid = FormatMac(mac);
  data.channel = static_cast<int>(seen.channel);
  data.band = BandOf(seen.channel);
  data.rssi = static_cast<int>(seen.rssi);
  data.elements = BuildElements(seen, true);
  data.securities = CwSecurities(spec);
  data.security = CwSecurity(spec);
  data.phyModes = BssPhyBits(seen);
  // Only modes that both sides have can be active, and the tests run in order of preference. With
  // network bits 14 and radio bits 7 the common bits are 6: bit 8 is missing, bit 4 is there, so
  // the result is 3. Bit 1 is tested before bit 2, so common bits 3 give 1. Nothing in common
  // gives 0.
  const int common = data.phyModes & PhyBitsOf(service.wifi.phyModes);
  data.activePhy = (common & 8) ? 4 : (common & 4) ? 3 : (common & 1) ? 1 : (common & 2) ? 2 : 0;
  data.securityMode = Cw1SecurityMode(spec);
  return data;
}

cw::Failure FailureOf(const AirError& error) { return cw::Failure{error.code, error.text}; }

// What the virtual framework's exported function reaches.
bool ForceRefreshEntry(const void* interface) {
  return sc::SCNetworkInterfaceForceConfigurationRefresh(static_cast<sc::SCNetworkInterfaceRef>(interface));
}

// What the virtual CaptiveNetwork framework reaches: the host of this process.
constexpr const char* kCaptiveLoadedService = "CaptiveNetworkLoaded";

// The framework calls this through a plain function pointer, which can carry no object, so the
// host is looked up at call time. The cast gives null when no host or another kind of host is
// active, and then nothing is recorded.
void CaptiveNetworkLoadedEntry() {
  if (auto simHost = std::dynamic_pointer_cast<SimHost>(host::ActiveHost())) simHost->RecordCaptiveNetworkLoad();
}

bool SetSupportedSsidsEntry(const void* ssids) {
  auto simHost = std::dynamic_pointer_cast<SimHost>(host::ActiveHost());
  return simHost != nullptr && simHost->RecordCaptiveList(static_cast<cf::CFArrayRef>(ssids));
}

bool IsRoot() { return host::EffectiveUserId() == 0; }

// Writes the time with six decimals for a tool's command line, so 12.5 becomes 12.500000 and the
// tool starts at this process's time to the microsecond.
std::string Seconds(double now) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", now);
  return text;
}

// The containers inside the copy are mutable and separate from the source, so changing either side
// leaves the other as it was. That also makes the cast to a mutable dictionary valid. The result
// is null when the copy fails.
Dictionary DeepCopy(cf::CFDictionaryRef dictionary) {
  return Dictionary(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
      cf::CFPropertyListCreateDeepCopy(nullptr, dictionary, cf::kCFPropertyListMutableContainers))));
}

// Ties the file lock to the handle the caller holds: the lock object lives exactly as long as this
// one.
class SimPreferencesLock final : public sc::PreferencesLock {
 public:
  explicit SimPreferencesLock(std::unique_ptr<FileLock> lock) : m_lock(std::move(lock)) {}

 private:
  std::unique_ptr<FileLock> m_lock;
};

}  // namespace

bool SimHost::CreateRoot(const std::string& root, const World& world, std::string& error) {
  return SimRoot::Create(root, world, host::Now(), error);
}

bool SimHost::CreateRootFromXml(const std::string& root, const std::string& worldXml, std::string& error) {
  World world;
  // The root is created only after the XML has loaded, so a malformed world leaves no folder
  // behind.
  return LoadWorld(worldXml, world, error) && CreateRoot(root, world, error);
}

// Everything that can fail comes before the first registration, so a failed install leaves the
// host installed before and its registrations as they were.
std::shared_ptr<SimHost> SimHost::Install(const std::string& root, const SimHostOptions& options, std::string& error) {
  World world;
  SimRoot simRoot(root);
  if (!simRoot.LoadWorld(world, error)) return nullptr;
  // The empty reader only asks whether the state can be loaded at all.
  if (!simRoot.Read([](const State&) {})) {
    error = "the state of " + root + " does not load";
    return nullptr;
  }
  auto simHost = std::make_shared<SimHost>(root, world, options.role);
  const std::string tool = options.toolProgram.empty() ? std::string(TCS_SIM_TOOL) : options.toolProgram;
  const std::string frameworks =
      options.frameworkFolder.empty() ? std::string(TCS_SIM_FRAMEWORK_FOLDER) : options.frameworkFolder;

  for (const auto& [macPath, name] : kTools) {
    const std::string toolName = name;
    // The arguments are built when the lambda is called, not here, so they carry the user id and
    // time of that moment and follow a later SetRole. Root and tool name are captured by value
    // because the lambda outlives this loop.
    host::RegisterProgram(macPath, tool, [root, toolName] {
      return std::vector<std::string>{"--sim-root=" + root, "--sim-tool=" + toolName,
                                      "--sim-uid=" + std::to_string(host::EffectiveUserId()),
                                      "--sim-now=" + Seconds(host::Now())};
    });
  }
  // Removed first because the new world may lack the framework; otherwise a registration from an
  // earlier install would stay. The same is done for the two other frameworks below.
  host::UnregisterFramework(kSystemConfigurationFramework);
  if (world.systemConfigurationPresent)
    host::RegisterFramework(kSystemConfigurationFramework,
                            frameworks + (world.refreshSymbol ? "/libsim_systemconfiguration.so"
                                                              : "/libsim_bareframework.so"));
  host::RegisterFrameworkService(kRefreshService, reinterpret_cast<void*>(&ForceRefreshEntry));
  host::UnregisterFramework(cw::kCoreWLANFrameworkPath);
  if (world.coreWlan.present)
    host::RegisterFramework(cw::kCoreWLANFrameworkPath,
                            frameworks + (world.coreWlan.hasVersion ? "/libsim_corewlan.so"
                                                                     : "/libsim_corewlan_noversion.so"),
                            world.coreWlan.missingSymbols);
  // The service is registered by address, so the number has to sit in a variable that outlives
  // this function.
  g_coreWlanVersion = world.coreWlan.version;
  host::RegisterFrameworkService(kVersionService, &g_coreWlanVersion);
  for (const char* name : kCoreWlanConstants)
    host::RegisterFrameworkService(name, const_cast<void*>(static_cast<const void*>(cw::FrameworkStringConstant(name))));
  host::UnregisterFramework(kCaptiveNetworkFramework);
  if (world.captiveNetwork.present)
    host::RegisterFramework(kCaptiveNetworkFramework, frameworks + "/libsim_captivenetwork.so",
                            world.captiveNetwork.setSupportedSsids ? std::vector<std::string>()
                                                                   : std::vector<std::string>{kSetSupportedSsidsFunction});
  host::RegisterFrameworkService(kCaptiveLoadedService, reinterpret_cast<void*>(&CaptiveNetworkLoadedEntry));
  host::RegisterFrameworkService(kSetSupportedSsidsFunction, reinterpret_cast<void*>(&SetSupportedSsidsEntry));

  host::SetDefaultProductVersion(world.osVersion);
  host::SetUserName(world.user.name);
  host::SetFullUserName(world.user.fullName);
  // The group lookup runs long after the local world is gone, so it captures its own copy of the
  // user.
  const WorldUser user = world.user;
  host::SetGroupLookup([user](const std::string& group, std::vector<std::string>& members) {
    // False means that the group is unknown. The admin group is always known, but it has no
    // members when the world's user is no administrator.
    if (group != host::AdminGroupName()) return false;
    if (user.admin) members.push_back(user.name);
    return true;
  });
  host::SetUsers(std::vector<host::UserEntry>{
      {"root", 0, 0, "/var/root"},
      {user.name, static_cast<uid_t>(user.uid), static_cast<gid_t>(user.gid), SimulatedHome(user)}});
  host::SetLoginName(user.name);
  // The constructor only stored the role; this call also sets the effective ids that the root
  // checks read.
  simHost->SetRole(options.role);
  // Nothing of a simulated world may leave loopback: the HTTP layer's guard
  // stays on until the host is removed, whatever its switch says meanwhile.
  if (!g_guardHeld) VASK_CLIENT_HoldLoopbackOnly();
  // The flag lets a repeated Install keep the hold it already has, so the single release in
  // Uninstall matches a single hold.
  g_guardHeld = true;
  // The host becomes active last, when its tools, frameworks and identity are all in place.
  host::InstallHost(simHost);
  return simHost;
}

// The host goes first and the loopback guard after it, so the simulated host is never active
// without the guard. The guard is released only if an install took it, which keeps a second
// Uninstall from releasing a hold it does not own.
void SimHost::Uninstall() {
  host::InstallHost(nullptr);
  if (g_guardHeld) VASK_CLIENT_ReleaseLoopbackOnly();
  g_guardHeld = false;
  for (const auto& [macPath, name] : kTools) host::UnregisterProgram(macPath);
  host::UnregisterFramework(kSystemConfigurationFramework);
  host::UnregisterFrameworkService(kRefreshService);
  host::UnregisterFramework(cw::kCoreWLANFrameworkPath);
  host::UnregisterFrameworkService(kVersionService);
  for (const char* name : kCoreWlanConstants) host::UnregisterFrameworkService(name);
  host::UnregisterFramework(kCaptiveNetworkFramework);
  host::UnregisterFrameworkService(kCaptiveLoadedService);
  host::UnregisterFrameworkService(kSetSupportedSsidsFunction);
  host::SetDefaultProductVersion("");
  host::SetUserName(std::nullopt);
  host::SetFullUserName(std::nullopt);
  host::SetGroupLookup(nullptr);
  host::SetUsers(std::nullopt);
  host::SetLoginName(std::nullopt);
  host::SetEffectiveUserId(std::nullopt);
  host::SetEffectiveGroupId(std::nullopt);
}

// IsRoot asks for the process's effective user id and not for m_role, so setting the ids here is
// what changes the outcome of the permission checks.
void SimHost::SetRole(Role role) {
  m_role = role;
  host::SetEffectiveUserId(static_cast<uid_t>(role == Role::Root ? 0 : m_world.user.uid));
  host::SetEffectiveGroupId(static_cast<gid_t>(role == Role::Root ? 0 : m_world.user.gid));
}

bool SimHost::Fault(const std::string& name) {
  bool fails = false;
  m_root.Update([&](State& state) { return fails = state.ConsumeFault(name); });
  return fails;
}

// ---- sc::Backend

bool SimHost::CopyPreferences(cf::Owned<cf::CFMutableDictionaryRef>& preferences, uint64_t& generation, int& status) {
  // Preferences and generation are read in one transaction, so the number belongs to exactly this
  // copy. The copy is deep because the caller may edit it before committing.
  const bool read = m_root.Read([&](const State& state) {
    preferences = DeepCopy(state.preferences.Get());
    generation = static_cast<uint64_t>(state.generation);
  });
  if (!read) status = sc::kSCStatusNoConfigFile;
  return read;
}

std::unique_ptr<sc::PreferencesLock> SimHost::LockPreferences(bool wait, int& status) {
  // The lock guards every change, and only root may change the preferences.
  if (!IsRoot()) {
    status = sc::kSCStatusAccessError;
    return nullptr;
  }
  // The armed fault is used up and the attempt counted in a transaction of its own, which ends
  // before the file lock is asked for. A long wait for the lock therefore does not happen inside
  // it. Attempts that end as busy are counted as well.
  bool fails = false;
  m_root.Update([&](State& state) {
    fails = state.ConsumeFault("PrefsLockFails");
    if (!fails) state.Count("PreferencesLocks");
    return true;
  });
  if (fails) {
    status = sc::kSCStatusFailed;
    return nullptr;
  }
  int error = 0;
  auto lock = m_root.LockPreferences(wait, error);
  if (!lock) {
    // EWOULDBLOCK means that another holder has the lock and the caller did not want to wait;
    // every other error is a general failure.
    status = error == EWOULDBLOCK ? sc::kSCStatusPrefsBusy : sc::kSCStatusFailed;
    return nullptr;
  }
  return std::make_unique<SimPreferencesLock>(std::move(lock));
}

// The lock parameter is unnamed because its contents are not needed: the signature makes a caller
// present a lock before it can commit.
bool SimHost::CommitPreferences(sc::PreferencesLock&, cf::CFDictionaryRef preferences, uint64_t& generation,
                                int& status) {
  if (!IsRoot()) {
    status = sc::kSCStatusAccessError;
    return false;
  }
  // Copied before the transaction, so the stored state shares nothing with the caller's
  // dictionary, and one that cannot be copied is refused without using up an armed CommitFails.
  Dictionary copy = DeepCopy(preferences);
  if (!copy) {
    status = sc::kSCStatusInvalidArgument;
    return false;
  }
  bool fails = false;
  const bool saved = m_root.Update([&](State& state) {
    fails = state.ConsumeFault("CommitFails");
    if (!fails) {
      state.preferences = copy;
      // The number goes up before it is handed out: after generation 4 the caller receives 5. It
      // counts only when the function returns true.
      generation = static_cast<uint64_t>(++state.generation);
      state.Count("Commits");
    }
    return true;
  });
  if (fails || !saved) {
    status = sc::kSCStatusFailed;
    return false;
  }
  return true;
}

// Committing changes just the stored preferences; this step copies them over the running ones.
bool SimHost::ApplyPreferences(int& status) {
  if (!IsRoot()) {
    status = sc::kSCStatusAccessError;
    return false;
  }
  bool fails = false;
  const double now = host::Now();
  const bool saved = m_root.Update([&](State& state) {
    fails = state.ConsumeFault("ApplyFails");
    if (!fails) {
      state.running = DeepCopy(state.preferences.Get());
      // Comes after the copy, so the leases are worked out from the configuration that is now
      // running.
      UpdateLeases(m_world, state, now);
      state.Count("Applies");
    }
    return true;
  });
  if (fails || !saved) {
    status = sc::kSCStatusFailed;
    return false;
  }
  return true;
}

// There is no connection to open, so this succeeds even when the state is unreadable; that shows
// in CopyDynamicStoreValue as kSCStatusNoStoreServer.
bool SimHost::OpenDynamicStore(int&) { return true; }

cf::Owned<cf::CFPropertyListRef> SimHost::CopyDynamicStoreValue(const std::string& key, int& status) {
  cf::Owned<cf::CFPropertyListRef> value;
  const double now = host::Now();
  const bool read = m_root.Read([&](const State& state) {
    // The whole store is derived from world, state and time for each lookup, so nothing cached can
    // go stale.
    auto store = DynamicStore(m_world, state, now);
    auto found = store.find(key);
    if (found != store.end()) value = found->second;
  });
  // An unreadable state and a missing key give different codes; status is left alone when a value
  // was found.
  if (!read) status = sc::kSCStatusNoStoreServer;
  else if (!value) status = sc::kSCStatusNoKey;
  return value;
}

// The first service on the device with a readable address wins. PPP services and addresses that do
// not parse are passed over, and an empty string means that none was left.
std::string SimHost::HardwareAddress(const std::string& bsdName) {
  for (const WorldService& service : m_world.services) {
    Mac mac;
    if (service.device == bsdName && service.type != "PPP" && ParseMac(service.mac, mac)) return FormatMac(mac);
  }
  return std::string();
}

bool SimHost::ForceConfigurationRefresh(const std::string& bsdName, int& status) {
  bool fails = false;
  const double now = host::Now();
  const bool saved = m_root.Update([&](State& state) {
    // The fault is tested first, so a refresh that is made to fail neither renews the lease nor
    // raises the counter.
    fails = state.ConsumeFault("RefreshFails");
    if (!fails) {
      RenewLease(m_world, state, bsdName, now);
      state.Count("Refreshes");
    }
    return true;
  });
  if (fails || !saved) {
    status = sc::kSCStatusFailed;
    return false;
  }
  return true;
}

// ---- cw::Backend

int SimHost::CoreWlanFamily() {
  // Zero stands for no usable framework, which includes one that is present in the world but not
  // loaded yet.
  if (!m_world.coreWlan.present || !host::IsFrameworkLoaded(cw::kCoreWLANFrameworkPath)) return 0;
  // Without its version number the framework is the first one.
  if (!m_world.coreWlan.hasVersion) return 100;
  // Versions fall into two families: 199.9 gives 100, while 200 and 311.2 both give 200.
  return m_world.coreWlan.version >= 200 ? 200 : 100;
}

bool SimHost::WifiInterface(const std::string& bsdName, cw::InterfaceCapabilities& capabilities) {
  const WorldService* service = m_world.FindDevice(bsdName);
  if (!service || service->type != "IEEE80211") return false;
  // Reset before filling, because channels are appended and would otherwise add to those of an
  // earlier call. A device that is not Wi-Fi returns before this and leaves the caller's value
  // untouched.
  capabilities = cw::InterfaceCapabilities();
  for (int64_t channel : RadioChannels(*service)) capabilities.channels.push_back(static_cast<int>(channel));
  capabilities.phyModes = PhyBitsOf(service->wifi.phyModes);
  capabilities.wep = service->wifi.wep;
  capabilities.wpa = service->wifi.wpa;
  capabilities.wpa2 = service->wifi.wpa2;
  capabilities.tkip = service->wifi.tkip;
  capabilities.ccmp = service->wifi.ccmp;
  return true;
}

// A device without a radio entry and an unreadable state both read as off.
bool SimHost::PowerIsOn(const std::string& bsdName) {
  bool on = false;
  m_root.Read([&](const State& state) {
    auto radio = state.radios.find(bsdName);
    on = radio != state.radios.end() && radio->second.power;
  });
  return on;
}

bool SimHost::SetPower(const std::string& bsdName, bool on, cw::Failure& failure) {
  bool done = false;
  const double now = host::Now();
  m_root.Update([&](State& state) { return done = SetRadioPower(m_world, state, bsdName, on, now); });
  if (!done) failure = cw::Failure{kAirNoInterface, "There is no Wi-Fi interface " + bsdName};
  return done;
}

bool SimHost::Scan(const std::string& bsdName, const std::string& ssid, bool merge,
                   std::vector<cw::detail::NetworkData>& networks, cw::Failure& failure) {
  const WorldService* service = m_world.FindDevice(bsdName);
  std::vector<WorldBss> seen;
  // This text stands only if the transaction never runs the lambda; otherwise ScanAir can replace
  // it with its own reason. Join prepares its error the same way.
  AirError error{kAirScanFailed, "The simulated world is not readable"};
  bool scanned = false;
  m_root.Update([&](State& state) {
    scanned = ScanAir(m_world, state, bsdName, ssid, merge, seen, error);
    return true;
  });
  if (!scanned) {
    failure = FailureOf(error);
    return false;
  }
  // Cleared only after a successful scan, so a failed one leaves the caller's list as it was.
  networks.clear();
  for (const WorldBss& bss : seen) networks.push_back(NetworkDataOf(bss, *service));
  return true;
}

// Returns what the radio's cache holds without scanning the air, so the list may be older than the
// current state. It is empty for an unknown device or radio.
std::vector<cw::detail::NetworkData> SimHost::CachedScan(const std::string& bsdName) {
  std::vector<cw::detail::NetworkData> networks;
  const WorldService* service = m_world.FindDevice(bsdName);
  if (!service) return networks;
  m_root.Read([&](const State& state) {
    auto radio = state.radios.find(bsdName);
    if (radio == state.radios.end()) return;
    for (const WorldBss& bss : radio->second.cache) networks.push_back(NetworkDataOf(bss, *service));
  });
  return networks;
}

bool SimHost::Join(const std::string& bsdName, const cw::detail::NetworkData& network, const std::string& key,
                   cw::Failure& failure) {
  AirError error{kAirJoinFailed, "The simulated world is not readable"};
  bool joined = false;
  const double now = host::Now();
  m_root.Update([&](State& state) {
    // Only the BSSID and SSID of the given network are used; JoinAir looks up the rest in the
    // state, so outdated details from an earlier scan do not matter.
    joined = JoinAir(m_world, state, bsdName, network.bssid, network.ssid, key, now, error);
    return true;
  });
  if (!joined) failure = FailureOf(error);
  return joined;
}

void SimHost::Leave(const std::string& bsdName) {
  const double now = host::Now();
  m_root.Update([&](State& state) {
    LeaveAir(m_world, state, bsdName, now);
    return true;
  });
}

bool SimHost::Current(const std::string& bsdName, cw::detail::NetworkData& network) {
  const WorldService* service = m_world.FindDevice(bsdName);
  if (!service) return false;
  bool joined = false;
  m_root.Read([&](const State& state) {
    // The pointer leads into the state that Read provides, so the network is converted inside the
    // lambda and not kept for later.
    const WorldBss* bss = JoinedBss(state, bsdName);
    if (!bss) return;
    network = NetworkDataOf(*bss, *service);
    joined = true;
  });
  return joined;
}

bool SimHost::ReadConfiguration(const std::string& bsdName, cw::detail::ConfigurationData& configuration) {
  if (!IsWifiDevice(m_world, bsdName)) return false;
  return m_root.Read([&](const State& state) {
    configuration = cw::detail::ConfigurationData();
    auto radio = state.radios.find(bsdName);
    // A Wi-Fi device without a radio entry still succeeds, with the default configuration set
    // above.
    if (radio == state.radios.end()) return;
    for (const WorldProfile& profile : radio->second.profiles)
      configuration.profiles.push_back(cw::detail::ProfileData{profile.ssid, static_cast<int>(profile.security)});
    configuration.rememberJoined = radio->second.rememberJoined;
  });
}

bool SimHost::CommitConfiguration(const std::string& bsdName, const cw::detail::ConfigurationData& configuration,
                                  cw::Failure& failure) {
  // The interface is checked before the rights, so an unknown device is reported as such to an
  // ordinary user too.
  if (!IsWifiDevice(m_world, bsdName)) {
    failure = cw::Failure{kAirNoInterface, "There is no Wi-Fi interface " + bsdName};
    return false;
  }
  // As the preferences: only the administrator stores them.
  if (!IsRoot()) {
    failure = cw::Failure{kAirNotPermitted, "Storing the Wi-Fi configuration needs administrator rights"};
    return false;
  }
  bool fails = false;
  const bool saved = m_root.Update([&](State& state) {
    fails = state.ConsumeFault("WifiCommitFails");
    if (fails) return true;
    // Creates the radio entry if there is none yet. The profile list is then replaced as a whole,
    // in the caller's order, so a profile left out is forgotten.
    Radio& radio = state.radios[bsdName];
    radio.profiles.clear();
    for (const cw::detail::ProfileData& profile : configuration.profiles)
      radio.profiles.push_back(WorldProfile{profile.ssid, profile.security});
    radio.rememberJoined = configuration.rememberJoined;
    state.Count("WifiCommits");
    return true;
  });
  if (fails || !saved) {
    failure = cw::Failure{kAirJoinFailed, "The Wi-Fi configuration could not be stored"};
    return false;
  }
  return true;
}

// ---- host::RoutingTableBackend

int SimHost::CopyRoutingTable(const int*, unsigned, std::vector<uint8_t>& messages) {
  // The query's name is ignored, and the answer is always the ARP table at this moment. Devices
  // supplies the order from which the interface indexes are numbered. The result is an errno
  // value, with 0 for success.
  const double now = host::Now();
  const bool read = m_root.Read(
      [&](const State& state) { messages = EncodeArpMessages(ArpTable(m_world, state, now), Devices(m_world)); });
  return read ? 0 : EIO;
}

// ---- for tests and peers

bool SimHost::SetLink(const std::string& device, const std::string& lan) {
  // An empty name means unplugging and needs no LAN; any other name must exist in the world, or
  // nothing changes.
  if (!lan.empty() && !m_world.FindLan(lan)) return false;
  const double now = host::Now();
  return m_root.Update([&](State& state) {
    if (lan.empty()) state.links.erase(device);
    else state.links[device] = lan;
    // Run after the link has changed, so that the leases are settled for the new cabling.
    UpdateLeases(m_world, state, now);
    return true;
  });
}

bool SimHost::SetLanUp(const std::string& lan, bool up) {
  if (!m_world.FindLan(lan)) return false;
  const double now = host::Now();
  return m_root.Update([&](State& state) {
    state.lanUp[lan] = up;
    UpdateLeases(m_world, state, now);
    return true;
  });
}

bool SimHost::SetBsses(const std::string& owner, const std::vector<WorldBss>& bsses) {
  // All networks are checked before the transaction, so one bad address, security text or LAN name
  // rejects the whole list and leaves the air as it was. An empty LAN name is allowed.
  for (const WorldBss& bss : bsses) {
    SecuritySpec spec;
    Mac mac{};
    if (!ParseMac(bss.bssid, mac) || !ParseSecurity(bss.security, spec) || (!bss.lan.empty() && !m_world.FindLan(bss.lan)))
      return false;
  }
  const double now = host::Now();
  return m_root.Update([&](State& state) {
    SetOwnerBsses(m_world, state, owner, bsses, now);
    return true;
  });
}

bool SimHost::DropLeases(const std::string& lan) {
  if (!m_world.FindLan(lan)) return false;
  return m_root.Update([&](State& state) {
    // The qualifier is needed: inside this class the bare name would find the member function and
    // not the one that works on the state.
    sim::DropLeases(state, lan);
    return true;
  });
}

bool SimHost::SetBssUp(const std::string& bssid, bool up) {
  Mac wanted{};
  if (!ParseMac(bssid, wanted)) return false;
  bool found = false;
  const double now = host::Now();
  m_root.Update([&](State& state) {
    for (WorldBss& bss : state.air) {
      Mac mac{};
      // Addresses are compared as parsed bytes, so differences in spelling do not matter. The loop
      // goes on after a match and switches every entry with that address.
      if (ParseMac(bss.bssid, mac) && mac == wanted) {
        bss.up = up;
        found = true;
      }
    }
    // Settled once, after all matching entries have their new flag.
    SettleAir(m_world, state, now);
    return found;
  });
  return found;
}

std::vector<WorldBss> SimHost::Air() const {
  std::vector<WorldBss> air;
  m_root.Read([&](const State& state) { air = state.air; });
  return air;
}

Radio SimHost::RadioOf(const std::string& device) const {
  Radio radio;
  m_root.Read([&](const State& state) {
    auto found = state.radios.find(device);
    if (found != state.radios.end()) radio = found->second;
  });
  return radio;
}

bool SimHost::InjectFault(const std::string& name, int64_t count, int64_t after) {
  // With count 1 and after 2, two calls pass, the third fails and the fourth passes again. Arming
  // a name a second time replaces its earlier count and delay.
  if (!IsFaultName(name) || count < -1 || after < 0) return false;
  return m_root.Update([&](State& state) {
    state.faults[name] = count;
    state.faultDelays[name] = after;
    return true;
  });
}

int64_t SimHost::Counter(const std::string& name) const {
  // An unreadable state also gives 0, so a zero alone does not prove that the state was read.
  int64_t count = 0;
  m_root.Read([&](const State& state) { count = state.Counter(name); });
  return count;
}

std::vector<std::vector<std::string>> SimHost::CaptiveLists() const {
  std::vector<std::vector<std::string>> lists;
  m_root.Read([&](const State& state) { lists = state.captiveLists; });
  return lists;
}

void SimHost::RecordCaptiveNetworkLoad() {
  m_root.Update([](State& state) {
    state.Count("CaptiveNetworkLoads");
    return true;
  });
}

bool SimHost::RecordCaptiveList(cf::CFArrayRef ssids) {
  std::vector<std::string> list;
  // The strings are copied out before the transaction. An element that is no string becomes an
  // empty one, so the recorded list keeps the length and positions of the array.
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(ssids); ++i) list.push_back(Utf8(cf::CFArrayGetValueAtIndex(ssids, i)));
  m_root.Update([&](State& state) {
    state.Count("CaptiveNetworkCalls");
    state.captiveLists.push_back(list);
    return true;
  });
  // The answer is a fixed setting of the world and does not depend on the list or on whether it
  // could be recorded.
  return m_world.captiveNetwork.answer;
}

Dictionary SimHost::StoredPreferences() const {
  Dictionary copy;
  m_root.Read([&](const State& state) { copy = DeepCopy(state.preferences.Get()); });
  return copy;
}

}  // namespace sim
