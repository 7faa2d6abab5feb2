#include "platform/networking/DaemonClient.h"

namespace Ryx::Networking {

namespace {

String Flag(bool value) { return String(value ? "1" : "0"); }

String Number(int value) { return String::FromInt(value, 1); }

// Every wrapper: (re)install when the daemon does not answer, then send.
int Run(DaemonClient& client, int command, const std::vector<String>& arguments) {
  if (!client.IsDaemonInstalled()) {
    const int installed = client.InstallDaemon();
    if (installed != DaemonResult::OP_SUCCESS) return installed;
  }
  return client.sendDaemonCommand(command, arguments);
}

}  // namespace

DaemonClient::DaemonClient(const LogFile& log, const String& daemonFolder)
    : m_cipher(GetDaemonClientKey()), m_log(log), m_daemonFolder(daemonFolder) {}

DaemonClient::~DaemonClient() = default;

bool DaemonClient::IsDaemonInstalled() {
  return sendDaemonCommand(DaemonCommand::IsDaemonInstalled, {}) == DaemonResult::OP_SUCCESS;
}

int DaemonClient::InstallDaemon() { return DaemonResult::ERROR_DAEMON_INSTALL_UNEXPECTED; }

int DaemonClient::UninstallDaemon() { return DaemonResult::ERROR_DAEMON_INSTALL_NOT_INSTALLED; }

int DaemonClient::ExecuteWithAuthorization(const char*, char* const*, ByteArray& output) {
  output = ByteArray();
  return sec::errAuthorizationInternal;
}

int DaemonClient::sendDaemonCommand(int, const std::vector<String>&) {
  return DaemonResult::ERROR_COMMAND_SOCKET_CONNECT;
}

sec::OSStatus DaemonClient::CreateAuthorization() {
  if (m_authorization) return sec::errAuthorizationSuccess;
  return sec::AuthorizationCreate(nullptr, nullptr, sec::kAuthorizationFlagDefaults, &m_authorization);
}

sec::OSStatus DaemonClient::FreeAuthorization() {
  if (!m_authorization) return sec::errAuthorizationSuccess;
  const sec::OSStatus status = sec::AuthorizationFree(m_authorization, sec::kAuthorizationFlagDestroyRights);
  m_authorization = nullptr;
  return status;
}

// ---- The command wrappers

int DaemonClient::EnableDhcp(const String& adapterId) {
  return Run(*this, DaemonCommand::EnableDhcp, {adapterId});
}

int DaemonClient::RefreshDhcp(const String& adapterId) {
  return Run(*this, DaemonCommand::RefreshDhcp, {adapterId});
}

int DaemonClient::FlushDnsCache(const String& adapterId) {
  return Run(*this, DaemonCommand::FlushDnsCache, {adapterId});
}

int DaemonClient::SetWirelessPower(const String& adapterId, bool on) {
  return Run(*this, DaemonCommand::SetWirelessPower, {adapterId, Flag(on)});
}

int DaemonClient::SetAdapterEnabled(const String& adapterId, bool enabled) {
  return Run(*this, DaemonCommand::SetAdapterEnabled, {adapterId, Flag(enabled)});
}

int DaemonClient::SetAutoSave(const String& adapterId, bool rememberJoinedNetworks) {
  return Run(*this, DaemonCommand::SetAutoSave, {adapterId, Flag(rememberJoinedNetworks)});
}

int DaemonClient::ConnectToNetwork(const String& adapterId, const String& ssid, const String& key,
                                   int authMode, int unicastCipher, bool save) {
  return Run(*this, DaemonCommand::ConnectToNetwork,
             {adapterId, ssid, key, Number(authMode), Number(unicastCipher), Flag(save)});
}

int DaemonClient::Disconnect(const String& adapterId) {
  return Run(*this, DaemonCommand::Disconnect, {adapterId});
}

int DaemonClient::DeleteProfilesWithSsid(const String& adapterId, const String& ssid) {
  return Run(*this, DaemonCommand::DeleteProfilesWithSsid, {adapterId, ssid});
}

int DaemonClient::SaveProfile(const String& adapterId, const String& ssid, const String& key,
                              int authMode, int unicastCipher, int index) {
  return Run(*this, DaemonCommand::SaveProfile,
             {adapterId, ssid, key, Number(authMode), Number(unicastCipher), Number(index)});
}

int DaemonClient::SetOsPopups(const String& setting) {
  return Run(*this, DaemonCommand::SetOsPopups, {setting});
}

int DaemonClient::DisableOsPopups() {
  return Run(*this, DaemonCommand::SetOsPopups, {String("disable")});
}

}  // namespace Ryx::Networking
