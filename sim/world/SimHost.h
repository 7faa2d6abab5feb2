#pragma once
// The simulated host: the backend behind the SystemConfiguration and CoreWLAN
// stand-ins, the keychain stand-in (SimKeychain.h), the routing-table query,
// the identity seam, the framework map (virtual SystemConfiguration,
// CoreWLAN and CaptiveNetwork frameworks) and the program map (ping, arp, the DNS-cache flush,
// networksetup and the wireless tool run our stand-in tool, which sends no
// packet). Installed
// into the host backend switch of port/host before Ryx::Initialize; while it
// is installed the HTTP layer reaches loopback only.
//
// Every call reads or changes the shared sim root (SimRoot.h) in a short
// transaction, so other processes of the run (the tool stand-ins, later the
// daemon) see the same world. World time is host::Now() of the calling
// process: install a virtual clock before creating the root.

#include <memory>
#include <string>
#include <vector>

#include "port/cw/CWBackend.h"
#include "port/host/HostBackend.h"
#include "port/host/Sysctl.h"
#include "port/sc/SCBackend.h"
#include "sim/world/SimKeychain.h"
#include "sim/world/Air.h"
#include "sim/world/SimRoot.h"
#include "sim/world/World.h"

namespace sim {

// Whom this process acts as: the application runs as the world's user, the
// privileged daemon as (simulated) root. Real ids never change.
enum class Role { User, Root };

struct SimHostOptions {
  Role role = Role::User;
  // The stand-in tool; the default is the one this build made.
  std::string toolProgram;
  // The folder of the virtual frameworks' .so files; the default is this build's.
  std::string frameworkFolder;
};

inline constexpr const char* kSystemConfigurationFramework =
    "/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration";
inline constexpr const char* kCaptiveNetworkFramework =
    "/System/Library/PrivateFrameworks/CaptiveNetwork.framework/Versions/A/CaptiveNetwork";
inline constexpr const char* kSetSupportedSsidsFunction = "__CNSetSupportedSSIDs";

class SimHost final : public host::HostBackend,
                      public sc::Backend,
                      public cw::Backend,
                      public host::RoutingTableBackend,
                      public SimKeychain {
 public:
  // Makes a new sim root (the folder must not exist) for a world.
  static bool CreateRoot(const std::string& root, const World& world, std::string& error);
  static bool CreateRootFromXml(const std::string& root, const std::string& worldXml, std::string& error);

  // Makes the root's world this process's host; null with a reason when the
  // root does not load. Replaces any host installed before.
  static std::shared_ptr<SimHost> Install(const std::string& root, const SimHostOptions& options,
                                          std::string& error);
  // NullHost again, and every registration of the install undone.
  static void Uninstall();

  // ---- host::HostBackend
  const char* Name() const override { return "SimHost"; }
  bool IsSimulated() const override { return true; }

  // ---- sc::Backend
  bool CopyPreferences(cf::Owned<cf::CFMutableDictionaryRef>& preferences, uint64_t& generation,
                       int& status) override;
  std::unique_ptr<sc::PreferencesLock> LockPreferences(bool wait, int& status) override;
  bool CommitPreferences(sc::PreferencesLock& lock, cf::CFDictionaryRef preferences, uint64_t& generation,
                         int& status) override;
  bool ApplyPreferences(int& status) override;
  bool OpenDynamicStore(int& status) override;
  cf::Owned<cf::CFPropertyListRef> CopyDynamicStoreValue(const std::string& key, int& status) override;
  std::string HardwareAddress(const std::string& bsdName) override;
  bool ForceConfigurationRefresh(const std::string& bsdName, int& status) override;

  // ---- cw::Backend
  int CoreWlanFamily() override;
  bool WifiInterface(const std::string& bsdName, cw::InterfaceCapabilities& capabilities) override;
  bool PowerIsOn(const std::string& bsdName) override;
  bool SetPower(const std::string& bsdName, bool on, cw::Failure& failure) override;
  bool Scan(const std::string& bsdName, const std::string& ssid, bool merge,
            std::vector<cw::detail::NetworkData>& networks, cw::Failure& failure) override;
  std::vector<cw::detail::NetworkData> CachedScan(const std::string& bsdName) override;
  bool Join(const std::string& bsdName, const cw::detail::NetworkData& network, const std::string& key,
            cw::Failure& failure) override;
  void Leave(const std::string& bsdName) override;
  bool Current(const std::string& bsdName, cw::detail::NetworkData& network) override;
  bool ReadConfiguration(const std::string& bsdName, cw::detail::ConfigurationData& configuration) override;
  bool CommitConfiguration(const std::string& bsdName, const cw::detail::ConfigurationData& configuration,
                           cw::Failure& failure) override;

  // ---- host::RoutingTableBackend
  int CopyRoutingTable(const int* name, unsigned count, std::vector<uint8_t>& messages) override;

  // ---- For tests and the simulated peers
  const World& GetWorld() const { return m_world; }
  const SimRoot& Root() const { return m_root; }
  Role GetRole() const { return m_role; }
  // Switches the simulated identity of this process.
  void SetRole(Role role);
  // Plugs the device's cable into a LAN; empty unplugs. For a Wi-Fi device only
  // the link changes: it joins no network (that is the radio's join).
  bool SetLink(const std::string& device, const std::string& lan);
  bool SetLanUp(const std::string& lan, bool up);
  // The peer hook: replaces every network the owner (a simulated router)
  // sends; stations joined to one that went or changed lose it.
  bool SetBsses(const std::string& owner, const std::vector<WorldBss>& bsses);
  // A restarting DHCP server: the LAN's leases are gone until each renews.
  bool DropLeases(const std::string& lan);
  // Switches one network on or off the air.
  bool SetBssUp(const std::string& bssid, bool up);
  // The networks in the air now, and a radio's state (empty for no radio).
  std::vector<WorldBss> Air() const;
  Radio RadioOf(const std::string& device) const;
  // Arms a fault for the next count calls (-1: every call, 0: off), after
  // letting the first `after` calls pass.
  bool InjectFault(const std::string& name, int64_t count, int64_t after = 0);
  // "Commits", "Applies", "PreferencesLocks", "Refreshes", "Pings", "ArpClears", "DnsFlushes",
  // "Scans", "Joins", "WifiCommits", "CaptiveNetworkLoads", "CaptiveNetworkCalls".
  int64_t Counter(const std::string& name) const;
  // The stored preferences (a copy).
  Dictionary StoredPreferences() const;
  // Each tool run: the tool's name, then its arguments.
  std::vector<std::vector<std::string>> ToolLog() const { return m_root.ReadToolLog(); }
  // Each list of SSIDs handed to the captive-network framework, in order.
  std::vector<std::vector<std::string>> CaptiveLists() const;

  // ---- For the virtual CaptiveNetwork framework of this process
  void RecordCaptiveNetworkLoad();
  // Records the array's strings; the world's answer.
  bool RecordCaptiveList(cf::CFArrayRef ssids);

  SimHost(std::string root, World world, Role role)
      : SimKeychain(root, world.user), m_root(std::move(root)), m_world(std::move(world)), m_role(role) {}

 private:
  bool Fault(const std::string& name);

  SimRoot m_root;
  World m_world;
  Role m_role;
};

}  // namespace sim
