#pragma once
// A plain HTTP/1.1 client on raw sockets for tests of the simulated peers:
// independent of the kit and of the peers' own server, and able to tell a
// refused connection from one that closed without an answer. Loopback only;
// every wait is bounded in real time (generously), so a fault never hangs a test.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct RawHttpAnswer {
  enum class Outcome {
    Refused,   // nobody listens: the connection was refused
    NoAnswer,  // connected, but closed (or reset) before a whole status line came
    Answered,  // a complete response
    Failed,    // anything else (address refused by the helper, timeout, bad framing)
  };
  Outcome outcome = Outcome::Failed;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool closed = false;  // the server closed the connection after the answer

  std::string Header(const std::string& name) const;  // case-insensitive; "" when absent
};

const char* OutcomeName(RawHttpAnswer::Outcome outcome);

// One connection that may carry several requests (keep-alive).
class RawHttpConnection {
 public:
  RawHttpConnection() = default;
  ~RawHttpConnection();
  RawHttpConnection(const RawHttpConnection&) = delete;
  RawHttpConnection& operator=(const RawHttpConnection&) = delete;

  // Refused, Failed, or Answered with status 0 for "connected".
  RawHttpAnswer::Outcome Connect(const std::string& address, uint16_t port);
  // Sends the request (a Content-Length header is added) and reads one answer.
  RawHttpAnswer Request(const std::string& method, const std::string& target,
                        const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);
  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  std::string m_pending;
};

// "127.A.B", the first three parts of a /24 of its own for this test process
// (from its process id) and the index, so that test processes running side
// by side never bind the same address. A lies in 100..249.
std::string ProcessNetwork(int index = 0);

// A whole exchange on a fresh connection.
RawHttpAnswer RawRequest(const std::string& address, uint16_t port, const std::string& method,
                         const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers,
                         const std::string& body);

}  // namespace test
