#include "platform/system/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/FileSystemInternal.h"
#include "platform/system/Path.h"
#include "port/host/Folders.h"

namespace Ryx {

namespace {

using Internal::FromUtf8Path;
using Internal::Utf8Path;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The names in an open folder, in the file system's order; the descriptor
// stays open. False when it cannot be read.
bool ReadNames(int fd, std::vector<std::string>& names) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!IsDotOrDotDot(entry->d_name)) names.emplace_back(entry->d_name);
    errno = 0;
  }
  const bool complete = errno == 0;
  closedir(dir);
  return complete;
}

int OpenFolderAt(int dir, const char* name, bool follow) {
  return openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
}

// Copies the folder srcName in srcDir to dstName in dstDir, which must not
// exist yet. created tells whether dstName was made by this call (so that a
// failed copy can be cleared away without touching someone else's folder).
bool CopyTreeAt(int srcDir, const char* srcName, int dstDir, const char* dstName, bool followSource,
                bool& created) {
  created = false;
  const int source = OpenFolderAt(srcDir, srcName, followSource);
  if (source < 0) return false;
  struct stat info{};
  std::vector<std::string> names;
  bool done = fstat(source, &info) == 0 && ReadNames(source, names) && mkdirat(dstDir, dstName, 0700) == 0;
  created = done;
  const int destination = done ? OpenFolderAt(dstDir, dstName, false) : -1;
  done = done && destination >= 0;
  for (size_t i = 0; done && i < names.size(); ++i) {
    const char* name = names[i].c_str();
    struct stat item{};
    if (fstatat(source, name, &item, AT_SYMLINK_NOFOLLOW) != 0) {
      done = errno == ENOENT;  // gone meanwhile
      continue;
    }
    if (S_ISDIR(item.st_mode)) {
      bool ignored = false;
      done = CopyTreeAt(source, name, destination, name, false, ignored);
    } else if (S_ISREG(item.st_mode)) {
      done = Internal::CopyFileAt(source, name, destination, name, false);
    } else if (S_ISLNK(item.st_mode)) {
      std::vector<char> target(static_cast<size_t>(item.st_size > 0 ? item.st_size : 255) + 1);
      const ssize_t length = readlinkat(source, name, target.data(), target.size());
      done = length >= 0 && static_cast<size_t>(length) < target.size();
      if (done) {
        target[static_cast<size_t>(length)] = '\0';
        done = symlinkat(target.data(), destination, name) == 0;
      }
    }
    // Devices, pipes and sockets are not copied.
  }
  if (done) {
    const timespec times[2] = {info.st_atim, info.st_mtim};
    done = fchmod(destination, info.st_mode & 01777) == 0 && futimens(destination, times) == 0;
  }
  if (destination >= 0) close(destination);
  close(source);
  return done;
}

void AppendListing(const String& folder, const String& pattern, unsigned flags, Array<String>& result) {
  const String fullPattern = Path::Combine(folder, pattern);
  const std::string text = Utf8Path(folder);
  if (text.empty()) return;
  const int fd = OpenFolderAt(AT_FDCWD, text.c_str(), true);
  if (fd < 0) return;
  std::vector<std::string> names;
  ReadNames(fd, names);
  Array<String> subfolders;
  for (const std::string& name : names) {
    struct stat item{};
    if (fstatat(fd, name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const String path = Path::Combine(folder, FromUtf8Path(name));
    // A symlink is a file here, whatever it points to.
    if (S_ISDIR(item.st_mode)) {
      if (flags & (ListFlags::Folders | ListFlags::Recursive)) subfolders.Append(path);
    } else if ((flags & ListFlags::Files) && Path::MatchesPattern(path, fullPattern)) {
      result.Append(path);
    }
  }
  close(fd);
  if (flags & ListFlags::Folders)
    for (const String& subfolder : subfolders) result.Append(subfolder);
  if (flags & ListFlags::Recursive)
    for (const String& subfolder : subfolders) AppendListing(subfolder, pattern, flags, result);
}

String SharedSubfolder(const char* name) {
  const String shared = Folder::FindFolder(host::kOnAppropriateDisk, host::kSharedUserDataFolderType);
  return shared.IsEmpty() ? shared : Path::Combine(shared, String(name));
}

}  // namespace

namespace Internal {

bool RemoveTreeAt(int dir, const char* name) {
  struct stat info{};
  if (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(info.st_mode)) return unlinkat(dir, name, 0) == 0;
  const int fd = OpenFolderAt(dir, name, false);
  if (fd < 0) return false;
  std::vector<std::string> names;
  bool done = ReadNames(fd, names);
  for (const std::string& entry : names)
    if (!RemoveTreeAt(fd, entry.c_str()) && errno != ENOENT) done = false;
  close(fd);
  return done && unlinkat(dir, name, AT_REMOVEDIR) == 0;
}

}  // namespace Internal

bool Folder::Exists(const String& path) {
  const std::string text = Utf8Path(path);
  struct stat info{};
  return !text.empty() && stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Folder::Create(const String& path, unsigned mode) {
  if (path.IsEmpty()) return false;
  if (Exists(path)) return true;
  const String parent = Path::GetParent(path);
  if (parent == path) return false;
  if (!Exists(parent) && !Create(parent, mode)) return false;
  return host::MakeFolder(Utf8Path(path), mode);
}

bool Folder::Delete(const String& path) {
  const std::string text = Utf8Path(path);
  struct stat info{};
  if (text.empty() || lstat(text.c_str(), &info) != 0) return false;
  // A symlink to a folder goes by itself; what it points to stays.
  if (S_ISLNK(info.st_mode)) return Exists(path) && unlink(text.c_str()) == 0;
  if (!S_ISDIR(info.st_mode)) return false;
  return Internal::RemoveTreeAt(AT_FDCWD, text.c_str());
}

bool Folder::Copy(const String& source, const String& destination) {
  if (source.IsEmpty() || destination.IsEmpty() || !Exists(source)) return false;
  const String parent = Path::GetParent(destination);
  if (!Exists(parent)) return false;
  const std::string from = Utf8Path(source);
  const std::string to = Utf8Path(Path::Combine(parent, Path::GetFileName(destination)));
  if (from.empty() || to.empty()) return false;
  bool created = false;
  if (CopyTreeAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), true, created)) return true;
  if (created) Internal::RemoveTreeAt(AT_FDCWD, to.c_str());
  return false;
}

bool Folder::Move(const String& source, const String& destination) {
  return Copy(source, destination) && Delete(source);
}

Array<String> Folder::List(const String& folder, const String& pattern, unsigned flags) {
  Array<String> result;
  if (!folder.IsEmpty()) AppendListing(folder, pattern.IsEmpty() ? String("*") : pattern, flags, result);
  return result;
}

Array<String> Folder::ListFiles(const String& folder) { return List(folder, String(), ListFlags::Files); }

String Folder::FindFolder(short domain, uint32_t folderType) {
  std::string path;
  if (host::FSFindFolder(domain, folderType, true, path) != host::noErr) return String();
  return Path::ExpandTilde(Path::RemoveTrailingSlash(FromUtf8Path(path)));
}

String Folder::GetLogs() {
  const bool root = host::EffectiveUserId() == 0 && host::EffectiveGroupId() == 0;
  return FindFolder(root ? host::kLocalDomain : host::kUserDomain, host::kLogsFolderType);
}

String Folder::GetUserApplications() { return FindFolder(host::kUserDomain, host::kApplicationsFolderType); }
String Folder::GetSystemApplications() { return FindFolder(host::kLocalDomain, host::kApplicationsFolderType); }
String Folder::GetDocuments() { return FindFolder(host::kUserDomain, host::kDocumentsFolderType); }
String Folder::GetMovies() { return FindFolder(host::kUserDomain, host::kMovieDocumentsFolderType); }
String Folder::GetPictures() { return FindFolder(host::kUserDomain, host::kPictureDocumentsFolderType); }
String Folder::GetMusic() { return FindFolder(host::kUserDomain, host::kMusicDocumentsFolderType); }
String Folder::GetUserApplicationSupport() {
  return FindFolder(host::kUserDomain, host::kApplicationSupportFolderType);
}
String Folder::GetLocalApplicationSupport() {
  return FindFolder(host::kLocalDomain, host::kApplicationSupportFolderType);
}
String Folder::GetUserCaches() { return FindFolder(host::kUserDomain, host::kCachedDataFolderType); }
String Folder::GetLocalCaches() { return FindFolder(host::kLocalDomain, host::kCachedDataFolderType); }
String Folder::GetTemporary() { return FindFolder(host::kUserDomain, host::kTemporaryFolderType); }
String Folder::GetDesktop() { return FindFolder(host::kUserDomain, host::kDesktopFolderType); }
String Folder::GetSharedMusic() { return SharedSubfolder("Music"); }
String Folder::GetSharedPictures() { return SharedSubfolder("Pictures"); }
String Folder::GetSharedMovies() { return SharedSubfolder("Movies"); }
String Folder::GetSharedDocuments() { return SharedSubfolder("Documents"); }

String Folder::GetHome() {
  const String home = Path::ExpandTilde(String("~"));
  return home == String("~") ? String() : home;
}

String Folder::GetDownloads() {
  // Where the downloads folder is; it is not made here.
  return FromUtf8Path(host::LocateFolder(host::kUserDomain, host::kDownloadsFolderType));
}

String Folder::GetCurrentDirectory() {
  std::vector<char> buffer(1024);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() >= (1u << 20)) return String();
    buffer.resize(buffer.size() * 2);
  }
  return FromUtf8Path(buffer.data());
}

}  // namespace Ryx
