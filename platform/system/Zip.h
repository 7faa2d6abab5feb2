#pragma once
// Zip archives over minizip: writing new archives (error reports) and
// extracting whole archives (downloaded updates). Nothing here logs; Unzip
// prints one line per entry to standard output.

#include <cstdint>

#include "platform/core/RefCounted.h"
#include "platform/core/String.h"

namespace Ryx {

// A shared handle of one archive being written. The archive is complete on
// disk once finished (its central directory written): by Finish, or else when
// the last handle goes. One that cannot be finished is removed, so a broken
// archive is never left to pass for a complete one.
class ZipArchive {
 public:
  ZipArchive();  // null
  ZipArchive(const ZipArchive& other);
  ZipArchive& operator=(const ZipArchive& other);
  ~ZipArchive();

  // A new archive at an absolute path (an existing file is replaced); the
  // parent folder is created when missing. Null on failure.
  static ZipArchive Create(const String& path);
  bool IsNull() const { return m_record.IsNull(); }

  // Finishes the archive now, for every handle sharing it; nothing can be
  // added afterwards. True only when this call wrote the complete archive:
  // false for a null handle, an archive already finished, or one whose end
  // could not be written (it is then removed).
  bool Finish();

  // Adds one regular file, deflated, stamped with its modification time in
  // UTC fields. The source is opened before the entry is begun and never
  // through a symlink, so a file that cannot be read, a symlink, a folder or
  // a device gives false and no entry.
  bool AddFile(const String& path, const String& entryName);
  // Under the file's own name.
  bool AddFile(const String& path);
  // Every file of the folder tree, each under its path relative to the
  // folder; false for a folder without files and at the first file that fails.
  bool AddFolder(const String& folder);

 private:
  struct Record;
  RefCounted<Record> m_record;
};

// Extracts every entry of the archive into the destination (both absolute),
// keeping the permission bits (rwx only) of entries made on Unix; other
// entries get 0755 (folders) and 0644 (files). An entry that is absolute,
// leaves the destination once "." and ".." are resolved, has a name of 512
// bytes or more, or is a symlink fails the extraction before anything of it
// is written; files and folders are made without following any symlink below
// the destination. Entries extracted before a failure stay.
bool Unzip(const String& archivePath, const String& destinationFolder);

namespace Crypto {
// The CRC-32 of the whole file by zlib; 0 when the path is not absolute, is
// not an existing file or cannot be read.
uint32_t Crc32OfFileZlib(const String& path);
}  // namespace Crypto

}  // namespace Ryx
