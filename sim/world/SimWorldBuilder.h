#pragma once
// Builds worlds in C++ for tests: add what the test needs, change the fields
// of what was added (the references stay valid), then make a sim root of it.
//
//   SimWorldBuilder builder;
//   builder.Lan("home", "127.20.1.0/24").dhcp.leaseDelayMs = 2000;
//   builder.Ethernet("en0").link = "home";
//   builder.Wifi("en1").wifi.joined = "02:7f:14:01:00:02";
//   builder.Bss("02:7f:14:01:00:02", "Home", "wpa2").key = "secret passphrase";
//   builder.CoreWlan(200.18);
//   ASSERT_TRUE(builder.CreateRoot(path, error));

#include <deque>
#include <string>

#include "port/cf/CFPropertyList.h"
#include "sim/world/World.h"

namespace sim {

class SimWorldBuilder {
 public:
  // A service of the type on the device, with a made-up stable ID
  // ("00000000-0000-4000-8000-00000000000N") and MAC (02:00:00:00:00:0N).
  WorldService& Service(const std::string& type, const std::string& device);
  WorldService& Ethernet(const std::string& device) { return Service("Ethernet", device); }
  WorldService& Wifi(const std::string& device) { return Service("IEEE80211", device); }
  // PPP runs over a device and has no hardware address of its own.
  WorldService& Ppp(const std::string& overDevice);
  WorldLan& Lan(const std::string& id, const std::string& subnet);
  WorldArp& Arp(const std::string& address, const std::string& mac, const std::string& device);
  // A network in the air (Air.h has the security descriptions).
  WorldBss& Bss(const std::string& bssid, const std::string& ssid, const std::string& security = "open");
  // The CoreWLAN framework of that version; without a version number.
  SimWorldBuilder& CoreWlan(double version);
  SimWorldBuilder& CoreWlanWithoutVersion();
  SimWorldBuilder& Fault(const std::string& name, int64_t count);
  // Adds or replaces one key of the dynamic store.
  SimWorldBuilder& Override(const std::string& key, cf::CFPropertyListRef value);
  WorldKeychain& SystemKeychain() { return m_world.systemKeychain; }
  WorldKeychain& LoginKeychain() { return m_world.loginKeychain; }

  // Everything else of the world (OS, user, order, air ...); its own lists
  // of services, LANs, networks and ARP entries come after the ones added here.
  World& Base() { return m_world; }
  World Build() const;
  std::string ToXml() const;
  // SimHost::CreateRoot of the world.
  bool CreateRoot(const std::string& root, std::string& error) const;

 private:
  // References handed out stay valid while more is added.
  std::deque<WorldService> m_services;
  std::deque<WorldLan> m_lans;
  std::deque<WorldArp> m_arp;
  std::deque<WorldBss> m_air;
  World m_world;
};

}  // namespace sim
