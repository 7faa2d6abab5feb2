#include "daemon/DaemonLayout.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "platform/networking/DaemonProtocol.h"
#include "port/host/Folders.h"

namespace PrivilegedDaemon {

namespace {

std::string HelperToolsFolder(const std::string& simRoot) {
  const std::string helpers = "/Library/PrivilegedHelperTools";
  return simRoot.empty() ? host::MachinePath(helpers) : simRoot + helpers;
}

// The whole file, at most limit bytes; false when it is longer or unreadable.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  contents.clear();
  char buffer[256];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    contents.append(buffer, static_cast<size_t>(got));
    if (contents.size() > limit) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

}  // namespace

std::string InstalledFolder(const std::string& simRoot) {
  return HelperToolsFolder(simRoot) + "/" + Ryx::Networking::kDaemonIdentifier;
}

std::string SocketPath(const std::string& simRoot) {
  const std::string name = std::string(Ryx::Networking::kDaemonIdentifier) + ".daemon.socket";
  return (simRoot.empty() ? host::MachinePath("/var/run") : simRoot) + "/" + name;
}

std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
  return ParentFolder(std::string(buffer.data(), static_cast<size_t>(length)));
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Join(const std::string& folder, const char* name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool ReadKeyFile(const std::string& path, Ryx::ByteArray& key) {
  std::string contents;
  if (!ReadSmallFile(path, Ryx::Networking::kDaemonClientKeyLength, contents)) return false;
  if (contents.size() != static_cast<size_t>(Ryx::Networking::kDaemonClientKeyLength)) return false;
  key = Ryx::ByteArray(contents.data(), static_cast<int>(contents.size()));
  return true;
}

bool ParseUid(const std::string& text, uid_t& uid) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return false;
  unsigned long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // (uid_t)-1 means "no change" to the system calls: never a user.
  if (value >= static_cast<unsigned long long>(static_cast<uid_t>(-1))) return false;
  uid = static_cast<uid_t>(value);
  return true;
}

bool ReadUidFile(const std::string& path, uid_t& uid) {
  std::string contents;
  if (!ReadSmallFile(path, 16, contents)) return false;
  if (!contents.empty() && contents.back() == '\n') contents.pop_back();
  return ParseUid(contents, uid);
}

}  // namespace PrivilegedDaemon
