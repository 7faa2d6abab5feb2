// The Internet check against a page on this process's loopback network, with
// the computer's DNS flushes counted at the in-process daemon.

#include "setup/InternetCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/PlistSettings.h"
#include "sim/http/HttpServer.h"
#include "tests/setup/RouterOperationsWorldFixture.h"
#include "tests/support/RawHttp.h"

namespace {

using sim::HttpResponse;

// Points HasInternetConnection at a local HTTP server and judges it by its result, its log lines
// and the DNS flushes counted at the daemon under this request number. The result is 0 when the
// marker text is found and 1 when it isn't. There are at most two attempts, and each failed one is
// followed by a flush: success at once gives no flush, success on the second attempt one, and
// failure two. A test prepares the server's answers before it calls the check.
constexpr int kFlushDns = 2;

class InternetCheckTest : public router_ops_test::RouterOperationsWorldTest {
 protected:
  void SetUp() override {
    Begin();
    ASSERT_TRUE(page.Start());
    UsePage(page.Url("/check"));
  }
  // The check takes its address from this setting, so rewriting the setting is enough to send the
  // next call to another server.
  void UsePage(const std::string& url) {
    ASSERT_TRUE(Ryx::PlistFile::SetString(Ryx::String::FromUtf8((app.ResourcesPath() + "/defaults.plist").c_str()),
                                          "InternetCheckUrl", Ryx::String::FromUtf8(url.c_str())));
  }
  bool Logged(const std::string& line) const { return test::HasLogLine(Log(), line); }

  sim::HttpServer page{test::ProcessNetwork(3) + ".80"};
};

HttpResponse Marked() { return HttpResponse::Body(200, "<html><p>The answer is 42</p></html>", "text/html"); }
// Like the marked page this is a 200 with HTML, so only the body can tell the two apart.
HttpResponse Captive() { return HttpResponse::Body(200, "<html>Sign in to the hotel network</html>", "text/html"); }

TEST_F(InternetCheckTest, TheMarkerMeansTheInternetIsReached) {
  page.Enqueue(Marked());
  EXPECT_EQ(HasInternetConnection(ops.get()), 0);
  EXPECT_EQ(page.RequestCount(), 1u);
  EXPECT_EQ(page.Requests()[0].method, "GET");
  EXPECT_EQ(daemon->Count(kFlushDns), 0u);
  EXPECT_TRUE(Logged("HasInternetConnection : Internet Connected = true"));
  EXPECT_TRUE(Logged("HasInternetConnection : internet connection found"));
}

TEST_F(InternetCheckTest, ACaptivePageIsNoInternetAfterTwoAttemptsAndTwoFlushes) {
  // A handler answers every request, where Enqueue supplies one answer, so both attempts see the
  // captive page.
  page.SetHandler([](const sim::HttpRequest&) { return Captive(); });
  EXPECT_EQ(HasInternetConnection(ops.get()), 1);
  EXPECT_EQ(page.RequestCount(), 2u);
  EXPECT_EQ(daemon->Count(kFlushDns), 2u);
  EXPECT_TRUE(Logged("HasInternetConnection : Internet Connected = false"));
  EXPECT_TRUE(Logged("HasInternetConnection : Retrying internet check after flushing DNS cache"));
  EXPECT_TRUE(Logged("HasInternetConnection - internet connection not found"));
}

TEST_F(InternetCheckTest, TheSecondAttemptMayFindIt) {
  page.Enqueue(HttpResponse::Body(404, "missing", "text/plain"));
  page.Enqueue(Marked());
  EXPECT_EQ(HasInternetConnection(ops.get()), 0);
  // The one flush belongs to the failed 404 attempt; finding the marker adds none.
  EXPECT_EQ(daemon->Count(kFlushDns), 1u);
  EXPECT_TRUE(Logged("HasInternetConnection : failed with HTTP status 404."));
}

struct PageCase {
  const char* name;
  std::vector<HttpResponse> answers;  // for the first attempt; the second gets 404
  int32_t result;
  const char* line;
  int lines;  // how often the check writes it
};

TEST_F(InternetCheckTest, WhatTheFirstAttemptSees) {
  HttpResponse split = Marked();
  // The cut falls inside a word of the marker, so the check has to join the pieces before it
  // searches. The delay keeps them from being sent together.
  split.pieces = {"<html><p>The answ", "er is 42</p></html>"};
  split.delay = std::chrono::milliseconds(20);
  HttpResponse big = HttpResponse::Body(200, std::string(), "text/html");
  // The body is 64 pieces of 1,048,576 bytes each. The first attempt must read it and report no
  // marker; the second gets a 404, which writes a different line, so this row expects its line
  // once.
  big.pieces.assign(64, std::string(size_t{1} << 20, 'x'));  // 64 MiB, no marker
  const PageCase cases[] = {
      {"a redirect to the marker", {HttpResponse::Redirect(302, "/moved"), Marked()}, 0,
       "HasInternetConnection : internet connection found", 1},
      {"the marker over two pieces", {split}, 0, "HasInternetConnection : internet connection found", 1},
      {"a large page without it", {big}, 1, "HasInternetConnection : Internet Connected = false", 1},
      {"a redirect off loopback", {HttpResponse::Redirect(302, "http://192.0.2.1/check")}, 1,
       "HasInternetConnection : failed with CURL error 7 (Couldn't connect to server).", 1},
      {"a redirect to a name", {HttpResponse::Redirect(302, "http://www.example.com/check")}, 1,
       "HasInternetConnection : failed with CURL error 7 (Couldn't connect to server).", 1},
      {"404 on both attempts", {HttpResponse::Body(404, "missing", "text/plain")}, 1,
       "HasInternetConnection : failed with HTTP status 404.", 2},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new server, so leftover answers or request counts can't carry over from the
    // row before.
    sim::HttpServer server(test::ProcessNetwork(3) + ".80");
    ASSERT_TRUE(server.Start());
    UsePage(server.Url("/check"));
    for (const HttpResponse& answer : c.answers) server.Enqueue(answer);
    // Queued answers are used up first and the handler serves whatever follows. A redirect and the
    // marker are thus both spent within one attempt, while a row with a single failing answer
    // meets the 404 on its second.
    server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Body(404, "missing", "text/plain"); });
    // The log grows across rows and several rows expect the same line, so only the increase is
    // compared.
    const int before = test::CountLogLines(Log(), c.line);
    EXPECT_EQ(HasInternetConnection(ops.get()), c.result);
    EXPECT_EQ(test::CountLogLines(Log(), c.line), before + c.lines);
  }
}

TEST_F(InternetCheckTest, ARefusedConnectionIsNoInternet) {
  page.Stop();
  EXPECT_EQ(HasInternetConnection(ops.get()), 1);
  EXPECT_TRUE(Logged("HasInternetConnection : failed with CURL error 7 (Couldn't connect to server)."));
  // A refused connection counts as a failed attempt like any other: two attempts, two flushes.
  EXPECT_EQ(daemon->Count(kFlushDns), 2u);
}

}  // namespace
