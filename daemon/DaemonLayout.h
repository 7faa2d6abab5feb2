#pragma once
// Where the privileged daemon and its installer keep their files, shared by
// the daemon program, InstallTool and the installer script's callers.
//
// The bundle's daemon folder (<resources>/Daemon) holds the programs and the
// script; the client key's one source is the bundled defaults
// (<resources>/defaults.plist, "DaemonClientKey"), which InstallTool hands to
// the script on its standard input. Installing makes a private folder (0700)
//   <machine root>/Library/PrivilegedHelperTools/<identifier>     (a real host)
//   <sim root>/Library/PrivilegedHelperTools/<identifier>         (simulated)
// with the daemon program, the installed copy of the script, the key
// (daemon.key, 0600), the installing user's uid (daemon.uid) and, while the
// daemon runs, its pid (daemon.pid) and log (daemon.log).

#include <sys/types.h>

#include <string>

#include "platform/core/ByteArray.h"

namespace PrivilegedDaemon {

inline constexpr const char* kDaemonProgramName = "TovelConnectDaemon";
inline constexpr const char* kInstallToolName = "InstallTool";
inline constexpr const char* kInstallerScriptName = "daemoninstaller.sh";
inline constexpr const char* kKeyFileName = "daemon.key";
inline constexpr const char* kUidFileName = "daemon.uid";
inline constexpr const char* kPidFileName = "daemon.pid";
inline constexpr const char* kLogFileName = "daemon.log";
inline constexpr const char* kSimRootOption = "--sim-root=";
// The bundled defaults, one folder above the daemon folder.
inline constexpr const char* kDefaultsFileName = "defaults.plist";

// The installed folder for a simulated host's root (empty: the real host).
std::string InstalledFolder(const std::string& simRoot);
// The daemon's socket for a simulated host's root (empty: the real host):
// where DaemonSocketPath() is while that host is installed, for InstallTool,
// which installs no host.
std::string SocketPath(const std::string& simRoot);

// The folder of the running program (/proc/self/exe resolved); empty when unreadable.
std::string ProgramFolder();
std::string ParentFolder(const std::string& path);

// The 56-byte key from a key file; false for any other length.
bool ReadKeyFile(const std::string& path, Ryx::ByteArray& key);
// A uid written as decimal digits, one line (no sign, no leading zeros).
bool ReadUidFile(const std::string& path, uid_t& uid);

}  // namespace PrivilegedDaemon
