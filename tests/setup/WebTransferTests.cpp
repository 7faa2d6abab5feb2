// Where the engine's own web requests may go.

#include "setup/WebTransfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/http/HttpServer.h"
#include "sim/http/TestCertificates.h"

namespace {

// The second column says whether the request carries facts that need protection. If so, https may
// go anywhere, but http only to an address written as a 127.x.x.x number.
TEST(WebTransferTest, PlainHttpCarriesFactsOnlyToALoopbackLiteral) {
  struct Case {
    const char* url;
    bool secure;
    bool allowed;
  };
  const Case cases[] = {
      {"https://redirect.example.test/redir/metrics", true, true},
      {"http://redirect.example.test/redir/metrics", true, false},
      {"http://127.0.3.81:8080/redir/metrics", true, true},
      {"http://127.0.0.1/redir/metrics", true, true},
      {"http://192.0.2.1/redir/metrics", true, false},
      {"http://localhost/redir/metrics", true, false},
      {"http://www.example.test/check.html", false, true},
      {"ftp://127.0.0.1/file", false, false},
      {"file:///etc/passwd", false, false},
      {"not a url", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(WebTransfer::IsAllowedTarget(c.url, c.secure), c.allowed) << c.url;
}

}  // namespace

namespace {

// Runs one TLS server and one plain server on loopback, so a redirect between them can be observed
// from both ends.
class WebTransferTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // servers.
    ASSERT_TRUE(certificates.Ok());
    sim::TlsServerConfig tls;
    tls.certificateFile = certificates.serverCertificateFile;
    tls.keyFile = certificates.serverKeyFile;
    secure = std::make_unique<sim::HttpServer>("127.0.0.1", tls);
    ASSERT_TRUE(secure->Start());
    ASSERT_TRUE(plain.Start());
    WebTransfer::SetCaFileForTesting(certificates.caFile);
  }
  // The CA file is a static setting and would otherwise carry over into later tests.
  void TearDown() override { WebTransfer::SetCaFileForTesting(std::string()); }
  // Returns the transfer's own result and hands back the HTTP status separately, as a transfer can
  // fail without having one. The timeout keeps a stuck server from hanging the test.
  int Get(const std::string& url, long& status) {
    WebTransfer transfer;
    transfer.SetUrl(url);
    transfer.SetTimeoutSeconds(5);
    const int code = transfer.Perform();
    status = transfer.Status();
    return code;
  }

  sim::TestCertificates certificates;
  std::unique_ptr<sim::HttpServer> secure;
  sim::HttpServer plain{"127.0.0.1"};
};

TEST_F(WebTransferTlsTest, TheServerIsVerifiedAndARedirectNeverGoesDownToHttp) {
  long status = 0;
  secure->Enqueue(sim::HttpResponse::Body(200, "ok", "text/plain"));
  EXPECT_EQ(Get(secure->Url("/page"), status), 0);
  EXPECT_EQ(status, 200);

  secure->Enqueue(sim::HttpResponse::Redirect(302, plain.Url("/page")));
  EXPECT_EQ(Get(secure->Url("/page"), status), 1);
  // The status is 0 and not 302, so a caller cannot mistake the refused redirect for an answer.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(plain.RequestCount(), 0u);

  WebTransfer::SetCaFileForTesting(certificates.otherCaFile);
  EXPECT_EQ(Get(secure->Url("/page"), status), 60);  // the peer fails verification
  // Still the two earlier requests: verification fails during the TLS handshake, before any HTTP
  // request is sent.
  EXPECT_EQ(secure->RequestCount(), 2u);
}

}  // namespace
