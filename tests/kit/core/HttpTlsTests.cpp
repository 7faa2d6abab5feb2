// The HTTP layer's TLS options against loopback TLS servers whose
// certificates are made for the test run.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <memory>
#include <string>

#include "kit/core/Http.h"
#include "sim/http/HttpServer.h"
#include "sim/http/TestCertificates.h"
#include "tests/kit/core/HttpTestModule.h"
#include "tests/kit/core/HttpTestSupport.h"

using namespace http_test;
using sim::HttpResponse;

namespace {

// The count of 3 in this body is the value the first test reads back from output, so the two must
// change together.
const char kOkBody[] = "{\"result\":\"OK\",\"output\":{\"count\":3}}";

// One set of certificates is made per suite and shared by its tests, while input, output and the
// captured log are fresh for each test. A test gets a server from Server(), adjusts the result of
// Options() and passes both to Call(), then compares the return code with the number of requests
// the server saw.
class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { certificates = new sim::TestCertificates(); }
  static void TearDownTestSuite() {
    delete certificates;
    certificates = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(certificates->Ok());
    VASK_XML_Struct_Init(&input);
    VASK_XML_Struct_Init(&output);
    VASK_XML_Set_String(&input, E_name, "router");
  }
  void TearDown() override {
    VASK_XML_Struct_Clear(&input);
    VASK_XML_Struct_Clear(&output);
  }

  // A TLS server on address presenting the certificate for 127.0.0.1.
  std::unique_ptr<sim::HttpServer> Server(const char* address = "127.0.0.1", bool requireClient = false,
                                          int maxVersion = 0) {
    sim::TlsServerConfig config;
    config.certificateFile = certificates->serverCertificateFile;
    config.keyFile = certificates->serverKeyFile;
    config.clientCaFile = certificates->caFile;
    config.requireClientCertificate = requireClient;
    config.maxProtocolVersion = maxVersion;
    auto server = std::make_unique<sim::HttpServer>(address, config);
    // A server that cannot start comes back as null, which is why callers assert on the pointer
    // before using it.
    if (!server->Start()) return nullptr;
    server->SetHandler([](const sim::HttpRequest&) { return HttpResponse::Body(200, kOkBody); });
    return server;
  }

  // The members are set by position, so this list has to follow their order in
  // VASK_CLIENT_Options. The CA path is borrowed from the shared certificates, which outlive each
  // test.
  VASK_CLIENT_Options Options(uint32_t flags = 0) const {
    return {flags, nullptr, nullptr, nullptr, certificates->caFile.c_str(), nullptr};
  }

  int Call(const sim::HttpServer& server, const VASK_CLIENT_Options& options) {
    return VASK_CLIENT_Call(server.Url().c_str(), "admin", "pw", &options, 5, &kModule, M_Ping, &input, &output);
  }

  static sim::TestCertificates* certificates;
  HttpLogCapture log;
  VASK_XML_Struct input;
  VASK_XML_Struct output;
};

sim::TestCertificates* Tls::certificates = nullptr;

TEST_F(Tls, ServerCheckedAgainstTheGivenAuthority) {
  auto server = Server();
  ASSERT_TRUE(server);
  EXPECT_EQ(Call(*server, Options()), 0);
  EXPECT_EQ(VASK_XML_GetEx_Int(VASK_XML_Get_Struct(&output, E_output), E_count, 0), 3);
  ASSERT_EQ(server->RequestCount(), 1u);
  EXPECT_TRUE(server->Requests()[0].tls);

  VASK_CLIENT_Options unrelated = Options();
  unrelated.caFile = certificates->otherCaFile.c_str();
  // Nothing but the CA file differs from the call that succeeded, so 13 here comes from the failed
  // trust check.
  EXPECT_EQ(Call(*server, unrelated), 13);
  // The unrelated CA stays in place, which shows that the flag alone lets the call through.
  unrelated.flags = VASK_CLIENT_TLS_NO_PEER_CHECK;
  EXPECT_EQ(Call(*server, unrelated), 0);

  VASK_CLIENT_Options missing = Options();
  // Kept in a local because the options hold just a pointer to its characters.
  std::string nowhere = certificates->Folder() + "/no-such-ca.pem";
  missing.caFile = nowhere.c_str();
  EXPECT_EQ(Call(*server, missing), 9);
  // The two requests are the first call and the one without the peer check. The calls that
  // returned 13 and 9 never got as far as an HTTP request.
  EXPECT_EQ(server->RequestCount(), 2u);
}

TEST_F(Tls, HostNameMustMatchUnlessTurnedOff) {
  // The certificate names 127.0.0.1; this server is on 127.0.0.2.
  auto server = Server("127.0.0.2");
  ASSERT_TRUE(server);
  EXPECT_EQ(Call(*server, Options()), 13);
  // Same result as with no flags, so the host check is on by default.
  EXPECT_EQ(Call(*server, Options(VASK_CLIENT_TLS_CHECK_HOST)), 13);
  EXPECT_EQ(Call(*server, Options(VASK_CLIENT_TLS_NO_HOST_CHECK)), 0);
  // Asking for both settings at once is rejected with 9 rather than letting one of them win.
  EXPECT_EQ(Call(*server, Options(VASK_CLIENT_TLS_CHECK_HOST | VASK_CLIENT_TLS_NO_HOST_CHECK)), 9);
  EXPECT_EQ(server->RequestCount(), 1u);
}

TEST_F(Tls, ClientCertificate) {
  // TLS 1.2, so that a refused client fails in the handshake itself.
  auto server = Server("127.0.0.1", true, TLS1_2_VERSION);
  ASSERT_TRUE(server);
  VASK_CLIENT_Options options = Options();
  // The server demands a certificate and the options carry none yet.
  EXPECT_EQ(Call(*server, options), 13);

  options.clientCertificate = certificates->clientCertificateFile.c_str();
  options.clientKey = certificates->clientKeyFile.c_str();
  options.keyPassword = "not the password";
  // A key that cannot be unlocked gives 9, a problem with the local settings, unlike the 13 of a
  // refused handshake.
  EXPECT_EQ(Call(*server, options), 9);

  options.keyPassword = certificates->clientKeyPassword.c_str();
  EXPECT_EQ(Call(*server, options), 0);
  ASSERT_EQ(server->RequestCount(), 1u);
  // The subject is read from the request as the server recorded it, proving which certificate
  // arrived.
  EXPECT_NE(server->Requests()[0].clientCertificateSubject.find("CN=Loopback Test Client"), std::string::npos);

  // A certificate without its key is not sent.
  options.clientKey = nullptr;
  // The certificate and password are still set, yet the outcome matches the first call, which had
  // no certificate at all.
  EXPECT_EQ(Call(*server, options), 13);
  // The key password never reaches the log.
  EXPECT_EQ(log.all().find(certificates->clientKeyPassword), std::string::npos);
}

TEST_F(Tls, RevocationList) {
  auto server = Server();
  ASSERT_TRUE(server);
  VASK_CLIENT_Options options = Options();
  options.crlFile = certificates->crlEmptyFile.c_str();
  // A list that revokes nothing must not disturb a good connection; the next call changes just the
  // list and is refused.
  EXPECT_EQ(Call(*server, options), 0);
  options.crlFile = certificates->crlRevokingServerFile.c_str();
  EXPECT_EQ(Call(*server, options), 13);
  std::string nowhere = certificates->Folder() + "/no-such.crl";
  options.crlFile = nowhere.c_str();
  EXPECT_EQ(Call(*server, options), 9);
  // Only the call with the empty list reached the server.
  EXPECT_EQ(server->RequestCount(), 1u);
}

TEST_F(Tls, SoapNeverRedirectsFromHttpsDownToHttp) {
  auto server = Server();
  ASSERT_TRUE(server);
  sim::HttpServer plain("127.0.0.2");
  ASSERT_TRUE(plain.Start());
  // Replaces the handler set by Server(), so every request is now answered with a redirect to the
  // plain HTTP server.
  server->SetHandler([&](const sim::HttpRequest&) { return HttpResponse::Redirect(302, plain.Url("/check")); });
  // Drops the name stored by SetUp, leaving the serial as the sole input for M_Lookup.
  VASK_XML_Struct_Clear(&input);
  VASK_XML_Set_String(&input, E_Serial, "SN");
  VASK_CLIENT_Options options = Options();
  EXPECT_EQ(VASK_CLIENT_Call(server->Url("/check").c_str(), "admin", "pw", &options, 5, &kModule, M_Lookup, &input,
                             &output),
            10);
  // The counts show that the 10 came after the redirect was received and that the plain server was
  // never contacted.
  EXPECT_EQ(server->RequestCount(), 1u);
  EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(Tls, TraceHasNoTlsRecords) {
  auto server = Server();
  ASSERT_TRUE(server);
  // This has to succeed first, since the checks for absent text below would also pass on an empty
  // trace.
  ASSERT_EQ(Call(*server, Options()), 0);
  std::string trace = log.atLevel(3);
  EXPECT_NE(trace.find("X-OMRA-Authorization: ********\r\n"), std::string::npos);
  EXPECT_EQ(trace.find("YWRtaW46cHc="), std::string::npos);
  // This is the name SetUp put into the input, so request data must not show up at this log level.
  EXPECT_EQ(trace.find("router"), std::string::npos);
}

}  // namespace
