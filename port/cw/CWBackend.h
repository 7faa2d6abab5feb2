#pragma once
// What the CoreWLAN stand-in needs of the host behind it. A host backend
// (port/host/HostBackend.h) offers it by deriving from cw::Backend; without
// one (NullHost) no CoreWLAN class exists.
//
// Everything is plain data: the host keeps its air and radios as it likes,
// and the stand-in makes the framework's objects from these answers.

#include <cstdint>
#include <string>
#include <vector>

namespace cw {

namespace detail {

// One network as a scan or the joined interface sees it.
struct NetworkData {
  std::string ssid;   // the name's bytes as sent; empty for a hidden network
  std::string bssid;  // "02:7f:14:01:00:02"
  int channel = 0;
  int band = 0;  // 1: 2.4 GHz, 2: 5 GHz
  int rssi = 0;  // dBm
  std::vector<uint8_t> elements;  // the information elements, as sent
  std::vector<int> securities;    // the security codes supportsSecurity: answers yes to
  int security = 0x7fffffff;      // the one code the joined interface reports
  int phyModes = 0;               // bits 1 a, 2 b, 4 g, 8 n
  int activePhy = 0;              // version-2 code of the mode in use (1 a .. 4 n)
  int securityMode = 0;           // version-1 mode
};

struct ProfileData {
  std::string ssid;  // bytes
  int security = 0;
};

struct ConfigurationData {
  std::vector<ProfileData> profiles;
  bool rememberJoined = false;
};

}  // namespace detail

// What one Wi-Fi interface can do.
struct InterfaceCapabilities {
  std::vector<int> channels;  // channel numbers
  int phyModes = 0;           // bits 1 a, 2 b, 4 g, 8 n
  bool wep = false, wpa = false, wpa2 = false, ccmp = false, tkip = false;
};

// An error as the framework reports it.
struct Failure {
  long code = 0;
  std::string text;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // 0 while no CoreWLAN framework is loaded; else the family (100 or 200)
  // of the loaded one.
  virtual int CoreWlanFamily() = 0;

  // False when the host has no Wi-Fi interface of that BSD name.
  virtual bool WifiInterface(const std::string& bsdName, InterfaceCapabilities& capabilities) = 0;
  virtual bool PowerIsOn(const std::string& bsdName) = 0;
  virtual bool SetPower(const std::string& bsdName, bool on, Failure& failure) = 0;

  // ssid empty: every network in range; else a directed scan for those
  // bytes. merge keeps the strongest network of each name. False with the
  // failure when the interface cannot scan (radio off). The results become
  // the interface's cached ones.
  virtual bool Scan(const std::string& bsdName, const std::string& ssid, bool merge,
                    std::vector<detail::NetworkData>& networks, Failure& failure) = 0;
  virtual std::vector<detail::NetworkData> CachedScan(const std::string& bsdName) = 0;
  // Joins the network of that BSSID and name with the key (empty for none).
  virtual bool Join(const std::string& bsdName, const detail::NetworkData& network, const std::string& key,
                    Failure& failure) = 0;
  virtual void Leave(const std::string& bsdName) = 0;
  // False when the interface has joined nothing.
  virtual bool Current(const std::string& bsdName, detail::NetworkData& network) = 0;

  virtual bool ReadConfiguration(const std::string& bsdName, detail::ConfigurationData& configuration) = 0;
  virtual bool CommitConfiguration(const std::string& bsdName, const detail::ConfigurationData& configuration,
                                   Failure& failure) = 0;
};

}  // namespace cw
