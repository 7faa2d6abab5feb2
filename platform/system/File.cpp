#include "platform/system/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/DateTime.h"
#include "platform/system/FileStream.h"
#include "platform/system/FileSystemInternal.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "port/clock/Clock.h"

namespace Ryx {

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// stat of an existing item that is not a folder (symlinks followed).
bool StatFile(const String& path, struct stat& info) {
  const std::string text = Internal::Utf8Path(path);
  return !text.empty() && stat(text.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

DateTime FromUnixTime(int64_t seconds, uint32_t nanoseconds) {
  return DateTime(static_cast<double>(seconds) - host::kReferenceDateUnixSeconds +
                  static_cast<double>(nanoseconds) / 1e9);
}

// The rest of a copy by read and write, where copy_file_range cannot serve.
bool CopyByReadWrite(int source, int destination) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(source, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(destination, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

bool CopyBytes(int source, int destination) {
  for (;;) {
    const ssize_t copied = copy_file_range(source, nullptr, destination, nullptr, 1 << 30, 0);
    if (copied == 0) return true;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    // Across file systems on older kernels, or where the call is missing:
    // the offsets moved with what was copied, so go on from there.
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
      return CopyByReadWrite(source, destination);
    return false;
  }
}

}  // namespace

namespace Internal {

bool CopyFileAt(int srcDir, const char* srcName, int dstDir, const char* dstName, bool followSource) {
  const int source = openat(srcDir, srcName, O_RDONLY | O_CLOEXEC | (followSource ? 0 : O_NOFOLLOW));
  if (source < 0) return false;
  struct stat info{};
  if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(source);
    return false;
  }
  // O_EXCL: an existing destination, or a symlink planted in its place, is never written.
  const int destination =
      openat(dstDir, dstName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (destination < 0) {
    close(source);
    return false;
  }
  const timespec times[2] = {info.st_atim, info.st_mtim};
  bool done = CopyBytes(source, destination) && fchmod(destination, info.st_mode & 0777) == 0 &&
              futimens(destination, times) == 0;
  if (close(destination) != 0) done = false;
  close(source);
  if (!done) unlinkat(dstDir, dstName, 0);
  return done;
}

}  // namespace Internal

bool File::Exists(const String& path) { return GetAttributes(path) != NoSuchFile; }

unsigned File::GetAttributes(const String& path) {
  struct stat info{};
  if (!StatFile(path, info)) return NoSuchFile;
  return (info.st_mode & kWriteBits) == 0 ? Locked : 0;
}

bool File::SetLocked(const String& path, bool locked) {
  struct stat info{};
  if (!StatFile(path, info)) return false;
  const mode_t mode = locked ? (info.st_mode & ~kWriteBits) : (info.st_mode | S_IWUSR);
  return chmod(Internal::Utf8Path(path).c_str(), mode & 07777) == 0;
}

DateTime File::GetModificationDate(const String& path) {
  struct stat info{};
  if (!StatFile(path, info)) return DateTime();
  return FromUnixTime(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
}

DateTime File::GetCreationDate(const String& path) {
  const std::string text = Internal::Utf8Path(path);
  struct statx info{};
  if (text.empty() || statx(AT_FDCWD, text.c_str(), 0, STATX_TYPE | STATX_MTIME | STATX_BTIME, &info) != 0 ||
      S_ISDIR(info.stx_mode))
    return DateTime();
  // Not every file system records a birth time.
  const statx_timestamp& time = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
  return FromUnixTime(time.tv_sec, time.tv_nsec);
}

int File::GetSize(const String& path) {
  if (!Exists(path)) return 0;  // a folder opens for reading here, but has no size
  FileStream stream = FileStream::Open(path, FileStream::ReadMode);
  return stream.GetLength();
}

bool File::Delete(const String& path) {
  const std::string text = Internal::Utf8Path(path);
  struct stat info{};
  if (text.empty() || lstat(text.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return unlink(text.c_str()) == 0;  // a symlink goes, never what it points to
}

bool File::Copy(const String& source, const String& destination) {
  if (source.IsEmpty() || destination.IsEmpty() || !Exists(source)) return false;
  const String parent = Path::GetParent(destination);
  if (!Folder::Exists(parent)) return false;
  const std::string from = Internal::Utf8Path(source);
  const std::string to = Internal::Utf8Path(Path::Combine(parent, Path::GetFileName(destination)));
  if (from.empty() || to.empty()) return false;
  return Internal::CopyFileAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), true);
}

bool File::Move(const String& source, const String& destination) {
  return Copy(source, destination) && Delete(source);
}

ByteArray File::ReadAll(const String& path) {
  FileStream stream = FileStream::Open(path, FileStream::ReadMode);
  const int length = stream.GetLength();
  if (length <= 0) return ByteArray();
  ByteArray bytes(length);
  if (stream.Read(bytes.Data(), length) != length) return ByteArray();
  return bytes;
}

String File::ReadAllText(const String& path, int& encoding) {
  encoding = TextEncoding::None;
  const ByteArray bytes = ReadAll(path);
  if (bytes.IsEmpty()) return String();
  return String::Decode(bytes.ConstData(), bytes.Length(), encoding);
}

String File::ReadAllText(const String& path) {
  int encoding = TextEncoding::None;
  return ReadAllText(path, encoding);
}

bool File::WriteAll(const String& path, const void* data, int length, bool flush) {
  const std::string text = Internal::Utf8Path(path);
  if (text.empty()) return false;
  FILE* file = fopen(text.c_str(), "wbe");
  if (file == nullptr) return false;
  bool written = true;
  if (data != nullptr && length > 0)
    written = fwrite(data, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
  if (flush && fflush(file) != 0) written = false;
  // fclose writes what is still buffered; its failure is a failed write too.
  if (fclose(file) != 0) written = false;
  return written;
}

bool File::WriteAll(const String& path, const ByteArray& bytes, bool flush) {
  return WriteAll(path, bytes.ConstData(), bytes.Length(), flush);
}

bool File::WriteAllText(const String& path, const String& text, int encoding, bool flush) {
  return WriteAll(path, text.Encode(encoding, EncodingFlags::ByteOrderMark | EncodingFlags::NoTerminator),
                  flush);
}

}  // namespace Ryx
