// A loopback HTTP/1.1 server, plain or TLS, for the simulated peers and the
// tests: it binds an address in 127.0.0.0/8 on an ephemeral or a given port,
// serves each connection on a thread of its own, records every request and
// answers from a script of responses (status, headers, a body in timed
// pieces, framing by length, chunks or close, hanging, short bodies, dropped
// connections) or from a handler. A simulated peer that restarts suspends
// the server: new connections are refused until it resumes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;
  std::string target;
  std::string version;
  std::vector<HttpHeader> headers;  // in the order received
  std::string head;                 // the request line and header lines as received, up to the blank line
  std::string body;
  int connection = 0;  // 1 for the server's first connection, and so on
  bool tls = false;
  std::string clientCertificateSubject;  // one-line subject of the client's certificate, "" for none

  // Header lookup by case-insensitive name.
  size_t Count(const std::string& name) const;
  std::string Header(const std::string& name) const;  // the first value, "" when absent
};

struct HttpResponse {
  enum class Framing { Length, Chunked, Close };

  int status = 200;
  std::string reason;  // a standard phrase when empty
  std::vector<HttpHeader> headers;
  std::vector<std::string> pieces;  // the body, each piece written on its own
  std::chrono::milliseconds delay{0};  // pause before every piece after the first
  Framing framing = Framing::Length;
  long contentLength = -1;  // Length framing: the declared length (-1: the body's); a longer one is a short body
  bool close = false;       // close the connection after this response
  bool hang = false;        // answer nothing at all; wait until the client goes or the server stops
  bool drop = false;        // answer nothing and close the connection at once
  bool stall = false;       // after the pieces, send nothing more (no final chunk) and wait likewise

  static HttpResponse Body(int status, std::string body, std::string contentType = "application/json");
  static HttpResponse Redirect(int status, std::string location);
};

struct TlsServerConfig {
  std::string certificateFile;  // PEM, with the server's key
  std::string keyFile;
  std::string clientCaFile;  // issuer of acceptable client certificates
  bool requireClientCertificate = false;
  int maxProtocolVersion = 0;  // an OpenSSL version constant such as TLS1_2_VERSION; 0 for the default
};

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit HttpServer(std::string address = "127.0.0.1");
  HttpServer(std::string address, TlsServerConfig tls);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address on the port (0: an ephemeral one) and starts serving;
  // false (with nothing running) when the address is outside 127.0.0.0/8 or
  // cannot be bound, or TLS cannot be set up.
  bool Start(uint16_t port = 0);
  void Stop();

  // Stops listening, so that connecting is refused at once, and closes every
  // open connection; a handler that calls it still sends its answer, and its
  // connection closes after that. Resume listens on the same address and port
  // again (false when that cannot be bound).
  void Suspend();
  bool Resume();
  bool IsSuspended() const;

  uint16_t Port() const { return m_port; }
  const std::string& Address() const { return m_address; }
  bool IsTls() const { return m_tlsEnabled; }
  // "http://address:port" or "https://...", followed by path.
  std::string Url(const std::string& path = std::string()) const;

  // Scripted answers, used in order; once they are used up the handler answers,
  // and without a handler every request gets 404.
  void Enqueue(HttpResponse response);
  void SetHandler(Handler handler);

  std::vector<HttpRequest> Requests() const;
  size_t RequestCount() const;
  size_t ConnectionCount() const;
  // Waits until at least count requests have arrived.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Connection;
  bool Listen();
  void AcceptLoop();
  void Serve(std::shared_ptr<Connection> connection);
  HttpResponse NextResponse(const HttpRequest& request);
  void Record(const HttpRequest& request);

  std::string m_address;
  bool m_tlsEnabled;
  TlsServerConfig m_tls;
  void* m_sslContext = nullptr;  // SSL_CTX
  int m_listen = -1;
  uint16_t m_port = 0;
  bool m_running = false;
  bool m_suspended = false;  // m_running, but not listening

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_stopping = false;
  bool m_refusing = false;  // connections accepted now are closed at once
  std::deque<HttpResponse> m_script;
  Handler m_handler;
  std::vector<HttpRequest> m_requests;
  int m_connections = 0;
  std::vector<std::shared_ptr<Connection>> m_open;
  std::vector<std::thread> m_threads;
  std::thread m_acceptThread;
};

}  // namespace sim
