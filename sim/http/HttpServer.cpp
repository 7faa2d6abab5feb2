/*
 * Serves scripted HTTP/1.1 answers, over plain TCP or TLS, on a loopback address. An accept thread
 * gives every connection its own thread, which reads a request, records it, picks an answer and
 * writes it in the pieces and framing the answer asks for. Answers come from the queue first, then
 * from the handler, then as a 404. One mutex guards the queue, the records, the open connections
 * and the stop flags; blocked threads are woken by shutting down their sockets and through
 * m_changed. Start comes first, Suspend and Resume may follow, and Stop joins all threads.
 */
#include "sim/http/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// Checked before each read, so a head without its blank line can grow past this by at most one
// 4096-byte buffer.
constexpr size_t kMaxHead = 64 * 1024;
// The longest a waiting connection takes to notice that the server is stopping.
constexpr auto kPollSlice = std::chrono::milliseconds(20);

// Header names compare without regard to case, so "content-length" matches "Content-Length".
bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  // Blank text must return here, since begin would not be a valid start for substr.
  if (begin == std::string::npos) return std::string();
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

const char* standard_reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Server threads never take SIGPIPE from a client that went away.
void block_sigpipe() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  // The mask holds for the calling thread alone, so each server thread calls this itself. Plain
  // sends already pass MSG_NOSIGNAL, but OpenSSL writes to the socket without it.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

size_t HttpRequest::Count(const std::string& name) const {
  return static_cast<size_t>(
      std::count_if(headers.begin(), headers.end(), [&](const HttpHeader& h) { return same_name(h.name, name); }));
}

// The first match wins. A missing header and an empty one both give an empty string; Count tells
// them apart.
std::string HttpRequest::Header(const std::string& name) const {
  for (const auto& h : headers) {
    if (same_name(h.name, name)) return h.value;
  }
  return std::string();
}

HttpResponse HttpResponse::Body(int status, std::string body, std::string contentType) {
  HttpResponse response;
  response.status = status;
  if (!contentType.empty()) response.headers.push_back({"Content-Type", std::move(contentType)});
  response.pieces.push_back(std::move(body));
  return response;
}

HttpResponse HttpResponse::Redirect(int status, std::string location) {
  HttpResponse response;
  response.status = status;
  response.headers.push_back({"Location", std::move(location)});
  return response;
}

// One accepted connection: the socket and, for TLS, its session.
struct HttpServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  int index = 0;
  std::string pending;  // bytes read past the last request
  bool closing = false;  // the server was suspended: close after this answer

  // SSL_set_fd leaves the descriptor with its owner, so freeing the session does not close the
  // socket and both steps are needed.
  ~Connection() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) close(fd);
  }

  // Some bytes, or 0 at the end or on an error.
  size_t Read(char* buffer, size_t size) {
    if (ssl) {
      int n = SSL_read(ssl, buffer, static_cast<int>(size));
      // An orderly close and an error both become 0, which the request reader takes as the end of
      // the connection.
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
    for (;;) {
      ssize_t n = recv(fd, buffer, size, 0);
      if (n < 0 && errno == EINTR) continue;
      return n > 0 ? static_cast<size_t>(n) : 0;
    }
  }

  bool Write(const std::string& data) {
    // A socket may take just part of the data, so the loop goes on from done until all is written
    // or a call fails.
    size_t done = 0;
    while (done < data.size()) {
      if (ssl) {
        int n = SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      } else {
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      }
    }
    return true;
  }
};

HttpServer::HttpServer(std::string address) : m_address(std::move(address)), m_tlsEnabled(false) {}

HttpServer::HttpServer(std::string address, TlsServerConfig tls)
    : m_address(std::move(address)), m_tlsEnabled(true), m_tls(std::move(tls)) {}

HttpServer::~HttpServer() {
  // Joins the connection threads first, because they create their sessions from the context freed
  // next.
  Stop();
  if (m_sslContext) SSL_CTX_free(static_cast<SSL_CTX*>(m_sslContext));
}

bool HttpServer::Start(uint16_t port) {
  // A running server keeps its port; the argument is ignored in that case.
  if (m_running) return true;
  in_addr address;
  // Only loopback: a test peer never listens where others could reach it.
  if (inet_pton(AF_INET, m_address.c_str(), &address) != 1 || (ntohl(address.s_addr) >> 24) != 127) return false;

  // The context outlives Stop, so a later Start uses it again without reading the certificate
  // files.
  if (m_tlsEnabled && !m_sslContext) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return false;
    bool ok = SSL_CTX_use_certificate_chain_file(context, m_tls.certificateFile.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(context, m_tls.keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
              SSL_CTX_check_private_key(context) == 1;
    // Zero means no upper limit on the protocol version.
    if (ok && m_tls.maxProtocolVersion) ok = SSL_CTX_set_max_proto_version(context, m_tls.maxProtocolVersion) == 1;
    if (ok && !m_tls.clientCaFile.empty()) {
      ok = SSL_CTX_load_verify_locations(context, m_tls.clientCaFile.c_str(), nullptr) == 1;
    }
    // A client certificate is requested in this case alone, and a client without one fails the
    // handshake.
    if (ok && m_tls.requireClientCertificate) {
      SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    if (!ok) {
      SSL_CTX_free(context);
      // OpenSSL keeps its errors in a queue per thread; leftovers could be mistaken for the result
      // of a later call.
      ERR_clear_error();
      return false;
    }
    m_sslContext = context;
  }

  // Listen takes the port from this member, so it is set first and put back to 0 on failure.
  m_port = port;
  if (!Listen()) {
    m_port = 0;
    return false;
  }
  m_running = true;
  m_suspended = false;
  return true;
}

// Binds m_address and m_port (0: any, which then becomes the port bound) and
// starts the accept thread.
bool HttpServer::Listen() {
  in_addr address;
  if (inet_pton(AF_INET, m_address.c_str(), &address) != 1) return false;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int one = 1;
  // Lets Resume bind the same port again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_addr = address;
  bound.sin_port = htons(m_port);
  socklen_t length = sizeof bound;
  if (bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    close(fd);
    return false;
  }
  m_listen = fd;
  // With port 0 the system picks one, say 40123, and storing it makes Url name it and Resume
  // return to it.
  m_port = ntohs(bound.sin_port);
  {
    // Both flags must be down before the accept thread starts, or it would leave at its first
    // check.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = false;
    m_refusing = false;
  }
  m_acceptThread = std::thread(&HttpServer::AcceptLoop, this);
  return true;
}

namespace {
// The connection whose request the calling thread serves, if any.
thread_local const void* t_serving = nullptr;
}  // namespace

// Stops listening and cuts the open connections, but keeps the port and the recorded requests. It
// may be called from a handler, because handlers run without the mutex and the caller's own
// connection is spared.
void HttpServer::Suspend() {
  if (!m_running || m_suspended) return;
  {
    // Under the lock a new connection either is already in m_open and gets shut down here, or
    // meets m_refusing in AcceptLoop and is closed there.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusing = true;
    // Wakes the blocked accept; the connections go, except the one whose
    // handler is calling, which closes after its answer.
    shutdown(m_listen, SHUT_RDWR);
    for (auto& connection : m_open) {
      if (connection.get() == t_serving) connection->closing = true;
      else shutdown(connection->fd, SHUT_RDWR);
    }
  }
  // Must wait without the lock, because the accept thread takes the same mutex to see the flag.
  // The socket is closed after the join, so its number cannot be reused while accept4 may still be
  // using it.
  m_acceptThread.join();
  close(m_listen);
  m_listen = -1;
  m_suspended = true;
}

bool HttpServer::Resume() {
  // Gives true when the server is already listening and false when it was never started or has
  // been stopped.
  if (!m_running || !m_suspended) return m_running;
  // A failed bind leaves the server suspended, so Resume can be tried again.
  if (!Listen()) return false;
  m_suspended = false;
  return true;
}

bool HttpServer::IsSuspended() const { return m_running && m_suspended; }

// Call this from outside the handlers: it joins the connection threads, and a thread cannot join
// itself.
void HttpServer::Stop() {
  if (!m_running) return;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    // Wakes the blocked accept and every blocked read.
    if (m_listen >= 0) shutdown(m_listen, SHUT_RDWR);
    for (auto& connection : m_open) shutdown(connection->fd, SHUT_RDWR);
  }
  // Cuts short the delays between pieces, which wait on this condition and not on a socket.
  m_changed.notify_all();
  // After Suspend the thread is already joined, hence the check.
  if (m_acceptThread.joinable()) m_acceptThread.join();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The accept thread has ended, so no more threads are added. They are joined outside the lock,
    // because each of them takes it once more on its way out.
    threads.swap(m_threads);
  }
  for (auto& thread : threads) thread.join();
  if (m_listen >= 0) close(m_listen);
  m_listen = -1;
  m_running = false;
  m_suspended = false;
}

std::string HttpServer::Url(const std::string& path) const {
  return std::string(m_tlsEnabled ? "https://" : "http://") + m_address + ":" + std::to_string(m_port) + path;
}

// Each queued answer serves one request, in the order added and whichever connection asks.
void HttpServer::Enqueue(HttpResponse response) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.push_back(std::move(response));
}

void HttpServer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handler = std::move(handler);
}

// Returns a copy, so the caller can look through it while connections go on recording.
std::vector<HttpRequest> HttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t HttpServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

// Counts accepted connections, those already closed included.
size_t HttpServer::ConnectionCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<size_t>(m_connections);
}

bool HttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // Gives true at once when enough requests are already recorded, and false if the timeout passes
  // first. The count is the total, not the requests since the call.
  return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void HttpServer::AcceptLoop() {
  block_sigpipe();
  for (;;) {
    // Blocks without the lock; the mutex is taken afterwards to read the flags and register the
    // connection in one step.
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping || m_refusing) {
      if (fd >= 0) close(fd);
      return;
    }
    if (fd < 0) {
      // An interrupted call or a client that left before being accepted says nothing about the
      // listening socket, so the loop goes on.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    int one = 1;
    // Sends small pieces at once instead of letting the kernel merge them, so the pieces and
    // delays of an answer reach the client as scripted.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->index = ++m_connections;
    // The list and the thread share ownership, so the socket stays open for Stop and Suspend as
    // long as the connection is listed.
    m_open.push_back(connection);
    m_threads.emplace_back(&HttpServer::Serve, this, connection);
  }
}

HttpResponse HttpServer::NextResponse(const HttpRequest& request) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_script.empty()) {
      HttpResponse response = std::move(m_script.front());
      m_script.pop_front();
      return response;
    }
    // Copied so that it runs without the lock; a handler may then call Enqueue, Requests or
    // Suspend without a deadlock.
    handler = m_handler;
  }
  if (handler) return handler(request);
  return HttpResponse::Body(404, std::string(), std::string());
}

void HttpServer::Record(const HttpRequest& request) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(request);
  }
  // Wakes WaitForRequests. Serve records before it picks an answer, so a client that has its
  // answer finds the request already listed.
  m_changed.notify_all();
}

namespace {

// Reads one request; false at the end of the connection or on a malformed one.
bool read_request(std::string& pending, HttpRequest& request,
                  const std::function<size_t(char*, size_t)>& read) {
  char buffer[4096];
  size_t headEnd;
  // Searches before reading, since the previous read may already have brought in the whole next
  // request.
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    if (pending.size() > kMaxHead) return false;
    size_t n = read(buffer, sizeof buffer);
    if (n == 0) return false;
    pending.append(buffer, n);
  }
  request.head = pending.substr(0, headEnd + 4);
  pending.erase(0, headEnd + 4);

  size_t lineEnd = request.head.find("\r\n");
  std::string line = request.head.substr(0, lineEnd);
  size_t first = line.find(' ');
  // Splitting at the first and last space leaves inner spaces in the target: "GET /a b HTTP/1.1"
  // gives "/a b". A line with a single space has no version and is rejected.
  size_t second = line.rfind(' ');
  if (first == std::string::npos || second == first) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  request.version = line.substr(second + 1);
  size_t position = lineEnd + 2;
  // headEnd is where the last line's own CRLF begins, so the last field moves position past it.
  // For "GET / HTTP/1.1" without fields both line end and headEnd are 14, position starts at 16
  // and the loop is skipped.
  while (position < headEnd) {
    size_t end = request.head.find("\r\n", position);
    std::string field = request.head.substr(position, end - position);
    position = end + 2;
    size_t colon = field.find(':');
    if (colon == std::string::npos) return false;
    request.headers.push_back({field.substr(0, colon), trim(field.substr(colon + 1))});
  }

  // Without a Content-Length the body is taken as empty.
  size_t length = 0;
  std::string declared = request.Header("Content-Length");
  if (!declared.empty()) length = std::strtoul(declared.c_str(), nullptr, 10);
  while (pending.size() < length) {
    size_t n = read(buffer, sizeof buffer);
    if (n == 0) return false;
    pending.append(buffer, n);
  }
  request.body = pending.substr(0, length);
  // Bytes past the body belong to the next request and stay: with length 5, "helloGET" gives the
  // body "hello" and leaves "GET".
  pending.erase(0, length);
  return true;
}

}  // namespace

void HttpServer::Serve(std::shared_ptr<Connection> connection) {
  block_sigpipe();
  auto stopping = [this] {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopping;
  };
  // Waits until the client sends or goes, or the server stops.
  auto wait_for_client = [&] {
    while (!stopping()) {
      pollfd p = {connection->fd, POLLIN, 0};
      // Any result but a timeout ends the wait, be it data, a hang-up or an error. The short slice
      // lets the loop look at the stop flag again.
      if (poll(&p, 1, static_cast<int>(kPollSlice.count())) != 0) return;
    }
  };
  auto pause = [&](std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate keeps Record's notifications from ending a delay early; Stop does end it.
    m_changed.wait_for(lock, duration, [this] { return m_stopping; });
  };

  std::string subject;
  bool ok = true;
  if (m_tlsEnabled) {
    // The handshake runs on the connection's own thread, so a slow client does not hold up the
    // accept loop.
    connection->ssl = SSL_new(static_cast<SSL_CTX*>(m_sslContext));
    ok = connection->ssl && SSL_set_fd(connection->ssl, connection->fd) == 1 && SSL_accept(connection->ssl) == 1;
    if (ok) {
      // This call hands out its own reference, hence the X509_free. The subject stays empty when
      // the client sent no certificate.
      X509* peer = SSL_get1_peer_certificate(connection->ssl);
      if (peer) {
        char line[256];
        X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
        subject = line;
        X509_free(peer);
      }
    }
    ERR_clear_error();
  }

  auto read = [&](char* buffer, size_t size) { return connection->Read(buffer, size); };
  // Lets Suspend recognise the connection whose handler is calling it.
  t_serving = connection.get();
  while (ok && !stopping()) {
    HttpRequest request;
    if (!read_request(connection->pending, request, read)) break;
    request.connection = connection->index;
    request.tls = m_tlsEnabled;
    request.clientCertificateSubject = subject;
    Record(request);

    HttpResponse response = NextResponse(request);
    // Closes the connection without sending any of the answer.
    if (response.drop) break;
    if (response.hang) {
      wait_for_client();
      break;
    }
    std::string body;
    for (const auto& piece : response.pieces) body += piece;
    bool closing;
    {
      // Read after NextResponse, because the handler may have called Suspend and set the flag just
      // now.
      std::lock_guard<std::mutex> lock(m_mutex);
      closing = connection->closing;
    }
    bool closeAfter = closing || response.close || response.framing == HttpResponse::Framing::Close ||
                      same_name(request.Header("Connection"), "close");

    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " +
                       (response.reason.empty() ? standard_reason(response.status) : response.reason) + "\r\n";
    for (const auto& h : response.headers) head += h.name + ": " + h.value + "\r\n";
    if (response.framing == HttpResponse::Framing::Length) {
      // A declared length may exceed the body on purpose: with 10 declared and 4 bytes in the
      // pieces, the client reads 4 and then sees the connection end.
      long declared = response.contentLength >= 0 ? response.contentLength : static_cast<long>(body.size());
      if (declared > static_cast<long>(body.size())) closeAfter = true;  // a short body ends with the connection
      head += "Content-Length: " + std::to_string(declared) + "\r\n";
    } else if (response.framing == HttpResponse::Framing::Chunked) {
      head += "Transfer-Encoding: chunked\r\n";
    }
    if (closeAfter) head += "Connection: close\r\n";
    head += "\r\n";
    bool sent = connection->Write(head);
    for (size_t i = 0; sent && i < response.pieces.size(); ++i) {
      // The delay falls between pieces, so three pieces have two pauses and the first goes out
      // right after the head.
      if (i > 0 && response.delay.count() > 0) pause(response.delay);
      if (stopping()) sent = false;
      const std::string& piece = response.pieces[i];
      // An empty piece sends nothing, though its delay still counts. As a chunk it would have size
      // 0, which marks the end of a chunked body.
      if (!sent || piece.empty()) continue;
      if (response.framing == HttpResponse::Framing::Chunked) {
        char size[32];
        // Chunk sizes are hexadecimal: a piece of 26 bytes is announced as "1a".
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        sent = connection->Write(size + piece + "\r\n");
      } else {
        sent = connection->Write(piece);
      }
    }
    // Holds the connection open after the pieces, before the closing chunk, so a chunked answer
    // stays unfinished until the client acts or the server stops.
    if (sent && response.stall) {
      wait_for_client();
      break;
    }
    if (sent && response.framing == HttpResponse::Framing::Chunked) sent = connection->Write("0\r\n\r\n");
    if (!sent || closeAfter) break;
  }
  t_serving = nullptr;
  // Sends the TLS close notice, which makes sense only once the handshake has succeeded.
  if (connection->ssl && ok) SSL_shutdown(connection->ssl);
  std::lock_guard<std::mutex> lock(m_mutex);
  // Removed under the lock, so Stop and Suspend never shut down a descriptor that has been closed
  // and perhaps given to another socket.
  m_open.erase(std::remove(m_open.begin(), m_open.end(), connection), m_open.end());
  // The socket closes with the last reference, after it left the open list.
  shutdown(connection->fd, SHUT_RDWR);
}

}  // namespace sim
