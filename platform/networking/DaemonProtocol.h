#pragma once
// What the application's daemon client, the privileged daemon and its
// installer share: the command numbers, the result codes with their names,
// the socket's place and the client key's setting.

#include <string>

#include "platform/core/ByteArray.h"

namespace Ryx::Networking {

namespace DaemonCommand {
inline constexpr int EnableDhcp = 0;
inline constexpr int RefreshDhcp = 1;
inline constexpr int FlushDnsCache = 2;
inline constexpr int SetWirelessPower = 3;
inline constexpr int SetAdapterEnabled = 4;
inline constexpr int SetAutoSave = 5;
inline constexpr int ConnectToNetwork = 6;
inline constexpr int Disconnect = 7;
inline constexpr int DeleteProfilesWithSsid = 8;
inline constexpr int SaveProfile = 9;
inline constexpr int SetOsPopups = 10;
inline constexpr int UninstallDaemon = 11;
inline constexpr int IsDaemonInstalled = 12;
}  // namespace DaemonCommand

// Arguments are separated by U+000B in the command text.
inline constexpr char16_t kDaemonArgumentSeparator = u'\u000B';

namespace DaemonResult {
inline constexpr int OP_SUCCESS = 0;
inline constexpr int ERROR_COMMAND_INVALID = 65;
inline constexpr int ERROR_COMMAND_INVALID_STRING = 66;
inline constexpr int ERROR_COMMAND_PARAMETER_VALUE = 67;
inline constexpr int ERROR_COMMAND_INVALID_NUM_PARAMS = 68;
inline constexpr int ERROR_COMMAND_SOCKET_SETUP = 69;
inline constexpr int ERROR_COMMAND_SOCKET_OPTIONS = 70;
inline constexpr int ERROR_COMMAND_SOCKET_CONNECT = 71;
inline constexpr int ERROR_COMMAND_SOCKET_SEND = 72;
inline constexpr int ERROR_COMMAND_SOCKET_RECV = 73;
inline constexpr int ERROR_COMMAND_RESPONSE_INVALID = 74;
inline constexpr int ERROR_DAEMON_NOT_INITIALIZED = 165;
inline constexpr int ERROR_DAEMON_INSTALL_PARAMS = 166;
inline constexpr int ERROR_DAEMON_INSTALL_MISSINGFILE = 167;
inline constexpr int ERROR_DAEMON_INSTALL_MKDIR = 168;
inline constexpr int ERROR_DAEMON_INSTALL_CHOWN = 169;
inline constexpr int ERROR_DAEMON_INSTALL_CHMOD = 170;
inline constexpr int ERROR_DAEMON_INSTALL_FILECOPY = 171;
inline constexpr int ERROR_DAEMON_INSTALL_LAUNCHD_LOAD = 172;
inline constexpr int ERROR_DAEMON_INSTALL_LAUNCHD_STOP = 173;
inline constexpr int ERROR_DAEMON_INSTALL_LAUNCHD_UNLOAD = 174;
inline constexpr int ERROR_DAEMON_INSTALL_LAUNCHD_REMOVE = 175;
inline constexpr int ERROR_DAEMON_INSTALL_FILE_REMOVE = 176;
inline constexpr int ERROR_DAEMON_INSTALL_ALREADY_INSTALLED = 177;
inline constexpr int ERROR_DAEMON_INSTALL_NOT_INSTALLED = 178;
inline constexpr int ERROR_DAEMON_INSTALL_TOOL_MISSING = 179;
inline constexpr int ERROR_DAEMON_INSTALL_UNEXPECTED = 180;
inline constexpr int ERROR_DAEMON_INSTALL_CANCELLED = 181;
inline constexpr int ERROR_RYX_CREATE_ADAPTER = 265;
inline constexpr int ERROR_ADAPTER_INVALID_ID = 365;
inline constexpr int ERROR_ADAPTER_WIRED_POWEROFF = 366;
inline constexpr int ERROR_ADAPTER_WIRELESS_POWER_ON = 367;
inline constexpr int ERROR_ADAPTER_WIRELESS_POWER_OFF = 368;
inline constexpr int ERROR_ADAPTER_ENABLE = 369;
inline constexpr int ERROR_ADAPTER_DISABLE = 370;
inline constexpr int ERROR_ADAPTER_DISCONNECT = 371;
inline constexpr int ERROR_ADAPTER_CONNECT_WIRED = 372;
inline constexpr int ERROR_ADAPTER_ENABLEDHCP = 373;
inline constexpr int ERROR_ADAPTER_REFRESHDHCP = 374;
inline constexpr int ERROR_ADAPTER_FLUSHDNSCACHE = 375;
inline constexpr int ERROR_ADAPTER_SETAUTOSAVE = 376;
inline constexpr int ERROR_PROFILE_WIRED = 465;
inline constexpr int ERROR_PROFILE_DELETE_SSID = 466;
inline constexpr int ERROR_PROFILE_INVALID_INFO = 467;
inline constexpr int ERROR_PROFILE_SAVE = 468;
inline constexpr int ERROR_PROFILE_CONNECT = 469;
inline constexpr int ERROR_PROFILE_CONNECTSAVE = 470;
inline constexpr int ERROR_PROFILE_INVALID_SSID = 471;
inline constexpr int ERROR_SECURITY_UNSUPPORTED_AUTH = 565;
inline constexpr int ERROR_SECURITY_UNSUPPORTED_CRYPT = 566;
inline constexpr int ERROR_SECURITY_POPUP_SETTINGS = 570;
inline constexpr int ERROR_SECURITY_POPUP_CHANGE = 571;
inline constexpr int ERROR_SECURITY_AUTH_UNEXPECTED = 572;
inline constexpr int ERROR_SECURITY_AUTH_EXECUTE = 573;
inline constexpr int ERROR_SECURITY_AUTH_READPIPE = 574;
inline constexpr int ERROR_SECURITY_AUTH_SETUID = 575;
}  // namespace DaemonResult

// The code's name from the table above; "Generic system error" for any other.
const char* DaemonResultName(int code);

// The reverse-DNS identifier the socket's file name starts with.
inline constexpr const char* kDaemonIdentifier = "com.tovelsystems.TovelConnectSetup";
// "<identifier>.daemon.socket" in /var/run (under the machine root), or in
// the simulated host's private folder while one is active.
std::string DaemonSocketPath();

// The 56-byte key client and daemon share is a setting: this entry of the
// bundled defaults (resources/defaults.plist), installed at start-up; none is
// built in. An empty key clears it.
inline constexpr const char* kDaemonClientKeySetting = "DaemonClientKey";
inline constexpr int kDaemonClientKeyLength = 56;
void SetDaemonClientKey(const ByteArray& key);
ByteArray GetDaemonClientKey();

// Installer output carries its exit code between these (spelled so).
inline constexpr const char* kInstallerExitCodeStart = "<PRIVELEGEDEXITCODE>";
inline constexpr const char* kInstallerExitCodeEnd = "</PRIVELEGEDEXITCODE>";

}  // namespace Ryx::Networking
