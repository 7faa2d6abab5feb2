#include "platform/system/Zip.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/DescriptorIo.h"
#include "platform/system/File.h"
#include "platform/system/FileSystemInternal.h"
#include "platform/system/Folder.h"
#include "platform/system/ListFilesInFolder.h"
#include "platform/system/Path.h"

namespace Ryx {

namespace {

using Internal::ReadSome;
using Internal::Utf8Path;
using Internal::WriteFully;

constexpr int kBlockSize = 65536;
constexpr int kDeflateLevel = -1;  // zlib's default
// Entry names are read into this many bytes; longer ones are refused.
constexpr uLong kNameBufferSize = 512;
constexpr uLong kUnixMadeBy = 3;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kDefaultFolderMode = 0755;
constexpr mode_t kDefaultFileMode = 0644;

std::unique_ptr<char[]> NewBlock() { return std::unique_ptr<char[]>(new (std::nothrow) char[kBlockSize]); }

// The entry name as path components below the destination, with "." and ".."
// resolved. False for an absolute name or one that climbs out.
bool SplitEntryName(const std::string& name, std::vector<std::string>& parts) {
  if (name.empty() || name[0] == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  return true;
}

// Extracts entries below one destination. Everything below the destination
// is reached through descriptors opened with O_NOFOLLOW, so a symlink found
// there (planted, or left from before) is never followed.
class Extractor {
 public:
  Extractor(unzFile archive, String destination) : m_archive(archive), m_destination(std::move(destination)) {}
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;
  ~Extractor() {
    if (m_root >= 0) close(m_root);
  }

  // 0, or a minizip error, or -1.
  int ExtractCurrent() {
    unz_file_info info{};
    char name[kNameBufferSize + 1] = {};  // minizip leaves a full buffer unterminated
    const int error = unzGetCurrentFileInfo(m_archive, &info, name, kNameBufferSize, nullptr, 0, nullptr, 0);
    const unsigned long unixMode = (info.external_fa >> 16) & 0xFFFF;
    std::printf("Unzip: %s, version %04lx, mode %04lo\n", name, info.version,
                static_cast<unsigned long>(unixMode & kPermissionBits));
    if (error != UNZ_OK) return error;

    const bool madeOnUnix = ((info.version >> 8) & 0xFF) == kUnixMadeBy;
    if (info.size_filename >= kNameBufferSize || std::strlen(name) != info.size_filename) return -1;
    if (madeOnUnix && (unixMode & S_IFMT) == S_IFLNK) return -1;
    const std::string decoded = Utf8Path(String::FromUtf8(name, static_cast<int>(info.size_filename)));
    std::vector<std::string> parts;
    if (!SplitEntryName(decoded, parts)) return -1;
    const bool isFolder = decoded.back() == '/';
    const mode_t mode = madeOnUnix ? static_cast<mode_t>(unixMode & kPermissionBits)
                                   : (isFolder ? kDefaultFolderMode : kDefaultFileMode);
    return isFolder ? ExtractFolder(parts, mode) : ExtractFile(parts, mode);
  }

 private:
  int ExtractFolder(const std::vector<std::string>& parts, mode_t mode) {
    // An entry for the destination itself leaves it as it is.
    if (parts.empty()) return 0;
    const int fd = OpenFolders(parts, parts.size());
    if (fd < 0) return -1;
    fchmod(fd, mode);
    close(fd);
    return 0;
  }

  int ExtractFile(const std::vector<std::string>& parts, mode_t mode) {
    if (parts.empty()) return -1;
    const int opened = unzOpenCurrentFile(m_archive);
    if (opened != UNZ_OK) {
      unzCloseCurrentFile(m_archive);
      return opened;
    }
    const int parent = OpenFolders(parts, parts.size() - 1);
    const int fd = parent >= 0 ? CreateFileAt(parent, parts.back().c_str()) : -1;
    if (parent >= 0) close(parent);
    std::unique_ptr<char[]> buffer = fd >= 0 ? NewBlock() : nullptr;
    if (!buffer) {
      if (fd >= 0) close(fd);
      unzCloseCurrentFile(m_archive);
      return -1;
    }
    int got = 0;
    bool writeError = false;
    while ((got = unzReadCurrentFile(m_archive, buffer.get(), kBlockSize)) > 0) {
      if (!WriteFully(fd, buffer.get(), static_cast<size_t>(got))) {
        writeError = true;
        break;
      }
    }
    // A damaged stream stops the reading early; the CRC check at the close
    // only covers an entry read to its end, so the read error is the result.
    int result = UNZ_OK;
    if (writeError || got < 0) {
      unzCloseCurrentFile(m_archive);
      result = writeError ? -1 : got;
    } else {
      result = unzCloseCurrentFile(m_archive);
    }
    if (result != UNZ_OK) {
      close(fd);
      return result;
    }
    fchmod(fd, mode);
    return close(fd) == 0 ? 0 : -1;
  }

  // The destination, created when missing; it is the caller's, so it may be
  // reached through a symlink.
  int Root() {
    if (m_root >= 0) return m_root;
    if (!Folder::Exists(m_destination) && !Folder::Create(m_destination)) return -1;
    const std::string text = Utf8Path(m_destination);
    m_root = text.empty() ? -1 : open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_root;
  }

  // The folder of the first count parts, each created when missing; -1 when
  // one is not a folder (a symlink counts as not a folder).
  int OpenFolders(const std::vector<std::string>& parts, size_t count) {
    const int root = Root();
    int current = root >= 0 ? fcntl(root, F_DUPFD_CLOEXEC, 0) : -1;
    for (size_t i = 0; current >= 0 && i < count; ++i) {
      const char* part = parts[i].c_str();
      constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
      int next = openat(current, part, kFlags);
      if (next < 0 && errno == ENOENT && (mkdirat(current, part, Folder::PrivateMode) == 0 || errno == EEXIST))
        next = openat(current, part, kFlags);
      close(current);
      current = next;
    }
    return current;
  }

  // A new file in place of whatever non-folder had the name (a symlink is
  // replaced, not followed).
  static int CreateFileAt(int folder, const char* name) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(folder, name, kFlags, 0600);
    struct stat existing{};
    if (fd < 0 && errno == EEXIST && fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(existing.st_mode) && unlinkat(folder, name, 0) == 0)
      fd = openat(folder, name, kFlags, 0600);
    return fd;
  }

  unzFile m_archive;
  String m_destination;
  int m_root = -1;
};

}  // namespace

struct ZipArchive::Record {
  Record(zipFile file, std::string where) : archive(file), path(std::move(where)) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { Finish(); }

  // Writes the central directory and closes the file. An archive whose
  // directory could not be written is removed: it would only pass for a
  // complete one. False when that happened, or when already finished.
  bool Finish() {
    if (archive == nullptr) return false;
    const bool finished = zipClose(archive, nullptr) == ZIP_OK;
    archive = nullptr;
    if (!finished) unlink(path.c_str());
    return finished;
  }

  zipFile archive;
  std::string path;  // UTF-8
};

ZipArchive::ZipArchive() = default;
ZipArchive::ZipArchive(const ZipArchive& other) = default;
ZipArchive& ZipArchive::operator=(const ZipArchive& other) = default;
ZipArchive::~ZipArchive() = default;

ZipArchive ZipArchive::Create(const String& path) {
  ZipArchive result;
  if (!Path::IsAbsolute(path)) return result;
  const String parent = Path::GetParent(path);
  if (!Folder::Exists(parent) && !Folder::Create(parent)) return result;
  const std::string text = Utf8Path(path);
  if (text.empty()) return result;
  zipFile file = zipOpen(text.c_str(), APPEND_STATUS_CREATE);
  if (file != nullptr) result.m_record = RefCounted<Record>::Make(file, text);
  return result;
}

bool ZipArchive::Finish() { return !IsNull() && m_record->Finish(); }

bool ZipArchive::AddFile(const String& path, const String& entryName) {
  if (IsNull() || m_record->archive == nullptr) return false;
  if (entryName.IsEmpty() || !Path::IsAbsolute(path) || !File::Exists(path)) return false;
  const std::string source = Utf8Path(path);
  const std::string name = Utf8Path(entryName);
  if (source.empty() || name.empty()) return false;

  // Opened and read before the entry is begun, so a source that cannot be
  // read leaves no entry. No symlink is followed, and only a regular file is
  // taken (O_NONBLOCK keeps a planted FIFO from blocking the open).
  const int fd = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info{};
  std::unique_ptr<char[]> buffer = NewBlock();
  ssize_t got = -1;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && buffer)
    got = ReadSome(fd, buffer.get(), kBlockSize);
  struct tm utc{};
  if (got < 0 || gmtime_r(&info.st_mtim.tv_sec, &utc) == nullptr) {
    close(fd);
    return false;
  }

  // The DOS time holds the UTC fields, not local time.
  zip_fileinfo entry{};
  entry.tmz_date.tm_sec = static_cast<uInt>(utc.tm_sec);
  entry.tmz_date.tm_min = static_cast<uInt>(utc.tm_min);
  entry.tmz_date.tm_hour = static_cast<uInt>(utc.tm_hour);
  entry.tmz_date.tm_mday = static_cast<uInt>(utc.tm_mday);
  entry.tmz_date.tm_mon = static_cast<uInt>(utc.tm_mon);
  entry.tmz_date.tm_year = static_cast<uInt>(utc.tm_year + 1900);
  if (zipOpenNewFileInZip(m_record->archive, name.c_str(), &entry, nullptr, 0, nullptr, 0, nullptr,
                          Z_DEFLATED, kDeflateLevel) != ZIP_OK) {
    close(fd);
    return false;
  }
  bool written = true;
  while (got > 0 && written) {
    written = zipWriteInFileInZip(m_record->archive, buffer.get(), static_cast<unsigned>(got)) == ZIP_OK;
    got = ReadSome(fd, buffer.get(), kBlockSize);
  }
  close(fd);
  // A read that fails part way leaves a cut-short entry: that is no success.
  const bool closed = zipCloseFileInZip(m_record->archive) == ZIP_OK;
  return closed && written && got == 0;
}

bool ZipArchive::AddFile(const String& path) { return AddFile(path, Path::GetFileName(path)); }

bool ZipArchive::AddFolder(const String& folder) {
  const String root = Path::AddTrailingSlash(folder);
  const Array<String> files = ListFilesInFolder(root, true);
  if (files.IsEmpty()) return false;
  for (const String& file : files)
    if (!AddFile(file, file.Substring(root.Length()))) return false;
  return true;
}

bool Unzip(const String& archivePath, const String& destinationFolder) {
  if (!Path::IsAbsolute(archivePath) || !Path::IsAbsolute(destinationFolder)) return false;
  const std::string archiveText = Utf8Path(archivePath);
  if (archiveText.empty()) return false;
  unzFile archive = unzOpen(archiveText.c_str());
  if (archive == nullptr) return false;
  unz_global_info global{};
  if (unzGetGlobalInfo(archive, &global) != UNZ_OK) {
    unzClose(archive);
    return false;
  }
  bool extracted = true;
  {
    Extractor extractor(archive, destinationFolder);
    for (uLong i = 0; extracted && i < global.number_entry; ++i) {
      extracted = extractor.ExtractCurrent() == 0;
      if (extracted && i + 1 < global.number_entry) extracted = unzGoToNextFile(archive) == UNZ_OK;
    }
  }
  return unzClose(archive) == UNZ_OK && extracted;
}

namespace Crypto {

uint32_t Crc32OfFileZlib(const String& path) {
  if (!Path::IsAbsolute(path) || !File::Exists(path)) return 0;
  const std::string text = Utf8Path(path);
  std::unique_ptr<char[]> buffer = NewBlock();
  const int fd = text.empty() || !buffer ? -1 : open(text.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  uLong crc = crc32(0, Z_NULL, 0);
  ssize_t got = 0;
  while ((got = ReadSome(fd, buffer.get(), kBlockSize)) > 0)
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.get()), static_cast<uInt>(got));
  close(fd);
  // A read error is not the end of the file: no checksum of a part.
  return got < 0 ? 0 : static_cast<uint32_t>(crc);
}

}  // namespace Crypto

}  // namespace Ryx
