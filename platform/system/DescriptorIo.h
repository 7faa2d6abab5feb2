#pragma once
// Reads and writes on raw descriptors that ride out interruptions, shared by
// the zip layer and the settings store.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace Ryx::Internal {

// read(2) again after EINTR; its result otherwise.
inline ssize_t ReadSome(int fd, void* buffer, size_t length) {
  for (;;) {
    const ssize_t got = read(fd, buffer, length);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Every byte, or false (a short write that makes no progress is a failure).
inline bool WriteFully(int fd, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t put = write(fd, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace Ryx::Internal
