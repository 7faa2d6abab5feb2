#pragma once
// What one simulated router is: its identity, the state it starts in (the
// scenario), and how it behaves over time. Times are milliseconds of the
// process clock (a virtual one in tests). The factory administrator password
// is a setting ("RouterDefaultAdminPassword" in the bundled defaults) and
// has no value here: LoadRouterDefaults reads it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::router {

struct RouterTimeZone {
  std::string id;
  int utcOffsetMinutes = 0;
  bool observesDst = false;
  std::string description;
};

// A device in the router's device list besides the router itself.
struct RouterClient {
  std::string deviceId;  // a UUID text
  std::string mac;
  std::string name;
  std::string address;  // empty: no layer-3 connection known
};

// One restart: the port refuses and the networks are off the air for downMs,
// then every method answers "_ErrorNotReady" for notReadyMs.
struct RestartTimes {
  int64_t downMs = 30000;
  int64_t notReadyMs = 10000;
};

enum class Isp {
  Dhcp,           // the modem hands out an address
  Pppoe,          // only the configured account connects
  Indeterminate,  // the router cannot tell
  Limited,        // an address, but a limited connection
};

enum class FirmwareFailure { None, Check, Download, Install, Stuck };

struct RouterConfig {
  // The maker's domain in service and action URIs ("" : the build's).
  std::string protocolHost;
  std::string adminUser = "admin";
  // Keep connections open between requests. Off, every answer closes its
  // connection, so a dropped one is never sent again by a client that
  // retries on a reused connection, and a fault counts each call once.
  bool keepAlive = false;
  // The factory password: the setting, required.
  std::string defaultAdminPassword;

  // ---- Identity
  std::string manufacturer = "Tovel";
  std::string modelNumber = "KV430";
  std::string hardwareVersion = "1";
  std::string description = "Tovel wireless router";
  std::string serialNumber = "13B10C27AB3C";
  std::string firmwareVersion = "1.0.02.104";
  int64_t firmwareDate = 1338552000;  // seconds since 1970 (2012-06-01 12:00 UTC)
  // The services GetDeviceInfo lists; empty: every service of the catalogue,
  // without the ui Settings service when uiSettingsService is false.
  std::vector<std::string> services;
  bool uiSettingsService = true;
  std::string deviceId = "7a1d5c3e-2b4f-4e6a-9c8d-1f2e3d4c5b6a";  // its own entry in the device list

  // ---- The state it starts in
  std::string adminPassword;                    // empty: the factory password
  std::optional<bool> adminPasswordIsDefault;   // unset: whether adminPassword is empty
  std::string ssid;                             // empty: the factory name, "Tovel" + the serial's last five
  std::string security = "None";                // a radio security value
  std::string passphrase;                       // for the WPA kinds
  bool guestEnabled = false;
  bool ownDeviceEntry = true;  // false: the device list lacks the router itself
  std::vector<RouterClient> clients;
  std::string ownedNetworkId;  // empty: the router belongs to no account
  bool remoteEnabled = false;
  std::string updatePolicy = "AutomaticallyCheck";
  int updateStartMinute = 120;
  int updateDurationMinutes = 60;
  std::vector<RouterTimeZone> timeZones;  // empty: the built-in list (several zones per offset)
  std::string timeZoneId = "PST8PDT";
  bool autoAdjustForDst = true;

  // How much louder (+) or fainter (-) than usual (-45 dBm at 2.4 GHz, -55
  // at 5 GHz) the computer hears its networks: which of two routers is the
  // stronger.
  int signalDb = 0;

  // ---- Restarts and interruptions
  RestartTimes restart;                  // factory reset, firmware reboot, DeviceRestart
  RestartTimes lanRestart{5000, 2000};   // the LAN side alone, after an automatic subnet change
  int64_t wifiInterruptionMs = 2000;     // radio and guest changes take the networks off the air this long
  bool lanChangeRestartsDhcp = true;     // SetLANSettings announces (and does) DHCPRestart
  bool radioChangeRestartsDhcp = false;  // SetRadioSettings does too
  // A different router answers after the next restart: the serial it has.
  std::string serialAfterRestart;

  // ---- WAN
  bool wanCable = true;
  Isp isp = Isp::Dhcp;
  int64_t wanDetectMs = 5000;   // detecting after boot, plug-in and MAC clone; -1: for ever
  int64_t wanConnectMs = 3000;  // from the settings that fit the ISP to a connection
  std::string ispUsername = "isp-user";
  std::string ispPassword;      // the account's password (tests set it)
  std::string wanType = "DHCP"; // the stored WAN settings
  std::string pppoeServiceName; // stored PPPoE settings: only with wanType PPPoE
  std::string pppoeUsername;
  std::string pppoePassword;
  int mtu = 1500;
  // Addresses the WAN reports: data only, nothing is ever sent to them.
  std::string wanAddress = "127.254.0.20";
  std::string wanGateway = "127.254.0.1";
  std::string wanDns = "127.254.0.1";
  std::string wanMac;  // empty: the LAN MAC with the last byte plus 5
  // A second LAN of the world that the router moves to once its WAN first
  // comes up (give it the same GatewayMac: the router keeps its MAC and BSSIDs).
  std::string subnetChangeLan;

  // ---- Firmware
  std::string availableFirmware;  // the version an update check finds; empty: none
  int64_t firmwareCheckMs = 3000;
  int64_t firmwareDownloadMs = 10000;
  int64_t firmwareInstallMs = 10000;
  int64_t firmwareRebootNoticeMs = 2000;  // "Rebooting" while still answering, then the restart
  FirmwareFailure firmwareFailure = FirmwareFailure::None;

  // No wait on a happy path: restarts, Wi-Fi interruptions, WAN detection and
  // connection, the firmware check and its reboot notice all take no time.
  void RemoveDelays() {
    restart = {0, 0};
    lanRestart = {0, 0};
    wifiInterruptionMs = 0;
    wanDetectMs = 0;
    wanConnectMs = 0;
    firmwareCheckMs = 0;
    firmwareRebootNoticeMs = 0;
  }
};

// The factory name of the router's network: "Tovel" and the serial's last
// five characters (the whole serial when shorter).
std::string FactorySsid(const std::string& serialNumber);

// The built-in time zones.
const std::vector<RouterTimeZone>& BuiltInTimeZones();

// Reads the router's settings from the bundled defaults property list
// ("RouterDefaultAdminPassword"); false, with the reason, when it is missing.
bool LoadRouterDefaults(const std::string& defaultsPlist, RouterConfig& config, std::string& error);

// A router configuration from JSON (the program's configuration file): keys
// named as the fields above; unknown keys are an error.
bool ReadRouterConfigJson(const std::string& text, RouterConfig& config, std::string& error);

}  // namespace sim::router
