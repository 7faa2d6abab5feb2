#pragma once
// Shared by the file and folder layers: paths cross into the C library as
// UTF-8, and the descriptor-based copy and removal that never follow a
// symlink inside a tree.

#include <cstring>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/String.h"

namespace Ryx::Internal {

// The UTF-8 bytes of a path; empty when the path is empty or holds a NUL
// (which would silently cut the C path short).
inline std::string Utf8Path(const String& path) {
  std::string result = path.ToUtf8String();
  if (result.find('\0') != std::string::npos) return std::string();
  return result;
}

inline String FromUtf8Path(const std::string& path) {
  return String::FromUtf8(path.data(), static_cast<int>(path.size()));
}

// Copies one regular file to dstName in dstDir, which must not exist yet
// (O_EXCL): the bytes, the permission bits and the times. followSource allows
// the source itself to be a symlink. A partial copy is removed. (File.cpp)
bool CopyFileAt(int srcDir, const char* srcName, int dstDir, const char* dstName, bool followSource);

// Removes name in dir: a folder with everything in it, anything else by
// unlink; symlinks are removed, never followed. (Folder.cpp)
bool RemoveTreeAt(int dir, const char* name);

}  // namespace Ryx::Internal
