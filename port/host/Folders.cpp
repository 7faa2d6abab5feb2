#include "port/host/Folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

namespace host {

namespace {

std::mutex g_rootsMutex;
std::string g_homeOverride;
std::string g_machineRootOverride;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The pw_dir of the entry that lookup finds, without a trailing "/".
template <class Lookup>
std::string PasswordDatabaseHome(Lookup lookup) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return std::string();
    return WithoutTrailingSlash(found->pw_dir);
  }
}

bool IsFolder(const std::string& path) {
  struct stat info{};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes base/relative, each missing folder of relative with mode; base itself
// must already be a folder (a missing home or machine root is never made).
bool MakeBelow(const std::string& base, const std::string& relative, unsigned mode) {
  if (!IsFolder(base)) return false;
  std::string path = base == "/" ? std::string() : base;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (end > start) {
      path += '/';
      path.append(relative, start, end - start);
      if (!MakeFolder(path, mode)) return false;
    }
    start = end + 1;
  }
  return true;
}

// The private temporary folder must be ours and a real folder (no symlink);
// a looser mode of our own folder is tightened to 0700.
bool IsPrivateFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info{};
  bool safe = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
  if (safe && (info.st_mode & 07777) != 0700) safe = fchmod(fd, 0700) == 0;
  close(fd);
  return safe;
}

// The unquoted value of one user-dirs.dirs line: "$HOME/x" or "/x".
bool ParseUserDirValue(const std::string& raw, const std::string& home, std::string& result) {
  if (raw.size() < 2 || raw.front() != '"') return false;
  std::string value;
  size_t i = 1;
  for (; i < raw.size() && raw[i] != '"'; ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    value += raw[i];
  }
  if (i >= raw.size()) return false;  // no closing quote
  for (const char* prefix : {"${HOME}", "$HOME"}) {
    const std::string p(prefix);
    if (value.compare(0, p.size(), p) == 0 && (value.size() == p.size() || value[p.size()] == '/')) {
      result = WithoutTrailingSlash(home + value.substr(p.size()));
      return true;
    }
  }
  if (value.empty() || value.front() != '/') return false;
  result = WithoutTrailingSlash(value);
  return true;
}

// The user folder named by key in HOME/.config/user-dirs.dirs, else HOME/fallback.
std::string UserDir(const std::string& home, const char* key, const char* fallback) {
  std::string result = JoinPath(home, fallback);
  FILE* file = fopen(JoinPath(home, ".config/user-dirs.dirs").c_str(), "re");
  if (file == nullptr) return result;
  const std::string wanted = std::string(key) + "=";
  char line[4096];
  while (fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] == '#') continue;
    text.erase(0, first);
    std::string value;
    if (text.compare(0, wanted.size(), wanted) == 0 &&
        ParseUserDirValue(text.substr(wanted.size()), home, value))
      result = value;  // the last valid line wins, as in a shell
  }
  fclose(file);
  return result;
}

struct UserDirEntry {
  OSType type;
  const char* key;
  const char* fallback;
};

constexpr UserDirEntry kUserDirs[] = {
    {kDesktopFolderType, "XDG_DESKTOP_DIR", "Desktop"},
    {kDocumentsFolderType, "XDG_DOCUMENTS_DIR", "Documents"},
    {kPictureDocumentsFolderType, "XDG_PICTURES_DIR", "Pictures"},
    {kMusicDocumentsFolderType, "XDG_MUSIC_DIR", "Music"},
    {kMovieDocumentsFolderType, "XDG_VIDEOS_DIR", "Videos"},
    {kDownloadsFolderType, "XDG_DOWNLOAD_DIR", "Downloads"},
};

// How to reach one special folder: an existing base (the home, the machine
// root, or "/"), then the folders below it with the modes they get when made.
struct Plan {
  std::string path;
  std::string base;
  std::vector<std::pair<std::string, unsigned>> steps;
  bool creatable = true;
  bool privateFolder = false;
};

void BelowHome(Plan& plan, const std::string& home, const std::string& relative) {
  plan.base = home;
  plan.path = JoinPath(home, relative);
  plan.steps.emplace_back(relative, 0700);
}

// A machine-wide folder: its parent as the machine has it (0755), then itself.
void BelowRoot(Plan& plan, const std::string& root, const std::string& parent,
               const std::string& name, unsigned mode) {
  plan.base = root;
  plan.path = JoinPath(root, parent + "/" + name);
  plan.steps.emplace_back(parent, 0755);
  plan.steps.emplace_back(name, mode);
}

bool PlanUserFolder(OSType type, Plan& plan) {
  const std::string home = GetHomeFolder();
  if (home.empty()) return false;
  if (type == kLogsFolderType) BelowHome(plan, home, ".local/state");
  else if (type == kApplicationSupportFolderType) BelowHome(plan, home, ".local/share");
  else if (type == kCachedDataFolderType) BelowHome(plan, home, ".cache");
  else if (type == kPreferencesFolderType) BelowHome(plan, home, ".config");
  else if (type == kApplicationsFolderType) BelowHome(plan, home, "Applications");
  else if (type == kTemporaryFolderType) {
    const std::string name = std::string(kTemporaryFolderPrefix) + "-" + std::to_string(geteuid());
    BelowRoot(plan, GetMachineRoot(), "tmp", name, 0700);
    plan.steps[0].second = 01777;  // the machine's shared temporary folder
    plan.privateFolder = true;
  } else {
    for (const UserDirEntry& entry : kUserDirs) {
      if (entry.type != type) continue;
      const std::string folder = UserDir(home, entry.key, entry.fallback);
      plan.path = folder;
      // user-dirs.dirs may name a folder outside the home.
      if (folder == home) plan.base = home;
      else if (folder.compare(0, home.size() + 1, home + "/") == 0) BelowHome(plan, home, folder.substr(home.size() + 1));
      else {
        plan.base = std::string(1, '/');  // a literal here trips a false -Wrestrict in GCC 12 at -O3
        plan.steps.emplace_back(folder.substr(1), 0700);
      }
      return true;
    }
    return false;
  }
  return true;
}

bool PlanLocalFolder(OSType type, Plan& plan) {
  const std::string root = GetMachineRoot();
  if (type == kLogsFolderType) BelowRoot(plan, root, "var", "log", 0755);
  else if (type == kApplicationSupportFolderType) BelowRoot(plan, root, "var", "lib", 0755);
  // Every user makes lock folders here, as in the Mac's /Library/Caches.
  else if (type == kCachedDataFolderType) BelowRoot(plan, root, "var", "tmp", 01777);
  else if (type == kApplicationsFolderType) {
    plan.base = root;
    plan.path = JoinPath(root, "opt");
    plan.steps.emplace_back("opt", 0755);
  } else {
    return false;
  }
  return true;
}

bool PlanFolder(short domain, OSType type, Plan& plan) {
  if (type == kSharedUserDataFolderType) {
    // The sibling of the user homes. Never made here: it would be a folder
    // every user writes to, made beside the homes as a side effect.
    const std::string home = GetHomeFolder();
    if (home.empty()) return false;
    const size_t slash = home.rfind('/');
    plan.path = JoinPath(slash == std::string::npos || slash == 0 ? "/" : home.substr(0, slash), "Shared");
    plan.creatable = false;
    return true;
  }
  if (domain == kUserDomain) return PlanUserFolder(type, plan);
  if (domain == kLocalDomain) return PlanLocalFolder(type, plan);
  return false;
}

bool MakePlanned(const Plan& plan) {
  std::string base = plan.base;
  for (const auto& [relative, mode] : plan.steps) {
    if (!MakeBelow(base, relative, mode)) return false;
    base = JoinPath(base, relative);
  }
  return true;
}

}  // namespace

std::string GetHomeFolder() {
  {
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    if (!g_homeOverride.empty()) return g_homeOverride;
  }
  return PasswordDatabaseHome([](passwd* entry, char* buffer, size_t size, passwd** found) {
    return getpwuid_r(geteuid(), entry, buffer, size, found);
  });
}

std::string HomeFolderOfUser(const std::string& userName) {
  if (userName.empty()) return std::string();
  return PasswordDatabaseHome([&userName](passwd* entry, char* buffer, size_t size, passwd** found) {
    return getpwnam_r(userName.c_str(), entry, buffer, size, found);
  });
}

std::string GetMachineRoot() {
  std::lock_guard<std::mutex> lock(g_rootsMutex);
  return g_machineRootOverride.empty() ? std::string("/") : g_machineRootOverride;
}

void SetHomeFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_rootsMutex);
  g_homeOverride = WithoutTrailingSlash(path);
}

void SetMachineRoot(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_rootsMutex);
  g_machineRootOverride = WithoutTrailingSlash(path);
}

std::string MachinePath(const std::string& macPath) {
  const std::string root = GetMachineRoot();
  if (root == "/" || macPath.empty() || macPath.front() != '/') return macPath;
  return root + macPath;
}

bool MakeFolder(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0700) != 0) return errno == EEXIST && IsFolder(path);
  // Made 0700 first, so nobody can use it before its mode is set exactly.
  if (mode == 0700) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
  close(fd);
  return done;
}

std::string LocateFolder(short domain, OSType folderType) {
  Plan plan;
  return PlanFolder(domain, folderType, plan) ? plan.path : std::string();
}

OSErr FSFindFolder(short domain, OSType folderType, bool createFolder, std::string& path) {
  path.clear();
  Plan plan;
  if (!PlanFolder(domain, folderType, plan)) return fnfErr;
  if (!plan.creatable) {
    path = plan.path;
    return noErr;
  }
  if (createFolder && !MakePlanned(plan)) return ioErr;
  if (!IsFolder(plan.path)) return createFolder ? ioErr : fnfErr;
  if (plan.privateFolder && !IsPrivateFolder(plan.path)) return ioErr;
  path = plan.path;
  return noErr;
}

std::string JoinPath(const std::string& base, const std::string& relative) {
  return base == "/" ? "/" + relative : base + "/" + relative;
}

}  // namespace host
