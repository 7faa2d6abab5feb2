#pragma once
// Static operations on single files named by POSIX path. A "file" is an
// existing item that is not a folder. Failures are results; nothing here logs.

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx {

class DateTime;  // platform/core/DateTime.h

class File {
 public:
  // GetAttributes: no such file (missing, or a folder).
  static constexpr unsigned NoSuchFile = 0x8000000;
  // GetAttributes: the file is locked (it has no write bit).
  static constexpr unsigned Locked = 1;

  static bool Exists(const String& path);
  static unsigned GetAttributes(const String& path);
  // Locking clears every write bit; unlocking gives the owner's back.
  // False for a folder or a missing file.
  static bool SetLocked(const String& path, bool locked);

  // The invalid date-time for a folder or a missing file. The creation date
  // is the birth time, or the modification time where none is recorded.
  static DateTime GetModificationDate(const String& path);
  static DateTime GetCreationDate(const String& path);
  // 0 when it cannot be opened, and for 2 GB or more.
  static int GetSize(const String& path);

  // A file or symlink, never a folder.
  static bool Delete(const String& path);
  // Never replaces the destination; keeps the mode and the times. The
  // destination's parent must exist.
  static bool Copy(const String& source, const String& destination);
  // Copy, then Delete of the source (a failed delete leaves both).
  static bool Move(const String& source, const String& destination);

  // Empty when unreadable, empty, 2 GB or more, or short.
  static ByteArray ReadAll(const String& path);
  // Decoded by its byte-order mark; no mark gives the empty string and the
  // encoding TextEncoding::None.
  static String ReadAllText(const String& path, int& encoding);
  static String ReadAllText(const String& path);

  // Creates or truncates the file and writes the bytes (fflush first when
  // flush is true). True only when every byte was written and the file closed
  // cleanly, so callers that must know can tell.
  static bool WriteAll(const String& path, const void* data, int length, bool flush);
  static bool WriteAll(const String& path, const ByteArray& bytes, bool flush);
  // With a byte-order mark, without a terminating NUL.
  static bool WriteAllText(const String& path, const String& text, int encoding, bool flush);
};

}  // namespace Ryx
