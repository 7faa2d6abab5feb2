// The loopback server's fixed ports, dropped connections, and the suspension
// a restarting peer uses: refused at once, the caller's own answer still sent.
#include "sim/http/HttpServer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/RawHttp.h"

namespace sim {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;

test::RawHttpAnswer Get(const HttpServer& server, const std::string& target = "/") {
  return test::RawRequest(server.Address(), server.Port(), "GET", target, {}, "");
}

TEST(HttpServerPorts, AGivenPortIsBoundAndCannotBeTakenTwice) {
  const std::string address = test::ProcessNetwork(0) + ".1";
  HttpServer first(address);
  ASSERT_TRUE(first.Start(80));
  EXPECT_EQ(first.Port(), 80);
  EXPECT_EQ(first.Url("/x"), "http://" + address + ":80/x");
  first.SetHandler([](const HttpRequest&) { return HttpResponse::Body(200, "one", "text/plain"); });
  EXPECT_EQ(Get(first).body, "one");

  HttpServer second(address);
  EXPECT_FALSE(second.Start(80));
  EXPECT_EQ(second.Port(), 0);
  // Outside loopback nothing is bound, whatever the port.
  HttpServer outside("10.0.0.1");
  EXPECT_FALSE(outside.Start(80));
}

TEST(HttpServerDrop, ADroppedRequestGetsNoAnswerAndTheNextOneDoes) {
  HttpServer server;
  ASSERT_TRUE(server.Start());
  HttpResponse drop;
  drop.drop = true;
  server.Enqueue(drop);
  server.Enqueue(HttpResponse::Body(200, "fine", "text/plain"));
  EXPECT_EQ(Get(server).outcome, Outcome::NoAnswer);
  test::RawHttpAnswer next = Get(server);
  EXPECT_EQ(next.outcome, Outcome::Answered);
  EXPECT_EQ(next.body, "fine");
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST(HttpServerSuspend, RefusesUntilResumedOnTheSamePort) {
  HttpServer server;
  ASSERT_TRUE(server.Start());
  const uint16_t port = server.Port();
  server.SetHandler([&server](const HttpRequest& request) {
    if (request.target == "/restart") {
      server.Suspend();
      return HttpResponse::Body(200, "restarting", "text/plain");
    }
    return HttpResponse::Body(200, "up", "text/plain");
  });

  // A keep-alive connection open from before the restart.
  test::RawHttpConnection idle;
  ASSERT_EQ(idle.Connect(server.Address(), port), Outcome::Answered);
  ASSERT_EQ(idle.Request("GET", "/", {}, "").body, "up");

  // The request that suspends still gets its answer, and its connection closes.
  test::RawHttpAnswer restart = Get(server, "/restart");
  EXPECT_EQ(restart.outcome, Outcome::Answered);
  EXPECT_EQ(restart.body, "restarting");
  EXPECT_TRUE(restart.closed);
  EXPECT_TRUE(server.IsSuspended());

  EXPECT_EQ(Get(server).outcome, Outcome::Refused);
  // The old connection went with the restart.
  EXPECT_EQ(idle.Request("GET", "/", {}, "").outcome, Outcome::NoAnswer);

  ASSERT_TRUE(server.Resume());
  EXPECT_FALSE(server.IsSuspended());
  EXPECT_EQ(server.Port(), port);
  EXPECT_EQ(Get(server).body, "up");
  server.Stop();
  EXPECT_FALSE(server.IsSuspended());
}

TEST(HttpServerSuspend, StopsWhileSuspended) {
  HttpServer server;
  ASSERT_TRUE(server.Start());
  server.Suspend();
  server.Suspend();
  server.Stop();
  EXPECT_FALSE(server.Resume());
}

}  // namespace
}  // namespace sim
