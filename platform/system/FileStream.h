#pragma once
// A shared handle of one C stream opened for reading (mode 0) or writing
// (mode 1). Copies share the stream; the last one closes it. No lock of its
// own: a stream shared between threads needs its owner's lock.

#include "platform/core/ByteArray.h"
#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {

class FileStream {
 public:
  static constexpr int ReadMode = 0;
  static constexpr int WriteMode = 1;

  FileStream();  // null
  FileStream(const FileStream& other);
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(const FileStream& other);
  FileStream& operator=(FileStream&& other) noexcept;
  ~FileStream();

  // Mode 1 creates or truncates ("wb"); any other opens for reading ("rb"),
  // and a mode other than 0 or 1 then takes neither reads nor writes.
  // Null when the file cannot be opened. Close-on-exec.
  static FileStream Open(const String& path, int mode);
  // A new file for writing that must not exist yet: a planted file or
  // symlink makes it fail (O_EXCL|O_NOFOLLOW). error receives errno on
  // failure (EEXIST when the name is taken), 0 on success.
  static FileStream CreateNew(const String& path, unsigned permissions = 0600,
                              int* error = nullptr);

  bool IsNull() const { return m_record.IsNull(); }

  // Reads and writes return the byte count; 0 in the wrong mode, for a null
  // handle, a null buffer or a length <= 0.
  int Read(void* buffer, int length);
  int Read(ByteArray& bytes);  // up to its length, into a writable array
  int Write(const void* data, int length);
  int Write(const ByteArray& bytes);
  int WriteByte(uint8_t byte);
  // The text encoded (TextEncoding codes), without a terminating NUL.
  int WriteText(const String& text, int encoding);
  int WriteNewline(int encoding);
  int WriteByteOrderMark(int encoding);
  // fflush's result in write mode; 0 otherwise.
  int Flush();

  // Size in bytes; 0 for an empty file, one of 2 GB or more, or a null handle.
  int GetLength();
  // -1 when unreadable or beyond 31 bits; 0 for a null handle.
  int GetPosition();
  // Negative: the start; below the length: there; else the end. fseek's result.
  int Seek(int offset);
  int SeekRelative(int delta);
  int SeekToStart();
  int SeekToEnd();

 private:
  struct Record;
  RefCounted<Record> m_record;
};

}  // namespace Ryx
