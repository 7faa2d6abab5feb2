/*
 * Speaks HTTP/1.1 over a loopback socket and sorts the ways an exchange can end into outcomes.
 * Connect has to succeed before Request, which writes the whole request, reads up to the blank
 * line and then takes the body by its length or up to the end of the stream. Bytes that arrive
 * beyond the current answer stay in m_pending for the next one on the same connection. An m_fd of
 * -1 stands for no connection. RawRequest does both steps on a connection of its own.
 */
#include "tests/support/RawHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/types.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace test {
namespace {

// Real time: a peer that answers at once never comes near it.
constexpr int kWaitMilliseconds = 10000;

bool SameName(const std::string& a, const std::string& b) {
  // Without the size check, "Connection" would also match a longer name that begins with it.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Some bytes appended; false at the end, on an error or when the wait runs out.
bool ReadMore(int fd, std::string& into) {
  pollfd p = {fd, POLLIN, 0};
  int ready;
  do {
    // The limit holds for one wait, not for the whole answer, and a wait interrupted by a signal
    // starts again with the full time.
    ready = poll(&p, 1, kWaitMilliseconds);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char buffer[4096];
  ssize_t n;
  do {
    n = recv(fd, buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  // Zero is the peer's orderly close and a negative value an error; callers get false for both.
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace

std::string RawHttpAnswer::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (SameName(key, name)) return value;
  return std::string();
}

const char* OutcomeName(RawHttpAnswer::Outcome outcome) {
  switch (outcome) {
    case RawHttpAnswer::Outcome::Refused: return "refused";
    case RawHttpAnswer::Outcome::NoAnswer: return "no answer";
    case RawHttpAnswer::Outcome::Answered: return "answered";
    case RawHttpAnswer::Outcome::Failed: return "failed";
  }
  return "?";
}

RawHttpConnection::~RawHttpConnection() {
  if (m_fd >= 0) close(m_fd);
}

RawHttpAnswer::Outcome RawHttpConnection::Connect(const std::string& address, uint16_t port) {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  // Bytes left from an earlier connection would otherwise be read as the start of the next answer.
  m_pending.clear();
  in_addr peer{};
  // Never anything but loopback, whatever a test asks for.
  if (inet_pton(AF_INET, address.c_str(), &peer) != 1 || (ntohl(peer.s_addr) >> 24) != 127)
    return RawHttpAnswer::Outcome::Failed;
  // Non-blocking for now, so that the wait for the connection can be bounded with poll.
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return RawHttpAnswer::Outcome::Failed;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = peer;
  to.sin_port = htons(port);
  int result = connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
  int error = result == 0 ? 0 : errno;
  if (error == EINPROGRESS) {
    pollfd p = {fd, POLLOUT, 0};
    if (poll(&p, 1, kWaitMilliseconds) != 1) {
      close(fd);
      return RawHttpAnswer::Outcome::Failed;
    }
    // Being writable only says that the attempt is over; SO_ERROR tells whether it succeeded, and
    // replaces EINPROGRESS in error.
    socklen_t length = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  }
  if (error != 0) {
    close(fd);
    return error == ECONNREFUSED ? RawHttpAnswer::Outcome::Refused : RawHttpAnswer::Outcome::Failed;
  }
  // Back to blocking, because Request takes a failed send other than EINTR as a lost peer, and a
  // full send buffer would then look like one.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  m_fd = fd;
  return RawHttpAnswer::Outcome::Answered;
}

RawHttpAnswer RawHttpConnection::Request(const std::string& method, const std::string& target,
                                         const std::vector<std::pair<std::string, std::string>>& headers,
                                         const std::string& body) {
  RawHttpAnswer answer;
  // The answer still has its default outcome, Failed.
  if (m_fd < 0) return answer;
  std::string request = method + " " + target + " HTTP/1.1\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  // Sent for an empty body too, as "Content-Length: 0", so callers should not put this header in
  // their own list.
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  for (size_t done = 0; done < request.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // would end the test process. One send may take only part of the request, hence the loop.
    ssize_t n = send(m_fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The peer went before it took the request: it did not answer.
      answer.outcome = RawHttpAnswer::Outcome::NoAnswer;
      close(m_fd);
      m_fd = -1;
      return answer;
    }
    done += static_cast<size_t>(n);
  }

  size_t headEnd;
  while ((headEnd = m_pending.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(m_fd, m_pending)) {
      // Nothing read at all gives NoAnswer; a head cut off part-way gives Failed.
      answer.outcome = m_pending.empty() ? RawHttpAnswer::Outcome::NoAnswer : RawHttpAnswer::Outcome::Failed;
      close(m_fd);
      m_fd = -1;
      return answer;
    }
  }
  const std::string head = m_pending.substr(0, headEnd);
  // The 4 covers the blank line's "\r\n\r\n"; what remains is the start of the body.
  m_pending.erase(0, headEnd + 4);
  size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  // Both prefixes are 9 characters long, so the code starts at offset 9: "HTTP/1.1 404 Not Found"
  // gives 404. Another prefix leaves the outcome at Failed.
  if (statusLine.compare(0, 9, "HTTP/1.1 ") != 0 && statusLine.compare(0, 9, "HTTP/1.0 ") != 0) return answer;
  answer.status = std::atoi(statusLine.c_str() + 9);
  // The head was cut before its final line break, so the last header finds no further one and ends
  // the loop.
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string field = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = field.find(':');
    if (colon != std::string::npos) answer.headers.emplace_back(field.substr(0, colon), Trim(field.substr(colon + 1)));
  }
  const std::string length = answer.Header("Content-Length");
  if (!length.empty()) {
    const size_t wanted = std::strtoul(length.c_str(), nullptr, 10);
    while (m_pending.size() < wanted)
      if (!ReadMore(m_fd, m_pending)) return answer;
    answer.body = m_pending.substr(0, wanted);
    m_pending.erase(0, wanted);
  } else if (!answer.Header("Transfer-Encoding").empty()) {
    return answer;  // no peer of ours chunks its answers to these tests
  } else {
    while (ReadMore(m_fd, m_pending)) {
    }
    // The body is still empty here, so the swap also leaves m_pending empty.
    answer.body.swap(m_pending);
    answer.closed = true;
  }
  if (SameName(answer.Header("Connection"), "close")) answer.closed = true;
  if (answer.closed) {
    close(m_fd);
    m_fd = -1;
  }
  answer.outcome = RawHttpAnswer::Outcome::Answered;
  return answer;
}

std::string ProcessNetwork(int index) {
  // With process id 1000 and index 1, n is 4001; 4001 / 256 is 15 and 4001 % 256 is 161, giving
  // "127.115.161". Only the low two bits of the index count, so index 4 gives the same network as
  // 0.
  const unsigned n = static_cast<unsigned>(getpid()) * 4u + static_cast<unsigned>(index & 3);
  return "127." + std::to_string(100 + (n / 256) % 150) + "." + std::to_string(n % 256);
}

RawHttpAnswer RawRequest(const std::string& address, uint16_t port, const std::string& method,
                         const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers,
                         const std::string& body) {
  // Local to the call, so its destructor closes the socket even when the server would keep it
  // open.
  RawHttpConnection connection;
  RawHttpAnswer::Outcome connected = connection.Connect(address, port);
  if (connected != RawHttpAnswer::Outcome::Answered) {
    RawHttpAnswer answer;
    answer.outcome = connected;
    return answer;
  }
  return connection.Request(method, target, headers, body);
}

}  // namespace test
