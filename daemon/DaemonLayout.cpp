/*
 * Builds the daemon's paths for a real or simulated host and reads the two small files that set
 * its key and its permitted user. Both readers refuse a link as the last path component and set
 * their output only on success.
 */
#include "daemon/DaemonLayout.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/core/String.h"
#include "platform/networking/DaemonProtocol.h"
#include "port/host/Folders.h"
#include "port/host/SmallFiles.h"

namespace PrivilegedDaemon {

namespace {

std::string HelperToolsFolder(const std::string& simRoot) {
  const std::string helpers = "/Library/PrivilegedHelperTools";
  return simRoot.empty() ? host::MachinePath(helpers) : simRoot + helpers;
}

}  // namespace

std::string InstalledFolder(const std::string& simRoot) {
  return HelperToolsFolder(simRoot) + "/" + Ryx::Networking::kDaemonIdentifier;
}

std::string SocketPath(const std::string& simRoot) {
  const std::string name = std::string(Ryx::Networking::kDaemonIdentifier) + ".daemon.socket";
  // A simulated host has its socket directly in its root, not under a var/run folder there.
  return (simRoot.empty() ? host::MachinePath("/var/run") : simRoot) + "/" + name;
}

std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
  // counts as a failure.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return ParentFolder(std::string(buffer.data(), static_cast<size_t>(length)));
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // "/usr/bin/x" gives "/usr/bin" and "/x" gives "/"; a name without a slash gives an empty
  // string.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool ReadKeyFile(const std::string& path, Ryx::ByteArray& key) {
  std::string contents;
  if (!host::ReadSmallFile(path, contents, Ryx::Networking::kDaemonClientKeyLength, host::LastLink::Refuse))
    return false;
  // The read limit only bounds the size from above; this also turns away a shorter file.
  if (contents.size() != static_cast<size_t>(Ryx::Networking::kDaemonClientKeyLength)) return false;
  key = Ryx::ByteArray(contents.data(), static_cast<int>(contents.size()));
  return true;
}

bool ReadUidFile(const std::string& path, uid_t& uid) {
  std::string contents;
  if (!host::ReadSmallFile(path, contents, 16, host::LastLink::Refuse)) return false;
  // Drops one line end, so "501\n" is read as 501.
  if (!contents.empty() && contents.back() == '\n') contents.pop_back();
  // uids of the int range only: no user gets one beyond it.
  int value = -1;
  if (!Ryx::String::FromUtf8(contents.data(), static_cast<int>(contents.size())).ToInt(value) || value < 0)
    return false;
  uid = static_cast<uid_t>(value);
  return true;
}

}  // namespace PrivilegedDaemon
