#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system/FileSystemInternal.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "port/cf/CFRunLoop.h"

namespace Ryx {
namespace {

// How long the holder waits for a connected instance's few bytes.
constexpr int kReadMilliseconds = 1000;
constexpr size_t kMessageLimit = 16;

String PathFor(const Guid& guid, const char* extension) {
  if (guid.IsEmpty()) return String();
  const String folder = Folder::GetTemporary();
  if (folder.IsEmpty()) return String();
  return Path::Combine(folder, guid.ToString(GuidFlags::Braces) + String(extension));
}

// False when the path does not fit a socket address.
bool MakeAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The few bytes of one connection, read within the bound.
std::string ReadMessage(int connection) {
  std::string message;
  char buffer[kMessageLimit];
  while (message.size() < kMessageLimit) {
    pollfd ready{connection, POLLIN, 0};
    const int polled = poll(&ready, 1, kReadMilliseconds);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    const ssize_t got = read(connection, buffer, kMessageLimit - message.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    message.append(buffer, static_cast<size_t>(got));
  }
  return message;
}

}  // namespace

struct InstanceLock::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { Release(); }

  void StopListening() {
    if (descriptor) {
      cf::CFFileDescriptorInvalidate(descriptor);
      cf::CFRelease(source);
      cf::CFRelease(descriptor);
      descriptor = nullptr;
      source = nullptr;
    }
    if (listening >= 0) {
      close(listening);
      listening = -1;
      unlink(socketPath.c_str());
    }
    onActivate = nullptr;
  }

  void Release() {
    StopListening();
    if (lockFd >= 0) {
      close(lockFd);  // lets go of the flock
      lockFd = -1;
    }
  }

  // Every waiting connection; the callback once per "activate".
  static void Readable(cf::CFFileDescriptorRef, cf::CFOptionFlags, void* info) {
    State* state = static_cast<State*>(info);
    int activations = 0;
    for (;;) {
      const int connection = accept4(state->listening, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        if (errno == EINTR) continue;
        break;  // EAGAIN: nothing more waits
      }
      if (ReadMessage(connection) == kActivateMessage) ++activations;
      close(connection);
    }
    cf::CFFileDescriptorEnableCallBacks(state->descriptor, cf::kCFFileDescriptorReadCallBack);
    // The callback may let go of the lock (and so of this state): copy it first.
    const std::function<void()> callback = state->onActivate;
    for (int i = 0; i < activations && callback; ++i) callback();
  }

  std::string lockPath;
  std::string socketPath;
  int lockFd = -1;
  int listening = -1;
  cf::CFFileDescriptorRef descriptor = nullptr;
  cf::CFRunLoopSourceRef source = nullptr;
  std::function<void()> onActivate;
};

InstanceLock::InstanceLock() = default;

InstanceLock::InstanceLock(const Guid& guid) : m_state(std::make_unique<State>()) {
  m_state->lockPath = Internal::Utf8Path(LockPathFor(guid));
  m_state->socketPath = Internal::Utf8Path(SocketPathFor(guid));
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept = default;

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) m_state = std::move(other.m_state);
  return *this;
}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::TryLock() {
  if (!m_state || m_state->lockPath.empty()) return false;
  if (m_state->lockFd >= 0) return true;
  const int fd = open(m_state->lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  int locked;
  do locked = flock(fd, LOCK_EX | LOCK_NB);
  while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    close(fd);
    return false;
  }
  m_state->lockFd = fd;
  return true;
}

void InstanceLock::Unlock() {
  if (m_state) m_state->Release();
}

bool InstanceLock::IsLocked() const { return m_state && m_state->lockFd >= 0; }

bool InstanceLock::IsListening() const { return m_state && m_state->listening >= 0; }

bool InstanceLock::ListenForActivation(std::function<void()> onActivate) {
  if (!IsLocked() || !onActivate) return false;
  m_state->StopListening();
  sockaddr_un address;
  if (!MakeAddress(m_state->socketPath, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // The lock is ours, so a socket left there is one that a holder which
  // ended without cleaning up left behind.
  unlink(m_state->socketPath.c_str());
  // The folder is the user's alone (0700), so nobody reaches the socket
  // before it is made 0600.
  const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (bound != 0 || chmod(m_state->socketPath.c_str(), 0600) != 0 || listen(fd, 4) != 0) {
    close(fd);
    if (bound == 0) unlink(m_state->socketPath.c_str());
    return false;
  }
  m_state->listening = fd;
  m_state->onActivate = std::move(onActivate);
  cf::CFFileDescriptorContext context{0, m_state.get(), nullptr, nullptr, nullptr};
  m_state->descriptor = cf::CFFileDescriptorCreate(nullptr, fd, false, &State::Readable, &context);
  m_state->source = cf::CFFileDescriptorCreateRunLoopSource(nullptr, m_state->descriptor, 0);
  cf::CFRunLoopAddSource(cf::CFRunLoopGetMain(), m_state->source, cf::kCFRunLoopCommonModes);
  cf::CFFileDescriptorEnableCallBacks(m_state->descriptor, cf::kCFFileDescriptorReadCallBack);
  return true;
}

String InstanceLock::LockPathFor(const Guid& guid) { return PathFor(guid, ".lock"); }

String InstanceLock::SocketPathFor(const Guid& guid) { return PathFor(guid, ".socket"); }

bool InstanceLock::SendActivation(const Guid& guid) {
  sockaddr_un address;
  if (!MakeAddress(Internal::Utf8Path(SocketPathFor(guid)), address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int connected;
  do connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  while (connected != 0 && errno == EINTR);
  const size_t length = std::strlen(kActivateMessage);
  const bool sent = connected == 0 && send(fd, kActivateMessage, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
  close(fd);
  return sent;
}

}  // namespace Ryx
