// The HTTP request layer against loopback servers: what is sent, how answers
// map to results, streaming, time limits, redirects and the trace.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>

#include "kit/core/Alloc.h"
#include "kit/core/Http.h"
#include "sim/http/HttpServer.h"
#include "tests/kit/core/HttpTestModule.h"
#include "tests/kit/core/HttpTestSupport.h"

using namespace http_test;
using sim::HttpResponse;

namespace {

// A success needs both output and count, so this text passes validation as it stands. Tests
// recognise it by the count 7, which differs from the fallback in OutputCount.
const char kOkBody[] = "{\"result\": \"OK\", \"output\": {\"count\": 7, \"label\": \"seven\"}}";

// What the writer must produce for name "router" and secret s3"cret: no
// indentation, one member a line, the quote escaped.
const char kPingBody[] = "{\n\"name\": \"router\",\n\"secret\": \"s3\\\"cret\"\n}";

// The caller sets Serial only; Envelope, Body and Lookup come from the schema and the method's
// path. The unset Header is not written, and xmlns appears again where the namespace changes.
const char kLookupBody[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "<Body>\n"
    "<Lookup xmlns=\"urn:loop:test/\">\n"
    "<Serial>SN&lt;1&gt;</Serial>\n"
    "</Lookup>\n"
    "</Body>\n"
    "</Envelope>";

// Differs from the request on purpose: it uses prefixes instead of default namespaces, and its
// Header holds a Session element that the schema does not list. The checksum is too large for a
// 32-bit int.
const char kLookupAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"urn:loop:test/\">\n"
    "<soap:Header><t:Session>abc</t:Session></soap:Header>\n"
    "<soap:Body><t:LookupResponse><t:URI>http://127.0.0.1/file</t:URI>"
    "<t:Checksum>3000000000</t:Checksum></t:LookupResponse></soap:Body>\n"
    "</soap:Envelope>";

// Gives each test a loopback server of its own, one request object and an empty input and output
// struct. A test fills the input, queues an answer or sets a handler, makes the call, then looks
// at the result, the output, the requests the server recorded and the log.
class HttpLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start());
    request = VASK_CLIENT_Request_Create();
    ASSERT_NE(request, nullptr);
    VASK_XML_Struct_Init(&input);
    VASK_XML_Struct_Init(&output);
  }
  void TearDown() override {
    VASK_CLIENT_Request_Destroy(request);
    VASK_XML_Struct_Clear(&input);
    VASK_XML_Struct_Clear(&output);
    server.Stop();
  }

  // The quote inside the secret is there to show escaping in the JSON body; kPingBody must be
  // changed together with these values.
  void PingInput() {
    VASK_XML_Set_String(&input, E_name, "router");
    VASK_XML_Set_String(&input, E_secret, "s3\"cret");
  }
  // Sets the member directly on the struct, without Envelope or Body: the call adds those from
  // kLookupInputPath. The angle brackets must come out escaped.
  void LookupInput() { VASK_XML_Set_String(&input, E_Serial, "SN<1>"); }

  // Returns the layer's result code. The tests below pin these: 0 success, 1 input refused, 2
  // answer incomplete or not valid, 3 status 500, 4 body not parsed or over the allowance, 5
  // status 401, 6 another status, 7 no connection, 8 out of memory, 9 bad argument, 10 other
  // failure, 11 time limit. The timeout is in seconds.
  int Call(int method, const std::string& base, int timeout = 5, const VASK_CLIENT_Options* options = nullptr,
           const char* user = "admin", const char* password = "pw") {
    return VASK_CLIENT_Request_Call(request, base.c_str(), user, password, options, timeout, &kModule, method,
                                    &input, &output);
  }
  int Call(int method) { return Call(method, server.Url()); }

  // The fallback -1 keeps a missing count apart from the 7 of kOkBody.
  int OutputCount() const { return VASK_XML_GetEx_Int(VASK_XML_Get_Struct(&output, E_output), E_count, -1); }

  // Declared first, so it is constructed before the server and destroyed after it.
  HttpLogCapture log;
  sim::HttpServer server;
  VASK_CLIENT_Request* request = nullptr;
  VASK_XML_Struct input;
  VASK_XML_Struct output;
};

// Pins the JSON request byte for byte, then follows the answer into the output struct. Credentials
// for this row travel in X-OMRA-Authorization, so the standard Authorization header must be
// absent.
TEST_F(HttpLayer, JsonRequestCarriesExactHeadersAndBody) {
  PingInput();
  server.Enqueue(HttpResponse::Body(200, kOkBody));
  ASSERT_EQ(Call(M_Ping), 0);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const sim::HttpRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/OMRA/");
  EXPECT_EQ(r.Header("X-OMRA-Action"), "\"urn:loop:test/Ping\"");
  EXPECT_EQ(r.Header("X-OMRA-Authorization"), "Basic YWRtaW46cHc=");
  EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=\"utf-8\"");
  EXPECT_EQ(r.Count("Authorization"), 0u);
  EXPECT_EQ(r.Count("Expect"), 0u);
  // Absent because the request object keeps its connection; a one-shot call sends close instead.
  EXPECT_EQ(r.Count("Connection"), 0u);
  // The array's size includes the terminating null, which is not sent.
  EXPECT_EQ(r.Header("Content-Length"), std::to_string(sizeof kPingBody - 1));
  EXPECT_EQ(r.body, kPingBody);

  // The answer moved into the caller's struct, element and members.
  EXPECT_EQ(output.element, E_PingResponse);
  // The fallback -5 can only mean a missing member, because -1 is what an unknown result text is
  // stored as.
  EXPECT_EQ(VASK_XML_GetEx_Enum(&output, E_result, T_PingResult, -5), PING_OK);
  EXPECT_EQ(OutputCount(), 7);
  EXPECT_STREQ(VASK_XML_GetEx_String(VASK_XML_Get_Struct(&output, E_output), E_label, nullptr), "seven");
  EXPECT_TRUE(VASK_CLIENT_Method_IsResultOK(&kModule, M_Ping, &output));
  // The input struct is as it was.
  EXPECT_STREQ(VASK_XML_GetEx_String(&input, E_name, nullptr), "router");
  // Still the value from the struct's initialisation: the call does not leave the Ping element
  // number behind in the caller's input.
  EXPECT_EQ(input.element, -1);
}

// The SOAP counterpart: the action goes in SOAPAction, the credentials in the standard
// Authorization header. The answer comes back without its wrapping, so output is the
// LookupResponse itself and URI is read directly from it.
TEST_F(HttpLayer, SoapRequestCarriesExactHeadersAndBodyAndReadsPrefixedAnswer) {
  LookupInput();
  server.Enqueue(HttpResponse::Body(200, kLookupAnswer, "text/xml; charset=utf-8"));
  ASSERT_EQ(Call(M_Lookup, server.Url("/update/check")), 0);

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const sim::HttpRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/update/check");  // no path: the base URL unchanged
  EXPECT_EQ(r.Header("SOAPAction"), "\"urn:loop:test/Lookup\"");
  EXPECT_EQ(r.Header("Authorization"), "Basic YWRtaW46cHc=");
  EXPECT_EQ(r.Count("X-OMRA-Authorization"), 0u);
  EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=\"utf-8\"");
  EXPECT_EQ(r.body, kLookupBody);

  EXPECT_EQ(output.element, E_LookupResponse);
  EXPECT_STREQ(VASK_XML_GetEx_String(&output, E_URI, nullptr), "http://127.0.0.1/file");
  // 3000000000 is above 2147483647, the largest 32-bit int, so this fails if the value is narrowed
  // on its way.
  EXPECT_EQ(VASK_XML_GetEx_Long(&output, E_Checksum, 0), 3000000000LL);
  // False although the call succeeded: the row names no result element, so for such a method only
  // the call's own result tells success.
  EXPECT_FALSE(VASK_CLIENT_Method_IsResultOK(&kModule, M_Lookup, &output));  // no result element
}

// The method row decides which header carries the credentials, or that none does. A null password
// gives the same header as an empty one, and a null user still sends a header.
TEST_F(HttpLayer, CredentialHeaderFollowsTheMethodRow) {
  struct Case {
    int method;
    const char* user;
    const char* password;
    const char* omra;  // expected X-OMRA-Authorization, null for none
    const char* basic;  // expected Authorization, null for none
  } cases[] = {
      {M_Ping, "admin", "", "Basic YWRtaW46", nullptr},
      {M_Ping, "admin", nullptr, "Basic YWRtaW46", nullptr},
      {M_Ping, nullptr, nullptr, "Basic Og==", nullptr},
      {M_Ping, "admin", "s3cret pass", "Basic YWNnqB66seIfklB4NFNhw8Z=", nullptr},
      // A line longer than the buffer's first 128 bytes.
      {M_Ping, "admin",
       "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789",
       "Basic YWRtaW46MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMz"
       "Q1Njc4OTAxMjM0NTY3ODkwMTIzNDU2Nzg5MDEyMzQ1Njc4OQ==",
       nullptr},
      {M_PingOpen, "admin", "pw", nullptr, nullptr},
      {M_Lookup, "admin", nullptr, nullptr, "Basic YWRtaW46"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The two methods share no input member, and a member unknown to the schema makes the call
    // fail with 1, so the previous case's values must go.
    VASK_XML_Struct_Clear(&input);
    if (c.method == M_Lookup) {
      LookupInput();
      server.Enqueue(HttpResponse::Body(200, kLookupAnswer, "text/xml"));
    } else {
      PingInput();
      server.Enqueue(HttpResponse::Body(200, kOkBody));
    }
    // The server keeps every request of the test, so the count before the call is the index of the
    // one it makes.
    size_t before = server.RequestCount();
    ASSERT_EQ(Call(c.method, server.Url(), 5, nullptr, c.user, c.password), 0);
    const sim::HttpRequest r = server.Requests().at(before);
    // Counting catches a header sent twice as well as one that should not be there; reading its
    // value alone would not.
    EXPECT_EQ(r.Count("X-OMRA-Authorization"), c.omra ? 1u : 0u);
    if (c.omra) {
      EXPECT_EQ(r.Header("X-OMRA-Authorization"), c.omra);
    }
    EXPECT_EQ(r.Count("Authorization"), c.basic ? 1u : 0u);
    if (c.basic) {
      EXPECT_EQ(r.Header("Authorization"), c.basic);
    }
  }
}

TEST_F(HttpLayer, MethodsWithoutBody) {
  // A handler answers every request, so both calls below are served without queueing an answer for
  // each.
  server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Body(200, kOkBody); });
  // Flag 2: an empty POST without content type; no input needed.
  ASSERT_EQ(VASK_CLIENT_Request_Call(request, server.Url().c_str(), "admin", "pw", nullptr, 5, &kModule,
                                     M_PingNoBody, nullptr, &output),
            0);
  // GET: no body at all.
  ASSERT_EQ(VASK_CLIENT_Request_Call(request, server.Url().c_str(), "admin", "pw", nullptr, 5, &kModule, M_PingGet,
                                     nullptr, &output),
            0);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  // An empty POST still announces its length of zero, while the GET below must carry no length at
  // all.
  EXPECT_EQ(requests[0].Header("Content-Length"), "0");
  EXPECT_EQ(requests[0].Count("Content-Type"), 0u);
  EXPECT_EQ(requests[0].Count("Expect"), 0u);
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].Count("Content-Length"), 0u);
  EXPECT_EQ(requests[1].Count("Content-Type"), 0u);
  // Leaving out the body does not leave out the action header.
  EXPECT_EQ(requests[1].Header("X-OMRA-Action"), "\"urn:loop:test/Ping\"");
}

// A method's path is appended to the base with exactly one slash between them, whether or not the
// base ends in one, and a path in the base is kept: /api becomes /api/OMRA/. A method without a
// path uses the base as it is.
TEST_F(HttpLayer, UrlBuilding) {
  struct Case {
    std::string base;
    int method;
    const char* target;
  } cases[] = {
      {server.Url("/"), M_Ping, "/OMRA/"},
      {server.Url(), M_Ping, "/OMRA/"},
      {server.Url("/api"), M_Ping, "/api/OMRA/"},
      {server.Url("/soap/endpoint"), M_Lookup, "/soap/endpoint"},
  };
  // Chooses the answer by target, since a Lookup call cannot succeed on the JSON answer.
  server.SetHandler([](const sim::HttpRequest& r) {
    return r.target == "/soap/endpoint" ? HttpResponse::Body(200, kLookupAnswer, "text/xml")
                                        : HttpResponse::Body(200, kOkBody);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    VASK_XML_Struct_Clear(&input);
    c.method == M_Lookup ? LookupInput() : PingInput();
    size_t before = server.RequestCount();
    ASSERT_EQ(Call(c.method, c.base), 0);
    EXPECT_EQ(server.Requests().at(before).target, c.target);
  }
}

// Two kinds of bad 200 answers are kept apart: text that cannot be parsed, or a value of the wrong
// kind, gives 4, while well-formed JSON with a member missing or unknown gives 2. For other
// statuses the status decides: a 404 gives 6 even with a perfect body.
TEST_F(HttpLayer, AnswerToResult) {
  struct Case {
    const char* name;
    HttpResponse response;
    int result;
  } cases[] = {
      {"not json", HttpResponse::Body(200, "<html>busy</html>", "text/html"), 4},
      {"extra member", HttpResponse::Body(200, "{\"result\":\"OK\",\"output\":{\"count\":1},\"more\":1}"), 2},
      {"missing output", HttpResponse::Body(200, "{\"result\":\"OK\"}"), 2},
      {"missing count", HttpResponse::Body(200, "{\"result\":\"OK\",\"output\":{}}"), 2},
      {"wrong value kind", HttpResponse::Body(200, "{\"result\":\"OK\",\"output\":{\"count\":\"x\"}}"), 4},
      {"empty 200", HttpResponse::Body(200, ""), 4},
      {"401", HttpResponse::Body(401, "{\"result\":\"OK\",\"output\":{\"count\":1}}"), 5},
      {"401 html", HttpResponse::Body(401, "<html>no</html>", "text/html"), 5},
      {"500", HttpResponse::Body(500, "oops", "text/plain"), 3},
      {"404", HttpResponse::Body(404, kOkBody), 6},
      {"204", HttpResponse::Body(204, ""), 6},
  };
  // Set once for all cases, which also relies on each failed call giving the input back.
  PingInput();
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Enqueue(c.response);
    EXPECT_EQ(Call(M_Ping), c.result);
    // A failed call leaves nothing behind in the caller's struct.
    EXPECT_EQ(output.value.list.head, nullptr);
  }
}

// A failure reported by the router is still a successful call: the result is 0 and the caller has
// to ask IsResultOK. In that mode the missing output is accepted, whereas an OK without output is
// refused with 2.
TEST_F(HttpLayer, FailureResultIsValidatedInErrorMode) {
  PingInput();
  struct Case {
    const char* body;
    int result;
    int index;
  } cases[] = {
      // Only members kept in error mode: result and error.
      {"{\"result\":\"ErrorBusy\",\"error\":\"later\"}", 0, PING_ErrorBusy},
      {"{\"result\":\"_ErrorUnauthorized\"}", 0, PING_ErrorUnauthorized},
      // A result text outside the enumeration is stored as -1: no success either.
      {"{\"result\":\"SomethingNew\"}", 0, -1},
      // A success still needs its output.
      {"{\"result\":\"OK\",\"error\":\"x\"}", 2, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    server.Enqueue(HttpResponse::Body(200, c.body));
    EXPECT_EQ(Call(M_Ping), c.result);
    // The fallback -2 means that the struct was emptied; -1 would be a stored but unknown result
    // text. The last case expects -2 because its call failed.
    EXPECT_EQ(VASK_XML_GetEx_Enum(&output, E_result, T_PingResult, -2), c.index);
    EXPECT_FALSE(VASK_CLIENT_Method_IsResultOK(&kModule, M_Ping, &output));
  }
}

// The parser must carry its state from one piece to the next. The cuts after 3, 23 and 33 bytes
// fall inside the names result, output and count, and the delay between pieces makes it likely
// that they arrive separately.
TEST_F(HttpLayer, StreamedAnswerSplitAnywhere) {
  PingInput();
  const std::string body = kOkBody;
  HttpResponse chunked;
  chunked.framing = HttpResponse::Framing::Chunked;
  chunked.delay = std::chrono::milliseconds(15);
  // Split inside a name, inside a number and inside a literal.
  chunked.pieces = {body.substr(0, 3), body.substr(3, 20), body.substr(23, 10), body.substr(33)};
  // The same pieces with the end of the body marked in another way: by a length here, and by
  // closing the connection below.
  HttpResponse sized = chunked;
  sized.framing = HttpResponse::Framing::Length;
  HttpResponse closing = chunked;
  closing.framing = HttpResponse::Framing::Close;
  for (const HttpResponse& response : {chunked, sized, closing}) {
    server.Enqueue(response);
    ASSERT_EQ(Call(M_Ping), 0);
    EXPECT_EQ(OutputCount(), 7);
  }
}

// A bracket cannot follow the comma in an object, so the body is already wrong while the transfer
// is still open. The server then stalls, so a call that waited for the end would run into the 5
// second limit and return 11.
TEST_F(HttpLayer, BadPrefixEndsTheTransferAtOnce) {
  PingInput();
  HttpResponse response;
  response.framing = HttpResponse::Framing::Chunked;
  response.pieces = {"{\"result\": \"OK\", ]"};
  response.stall = true;  // the rest never comes
  server.Enqueue(response);
  Stopwatch watch;
  EXPECT_EQ(Call(M_Ping, server.Url(), 5), 4);
  EXPECT_LT(watch.Seconds(), 1.0);
}

// A 200 answer may make the call build no more than the allowance: the parse
// context's count (structs, values, texts) and the body's own bytes. Other
// answers' bodies are dropped, not built.
TEST_F(HttpLayer, AnswerBeyondTheAllowanceIsRefused) {
  EXPECT_EQ(VASK_CLIENT_GetResponseAllowance(), size_t{8} * 1024 * 1024);
  // The allowance is a global setting, so the destructor puts the default back even when an
  // assertion leaves the test early.
  struct Restore {
    ~Restore() { VASK_CLIENT_SetResponseAllowance(VASK_CLIENT_DEFAULT_RESPONSE_ALLOWANCE); }
  } restore;
  // The refusal is written to the core log, not to the HTTP log that the fixture captures.
  kit_test::LogCapture coreLog;
  // The text around the label takes 47 bytes, so 900 letters make a body of 947 bytes, within
  // 1000, and 1000 letters make 1047, beyond it.
  auto labelled = [](size_t length) {
    return "{\"result\":\"OK\",\"output\":{\"count\":1,\"label\":\"" + std::string(length, 'x') + "\"}}";
  };
  std::string items;
  // The items take 3 + 79 * 4 = 319 bytes of the body, so this case can only fail on what the
  // members cost in memory.
  for (int i = 0; i < 80; ++i) items += i ? ",\"a\"" : "\"a\"";
  struct Case {
    const char* name;
    size_t allowance;
    HttpResponse response;
    int result;
  } cases[] = {
      {"within", 1000, HttpResponse::Body(200, labelled(900)), 0},
      {"a long text", 1000, HttpResponse::Body(200, labelled(1000)), 4},
      // 80 short items: about 400 bytes of body, over 1000 bytes of members.
      {"many members", 1000,
       HttpResponse::Body(200, "{\"result\":\"OK\",\"sideEffects\":[" + items + "],\"output\":{\"count\":1}}"), 4},
      // Blanks build nothing, but the body is held to the allowance.
      {"a long body", 1000, HttpResponse::Body(200, std::string(1100, ' ') + kOkBody), 4},
      {"a 500 answer", 1000, HttpResponse::Body(500, std::string(5000, 'x'), "text/plain"), 3},
      {"no allowance", 0, HttpResponse::Body(200, labelled(100000)), 0},
  };
  PingInput();
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    VASK_CLIENT_SetResponseAllowance(c.allowance);
    // Otherwise a refusal from the previous case would still be found below.
    coreLog.clear();
    server.Enqueue(c.response);
    EXPECT_EQ(Call(M_Ping), c.result);
    bool refused = coreLog.atLevel(0).find("Maximum parsing allocation (1000 bytes) exeeded\n") != std::string::npos;
    // A refusal must be logged exactly when the result is 4, so no case can reach 4 through an
    // ordinary parse error. The case with allowance 0 shows that zero means no limit: 100000
    // letters pass.
    EXPECT_EQ(refused, c.result == 4) << coreLog.atLevel(0);
  }
}

// The server accepts the request and never answers. The lower bound shows that the call really
// waited for its 1 second limit, with a little slack for the clock; 28 is libcurl's code for a
// time-out.
TEST_F(HttpLayer, TimeOut) {
  PingInput();
  HttpResponse hang;
  hang.hang = true;
  server.Enqueue(hang);
  Stopwatch watch;
  EXPECT_EQ(Call(M_Ping, server.Url(), 1), 11);
  EXPECT_GE(watch.Seconds(), 0.9);
  EXPECT_LT(watch.Seconds(), 3.0);
  EXPECT_NE(log.atLevel(0).find("CURL error 28"), std::string::npos);
}

// The limit covers the whole transfer, not only the wait for the first byte. The part that did
// arrive is a valid beginning, so the parser has no reason to end the call earlier with 4.
TEST_F(HttpLayer, StalledBodyTimesOut) {
  PingInput();
  HttpResponse response;
  response.framing = HttpResponse::Framing::Chunked;
  response.pieces = {"{\"result\": \"OK\""};
  response.stall = true;
  server.Enqueue(response);
  EXPECT_EQ(Call(M_Ping, server.Url(), 1), 11);
}

// Error 7 is libcurl's failure to connect, and 111 is ECONNREFUSED on Linux. The log must give
// both, each with its text.
TEST_F(HttpLayer, RefusedConnection) {
  PingInput();
  std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort());
  EXPECT_EQ(Call(M_Ping, url), 7);
  EXPECT_TRUE(std::regex_search(log.atLevel(0), std::regex("curl_easy_perform\\(0x[0-9a-f]+\\) failed with CURL "
                                                            "error 7 \\('.+'\\) and OS error 111 \\('.+'\\)\n")))
      << log.atLevel(0);
}

// The answer announces 200 bytes and sends fewer. The transfer error wins over the parse error:
// the result is 2, although the same kind of cut JSON gives 4 in ParseResponse below.
TEST_F(HttpLayer, ShortBodyIsAPartialTransfer) {
  PingInput();
  HttpResponse response = HttpResponse::Body(200, "{\"result\": \"OK\",");
  response.contentLength = 200;
  server.Enqueue(response);
  EXPECT_EQ(Call(M_Ping), 2);
}

// Input, options and arguments are all checked before anything is sent. Problems with the input
// give 1, wrong options or arguments give 9.
TEST_F(HttpLayer, InputProblemsSendNothing) {
  // No input struct.
  EXPECT_EQ(VASK_CLIENT_Request_Call(request, server.Url().c_str(), "admin", "pw", nullptr, 5, &kModule, M_Ping,
                                     nullptr, &output),
            1);
  EXPECT_TRUE(std::regex_match(log.atLevel(0), std::regex("Input struct not provided for request 0x[0-9a-f]+\n")));
  log.clear();
  // A required member missing; a member that the schema does not know.
  EXPECT_EQ(Call(M_Ping), 1);
  // With the required name present, the unknown count is the only thing left to refuse.
  VASK_XML_Set_String(&input, E_name, "router");
  VASK_XML_Set_Int(&input, E_count, 3);
  EXPECT_EQ(Call(M_Ping), 1);
  EXPECT_NE(log.atLevel(0).find("Failed to validate the input structure for request 0x"), std::string::npos);
  // Contradictory TLS flags.
  VASK_XML_Struct_Clear(&input);
  PingInput();
  VASK_CLIENT_Options options = {VASK_CLIENT_TLS_CHECK_HOST | VASK_CLIENT_TLS_NO_HOST_CHECK, nullptr, nullptr,
                                 nullptr, nullptr, nullptr};
  EXPECT_EQ(Call(M_Ping, server.Url(), 5, &options), 9);
  // Arguments out of range.
  EXPECT_EQ(Call(M_Count), 9);
  EXPECT_EQ(Call(-1), 9);
  EXPECT_EQ(VASK_CLIENT_Request_Call(nullptr, server.Url().c_str(), "a", "b", nullptr, 5, &kModule, M_Ping, &input,
                                     &output),
            9);
  // Holds for all the calls above, since the server has counted from the start of the test.
  EXPECT_EQ(server.RequestCount(), 0u);
  // The borrowed members were given back each time.
  EXPECT_STREQ(VASK_XML_GetEx_String(&input, E_name, nullptr), "router");
}

// Output is prepared to look like a success, so a call that left it alone would let a caller read
// an old answer as the new one. The 500 must leave neither member.
TEST_F(HttpLayer, OutputStructIsClearedByEveryCall) {
  PingInput();
  VASK_XML_Set_Enum(&output, E_result, T_PingResult, PING_OK);
  VASK_XML_Set_Struct(&output, E_output);
  server.Enqueue(HttpResponse::Body(500, ""));
  EXPECT_EQ(Call(M_Ping), 3);
  EXPECT_EQ(VASK_XML_GetEx_Enum(&output, E_result, T_PingResult, -1), -1);
  // The same struct across attempts, as the engine's retries use it: nothing leaks.
  for (int i = 0; i < 3; ++i) {
    server.Enqueue(HttpResponse::Body(200, kOkBody));
    ASSERT_EQ(Call(M_Ping), 0);
  }
  EXPECT_EQ(OutputCount(), 7);
  // Now a failure after successes, with no answer at all: the count 7 from the loop must be gone
  // too.
  EXPECT_EQ(Call(M_Ping, "http://127.0.0.1:" + std::to_string(ClosedPort())), 7);
  EXPECT_EQ(output.value.list.head, nullptr);
}

// With 0 allocations allowed the request object cannot be created, so the one-shot call fails
// before it has anything to send. It must clear the output all the same.
TEST_F(HttpLayer, OneShotCallThatCannotCreateItsRequest) {
  PingInput();
  VASK_XML_Set_Enum(&output, E_result, T_PingResult, PING_OK);
  VASK_Test_FailAllocationsAfter(0);
  int result = VASK_CLIENT_CallWithoutOptions(server.Url().c_str(), "admin", "pw", 5, &kModule, M_Ping, &input,
                                              &output);
  // Ends the simulated shortage right after the call, before anything else needs memory.
  VASK_Test_FailAllocationsAfter(-1);
  EXPECT_EQ(result, 10);
  EXPECT_EQ(output.value.list.head, nullptr);  // no earlier answer left to read
  EXPECT_EQ(server.RequestCount(), 0u);
}

// Each round lets one more allocation succeed, so the failure moves step by step through the call
// until it no longer happens. Wherever it strikes, the input's members must be back in place.
TEST_F(HttpLayer, OutOfMemoryGivesTheInputBack) {
  PingInput();
  // A handler, because rounds that fail early never reach the server and would leave queued
  // answers behind.
  server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Body(200, kOkBody); });
  bool sawEight = false;
  for (long allowed = 0; allowed < 40; ++allowed) {
    VASK_Test_FailAllocationsAfter(allowed);
    int result = Call(M_Ping);
    VASK_Test_FailAllocationsAfter(-1);
    sawEight |= result == 8;
    EXPECT_TRUE(result == 0 || result == 8 || result == 4 || result == 10) << allowed << ": " << result;
    EXPECT_STREQ(VASK_XML_GetEx_String(&input, E_name, nullptr), "router");
    EXPECT_STREQ(VASK_XML_GetEx_String(&input, E_secret, nullptr), "s3\"cret");
  }
  // Proves that the loop met the out-of-memory result at least once; without it, 40 successes
  // would pass as well.
  EXPECT_TRUE(sawEight);
  EXPECT_EQ(Call(M_Ping), 0);
}

// A call's secrets (the password, a secret member of the body) are wiped
// before the kit gives their memory back. The secret's lengths run around the
// body's first block, so that some body grows just after the secret.
TEST_F(HttpLayer, SecretsAreWipedBeforeTheirMemoryGoesBack) {
  const std::string marker = "pw#7";
  server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Body(200, kOkBody); });
  VASK_XML_Set_String(&input, E_name, "router");
  for (size_t length = 200; length <= 260; ++length) {
    std::string secret;
    while (secret.size() < length) secret += marker;
    // Cuts the repeated marker to the exact length, so each length from 200 to 260 is tried once.
    secret.resize(length);
    kit_test::SecretWatch watch({marker});
    // A request object of its own, so that it can be destroyed while the watch is still there to
    // see its memory go back.
    VASK_CLIENT_Request* own = VASK_CLIENT_Request_Create();
    ASSERT_NE(own, nullptr);
    VASK_XML_Set_String(&input, E_secret, secret.c_str());
    ASSERT_EQ(VASK_CLIENT_Request_Call(own, server.Url().c_str(), "admin", secret.c_str(), nullptr, 5, &kModule,
                                       M_Ping, &input, &output),
              0);
    VASK_CLIENT_Request_Destroy(own);
    // Replaces the caller's own copy of the secret while the watch is active, so that copy is
    // covered as well.
    VASK_XML_Set_String(&input, E_secret, "");
    // Guards against an empty success: no leaks would mean little if the watch had seen next to no
    // memory.
    EXPECT_GE(watch.blocks, 4);
    EXPECT_EQ(watch.leaks, 0) << secret.size();
  }
  // The secret really was in the body that was sent, so there was something to wipe.
  EXPECT_NE(server.Requests().back().body.find(marker), std::string::npos);
}

// Compares the connection numbers that the server gave to each request: the first two calls share
// one, the one-shot call gets another.
TEST_F(HttpLayer, RequestObjectKeepsItsConnection) {
  PingInput();
  server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Body(200, kOkBody); });
  ASSERT_EQ(Call(M_Ping), 0);
  ASSERT_EQ(Call(M_Ping), 0);
  // A one-shot call asks the server to close and uses a connection of its own.
  ASSERT_EQ(VASK_CLIENT_CallWithoutOptions(server.Url().c_str(), "admin", "pw", 5, &kModule, M_Ping, &input, &output),
            0);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].connection, requests[1].connection);
  EXPECT_EQ(requests[1].Count("Connection"), 0u);
  EXPECT_NE(requests[2].connection, requests[1].connection);
  EXPECT_EQ(requests[2].Header("Connection"), "close");
  EXPECT_EQ(requests[2].body, kPingBody);
}

// regex_match needs the whole level 2 log to fit, so a successful call writes this one line at
// that level and nothing more.
TEST_F(HttpLayer, CompletionIsLoggedWithStatus) {
  PingInput();
  server.Enqueue(HttpResponse::Body(200, kOkBody));
  ASSERT_EQ(Call(M_Ping), 0);
  std::regex completed("HTTP request 0x[0-9a-f]+ for 'http://127\\.0\\.0\\.1:[0-9]+/OMRA/' completed in "
                       "[0-9]+\\.[0-9]{6} seconds with STATUS 200\n");
  EXPECT_TRUE(std::regex_match(log.atLevel(2), completed)) << log.atLevel(2);
}

// The level-3 trace carries header lines only, every credential masked.
TEST_F(HttpLayer, TraceMasksCredentialsAndLeavesBodiesOut) {
  PingInput();
  server.Enqueue(HttpResponse::Body(200, kOkBody));
  ASSERT_EQ(Call(M_Ping, server.Url(), 5, nullptr, "admin", "s3cret pass"), 0);
  VASK_XML_Struct_Clear(&input);
  LookupInput();
  server.Enqueue(HttpResponse::Body(200, kLookupAnswer, "text/xml"));
  ASSERT_EQ(Call(M_Lookup, server.Url(), 5, nullptr, "admin", "s3cret pass"), 0);

  std::string trace = log.atLevel(3);
  EXPECT_NE(trace.find("POST /OMRA/ HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(trace.find("X-OMRA-Action: \"urn:loop:test/Ping\"\r\n"), std::string::npos);
  EXPECT_NE(trace.find("X-OMRA-Authorization: ********\r\n"), std::string::npos);
  EXPECT_NE(trace.find("Authorization: ********\r\n"), std::string::npos);
  EXPECT_NE(trace.find("HTTP/1.1 200 OK\r\n"), std::string::npos);
  // Looks through all log levels, not just the trace, for the encoded credentials, a part of them,
  // the password itself, and values from the request and answer bodies.
  for (const char* secret : {"YWNnqB66seIfklB4NFNhw8Z=", "czNjcmV0", "s3cret", "router", "seven", "SN&lt;1"}) {
    EXPECT_EQ(log.all().find(secret), std::string::npos) << secret;
  }
  for (const auto& line : log.lines) {
    if (line.first == 3) {
      EXPECT_EQ(line.second.back(), '\n');
    }
  }
}

TEST_F(HttpLayer, ProxyFromTheEnvironmentIsNotUsed) {
  // A proxy that would answer every request: it must see nothing.
  sim::HttpServer proxy("127.0.0.2");
  ASSERT_TRUE(proxy.Start());
  setenv("http_proxy", proxy.Url().c_str(), 1);
  setenv("ALL_PROXY", proxy.Url().c_str(), 1);
  PingInput();
  server.Enqueue(HttpResponse::Body(200, kOkBody));
  int result = Call(M_Ping);
  // libcurl reads these variables by itself, so they are removed right after the call, before a
  // check can end the test.
  unsetenv("http_proxy");
  unsetenv("ALL_PROXY");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(proxy.RequestCount(), 0u);
}

// The guard accepts less than one might expect: localhost and the IPv6 loopback address are
// refused too. The result is 7, the same as for a connection that failed.
TEST_F(HttpLayer, LoopbackGuardRefusesOtherAddresses) {
  ASSERT_TRUE(VASK_CLIENT_GetLoopbackOnly());
  PingInput();
  // Never a socket, never a name lookup.
  for (const char* url : {"http://192.0.2.1:80", "http://localhost:80", "http://[::1]:80", "http://router.test:80"}) {
    SCOPED_TRACE(url);
    Stopwatch watch;
    EXPECT_EQ(Call(M_Ping, url), 7);
    // Far below the 5 second limit, so the refusal did not wait for a connection attempt.
    EXPECT_LT(watch.Seconds(), 0.5);
  }
  EXPECT_NE(log.atLevel(0).find("Refused to connect to 'http://192.0.2.1:80/OMRA/': only loopback addresses"),
            std::string::npos);
  // A redirect that libcurl follows meets the socket guard.
  VASK_XML_Struct_Clear(&input);
  LookupInput();
  // The first address is loopback and passes; the second comes from the server, so checking only
  // the URL given to the call would miss it.
  server.Enqueue(HttpResponse::Redirect(302, "http://192.0.2.1:8080/elsewhere"));
  EXPECT_EQ(Call(M_Lookup), 7);
}

// A hold keeps the guard on whatever the switch says, until its own release.
TEST_F(HttpLayer, LoopbackGuardIsOnWhileItIsHeld) {
  VASK_CLIENT_SetLoopbackOnly(false);
  EXPECT_FALSE(VASK_CLIENT_GetLoopbackOnly());
  VASK_CLIENT_HoldLoopbackOnly();
  VASK_CLIENT_HoldLoopbackOnly();
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly());
  PingInput();
  EXPECT_EQ(Call(M_Ping, "http://192.0.2.1:80"), 7);
  EXPECT_NE(log.atLevel(0).find("Refused to connect to 'http://192.0.2.1:80/OMRA/': only loopback addresses"),
            std::string::npos);
  // Loopback still works.
  server.Enqueue(HttpResponse::Body(200, kOkBody));
  EXPECT_EQ(Call(M_Ping), 0);
  VASK_CLIENT_ReleaseLoopbackOnly();
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly()) << "one hold is left";
  VASK_CLIENT_ReleaseLoopbackOnly();
  EXPECT_FALSE(VASK_CLIENT_GetLoopbackOnly());
  VASK_CLIENT_ReleaseLoopbackOnly();  // one too many: no hold goes below none
  // If the extra release had taken the count to -1, this hold would only bring it to 0 and the
  // guard would stay off.
  VASK_CLIENT_HoldLoopbackOnly();
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly());
  VASK_CLIENT_ReleaseLoopbackOnly();
  VASK_CLIENT_SetLoopbackOnly(true);
  EXPECT_TRUE(VASK_CLIENT_GetLoopbackOnly());
}

// The redirect names this very server, and a second answer is waiting, so following it would
// succeed. Only the guard can produce the 7, and the count of 1 shows that the second request was
// not made.
TEST_F(HttpLayer, LoopbackGuardCoversTheHostOfAFollowedRedirect) {
  // A name is never looked up, not even one that would come back as loopback.
  LookupInput();
  server.Enqueue(HttpResponse::Redirect(302, "http://localhost:" + std::to_string(server.Port()) + "/named"));
  server.Enqueue(HttpResponse::Body(200, kLookupAnswer, "text/xml"));
  EXPECT_EQ(Call(M_Lookup), 7);
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_NE(log.atLevel(0).find("Refused to connect to 'http://localhost:"), std::string::npos) << log.atLevel(0);
}

// ---- redirects ----

class Redirects : public HttpLayer {
 protected:
  void SetUp() override {
    HttpLayer::SetUp();
    ASSERT_TRUE(other.Start());
  }
  void TearDown() override {
    other.Stop();
    HttpLayer::TearDown();
  }
  sim::HttpServer other{"127.0.0.2"};
};

// A redirect within the origin repeats the whole request, with method, body and credentials. One
// that leaves it is not followed: the 302 is then treated like any other unexpected status and
// gives 6.
TEST_F(Redirects, RouterFollowsOnlyItsOwnOrigin) {
  PingInput();
  server.Enqueue(HttpResponse::Redirect(307, "/OMRA/moved"));
  server.Enqueue(HttpResponse::Body(200, kOkBody));
  ASSERT_EQ(Call(M_Ping), 0);
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/OMRA/moved");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].body, kPingBody);
  EXPECT_EQ(requests[1].Header("X-OMRA-Authorization"), "Basic YWRtaW46cHc=");

  // Another host, or another port of the same host: not followed, the status is the answer.
  sim::HttpServer samehost("127.0.0.1");
  ASSERT_TRUE(samehost.Start());
  for (const std::string& location : {other.Url("/OMRA/"), samehost.Url("/OMRA/"), std::string("https://127.0.0.2/")}) {
    SCOPED_TRACE(location);
    server.Enqueue(HttpResponse::Redirect(302, location));
    EXPECT_EQ(Call(M_Ping), 6);
  }
  EXPECT_EQ(other.RequestCount(), 0u);
  EXPECT_EQ(samehost.RequestCount(), 0u);
  EXPECT_NE(log.atLevel(1).find("Not following redirect from"), std::string::npos);
}

// The router's redirect rule: the same host, and the same scheme and port or
// the move up to HTTPS (same port, or the default ports 80 and 443).
TEST(RedirectRule, SameOriginOrTheUpgradeToHttps) {
  // A missing port counts as the scheme's default before ports are compared. So port 80 may move
  // to https without a port, which is 443, but 8080 may not. Relative targets are refused, so a
  // location has to be made absolute before it is tested by this rule.
  const struct {
    const char* from;
    const char* to;
    bool followed;
  } cases[] = {
      {"http://127.0.0.1/OMRA/", "http://127.0.0.1/OMRA/moved", true},
      {"http://127.0.0.1:8080/OMRA/", "http://127.0.0.1:8080/x", true},
      {"http://127.0.0.1:80/OMRA/", "http://127.0.0.1/x", true},  // the port written or implied
      {"https://router.test/", "https://router.test:443/x", true},
      {"HTTP://Router.Test/", "http://router.test/x", true},
      // Up to HTTPS on the same host.
      {"http://127.0.0.1/OMRA/", "https://127.0.0.1/OMRA/", true},
      {"http://127.0.0.1:80/OMRA/", "https://127.0.0.1/OMRA/", true},
      {"http://127.0.0.1/OMRA/", "https://127.0.0.1:443/OMRA/", true},
      {"http://127.0.0.1:8080/OMRA/", "https://127.0.0.1:8080/OMRA/", true},
      // Everything else stays where it is.
      {"https://127.0.0.1/OMRA/", "http://127.0.0.1/OMRA/", false},  // down from HTTPS
      {"https://127.0.0.1:8443/", "http://127.0.0.1:8443/", false},
      {"http://127.0.0.1/", "https://127.0.0.1:8443/", false},
      {"http://127.0.0.1:8080/", "https://127.0.0.1/", false},
      {"http://127.0.0.1:8080/", "https://127.0.0.1:443/", false},
      {"http://127.0.0.1/", "http://127.0.0.1:8080/", false},
      {"http://127.0.0.1:8080/", "http://127.0.0.1/", false},
      {"http://127.0.0.1/", "http://127.0.0.2/", false},
      {"http://127.0.0.1/", "https://127.0.0.2/", false},
      {"http://router.test/", "https://router.test.example/", false},
      {"http://127.0.0.1/", "ftp://127.0.0.1/", false},
      {"http://127.0.0.1/", "/relative", false},
      {"http://127.0.0.1/", "not a url", false},
      {"http://127.0.0.1/", nullptr, false},
  };
  for (const auto& c : cases) {
    // Writing a null char pointer to a stream is undefined, hence the substitute text.
    EXPECT_EQ(VASK_CLIENT_IsSameOriginRedirect(c.from, c.to), c.followed) << c.from << " -> " << (c.to ? c.to : "null");
  }
}

// Every answer redirects within the origin, so only the limit ends the chain. The last 302 then
// stands as the answer, which gives 6.
TEST_F(Redirects, RouterRedirectsAreLimited) {
  PingInput();
  server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Redirect(302, "/OMRA/again"); });
  EXPECT_EQ(Call(M_Ping), 6);
  EXPECT_EQ(server.RequestCount(), 6u);  // the first and five redirects
}

// Unlike a router method, a SOAP method may be sent on to another host. It stays a POST with its
// body even after a 302, but the credentials go to the first server only.
TEST_F(Redirects, SoapFollowsToAnotherHostWithoutCredentials) {
  LookupInput();
  server.Enqueue(HttpResponse::Redirect(302, other.Url("/real/check")));
  other.Enqueue(HttpResponse::Body(200, kLookupAnswer, "text/xml"));
  ASSERT_EQ(Call(M_Lookup, server.Url("/check")), 0);
  auto requests = other.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/real/check");
  EXPECT_EQ(requests[0].body, kLookupBody);
  EXPECT_EQ(requests[0].Count("Authorization"), 0u);
  EXPECT_EQ(server.Requests().at(0).Header("Authorization"), "Basic YWRtaW46cHc=");
}

// The same limit of five redirects, but a different result from the router's: here it is an error
// of the transfer, not a status, and libcurl's code 47 for too many redirects maps to 10.
TEST_F(Redirects, SoapRedirectsAreLimited) {
  LookupInput();
  server.SetHandler([](const sim::HttpRequest&) { return HttpResponse::Redirect(301, "/again"); });
  EXPECT_EQ(Call(M_Lookup), 10);
  EXPECT_EQ(server.RequestCount(), 6u);
}

// ---- the libcurl error mapping ----

TEST(CurlErrorMapping, Table) {
  // Groups of libcurl codes: bad URLs, arguments and local certificate files give 9, a failed name
  // lookup 12, connecting, sending and receiving 7, and TLS failures with the server 13. Codes
  // without a group of their own, even ones such as -1 and 99, fall back to 10.
  const struct {
    int curl;
    int result;
  } table[] = {
      {0, 0},   {3, 9},   {43, 9},  {58, 9},  {77, 9},  {82, 9},  {6, 12},  {7, 7},  {55, 7},  {56, 7},
      {18, 2},  {27, 8},  {28, 11}, {35, 13}, {51, 13}, {60, 13}, {83, 13}, {1, 10}, {2, 10},  {5, 10},
      {22, 10}, {23, 10}, {47, 10}, {52, 10}, {61, 10}, {-1, 10}, {99, 10},
  };
  for (const auto& row : table) EXPECT_EQ(VASK_CLIENT_MapCurlError(row.curl), row.result) << row.curl;
}

// ---- whole-body entries ----

TEST(RequestBodies, SerializeRequestWritesTheCallBody) {
  VASK_XML_Struct input;
  VASK_XML_Struct_Init(&input);
  VASK_XML_Set_String(&input, E_Serial, "SN<1>");
  std::string body;
  // Stands in for a stream: the context is the string to append to. Each call reports its own
  // length, and the count pointer may be null.
  auto append = [](size_t* count, void* context, const void* bytes, size_t length) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(bytes), length);
    if (count) *count = length;
    return true;
  };
  size_t count = 0;
  EXPECT_EQ(VASK_CLIENT_SerializeRequest(&count, append, &body, &kModule, M_Lookup, &input, 0), 0);
  EXPECT_EQ(body, kLookupBody);
  // The count is the total over the whole body, not the length of the last piece written.
  EXPECT_EQ(count, body.size());
  // The writer appends, so the first body must go before the compact one is compared.
  body.clear();
  EXPECT_EQ(VASK_CLIENT_SerializeRequest(&count, append, &body, &kModule, M_Lookup, &input, VASK_XML_SERIALIZE_COMPACT),
            0);
  EXPECT_EQ(body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<Body><Lookup xmlns=\"urn:loop:test/\"><Serial>SN&lt;1&gt;</Serial></Lookup></Body></Envelope>");
  EXPECT_EQ(VASK_CLIENT_SerializeRequest(&count, append, &body, &kModule, M_Lookup, nullptr, 0), 1);
  EXPECT_STREQ(VASK_XML_GetEx_String(&input, E_Serial, nullptr), "SN<1>");
  VASK_XML_Struct_Clear(&input);
}

// Reads an answer without any HTTP around it, so no status takes part and the result depends on
// the body and the method's output schema alone.
TEST(RequestBodies, ParseResponseMapsAndMoves) {
  const struct {
    const char* body;
    int method;
    int result;
  } cases[] = {
      {kOkBody, M_Ping, 0},
      {"{\"result\":\"OK\",", M_Ping, 4},
      {"{\"result\":\"OK\",\"output\":{\"count\":1},\"x\":2}", M_Ping, 2},
      {kLookupAnswer, M_Lookup, 0},
      // No LookupResponse in the Body.
      {"<Envelope xmlns=\"http://schemas.xmlsoap.org/soap/envelope/\"><Body></Body></Envelope>", M_Lookup, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    VASK_XML_Struct output;
    VASK_XML_Struct_Init(&output);
    // A fresh reader for each case, starting at offset 0; the length leaves out the terminating
    // null.
    VASK_MemoryReader reader = {c.body, std::strlen(c.body), 0};
    EXPECT_EQ(VASK_CLIENT_ParseResponse(&VASK_Memory_Read, &reader, &kModule, c.method, &output, 0), c.result);
    if (c.result == 0) {
      // Success must also have moved the members into the caller's struct, which was empty before.
      EXPECT_NE(output.value.list.head, nullptr);
    }
    VASK_XML_Struct_Clear(&output);
  }
}

}  // namespace
