#pragma once
// The one process-wide object through which the setup engine talks to the
// router: the kit's request target with the administrator credentials, the
// adapter and address that lead to the router, what the router said about
// itself, the code and side effects of the last request, and whether this run
// changed the router. Every router request goes through SendOmraRequest.
//
// The object lives on the setup thread's side; only ReleaseDevice (at exit)
// and readers of the cached strings (the error-details sheet, while the setup
// thread waits) run on the main thread. No lock.
//
// The operation families live in their own files (OmraDispatch.cpp,
// RouterDiscovery.cpp, RouterFirmware.cpp, ...); each adds its members below
// under its own heading.

#include <cstdint>

#include "app/TovelConnectWifiAdapter.h"
#include "app/TovelConnectWiredAdapter.h"
#include "kit/core/Device.h"
#include "kit/modules/OmraStructs.h"
#include "platform/core/String.h"
#include "platform/networking/Ip4Address.h"
#include "platform/networking/IpNetworkAdapter.h"
#include "platform/networking/MacAddress.h"
#include "platform/networking/WLanBeacon.h"
#include "platform/networking/WLanConnectionProfile.h"
#include "setup/ThreadInterface.h"

// Bits of RouterOperations::sideEffects, one per side-effect name a router
// announces.
namespace RouterSideEffect {
inline constexpr uint32_t DeviceRestart = 0x01;
inline constexpr uint32_t DHCPRestart = 0x02;
inline constexpr uint32_t WiredInterruption = 0x04;
inline constexpr uint32_t WirelessInterruption = 0x08;
inline constexpr uint32_t WANInterruption = 0x10;
}  // namespace RouterSideEffect

// Firmware update states, one bit each, derived from one status answer.
namespace FirmwareUpdateState {
inline constexpr uint32_t None = 0;  // a pending operation of another kind
inline constexpr uint32_t Idle = 1;
inline constexpr uint32_t UpdateReady = 2;
inline constexpr uint32_t Checking = 4;
inline constexpr uint32_t Downloading = 8;
inline constexpr uint32_t Installing = 16;
inline constexpr uint32_t Rebooting = 32;
inline constexpr uint32_t CheckFailed = 64;
inline constexpr uint32_t DownloadFailed = 128;
inline constexpr uint32_t InstallFailed = 256;
}  // namespace FirmwareUpdateState

// The state's logged name ("None", "Idle", "UpdateReady", "Checking",
// "Downloading", "Installing", "Rebooting"); the empty text for any other value.
Ryx::String FirmwareUpdateStateName(uint32_t state);

// The state of one GetFirmwareUpdateStatus answer's output.
uint32_t GetFirmwareUpdateState(const Vask::Tovel_omra_firmwareupdate::GetFirmwareUpdateStatusOutputStruct& status);

class RouterOperations {
 public:
  static constexpr int kRequestTimeoutSeconds = 60;
  static constexpr int kRetryWaitMilliseconds = 3000;
  static constexpr int kMaximumAttempts = 30;

  // The single object, made on first use and destroyed at process exit.
  static RouterOperations& Instance();

  RouterOperations();
  ~RouterOperations();
  RouterOperations(const RouterOperations&) = delete;
  RouterOperations& operator=(const RouterOperations&) = delete;

  // ---- The factory administrator password: a setting
  // ("RouterDefaultAdminPassword" in the bundled defaults), installed at
  // start-up; Reset takes whatever is installed then. Any thread.
  static void SetFactoryAdminPassword(const Ryx::String& password);
  static Ryx::String GetFactoryAdminPassword();
  // Installs the setting from a defaults property list; false (and nothing
  // installed) when the file lacks it.
  static bool LoadFactoryAdminPassword(const Ryx::String& defaultsPlist);

  // "Tovel" and the serial number's last five code units (all of a shorter one).
  static Ryx::String DefaultSsidFromSerialNumber(const Ryx::String& serialNumber);

  // ---- The object
  // Forgets the connection (the device's host stays).
  void Reset();
  // Deletes the device; no router request follows (at exit, once the setup
  // thread sends none).
  void ReleaseDevice();
  // The adapter of the network service with that identifier.
  void SetAdapter(const Ryx::String& serviceId);

  // ---- Fields (read directly by the steps)
  Vask::Device* device = nullptr;  // owned
  int32_t lastResult = 0;
  // The last request may have been carried out without our knowing: an
  // attempt got no answer, or none that says what the router did.
  bool lastOutcomeUnknown = false;
  uint32_t sideEffects = 0;
  Ryx::Networking::IpNetworkAdapter adapter;
  Ryx::Networking::Ip4Address routerAddress;
  Ryx::String routerSsid;
  Ryx::String routerWirelessKey;
  Ryx::String adminPassword;
  bool forceDiscovery = false;
  bool deviceInfoValid = false;
  bool supportsLocalUi = false;
  Ryx::String modelNumber;
  Ryx::String description;
  Ryx::String firmwareVersion;
  Ryx::String serialNumber;
  Ryx::String defaultSsid;
  int32_t wanConnectionType = 2;
  Ryx::Networking::Ip4Address wanIpAddress;
  ThreadInterface* threadInterface = nullptr;  // not owned
  bool adminPasswordWorks = false;
  bool adminPasswordIsDefault = false;
  bool routerChanged = false;
  bool radioInfoCached = false;
  Vask::Tovel_omra_wirelessap::GetRadioInfoOutputStruct radioInfo;

  // ---- Dispatch (OmraDispatch.cpp)
  // Sends one Omra method (its row in the protocol's method table) with the
  // input tree (may be null for methods without input) and receives the whole
  // answer into the output tree (the caller's response struct node). True when
  // the final lastResult is not negative. Rides through a router that is not
  // ready yet; a method outside the handled set is refused without a request,
  // lastResult unchanged. Setup thread only.
  bool SendOmraRequest(int method, VASK_XML_Struct* input, VASK_XML_Struct* output);
  // Whether SendOmraRequest handles the method.
  static bool IsHandledOmraMethod(int method);
  // The request wrappers' two forms: a reading one copies the answer's output
  // into the caller's struct whether or not the request succeeded; a writing
  // one sends the caller's request (none: the method takes no input).
  template <class Response, class Output>
  bool ReadOmra(int method, Output& output) {
    Response response;
    const bool sent = SendOmraRequest(method, nullptr, response.GetNode());
    output.Copy(response.GetOutput());
    return sent;
  }
  template <class Response, class Request>
  bool WriteOmra(int method, const Request& request) {
    Response response;
    return SendOmraRequest(method, request.GetNode(), response.GetNode());
  }
  template <class Response>
  bool WriteOmra(int method) {
    Response response;
    return SendOmraRequest(method, nullptr, response.GetNode());
  }
  // After a write: it changed the router when it succeeded, and may have
  // when its outcome is unknown (the restart it announced cut the answer),
  // so that a later revert resets the router. Returns sent.
  bool CountWrite(bool sent) {
    if (sent || lastOutcomeUnknown) routerChanged = true;
    return sent;
  }
  // The waits between attempts: the thread's Sleep, the process clock while
  // no thread is set.
  void SleepBetweenAttempts(int32_t milliseconds);
  // The polling conventions on threadInterface: the cancel or Back code (each
  // logged) outside an uninterruptible section, else 0; 0 while no thread is set.
  int32_t CheckInterruption();
  // A waiting step: the thread's pause step, then the interruption check.
  static constexpr int32_t kWaitStepMilliseconds = ThreadInterface::kPauseStepMilliseconds;
  // Sleeps that many steps; 0, or the cancel or Back code at the first step
  // after which it is asked for.
  int32_t WaitSteps(int32_t steps);

  // ---- Discovery, device information, administrator password (RouterDiscovery.cpp)
  // Talks to the router unless address and password are those of the current
  // connection (and forceDiscovery is clear); the result code.
  int32_t Discover(const Ryx::Networking::Ip4Address& address, const Ryx::String& password);
  // Re-reads the current connection's device information; the result code.
  int32_t Discover();
  bool CacheDeviceInfo();
  // True when the check could be made; works then says whether the password in
  // use is accepted (a refused one is no failure).
  bool CheckAdminPassword(bool& works);
  // Checks another password without keeping it; the result code.
  int32_t TestAdminPassword(const Ryx::String& password, bool& works);
  int32_t SetRouterPassword(const Ryx::String& password);
  bool IsModelNumber(const Ryx::String& name) const;

  // The device's password, as UTF-8 or ASCII text of the password.
  void SetDevicePasswordUtf8(const Ryx::String& password);
  void SetDevicePasswordAscii(const Ryx::String& password);

  // Request wrappers (ReadOmra / WriteOmra).
  bool RequestCheckAdminPassword();
  bool RequestGetDeviceInfo(Vask::Tovel_omra_core::GetDeviceInfoOutputStruct& output);
  bool RequestIsAdminPasswordDefault(Vask::Tovel_omra_core::IsAdminPasswordDefaultOutputStruct& output);
  bool RequestSetAdminPassword(const Vask::Tovel_omra_core::SetAdminPasswordStruct& request);

  // ---- Firmware update (RouterFirmware.cpp)
  int32_t GetFirmwareUpdateSettings(bool& automatic, int& startMinute, int& durationMinutes);
  int32_t SetFirmwareUpdateSettings(bool automatic, int startMinute, int durationMinutes);
  int32_t UpdateFirmwareNow(bool onlyCheck);
  // Polls the state every 600 ms until it enters a state of reach or leaves
  // every state of stay (a zero mask watches nothing); 0 then, 0x80004005 after
  // the timeout, the request's code when a status read fails, and the cancel or
  // Back code when the thread asks for it outside an uninterruptible section.
  int32_t PollForFirmwareUpdateStateChange(uint32_t reach, uint32_t stay, int64_t timeoutMilliseconds,
                                           uint32_t& state);

  bool RequestGetFirmwareUpdateSettings(Vask::Tovel_omra_firmwareupdate::GetFirmwareUpdateSettingsOutputStruct& output);
  bool RequestGetFirmwareUpdateStatus(Vask::Tovel_omra_firmwareupdate::GetFirmwareUpdateStatusOutputStruct& output);
  bool RequestSetFirmwareUpdateSettings(const Vask::Tovel_omra_firmwareupdate::SetFirmwareUpdateSettingsStruct& request);
  bool RequestUpdateFirmwareNow(const Vask::Tovel_omra_firmwareupdate::UpdateFirmwareNowStruct& request);

  // ---- Router settings (RouterSettings.cpp)
  // Each write copies the router's other settings from a read just before it
  // and sets routerChanged (CountWrite) when it succeeds or its outcome is
  // unknown; each returns lastResult unless
  // said otherwise. Out arguments are written only when the read succeeds.
  // Secrets (passphrases, PPPoE and guest passwords) never reach a log line.

  // The first of the router's zones with the computer's current offset, and
  // its daylight-saving rule; nothing is written when the router already has
  // it, nor (logged) when no zone of the router has that offset.
  int32_t SetTimeZoneFromComputer();
  int32_t SetTimeSettings(const Ryx::String& timeZoneId, bool autoAdjustForDst);
  // wanStatus: Indeterminate 0, Disconnected 1, LimitedConnection 2,
  // Connecting 3, Connected 4; detectedType: DHCP 0, PPPoE 1, PPTP 2, L2TP 3,
  // Telstra 4, Static 5, Bridge 6, DSLite 7; -1 for an absent value.
  int32_t GetWanStatus(bool& detecting, int& wanStatus, int& detectedType);
  // The wanStatus of a WAN that is up (the last value of the list).
  static constexpr int kWanStatusConnected = 4;
  // Stores it in wanConnectionType too: 0 connected by DHCP, 1 connected by
  // another type, 2 not determined or limited, 3 disconnected, 4 detecting.
  int32_t GetWanConnectionType(int32_t& type);
  int32_t GetWanIpAddress(Ryx::Networking::Ip4Address& address);
  // Asks every 5 s for up to a minute; 0x82BF0112 when no address came.
  int32_t PollForWanIpAddress(Ryx::Networking::Ip4Address& address);
  int32_t SetPppoeCredentials(const Ryx::String& userName, const Ryx::String& password);
  // 1 when the router already clones that address (or none, and none is given).
  int32_t CloneMacAddress(const Ryx::Networking::MacAddress& address);
  // The guest network, then every radio with the one name and passphrase
  // (WPA mixed mode), then the computer back on the new network.
  int32_t SetWirelessSettings(const Ryx::String& name, const Ryx::String& password, const Ryx::String& guestName,
                              const Ryx::String& guestPassword);
  // The router's own entry in its device list, then its host name.
  int32_t SetDeviceName(const Ryx::String& name);
  // The radios, asked once until the next discovery or radio write.
  bool LoadRadioInfo();
  int32_t IsDefaultSsidOnAllRadios(bool& allDefault);
  int32_t IsAnyRadioSecured(bool& secured);
  int32_t SetRemoteSetting(bool enabled);
  int32_t GetRemoteSetting(bool& enabled);
  int32_t GetOwnedNetworkId(bool& owned);

  bool RequestGetDevices(Vask::Tovel_omra_devicelist::GetDevicesOutputStruct& output);
  bool RequestSetDeviceProperties(const Vask::Tovel_omra_devicelist::SetDevicePropertiesStruct& request);
  bool RequestGetGuestNetworkSettings(Vask::Tovel_omra_guestnetwork::GetGuestNetworkSettingsOutputStruct& output);
  bool RequestSetGuestNetworkSettings(const Vask::Tovel_omra_guestnetwork::SetGuestNetworkSettingsStruct& request);
  bool RequestGetTimeSettings(Vask::Tovel_omra_locale::GetTimeSettingsOutputStruct& output);
  bool RequestSetTimeSettings(const Vask::Tovel_omra_locale::SetTimeSettingsStruct& request);
  bool RequestGetOwnedNetworkID(Vask::Tovel_omra_ownednetwork::GetOwnedNetworkIDOutputStruct& output);
  bool RequestGetLANSettings(Vask::Tovel_omra_router::GetLANSettingsOutputStruct& output);
  bool RequestGetMACAddressCloneSettings(Vask::Tovel_omra_router::GetMACAddressCloneSettingsOutputStruct& output);
  bool RequestGetWANSettings(Vask::Tovel_omra_router::GetWANSettingsOutputStruct& output);
  bool RequestGetWANStatus(Vask::Tovel_omra_router::GetWANStatusOutputStruct& output);
  bool RequestSetLANSettings(const Vask::Tovel_omra_router::SetLANSettingsStruct& request);
  bool RequestSetMACAddressCloneSettings(const Vask::Tovel_omra_router::SetMACAddressCloneSettingsStruct& request);
  bool RequestSetWANSettings(const Vask::Tovel_omra_router::SetWANSettingsStruct& request);
  bool RequestGetRemoteSetting(Vask::Tovel_omra_ui::GetRemoteSettingOutputStruct& output);
  bool RequestSetRemoteSetting(const Vask::Tovel_omra_ui::SetRemoteSettingStruct& request);
  bool RequestGetRadioInfo(Vask::Tovel_omra_wirelessap::GetRadioInfoOutputStruct& output);
  bool RequestSetRadioSettings(const Vask::Tovel_omra_wirelessap::SetRadioSettingsStruct& request);

  // ---- Host Wi-Fi operations (RouterHostOperations.cpp)
  // Every wait is a number of waiting steps (WaitSteps); outside an
  // uninterruptible section a cancel or Back request ends the operation with
  // its code. Each operation returns a SetupError code unless said otherwise.

  // Joins the profile (retrying until the association time limit), waits for
  // an address on it and for the router behind it; on an association or
  // address time-out restarts the adapter and tries once more.
  int32_t ConnectToWirelessProfile(TovelConnectWifiAdapter& wifi,
                                   const Ryx::Networking::WLanConnectionProfile& profile, bool save);
  int32_t ConnectToWirelessProfileInternal(TovelConnectWifiAdapter& wifi,
                                           const Ryx::Networking::WLanConnectionProfile& profile, bool save);
  // Waits for the named network, then joins it with the key (an open one without).
  int32_t ConnectToSpecificWirelessNetwork(TovelConnectWifiAdapter& wifi, const Ryx::String& name,
                                           const Ryx::String& key, Ryx::Networking::WLanBeacon& beacon, bool save);
  // One scan for the named network; with keyGiven an open network of that
  // name is passed over.
  int32_t CheckForSpecificWirelessNetwork(TovelConnectWifiAdapter& wifi, const Ryx::String& name, bool keyGiven,
                                          Ryx::Networking::WLanBeacon& beacon);
  // Scans until the network is found or the scan time limit passes, renewing
  // the adapter's lease once on the way.
  int32_t PollForSpecificWirelessNetwork(TovelConnectWifiAdapter& wifi, const Ryx::String& name, bool keyGiven,
                                         Ryx::Networking::WLanBeacon& beacon);
  // Whether the adapter's gateway is the router (discovered again with adminPassword).
  int32_t CheckForAdapterConnectedToHotspot(const Ryx::Networking::IpNetworkAdapter& candidate);
  int32_t PollForAdapterConnectedToHotspot(const Ryx::Networking::IpNetworkAdapter& candidate);
  // Brings the computer back to the router after it restarted its radios or
  // network, under the network's name and key (the profile kept when save is
  // set); over a wired adapter by renewing its lease until the router answers.
  int32_t ReconnectToHotspotAfterReboot(const Ryx::String& name, const Ryx::String& key, bool save);
  // The adapter's network service off and on again; it is never left off.
  int32_t RestartWirelessAdapter(TovelConnectWifiAdapter& wifi);
  // Every stored profile of that name on the wireless adapter.
  void DeleteWirelessProfile(const Ryx::String& name);
  // The daemon's answer.
  bool FlushDnsCache();
  // Resets the router, waits for its restart, forgets the joined network's
  // profile, joins its factory network when reconnect is set, and resets the
  // object; the reconnection's code (else that of the reset request).
  int32_t FactoryResetRouter(bool reconnect);
  // FactoryResetRouter (with or without reconnecting) when this run changed
  // the router; else 0 and no request.
  int32_t RevertRouterAndReconnect();
  int32_t RevertRouter();
  bool IsWirelessAdapter() const;
  // Views of the adapter field (sharing its record).
  TovelConnectWifiAdapter GetWifiAdapter() const;
  TovelConnectWiredAdapter GetWiredAdapter() const;

  bool RequestFactoryReset();
};

// Neither 0.0.0.0, loopback, link-local nor the broadcast address.
bool IsUsableRouterAddress(const Ryx::Networking::Ip4Address& address);
// The service is enabled, its link active and its router address usable.
bool HasUsableGateway(const Ryx::Networking::IpNetworkAdapter& candidate);
// The adapter's current network has that name; false for the empty name.
bool IsConnectedToSsid(const Ryx::Networking::WirelessIpAdapter& wifi, const Ryx::String& name);
