/*
 * Turns each daemon operation into one text message, enciphers it, exchanges it over a Unix socket
 * and hands back a number. The wrappers at the end first probe for the daemon, run InstallDaemon
 * when the probe fails, and then send their own command; all traffic to the daemon passes through
 * sendDaemonCommand. InstallDaemon runs the install script through ExecuteWithAuthorization and
 * reads the script's exit code out of the captured output. A successful installation sets
 * m_installed, which makes the destructor uninstall again. Daemon replies and local failures come
 * back in the same int.
 */
#include "platform/networking/DaemonClient.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/system/Path.h"
#include "port/clock/Clock.h"
#include "port/host/HostBackend.h"

namespace Ryx::Networking {

namespace {

// The failure message in sendDaemonCommand spells out "3 tries", so the two must change together.
constexpr int kConnectAttempts = 3;
constexpr int64_t kConnectPauseMilliseconds = 1000;
// The hex text with its NUL may not be longer than this.
constexpr int kMaximumCommandBytes = 1048575;
// The reply is a decimal code of at most this many bytes.
constexpr int kMaximumReplyBytes = 14;
// Only the size of one read; the output collected from the tool may be longer.
constexpr int kReadChunk = 1024;
// The pipe of the installer could not be read.
constexpr int kReadPipeFailed = -19;
// Returned in place of an authorization status that happens to be -19, so that -19 from
// ExecuteWithAuthorization always means the pipe and InstallDaemon picks the right error code.
constexpr int kReadPipeFailedStandIn = -36;

String Flag(bool value) { return String(value ? "1" : "0"); }

String Number(int value) { return String::FromInt(value, 1); }

std::string SystemErrorText(int error) { return std::generic_category().message(error); }

// Every wrapper: (re)install when the daemon does not answer, then send.
int InstallIfAbsentThenSend(DaemonClient& client, int command, const std::vector<String>& arguments) {
  // InstallDaemon probes once more by itself. Whatever it returns other than 0, such as 181 after
  // the user cancels, goes straight to the caller and the command is not sent.
  if (!client.IsDaemonInstalled()) {
    const int installed = client.InstallDaemon();
    if (installed != DaemonResult::OP_SUCCESS) return installed;
  }
  return client.sendDaemonCommand(command, arguments);
}

// Only the genuine key: a shorter one would give a cipher the daemon does
// not share, so without it the client sends nothing.
Crypto::Blowfish ClientCipher() {
  const ByteArray key = GetDaemonClientKey();
  if (key.Length() != kDaemonClientKeyLength) return Crypto::Blowfish(ByteArray());
  return Crypto::Blowfish(key);
}

// Owns one descriptor for the length of a sendDaemonCommand call, so every early return there
// closes it. Copying is deleted because two owners would close the same descriptor twice.
class Socket {
 public:
  Socket() : m_descriptor(::socket(AF_UNIX, SOCK_STREAM, 0)) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (m_descriptor >= 0) ::close(m_descriptor);
  }
  int Descriptor() const { return m_descriptor; }

 private:
  int m_descriptor;
};

// Splits milliseconds into the two timeval fields: 1500 becomes 1 s and 500000 µs. A value of 0
// means no timeout at all to the socket layer, so the call could then block without end.
bool SetTimeout(int descriptor, int option, int milliseconds) {
  timeval timeout{};
  timeout.tv_sec = milliseconds / 1000;
  timeout.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
  return ::setsockopt(descriptor, SOL_SOCKET, option, &timeout, sizeof timeout) == 0;
}

// The daemon runs as root; a simulated daemon runs as this process's own user.
bool PeerIsTheDaemon(int descriptor, uid_t& peer) {
  // The kernel supplies these credentials, so the other process cannot choose them. The structure
  // is used only when the call succeeded and filled it completely; peer is written only after
  // that.
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
      length != sizeof credentials)
    return false;
  peer = credentials.uid;
  if (peer == 0) return true;
  return host::HostIsSimulated() && peer == ::geteuid();
}

// C's atoi, without its undefined overflow: leading white space, a sign,
// digits up to the first other character; no digits give 0.
int LeadingNumber(const std::string& text) {
  // strtol saturates at the limits of long, and the checks below narrow that to int: "3000000000"
  // gives 2147483647, and "12 ok" gives 12.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

// The key is read once, here. It has to be set before the client is constructed, since a later
// SetDaemonClientKey does not reach m_cipher.
DaemonClient::DaemonClient(const LogFile& log, const String& daemonFolder)
    : m_cipher(ClientCipher()), m_log(log), m_daemonFolder(daemonFolder) {}

// Uninstalling talks to the daemon, so destruction can block for the connection pauses and socket
// timeouts. Virtual calls made from here resolve to this class, so an override of
// sendDaemonCommand in a derived class does not see these commands.
DaemonClient::~DaemonClient() {
  if (m_installed) UninstallDaemon();
  if (m_authorization) {
    sec::AuthorizationFree(m_authorization, sec::kAuthorizationFlagDestroyRights);
    m_authorization = nullptr;
  }
}

// Any code but 0 counts as not installed, including purely local failures such as a missing key or
// a refused connection.
bool DaemonClient::IsDaemonInstalled() {
  return sendDaemonCommand(DaemonCommand::IsDaemonInstalled, {}) == DaemonResult::OP_SUCCESS;
}

// Returns the install script's own exit code when one can be read, otherwise a code chosen here.
// The probe comes first so that the user is not asked for a password when a daemon already
// answers.
int DaemonClient::InstallDaemon() {
  if (IsDaemonInstalled()) {
    m_log.Write(0, "InstallDaemon(): Daemon already installed!");
    return DaemonResult::ERROR_DAEMON_INSTALL_ALREADY_INSTALLED;
  }
  const std::string toolPath = Path::Combine(m_daemonFolder, "InstallTool").ToUtf8String();
  std::string scriptPath = Path::Combine(m_daemonFolder, "daemoninstaller.sh").ToUtf8String();

  // status holds the latest authorization or tool code and result the code to return. They stay
  // separate because the cancel check at the end looks at status, and so catches a cancellation in
  // either the creation or the run.
  sec::OSStatus status = sec::errAuthorizationSuccess;
  int result = DaemonResult::ERROR_DAEMON_INSTALL_UNEXPECTED;
  bool authorized = true;
  // A reference already held, for example from CreateAuthorization, is used for this run and freed
  // below like a new one.
  if (!m_authorization) {
    status = sec::AuthorizationCreate(nullptr, nullptr, sec::kAuthorizationFlagDefaults, &m_authorization);
    if (status != sec::errAuthorizationSuccess) {
      m_log.Write(0, "InstallDaemon(): Failed to create authorization reference!");
      m_authorization = nullptr;
      result = DaemonResult::ERROR_SECURITY_AUTH_UNEXPECTED;
      authorized = false;
    }
  }
  if (authorized) {
    // The argument array takes non-const char pointers, hence the writable strings. The list
    // leaves out the tool itself and must end with a null pointer; the tool receives "/bin/bash",
    // the script path and "-i".
    std::string shell = "/bin/bash";
    std::string install = "-i";
    char* arguments[] = {shell.data(), scriptPath.data(), install.data(), nullptr};
    ByteArray output;
    status = ExecuteWithAuthorization(toolPath.c_str(), arguments, output);
    if (status != 0) {
      result = status == kReadPipeFailed ? DaemonResult::ERROR_SECURITY_AUTH_READPIPE
                                         : DaemonResult::ERROR_SECURITY_AUTH_EXECUTE;
    } else {
      const std::string text(reinterpret_cast<const char*>(output.ConstData()),
                             static_cast<size_t>(output.Length()));
      // Finds the text between the two markers. A missing start marker carries npos through to the
      // check below, and end == from means that nothing stands between the markers; both count as
      // no exit code.
      const size_t start = text.find(kInstallerExitCodeStart);
      const size_t from = start == std::string::npos ? start : start + std::strlen(kInstallerExitCodeStart);
      const size_t end = from == std::string::npos ? from : text.find(kInstallerExitCodeEnd, from);
      if (end == std::string::npos || end == from) {
        m_log.Write(0, "InstallDaemon(): No exit code found in the output of installtool!");
        result = DaemonResult::ERROR_DAEMON_INSTALL_UNEXPECTED;
      } else {
        result = LeadingNumber(text.substr(from, end - from));
        m_log.Write(2, "InstallDaemon(): Read exit code %1 (%2) from installtool.", result,
                    DaemonResultName(result));
        // From here on the destructor will remove the daemon; a daemon that was already there
        // leaves the flag alone.
        if (result == DaemonResult::OP_SUCCESS) m_installed = true;
      }
    }
    // Each installation asks the user again.
    sec::AuthorizationFree(m_authorization, sec::kAuthorizationFlagDestroyRights);
    m_authorization = nullptr;
  }
  // Replaces the general execute or creation error set above, so callers can tell a user's refusal
  // from a failure.
  if (status == sec::errAuthorizationCanceled) {
    m_log.Write(0, "InstallDaemon(): User cancelled install of daemon!");
    result = DaemonResult::ERROR_DAEMON_INSTALL_CANCELLED;
  }
  return result;
}

// The daemon removes itself: it is sent the path of the install script as the argument of its
// uninstall command. m_installed is cleared only on reply 0, so after a failure the destructor
// tries again.
int DaemonClient::UninstallDaemon() {
  if (!IsDaemonInstalled()) {
    m_log.Write(0, "UninstallDaemon(): Daemon not installed!");
    return DaemonResult::ERROR_DAEMON_INSTALL_NOT_INSTALLED;
  }
  const int reply = sendDaemonCommand(DaemonCommand::UninstallDaemon,
                                      {Path::Combine(m_daemonFolder, "daemoninstaller.sh")});
  if (reply == DaemonResult::OP_SUCCESS) m_installed = false;
  return reply;
}

// Returns 0 with the tool's output, -19 when the output could not be read, or else the
// authorization status. m_authorization must be set beforehand. Output is emptied first, so a
// failed call never leaves old bytes in it.
int DaemonClient::ExecuteWithAuthorization(const char* toolPath, char* const* arguments, ByteArray& output) {
  output = ByteArray();
  const char* shown = arguments && arguments[0] ? arguments[0] : "";
  FILE* pipe = nullptr;
  const sec::OSStatus status = sec::AuthorizationExecuteWithPrivileges(
      m_authorization, toolPath, sec::kAuthorizationFlagDefaults, arguments, &pipe);
  if (status != sec::errAuthorizationSuccess) {
    m_log.Write(0, "InstallDaemon():ExecuteWithAuthorization(\"%1\"): Failed to execute with privileges! (OSStatus == %2)",
                shown, static_cast<int>(status));
    if (pipe) std::fclose(pipe);
    return status == kReadPipeFailed ? kReadPipeFailedStandIn : static_cast<int>(status);
  }

  std::vector<uint8_t> collected;
  // These starting values send a run that succeeded without giving a pipe into the read-failure
  // branch below, with EBADF as its error.
  ssize_t count = -1;
  int error = EBADF;
  if (pipe) {
    const int descriptor = fileno(pipe);
    uint8_t chunk[kReadChunk];
    while ((count = ::read(descriptor, chunk, sizeof chunk)) > 0) collected.insert(collected.end(), chunk, chunk + count);
    // Saved before fclose, which may change errno. It means something only when the last read
    // returned a negative count.
    error = errno;
    std::fclose(pipe);
  }
  // A failed read discards the bytes collected so far; a count of 0 is the normal end of the
  // output.
  if (count < 0) {
    m_log.Write(0, "InstallDaemon():ExecuteWithAuthorization(\"%1\"): Failed to read from stdio pipe! (errno == %2, '%3')",
                shown, error, SystemErrorText(error).c_str());
    return kReadPipeFailed;
  }
  if (!collected.empty()) output = ByteArray(collected.data(), static_cast<int>(collected.size()));
  return 0;
}

// Builds and checks the message before opening a socket, then connects, verifies the peer, sends,
// half-closes and reads the reply. Each failing stage logs and returns its own code.
int DaemonClient::sendDaemonCommand(int command, const std::vector<String>& arguments) {
  std::u16string units;
  const String number = Number(command);
  units.append(number.Units(), static_cast<size_t>(number.Length()));
  for (const String& argument : arguments) {
    // The separator goes in even before an empty argument, so later arguments keep their
    // positions. Switching wireless power on for adapter "A1" gives "3", U+000B, "A1", U+000B,
    // "1".
    units.push_back(kDaemonArgumentSeparator);
    if (!argument.IsEmpty()) units.append(argument.Units(), static_cast<size_t>(argument.Length()));
  }
  const String text = String::FromUtf16(units.data(), static_cast<int>(units.size()));
  if (text.IsEmpty()) {
    m_log.Write(0, "sendDaemonCommand(): Command string is too short!");
    return DaemonResult::ERROR_COMMAND_INVALID_STRING;
  }
  if (m_cipher.IsNull()) {
    m_log.Write(0, "sendDaemonCommand(): No client key is set!");
    return DaemonResult::ERROR_DAEMON_NOT_INITIALIZED;
  }

  const String hex = m_cipher.EncryptToHex(text);
  // Neither the arguments nor the enciphered text go to the log.
  m_log.Write(2, "sendDaemonCommand(): Sending command %1 to the daemon.", command);
  const ByteArray message = hex.ToUtf8();
  // Length counts the closing NUL, so at most 1048574 hex characters can go out.
  if (message.Length() > kMaximumCommandBytes) {
    m_log.Write(0, "sendDaemonCommand(): Command string is too long (%1 bytes)! At most %2 bytes allowed.",
                message.Length(), kMaximumCommandBytes);
    return DaemonResult::ERROR_COMMAND_INVALID_STRING;
  }
  const size_t messageLength = static_cast<size_t>(message.Length()) - 1;  // without the NUL

  Socket socket;
  const int descriptor = socket.Descriptor();
  if (descriptor < 0) {
    m_log.Write(0, "sendDaemonCommand(): Failed to create a socket!");
    return DaemonResult::ERROR_COMMAND_SOCKET_SETUP;
  }
  // Linux has no SO_NOSIGPIPE (each send says MSG_NOSIGNAL); a daemon that
  // does not read must not hold the client for ever.
  if (!SetTimeout(descriptor, SO_SNDTIMEO, m_socketTimeoutMilliseconds)) {
    m_log.Write(0, "sendDaemonCommand(): Failed to set socket options!");
    return DaemonResult::ERROR_COMMAND_SOCKET_OPTIONS;
  }
  if (!SetTimeout(descriptor, SO_RCVTIMEO, m_socketTimeoutMilliseconds)) {
    m_log.Write(0, "sendDaemonCommand(): Failed to set socket timeout!");
    return DaemonResult::ERROR_COMMAND_SOCKET_OPTIONS;
  }

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = DaemonSocketPath();
  // Equality is refused too, because the NUL needs a byte: with Linux's 108-byte sun_path the
  // longest path is 107 bytes.
  if (path.size() >= sizeof address.sun_path) {
    m_log.Write(0, "sendDaemonCommand(): Socket path is too long (%1 bytes)! At most %2 bytes allowed.",
                static_cast<int>(path.size()), static_cast<int>(sizeof address.sun_path - 1));
    return DaemonResult::ERROR_COMMAND_SOCKET_SETUP;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  bool connected = false;
  // Three tries with a pause between them but none after the last, so a daemon that starts
  // listening within about two seconds is still reached.
  for (int attempt = 1; attempt <= kConnectAttempts && !connected; ++attempt) {
    connected = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && attempt < kConnectAttempts) host::SleepMilliseconds(kConnectPauseMilliseconds);
  }
  if (!connected) {
    m_log.Write(0, "sendDaemonCommand(): Failed to call connect on socket after 3 tries!");
    return DaemonResult::ERROR_COMMAND_SOCKET_CONNECT;
  }
  // Keys travel in some commands: only the daemon may hear them.
  uid_t peer = 0;
  if (!PeerIsTheDaemon(descriptor, peer)) {
    m_log.Write(0, "sendDaemonCommand(): The process on the socket is not the daemon (uid %1)! Refused.",
                static_cast<int>(peer));
    return DaemonResult::ERROR_COMMAND_SOCKET_CONNECT;
  }

  // All of it, then the half-close: the daemon takes the message as whole at
  // once instead of after its short quiet time.
  const char* bytes = reinterpret_cast<const char*>(message.ConstData());
  size_t sent = 0;
  while (sent < messageLength) {
    // send may take only part of the message, so the loop continues from the offset reached.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // the process. A send timeout also arrives as a negative count and gives code 72.
    const ssize_t count = ::send(descriptor, bytes + sent, messageLength - sent, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      m_log.Write(0, "sendDaemonCommand(): Failed to call send on socket!");
      return DaemonResult::ERROR_COMMAND_SOCKET_SEND;
    }
    sent += static_cast<size_t>(count);
  }
  // Closes the sending direction only; the reply still arrives on the same descriptor.
  if (::shutdown(descriptor, SHUT_WR) != 0) {
    m_log.Write(0, "sendDaemonCommand(): Failed to call send on socket!");
    return DaemonResult::ERROR_COMMAND_SOCKET_SEND;
  }

  char reply[kMaximumReplyBytes + 1] = {};
  int received = 0;
  // Up to the daemon's close, or until the reply's bytes are full: a receive
  // for no bytes would wait for more instead of answering 0.
  while (received < kMaximumReplyBytes) {
    const ssize_t count = ::recv(descriptor, reply + received, static_cast<size_t>(kMaximumReplyBytes - received), 0);
    if (count == 0) break;
    // A daemon that stays silent past the receive timeout ends here as well, with code 73. An
    // interrupted call is simply repeated and keeps the bytes already received.
    if (count < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      m_log.Write(0, "sendDaemonCommand(): Failed to call recv on socket! %1", SystemErrorText(error).c_str());
      return DaemonResult::ERROR_COMMAND_SOCKET_RECV;
    }
    received += static_cast<int>(count);
  }

  const String replyText = String::FromUtf8(reply, received);
  int code = 0;
  // The whole reply must parse as a number. The value is returned unchecked against the table, so
  // code 71 from the daemon looks the same as a local connection failure.
  if (!replyText.ToInt(code)) {
    m_log.Write(0, "sendDaemonCommand(): Invalid response %1 from daemon!", replyText);
    return DaemonResult::ERROR_COMMAND_RESPONSE_INVALID;
  }
  m_log.Write(2, "sendDaemonCommand(): Daemon responded with code: %1 (%2)", code, DaemonResultName(code));
  return code;
}

// Does nothing when a reference is already held, so repeated calls do not leak one.
sec::OSStatus DaemonClient::CreateAuthorization() {
  if (m_authorization) return sec::errAuthorizationSuccess;
  return sec::AuthorizationCreate(nullptr, nullptr, sec::kAuthorizationFlagDefaults, &m_authorization);
}

sec::OSStatus DaemonClient::FreeAuthorization() {
  if (!m_authorization) return sec::errAuthorizationSuccess;
  // The pointer is cleared even if freeing reports an error, which keeps the destructor from
  // freeing it a second time.
  const sec::OSStatus status = sec::AuthorizationFree(m_authorization, sec::kAuthorizationFlagDestroyRights);
  m_authorization = nullptr;
  return status;
}

// ---- The command wrappers

int DaemonClient::EnableDhcp(const String& adapterId) {
  // The list after the command number is positional, here and in the wrappers below; its order is
  // part of the message format shared with the daemon.
  return InstallIfAbsentThenSend(*this, DaemonCommand::EnableDhcp, {adapterId});
}

int DaemonClient::RefreshDhcp(const String& adapterId) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::RefreshDhcp, {adapterId});
}

int DaemonClient::FlushDnsCache(const String& adapterId) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::FlushDnsCache, {adapterId});
}

int DaemonClient::SetWirelessPower(const String& adapterId, bool on) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::SetWirelessPower, {adapterId, Flag(on)});
}

int DaemonClient::SetAdapterEnabled(const String& adapterId, bool enabled) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::SetAdapterEnabled, {adapterId, Flag(enabled)});
}

int DaemonClient::SetAutoSave(const String& adapterId, bool rememberJoinedNetworks) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::SetAutoSave, {adapterId, Flag(rememberJoinedNetworks)});
}

int DaemonClient::ConnectToNetwork(const String& adapterId, const String& ssid, const String& key,
                                   int authMode, int unicastCipher, bool save) {
  // Numbers and flags travel as text like the rest; save becomes "1" or "0" in the sixth place.
  return InstallIfAbsentThenSend(*this, DaemonCommand::ConnectToNetwork,
             {adapterId, ssid, key, Number(authMode), Number(unicastCipher), Flag(save)});
}

int DaemonClient::Disconnect(const String& adapterId) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::Disconnect, {adapterId});
}

int DaemonClient::DeleteProfilesWithSsid(const String& adapterId, const String& ssid) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::DeleteProfilesWithSsid, {adapterId, ssid});
}

int DaemonClient::SaveProfile(const String& adapterId, const String& ssid, const String& key,
                              int authMode, int unicastCipher, int index) {
  // Same first five fields as ConnectToNetwork, but the sixth is an index rather than a flag.
  return InstallIfAbsentThenSend(*this, DaemonCommand::SaveProfile,
             {adapterId, ssid, key, Number(authMode), Number(unicastCipher), Number(index)});
}

int DaemonClient::SetOsPopups(const String& setting) {
  return InstallIfAbsentThenSend(*this, DaemonCommand::SetOsPopups, {setting});
}

int DaemonClient::DisableOsPopups() {
  // Shares command 10 with SetOsPopups and differs only in its fixed argument.
  return InstallIfAbsentThenSend(*this, DaemonCommand::SetOsPopups, {String("disable")});
}

}  // namespace Ryx::Networking
