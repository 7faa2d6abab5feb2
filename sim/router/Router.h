#pragma once
// The simulated router: its state, the Omra methods over it, and what it does
// over time (restarts, Wi-Fi interruptions, the WAN, the firmware update),
// all on the process clock. It answers requests given as plain HTTP parts and
// is served by SimRouter (SimRouter.h); tests may drive it without sockets.
//
// Availability after a restart: Down (the port refuses, the networks are off
// the air, the LAN is down) for the restart's downMs, then NotReady (every
// method answers "_ErrorNotReady") for notReadyMs, then Up.
//
// Time moves through Advance, which runs what is due; every request advances
// first. The router never sleeps and never blocks on the clock.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sim/router/Catalogue.h"
#include "sim/router/RouterConfig.h"
#include "sim/router/RouterWorld.h"

namespace sim::router {

struct RouterRequest {
  std::string httpMethod = "POST";
  std::string target = "/OMRA/";
  std::string action;         // the X-OMRA-Action header as sent (quoted)
  std::string authorization;  // the X-OMRA-Authorization header, "" when absent
  std::string body;
};

struct RouterReply {
  int status = 200;
  std::string body;
  bool drop = false;  // no answer: the connection closes
};

// A fault for the next calls of one method ("*": of any method).
struct RouterFault {
  enum class Kind {
    Result,         // answer only {"result": <result>}, doing nothing
    Drop,           // close the connection without an answer, doing nothing
    Status401,      // HTTP 401, doing nothing
    Status500,      // HTTP 500, doing nothing
    MalformedJson,  // a truncated JSON body, doing nothing
    ExtraMember,    // the real answer with a member outside the schema
    MissingMember,  // the real answer without its first required member
    ApplyThenDrop,  // do the method, then close without an answer
    SideEffects,    // do the method, announcing sideEffects instead of its own
    Restart,        // power-cycle at this call: no answer, doing nothing, then the restart's windows
  };
  Kind kind = Kind::Result;
  std::string result;
  std::vector<std::string> sideEffects;  // SideEffects: the names announced

  static RouterFault Answer(std::string result) { return {Kind::Result, std::move(result), {}}; }
  static RouterFault Of(Kind kind) { return {kind, std::string(), {}}; }
  static RouterFault Announcing(std::vector<std::string> names) {
    return {Kind::SideEffects, std::string(), std::move(names)};
  }
};

// One request as the router saw it.
struct RequestRecord {
  int64_t at = 0;  // monotonic milliseconds
  std::string method;  // the name after the action's last "/", "" when there was none
  bool credentialsPresent = false;
  bool credentialsValid = false;
  bool bodyParsed = false;
  Json body;             // the parsed body
  std::string problem;   // why the body was refused, "" when it fit the schema
  std::string result;    // the result answered, "" when none was
  std::string outcome;   // "answered", "dropped", "restarted", "http 401", "http 500", "malformed", "http 400", "http 404", "http 405"
};

enum class Availability { Up, Down, NotReady };

struct RouterRadio {
  std::string id, physicalId, bssid;
  int band = 0;   // 0: 2.4 GHz, 1: 5 GHz
  Json settings;  // as GetRadioInfo shows it
};

struct RouterGuest {
  bool enabled = false;
  bool broadcast = true;
  std::string ssid, password;
  int maxGuests = 5;
};

struct RouterDevice {
  std::string id;  // lower-case UUID text
  std::string mac, name, address;
  bool own = false;
  int lastChange = 1;
  std::vector<std::pair<std::string, std::string>> properties;
};

// Everything the router holds; State() gives a copy for assertions.
struct RouterState {
  std::string serialNumber, firmwareVersion;
  int64_t firmwareDate = 0;
  std::string adminPassword;
  bool adminPasswordIsDefault = true;
  bool unsecuredWifiWarning = true;
  std::vector<RouterRadio> radios;
  RouterGuest guest;
  std::string hostName;
  bool dhcpEnabled = true;
  Json dhcpSettings;
  bool macCloneEnabled = false;
  std::string macClone;
  Json wanSettings;  // as GetWANSettings shows it
  std::string timeZoneId;
  bool autoAdjustForDst = false;
  std::string locale = "en-US";
  std::string updatePolicy;
  int updateStartMinute = 0, updateDurationMinutes = 0;
  bool remoteEnabled = false;
  std::string ownedNetworkId;
  std::vector<RouterDevice> devices;
  int revision = 1;
  bool wpsEnabled = false;
  // Firmware: the operation running ("" for none), since when and for how
  // long (-1: for ever), what the last check found, the last failure.
  std::string pendingOperation;
  int64_t pendingStarted = 0, pendingDuration = 0;
  bool updateAvailable = false;
  std::string lastFailure;
  int64_t lastCheckTime = 0;  // seconds since 1970; 0: never
  // WAN: cable, when detection began and when the settings were last applied.
  bool wanCable = true;
  int64_t wanEpoch = 0, wanAttempt = 0;
};

class Router {
 public:
  // world and port may be null (nothing outside changes); neither is owned.
  Router(RouterConfig config, RouterLan lan, RouterWorld* world, RouterPort* port);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Checks the configuration and puts the router's networks into the air;
  // false with the reason when it cannot run.
  bool Start(std::string& error);

  RouterReply Handle(const RouterRequest& request);
  // Runs what is due at the clock's time.
  void Advance();
  // When something is due next (monotonic milliseconds; INT64_MAX: nothing).
  int64_t NextEvent();
  // Called (with the router's lock held) whenever a new event is due earlier.
  void SetScheduleListener(std::function<void()> listener);

  // ---- For tests and the program
  void InjectFault(const std::string& method, RouterFault fault, int count);  // count -1: every call
  void ClearFaults();
  std::vector<RequestRecord> Requests() const;
  void ClearRequests();
  // Answers the router built that did not fit the catalogue (a fault of the simulator).
  std::vector<std::string> AnswerProblems() const;
  Availability GetAvailability();
  RouterState State();
  RouterLan Lan();
  std::string GatewayAddress();
  // The networks the router has in the air now.
  std::vector<WorldBss> Air();
  bool WanConnected();
  void SetWanCable(bool plugged);
  // A power cycle.
  void Restart();
  const RouterConfig& Config() const { return m_config; }
  const Catalogue& GetCatalogue() const { return m_catalogue; }

  struct Answer;

 private:
  using Handler = Answer (Router::*)(const Json& input);
  static const std::map<std::string, Handler>& Handlers();

  // Under m_mutex.
  void AdvanceLocked();
  void Schedule(int64_t at, std::function<void()> action);
  double WallAt(int64_t monotonic) const;
  Availability AvailabilityAt(int64_t now) const;
  // The settings of a new router (factory true) or of the configured scenario.
  void InitialState(bool factory);
  Json RadioSettings(int band, const std::string& ssid, const std::string& security,
                     const std::string& passphrase) const;
  bool CredentialsValid(const std::string& header, bool& present) const;
  void PublishAir();
  std::vector<WorldBss> AirNow() const;
  void InterruptWifi();
  void BeginRestart(const RestartTimes& times);
  void ComeBack(uint64_t generation);
  void RestartWan(bool redetect);
  struct WanView;
  WanView Wan(int64_t now) const;
  void ScheduleWanUp();
  void OnWanUp(uint64_t generation);
  void ApplySideEffects(const std::vector<std::string>& effects);
  void StartFirmware(const std::string& operation, int64_t duration);
  void FirmwareStepDone(uint64_t generation);
  std::vector<std::string> Services() const;
  Json RadioInfo(const RouterRadio& radio) const;
  Json DeviceEntry(const RouterDevice& device) const;
  RouterDevice* FindDevice(const std::string& id);
  std::string WanMac() const;

  // ---- The methods (Router.cpp and RouterMethods.cpp)
  Answer CheckAdminPassword(const Json&);
  Answer FactoryReset(const Json&);
  Answer GetAdminPasswordRestrictions(const Json&);
  Answer GetDeviceInfo(const Json&);
  Answer GetUnsecuredWiFiWarning(const Json&);
  Answer IsAdminPasswordDefault(const Json&);
  Answer Reboot(const Json&);
  Answer SetAdminPassword(const Json&);
  Answer SetUnsecuredWiFiWarning(const Json&);
  Answer DeleteDevice(const Json&);
  Answer GetDevices(const Json&);
  Answer GetLocalDevice(const Json&);
  Answer SetDeviceProperties(const Json&);
  Answer GetFirmwareUpdateSettings(const Json&);
  Answer GetFirmwareUpdateStatus(const Json&);
  Answer SetFirmwareUpdateSettings(const Json&);
  Answer UpdateFirmwareNow(const Json&);
  Answer GetGuestNetworkSettings(const Json&);
  Answer SetGuestNetworkSettings(const Json&);
  Answer GetLocalTime(const Json&);
  Answer GetLocale(const Json&);
  Answer GetTimeSettings(const Json&);
  Answer SetLocale(const Json&);
  Answer SetTimeSettings(const Json&);
  Answer ClearNetworkOwner(const Json&);
  Answer GetOwnedNetworkID(const Json&);
  Answer SetNetworkOwner(const Json&);
  Answer ConnectPPPWAN(const Json&);
  Answer DisconnectPPPWAN(const Json&);
  Answer GetDHCPClientLeases(const Json&);
  Answer GetEthernetPortConnections(const Json&);
  Answer GetIPv6Settings(const Json&);
  Answer GetLANSettings(const Json&);
  Answer GetMACAddressCloneSettings(const Json&);
  Answer GetRoutingSettings(const Json&);
  Answer GetStaticRoutingTable(const Json&);
  Answer GetWANSettings(const Json&);
  Answer GetWANStatus(const Json&);
  Answer NoIpv6Wan(const Json&);
  Answer ReleaseDHCPWANLease(const Json&);
  Answer RenewDHCPWANLease(const Json&);
  Answer SetIPv6Settings(const Json&);
  Answer SetLANSettings(const Json&);
  Answer SetMACAddressCloneSettings(const Json&);
  Answer SetRoutingSettings(const Json&);
  Answer SetWANSettings(const Json&);
  Answer GetRemoteSetting(const Json&);
  Answer SetRemoteSetting(const Json&);
  Answer GetAdvancedRadioInfo(const Json&);
  Answer GetRadioInfo(const Json&);
  Answer GetWPSServerSessionStatus(const Json&);
  Answer GetWPSServerSettings(const Json&);
  Answer SetAdvancedRadioSettings(const Json&);
  Answer SetRadioSettings(const Json&);
  Answer SetWPSServerSettings(const Json&);
  Answer StartWPSServerSession(const Json&);
  Answer StopWPSServerSession(const Json&);

  const Catalogue& m_catalogue;
  RouterConfig m_config;
  RouterLan m_homeLan;
  RouterLan m_lan;
  RouterWorld* m_world;
  RouterPort* m_port;

  std::recursive_mutex m_mutex;
  RouterState m_state;
  int64_t m_now = 0;  // monotonic milliseconds of what runs now
  std::multimap<int64_t, std::function<void()>> m_events;
  std::function<void()> m_scheduleListener;
  int64_t m_downUntil = INT64_MIN, m_notReadyUntil = INT64_MIN;
  uint64_t m_bootGeneration = 0;
  int64_t m_airQuietUntil = INT64_MIN;
  std::vector<WorldBss> m_publishedAir;
  bool m_airPublished = false;
  std::string m_pendingLan;  // where the router moves at its next come-back
  bool m_subnetChanged = false;
  uint64_t m_wanGeneration = 0;
  uint64_t m_firmwareGeneration = 0;
  std::string m_installingVersion;  // a firmware that takes effect at the next come-back
  bool m_updateAfterCheck = false;  // an update asked for before an update was known
  std::map<std::string, std::deque<std::pair<RouterFault, int>>> m_faults;
  std::vector<RequestRecord> m_requests;
  std::vector<std::string> m_answerProblems;
};

}  // namespace sim::router
