// The redirect host's own query decoder and its answers.

#include "sim/redirect/RedirectPeer.h"

#include <gtest/gtest.h>

#include "tests/support/RawHttp.h"

namespace {

using sim::redirect::DecodeQuery;
using sim::redirect::DecodeQueryValue;

// Decoding is checked as a verdict plus a text. An escape needs two hex digits after the percent
// sign, so "%4" (cut short) and "%G1" (G is no hex digit) are refused, while an empty value
// decodes to an empty text.
TEST(RedirectPeerDecoderTest, EscapesAndFields) {
  struct Case {
    const char* text;
    bool ok;
    const char* decoded;
  };
  // A plus sign and "%20" both come out as a space, and "%E9" becomes the single byte 0xE9 without
  // any conversion to UTF-8.
  const Case cases[] = {{"a%20b", true, "a b"}, {"%2D%2E%5F", true, "-._"}, {"a+b", true, "a b"},
                        {"%E9", true, "\xE9"},  {"%4", false, ""},          {"%G1", false, ""},
                        {"", true, ""}};
  for (const Case& c : cases) {
    std::string decoded;
    EXPECT_EQ(DecodeQueryValue(c.text, decoded), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(decoded, c.decoded) << c.text;
    }
  }
  std::vector<std::pair<std::string, std::string>> fields;
  // The path before the question mark is no field, the order of the query is kept, and "osarch="
  // yields a field with an empty value instead of being dropped.
  ASSERT_TRUE(DecodeQuery("/p?appid=x&phase=complete&osarch=&st=12", fields));
  EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                        {"appid", "x"}, {"phase", "complete"}, {"osarch", ""}, {"st", "12"}}));
}

TEST(RedirectPeerTest, RecordsAReportAndAnswersAsChosen) {
  const std::string address = test::ProcessNetwork(3) + ".81";
  sim::redirect::RedirectPeer peer(address);
  ASSERT_TRUE(peer.Start());
  EXPECT_EQ(peer.Domain(), address + ":" + std::to_string(peer.Port()));
  const std::string report = "/redir/metrics/dorvo/dorvosetup?appid=dorvosetup&sn=AB%20C";
  EXPECT_EQ(test::RawRequest(address, peer.Port(), "GET", report, {{"Host", "r"}}, "").status, 200);
  peer.SetMetricsAnswer(sim::redirect::MetricsAnswer::RedirectThenOk);
  EXPECT_EQ(test::RawRequest(address, peer.Port(), "GET", report, {{"Host", "r"}}, "").status, 302);
  EXPECT_EQ(test::RawRequest(address, peer.Port(), "GET", "/redir/metrics/received", {{"Host", "r"}}, "").status, 200);
  peer.SetMetricsAnswer(sim::redirect::MetricsAnswer::ServerError);
  EXPECT_EQ(test::RawRequest(address, peer.Port(), "GET", report, {{"Host", "r"}}, "").status, 500);
  EXPECT_EQ(test::RawRequest(address, peer.Port(), "GET", "/elsewhere", {{"Host", "r"}}, "").status, 404);
  // Five requests were made, but the list holds the three sent to the report path, whatever they
  // were answered (200, 302, 500). The "received" page and the unknown path leave no report.
  ASSERT_EQ(peer.Reports().size(), 3u);
  EXPECT_EQ(peer.Reports()[0].Field("sn"), "AB C");
}

}  // namespace
