// Where the engine's own web requests may go.

#include "setup/WebTransfer.h"

#include <gtest/gtest.h>

namespace {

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
