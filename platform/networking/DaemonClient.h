#pragma once
// The application's side of its privileged daemon: installs it with the
// user's authorization, sends each command as one enciphered text message
// over the daemon's local stream socket (one connection per command) and
// returns the daemon's decimal reply code (0 success).
//
// The owner (the application object) never uses one client from two threads
// at once; the client holds no lock.

#include <cstdint>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/Blowfish.h"
#include "platform/system/LogFile.h"
#include "port/sec/Authorization.h"

namespace Ryx::Networking {

class DaemonClient {
 public:
  // Keys the cipher with the client key (DaemonProtocol.h: a setting, none is
  // built in) and an all-zero initial vector.
  DaemonClient(const LogFile& log, const String& daemonFolder);
  DaemonClient(const DaemonClient&) = delete;
  DaemonClient& operator=(const DaemonClient&) = delete;
  // Uninstalls when this run installed; frees a held authorization.
  virtual ~DaemonClient();

  bool IsInstalled() const { return m_installed; }
  // The shell sets it to IsDaemonInstalled() when installing reported 177.
  void SetInstalled(bool installed) { m_installed = installed; }
  LogFile GetLog() const { return m_log; }
  void SetLog(const LogFile& log) { m_log = log; }
  String GetDaemonFolder() const { return m_daemonFolder; }

  // Command 12 answered 0. Does not look at the installed flag.
  bool IsDaemonInstalled();
  int InstallDaemon();
  int UninstallDaemon();

  // Runs the tool with administrator rights; its standard output into output.
  int ExecuteWithAuthorization(const char* toolPath, char* const* arguments, ByteArray& output);

  // One command, one connection: the reply code, or a code of the client's
  // own (DaemonProtocol.h). Virtual so that tests can record commands.
  virtual int sendDaemonCommand(int command, const std::vector<String>& arguments);

  // Commands 0 to 10. Each reinstalls the daemon first when command 12 fails.
  int EnableDhcp(const String& adapterId);
  int RefreshDhcp(const String& adapterId);
  int FlushDnsCache(const String& adapterId);
  int SetWirelessPower(const String& adapterId, bool on);
  int SetAdapterEnabled(const String& adapterId, bool enabled);
  int SetAutoSave(const String& adapterId, bool rememberJoinedNetworks);
  int ConnectToNetwork(const String& adapterId, const String& ssid, const String& key, int authMode,
                       int unicastCipher, bool save);
  int Disconnect(const String& adapterId);
  int DeleteProfilesWithSsid(const String& adapterId, const String& ssid);
  int SaveProfile(const String& adapterId, const String& ssid, const String& key, int authMode,
                  int unicastCipher, int index);
  int SetOsPopups(const String& setting);
  int DisableOsPopups();

  // Test hook: how long a send or a wait for the reply may block (120 s
  // unless a test shortens it).
  void SetSocketTimeoutForTests(int milliseconds) { m_socketTimeoutMilliseconds = milliseconds; }

  // Nothing in the system calls these two; InstallDaemon and the destructor
  // do the same work themselves.
  sec::OSStatus CreateAuthorization();
  sec::OSStatus FreeAuthorization();

 private:
  bool m_installed = false;
  Crypto::Blowfish m_cipher;
  LogFile m_log;
  String m_daemonFolder;
  sec::AuthorizationRef m_authorization = nullptr;
  int m_socketTimeoutMilliseconds = 120 * 1000;
};

}  // namespace Ryx::Networking
