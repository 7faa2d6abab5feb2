#include "platform/system/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/system/FileSystemInternal.h"

namespace Ryx {

struct FileStream::Record {
  Record(FILE* stream, int openMode) : file(stream), mode(openMode) {}
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() { fclose(file); }

  FILE* file;
  int mode;
};

FileStream::FileStream() = default;
FileStream::FileStream(const FileStream& other) = default;
FileStream::FileStream(FileStream&& other) noexcept = default;
FileStream& FileStream::operator=(const FileStream& other) = default;
FileStream& FileStream::operator=(FileStream&& other) noexcept = default;
FileStream::~FileStream() = default;

FileStream FileStream::Open(const String& path, int mode) {
  FileStream stream;
  const std::string text = Internal::Utf8Path(path);
  if (text.empty()) return stream;
  // "e": close-on-exec, so no child process inherits the file.
  FILE* file = fopen(text.c_str(), mode == WriteMode ? "wbe" : "rbe");
  if (file == nullptr) return stream;
  // A folder opens for reading on Linux and then reads as empty: it is no file.
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
    fclose(file);
    return stream;
  }
  stream.m_record = RefCounted<Record>::Make(file, mode);
  return stream;
}

FileStream FileStream::CreateNew(const String& path, unsigned permissions, int* error) {
  FileStream stream;
  if (error != nullptr) *error = 0;
  const std::string text = Internal::Utf8Path(path);
  if (text.empty()) {
    if (error != nullptr) *error = ENOENT;
    return stream;
  }
  const int fd = open(text.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      static_cast<mode_t>(permissions & 0777));
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return stream;
  }
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    if (error != nullptr) *error = errno;
    close(fd);
    return stream;
  }
  stream.m_record = RefCounted<Record>::Make(file, WriteMode);
  return stream;
}

int FileStream::Read(void* buffer, int length) {
  if (buffer == nullptr || length <= 0 || IsNull() || m_record->mode != ReadMode) return 0;
  return static_cast<int>(fread(buffer, 1, static_cast<size_t>(length), m_record->file));
}

int FileStream::Read(ByteArray& bytes) { return Read(bytes.Data(), bytes.Length()); }

int FileStream::Write(const void* data, int length) {
  if (data == nullptr || length <= 0 || IsNull() || m_record->mode != WriteMode) return 0;
  return static_cast<int>(fwrite(data, 1, static_cast<size_t>(length), m_record->file));
}

int FileStream::Write(const ByteArray& bytes) { return Write(bytes.ConstData(), bytes.Length()); }

int FileStream::WriteByte(uint8_t byte) { return Write(&byte, 1); }

int FileStream::WriteText(const String& text, int encoding) {
  return Write(text.Encode(encoding, EncodingFlags::NoTerminator));
}

namespace {

struct EncodingBytes {
  uint8_t newline[4];
  int newlineLength;
  uint8_t mark[4];
  int markLength;
};

// Indexed by the TextEncoding code 1..6.
constexpr EncodingBytes kEncodingBytes[] = {
    {{0x0A}, 1, {}, 0},                                          // ASCII
    {{0x0A}, 1, {0xEF, 0xBB, 0xBF}, 3},                          // UTF-8
    {{0x0A, 0x00}, 2, {0xFF, 0xFE}, 2},                          // UTF-16 LE
    {{0x00, 0x0A}, 2, {0xFE, 0xFF}, 2},                          // UTF-16 BE
    {{0x0A, 0x00, 0x00, 0x00}, 4, {0xFF, 0xFE, 0x00, 0x00}, 4},  // UTF-32 LE
    {{0x00, 0x00, 0x00, 0x0A}, 4, {0x00, 0x00, 0xFE, 0xFF}, 4},  // UTF-32 BE
};

const EncodingBytes* BytesOf(int encoding) {
  if (encoding < TextEncoding::Ascii || encoding > TextEncoding::Utf32BE) return nullptr;
  return &kEncodingBytes[encoding - TextEncoding::Ascii];
}

}  // namespace

int FileStream::WriteNewline(int encoding) {
  const EncodingBytes* bytes = BytesOf(encoding);
  return bytes == nullptr ? 0 : Write(bytes->newline, bytes->newlineLength);
}

int FileStream::WriteByteOrderMark(int encoding) {
  const EncodingBytes* bytes = BytesOf(encoding);
  return bytes == nullptr ? 0 : Write(bytes->mark, bytes->markLength);
}

int FileStream::Flush() {
  if (IsNull() || m_record->mode != WriteMode) return 0;
  return fflush(m_record->file);
}

int FileStream::GetLength() {
  if (IsNull()) return 0;
  FILE* file = m_record->file;
  const off_t position = ftello(file);
  if (position < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file);
  const int length = end >= 1 && end <= INT_MAX ? static_cast<int>(end) : 0;
  fseeko(file, position, SEEK_SET);
  return length;
}

int FileStream::GetPosition() {
  if (IsNull()) return 0;
  const off_t position = ftello(m_record->file);
  return position < 0 || position > INT_MAX ? -1 : static_cast<int>(position);
}

int FileStream::Seek(int offset) {
  if (IsNull()) return 0;
  if (offset < 0) return fseeko(m_record->file, 0, SEEK_SET);
  if (offset < GetLength()) return fseeko(m_record->file, offset, SEEK_SET);
  return fseeko(m_record->file, 0, SEEK_END);
}

int FileStream::SeekRelative(int delta) {
  if (IsNull()) return 0;
  const long long target = static_cast<long long>(GetPosition()) + delta;
  return Seek(target > INT_MAX ? INT_MAX : static_cast<int>(target < INT_MIN ? -1 : target));
}

int FileStream::SeekToStart() { return Seek(-1); }

int FileStream::SeekToEnd() { return Seek(INT_MAX); }

}  // namespace Ryx
